/*
 * Applies one effect rack message to the rack state and returns what the caller has to carry out:
 * a parameter message, the writes for a new chain order, or std::monostate for nothing. A reorder
 * spans several messages: Grab marks the kind, EnterSlot and LeaveSlot track the row under the
 * pointer, and Drop combines the two.
 */
#include "faceplate/fx_rack/fx_rack_update.hpp"

#include <algorithm>
#include <array>

namespace faceplate {

namespace {

constexpr std::uint8_t k_none = 255;

FxRackAction drop(FxRackState& state, sigwork::FxParams& fx) {
  const std::uint8_t dragged = state.dragged;
  // Cleared before the checks, so a drop ends the drag on every path, including those that change
  // nothing.
  state.dragged = k_none;
  if (dragged == k_none || !state.hovered_slot) return std::monostate{};
  const std::uint64_t target = *state.hovered_slot;
  // Rows report positions 0..7 only; anything further cannot be a place in the chain.
  if (target >= sigwork::k_effect_kind_count) return std::monostate{};

  const sigwork::FxOrder chain = fx.chain_order();
  const auto found = std::ranges::find(chain, static_cast<sigwork::EffectKind>(dragged));
  if (found == chain.end()) return std::monostate{};
  const auto from = static_cast<std::uint64_t>(found - chain.begin());
  if (from == target) return std::monostate{};

  // The seven other kinds keep their order; the dragged one takes the hovered position.
  std::array<std::uint8_t, sigwork::k_effect_kind_count> moved{};
  std::size_t next = 0;
  for (std::size_t i = 0; i < chain.size(); ++i) {
    if (i == from) continue;
    // Target counts positions in the finished chain. Moving B in A B C D E F G H to target 3
    // places A, C and D, then B once next is 3, then the rest: A C D B E F G H.
    if (next == target) moved[next++] = dragged;
    moved[next++] = static_cast<std::uint8_t>(chain[i]);
  }
  // For the last position the loop runs out of other kinds first, so the dragged one is added
  // here.
  if (next == target) moved[next] = dragged;
  return fx.order_writes(moved);
}

}  // namespace

FxRackAction fx_rack_update(FxRackState& state, const FxRackMessage& message,
                            sigwork::FxParams& fx) {
  struct Visitor {
    FxRackState& state;
    sigwork::FxParams& fx;
    FxRackAction operator()(const ParamMessage& m) const { return m; }
    FxRackAction operator()(const fx_rack::Select& m) const {
      state.shown = m.kind;
      return std::monostate{};
    }
    FxRackAction operator()(const fx_rack::Grab& m) const {
      state.shown = m.kind;
      state.dragged = m.kind;
      return std::monostate{};
    }
    FxRackAction operator()(const fx_rack::DragTo& m) const {
      state.drag_y = m.y;
      return std::monostate{};
    }
    FxRackAction operator()(const fx_rack::EnterSlot& m) const {
      state.hovered_slot = m.slot;
      return std::monostate{};
    }
    FxRackAction operator()(const fx_rack::LeaveSlot& m) const {
      // If the new row's enter arrives before the old row's leave, the comparison keeps the new
      // slot from being erased.
      if (state.hovered_slot == m.slot) state.hovered_slot.reset();
      return std::monostate{};
    }
    FxRackAction operator()(const fx_rack::Drop&) const { return drop(state, fx); }
  };
  return std::visit(Visitor{state, fx}, message);
}

}  // namespace faceplate
