/*
 * Lays out the effect rack: the chain list at a fixed width on the left and the controls of the
 * shown effect filling the rest. The list is rebuilt from the current chain order, and its rows
 * send rack messages that on_rack wraps for the caller. The detail panel follows state.shown and
 * sends its parameter changes through the callables it is given. During a drag the lifted row is
 * drawn as a second layer over the list.
 */
#include "faceplate/fx_rack/fx_rack_view.hpp"

#include "faceplate/fx_rack/fx_slot_row.hpp"
#include "faceplate/fx_rack/fx_unit.hpp"
#include "faceplate/panels/fx_panel_view.hpp"
#include "faceplate/theme.hpp"
#include "faceplate/view_helpers.hpp"
#include "faceplate/widgets/power_toggle.hpp"

#include <guikit/container.hpp>
#include <guikit/flex.hpp>
#include <guikit/label.hpp>
#include <guikit/mouse_area.hpp>
#include <guikit/space.hpp>
#include <guikit/stack.hpp>

#include <algorithm>

namespace faceplate {

namespace {

using guikit::Length;

constexpr float k_chain_width = 240.0f;

guikit::AnyElement chain_list(const FxRackState& state, sigwork::FxParams& fx,
                              const RackWrap& on_rack) {
  const sigwork::FxOrder order = fx.chain_order();
  guikit::Flex rows = guikit::Flex::column();
  for (std::size_t i = 0; i < order.size(); ++i) {
    // The loop index is the position in the chain, which the row reports on enter and leave; the
    // kind says which effect sits there. A drop needs both, so they must not be swapped.
    std::move(rows).push(fx_slot_row(state, i, static_cast<std::uint8_t>(order[i]), fx));
  }
  std::move(rows).push(guikit::Space(Length::shrink(), Length::fill()));
  std::move(rows).push(guikit::text("Drag a grip to reorder").text_size(11).color(theme::HINT));

  guikit::Stack layers =
      guikit::Stack().push(std::move(rows).spacing(3).width(Length::fill()).height(Length::fill()));
  // 255 means that no effect is being dragged.
  if (state.dragged != 255) {
    // The lifted row centred on the pointer, never above the list's top; it takes no
    // input, so the rows under it keep seeing the pointer.
    const float top = std::max(state.drag_y - k_rack_row_height / 2.0f, 0.0f);
    std::move(layers).push(guikit::Container(fx_slot_row_dragged(state, state.dragged, fx))
                               .padding({top, 0, 0, 0})
                               .width(Length::fill())
                               .height(Length::fill())
                               .align_y(guikit::Alignment::Start),
                           guikit::Stack::Input::Ignores);
  }
  // Moves are reported without a drag as well. Grab carries no position, so this keeps drag_y
  // current for the first frame of the lifted row.
  auto list = guikit::Element<FxRackMessage>(
      guikit::mouse_area(std::move(layers).width(Length::fill()).height(Length::fill()))
          .on_move([](guikit::Point p) { return FxRackMessage(fx_rack::DragTo{p.y}); }));
  return std::move(list).map(on_rack);
}

}  // namespace

// Values held in the state win over the live ones. If they are present but fewer than two, the
// result is empty and the live values are not tried.
std::optional<std::pair<float, float>> rack_rotor_values(const FxRackState& state,
                                                         const sigwork::FxParams& fx) {
  if (state.rack_values) {
    const std::vector<float>& v = *state.rack_values;
    if (v.size() < 2) return std::nullopt;
    return std::pair{v[0], v[1]};
  }
  if (!fx.live_values) return std::nullopt;
  const sigwork::FxLiveValues& v = *fx.live_values;
  // The two relaxed loads are separate, so the pair may mix values from two updates; that is
  // acceptable for drawing but not for logic that needs a matching pair.
  return std::pair{v[0].load(std::memory_order_relaxed), v[1].load(std::memory_order_relaxed)};
}

guikit::AnyElement fx_rack_view(const FxRackState& state, sigwork::FxParams& fx,
                                const RackWrap& on_rack, const PanelCallables& calls) {
  auto chain =
      titled_panel(
          "Chain",
          guikit::text("Mix").text_size(11).color(theme::TEXT_DIM).width(Length::fixed(68)),
          chain_list(state, fx, on_rack))
          .width(Length::fixed(k_chain_width))
          .height(Length::fill());

  // The unit holds pointers into fx, so the toggle changes the real parameter of the shown effect.
  const FxUnit unit = fx_unit(fx, state.shown);
  auto toggle =
      wrap_params(PowerToggle(*unit.on).compact(true).color(state.accent), calls.on_param);
  auto detail =
      titled_panel(
          sigwork::display_name(static_cast<sigwork::EffectKind>(state.shown)), std::move(toggle),
          fx_panel_view(state.shown, fx, state.accent, calls, rack_rotor_values(state, fx)))
          .width(Length::fill())
          .height(Length::fill());
  return guikit::row(std::move(chain), std::move(detail))
      .spacing(3)
      .width(Length::fill())
      .height(Length::fill());
}

}  // namespace faceplate
