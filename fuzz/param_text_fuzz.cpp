// libFuzzer target: a text typed into a host's value field, read by every parameter of the
// organ's set. A value read from it is finite and within 0..1, its own text (with and
// without the unit) reads back, and after at most one more reading the text stays the same.

#include "fuzz_fault.hpp"

#include <quarvent/params/organ_params.hpp>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr const char* k_target = "param_text";

struct Organ {
  quarvent::OrganParams params;
  plugkit::ParamMap map = params.param_map();
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Organ organ;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const plugkit::ParamMapEntry& entry : organ.map) {
    const plugkit::Param& param = *entry.param.get();
    const std::optional<double> value = param.string_to_normalized_value(text);
    if (!value) continue;
    if (!(*value >= 0.0 && *value <= 1.0)) {
      fuzz::fault(k_target, entry.id + " read a text as " + std::to_string(*value));
    }
    for (const bool include_unit : {false, true}) {
      const std::string shown = param.normalized_value_to_string(*value, include_unit);
      const std::optional<double> back = param.string_to_normalized_value(shown);
      if (!back) fuzz::fault(k_target, entry.id + " does not read its own text \"" + shown + "\"");
      // A value next to an off point may show as the number that reads as the off point, so
      // its text can change once; from then on it must hold.
      const std::string settled = param.normalized_value_to_string(*back, include_unit);
      const std::optional<double> settled_value = param.string_to_normalized_value(settled);
      if (!settled_value) {
        fuzz::fault(k_target, entry.id + " does not read its own text \"" + settled + "\"");
      }
      const std::string again = param.normalized_value_to_string(*settled_value, include_unit);
      if (again != settled) {
        fuzz::fault(k_target, entry.id + " shows \"" + settled + "\" as \"" + again + "\"");
      }
    }
  }
  return 0;
}
