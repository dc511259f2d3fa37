/*
 * Builds the parameters of the modulation slots from default routes, and reads a slot back as one
 * plain ModRoute. The constructor sets up a slot's parameters under numbered names; route()
 * gathers their current values without modulation.
 */
#include "sigwork/params/matrix/mod_matrix_params.hpp"

#include <plugkit/formatters.hpp>

#include <string>

#include "sigwork/params/enum_variants.hpp"

namespace sigwork {
namespace {

// Slot 2 with "Amt" gives "Mod 2 Amt", so the names differ from slot to slot.
std::string slot_name(int slot_number, const char* what) {
  return "Mod " + std::to_string(slot_number) + " " + what;
}

}  // namespace

ModSlotParams::ModSlotParams(int slot_number, const ModRoute& default_route)
    : src(make_enum_param<ModSource>(slot_name(slot_number, "Src"), to_byte(default_route.source))),
      dst(make_enum_param<ModDestination>(slot_name(slot_number, "Dst"),
                                          to_byte(default_route.target))),
      amt(plugkit::FloatParam(slot_name(slot_number, "Amt"), default_route.amount,
                              plugkit::FloatRange::linear(-1.0f, 1.0f))
              .with_smoother(plugkit::SmoothingStyle::linear(20.0f))
              .with_value_to_string([](float v) { return plugkit::format_rounded(v, 2); })),
      via(make_enum_param<ModVia>(slot_name(slot_number, "Via"), to_byte(default_route.via))),
      flip(slot_name(slot_number, "Flip"), default_route.flip),
      byp(slot_name(slot_number, "Bypass"), default_route.bypass) {}

ModRoute ModSlotParams::route() const noexcept {
  // An index outside 1 to k_mod_destination_count - 1 becomes ModDestination::None below, so the
  // cast sees only indices inside that range.
  const int target = dst.unmodulated_index();
  return {amt.unmodulated_value(),
          (target >= 1 && target < static_cast<int>(k_mod_destination_count))
              ? static_cast<ModDestination>(target)
              : ModDestination::None,
          enum_from_index<ModVia>(via.unmodulated_index()),
          enum_from_index<ModSource>(src.unmodulated_index()),
          flip.unmodulated_value(),
          byp.unmodulated_value()};
}

// Slot numbers start at 1 but the default routes at 0, so slot 1 takes route 0.
ModMatrixParams::ModMatrixParams()
    : slots{ModSlotParams(1, k_default_mod_routes[0]), ModSlotParams(2, k_default_mod_routes[1])} {}

}  // namespace sigwork
