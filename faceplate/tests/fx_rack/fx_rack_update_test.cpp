/*
 * Drives fx_rack_update with short message sequences and checks both halves of its result: the
 * FxRackState it edits in place and the FxRackAction it returns. A drag runs Grab, EnterSlot,
 * Drop. Grab names an effect by kind and EnterSlot a place in the chain; Drop turns the two into
 * parameter writes, or into std::monostate when nothing would move. The writes come back as data,
 * so the test applies them itself before it reads the new order.
 */
#include "faceplate/fx_rack/fx_rack_update.hpp"

#include "widgets/graph_fx.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace faceplate {
namespace {

using testing::init_fx_params;

// state.dragged holds this while no drag is under way; kind 0 is a real effect, so zero could not
// serve.
constexpr std::uint8_t k_none = 255;

// Applies the writes the way the host would and reads the slot values back.
std::array<int, 8> apply_and_read(sigwork::FxParams& fx, const FxRackAction& action) {
  // std::get throws on another alternative, so the caller first asserts that the action holds
  // writes.
  for (const sigwork::ParamWrite& w : std::get<std::vector<sigwork::ParamWrite>>(action))
    w.parameter.get()->set_normalized_value(w.value);
  std::array<int, 8> slots{};
  for (std::size_t i = 0; i < 8; ++i) slots[i] = fx.slots[i].kind.value();
  return slots;
}

// Positions into the default order A..H = Filter, Distortion, EQ, Chorus, Flanger, Delay,
// Rotary, Reverb, each stored as kind + 1.
TEST(FxRackUpdate, DropMovesTheDraggedEffectToTheHoveredPosition) {
  struct Case {
    const char* name;
    std::uint8_t grabbed;  // EffectKind
    // A position counted from 0, not a kind: Delay is kind 4 but sits at position 5 in the default
    // order.
    std::uint64_t hovered;
    std::array<int, 8> slots;
  };
  // The position counts in the chain without the dragged effect. From {1, 2, 7, 3, 4, 5, 8, 6},
  // taking out 2 leaves {1, 7, 3, 4, 5, 8, 6}, and putting it back at index 5 gives the first
  // case's slots.
  const Case cases[] = {
      // Distortion (position 1) onto position 5: A C D E F B G H.
      {"distortion onto the delay row", 1, 5, {1, 7, 3, 4, 5, 2, 8, 6}},
      // Delay (position 5) onto position 1: A F B C D E G H.
      {"delay onto the distortion row", 4, 1, {1, 5, 2, 7, 3, 4, 8, 6}},
      {"first to last", 0, 7, {2, 7, 3, 4, 5, 8, 6, 1}},
      {"last to first", 5, 0, {6, 1, 2, 7, 3, 4, 5, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sigwork::FxParams fx = init_fx_params();
    FxRackState state;
    EXPECT_TRUE(std::holds_alternative<std::monostate>(
        fx_rack_update(state, fx_rack::Grab{c.grabbed}, fx)));
    fx_rack_update(state, fx_rack::EnterSlot{c.hovered}, fx);
    const FxRackAction action = fx_rack_update(state, fx_rack::Drop{}, fx);
    ASSERT_TRUE(std::holds_alternative<std::vector<sigwork::ParamWrite>>(action));
    // The whole chain is written, slots that keep their effect included, such as slot 0 in the
    // first case.
    EXPECT_EQ(std::get<std::vector<sigwork::ParamWrite>>(action).size(), 8u);
    EXPECT_EQ(apply_and_read(fx, action), c.slots);
    EXPECT_EQ(state.dragged, k_none);
    EXPECT_EQ(state.shown, c.grabbed);
    EXPECT_EQ(state.hovered_slot, c.hovered);
  }
}

TEST(FxRackUpdate, DropsThatMoveNothingClearTheDragAndGiveNoAction) {
  struct Case {
    const char* name;
    std::vector<FxRackMessage> before;
  };
  const Case cases[] = {
      {"no drag under way", {fx_rack::EnterSlot{3}}},
      {"no row hovered", {fx_rack::Grab{1}}},
      {"hover left again", {fx_rack::Grab{1}, fx_rack::EnterSlot{4}, fx_rack::LeaveSlot{4}}},
      {"released over its own placeholder", {fx_rack::Grab{1}, fx_rack::EnterSlot{1}}},
      {"a position past the chain", {fx_rack::Grab{1}, fx_rack::EnterSlot{8}}},
      {"a far position", {fx_rack::Grab{2}, fx_rack::EnterSlot{1000}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sigwork::FxParams fx = init_fx_params();
    const sigwork::FxOrder before = fx.chain_order();
    FxRackState state;
    for (const FxRackMessage& m : c.before) fx_rack_update(state, m, fx);
    // Taken after the setup messages, so the comparisons below show what Drop alone changes: the
    // drag ends while selection and hover stay.
    const FxRackState held = state;
    EXPECT_TRUE(std::holds_alternative<std::monostate>(fx_rack_update(state, fx_rack::Drop{}, fx)));
    EXPECT_EQ(state.dragged, k_none);
    EXPECT_EQ(state.shown, held.shown);
    EXPECT_EQ(state.hovered_slot, held.hovered_slot);
    EXPECT_EQ(fx.chain_order(), before);
  }
}

TEST(FxRackUpdate, TracksHoverSelectionAndPointer) {
  sigwork::FxParams fx = init_fx_params();
  FxRackState state;
  EXPECT_EQ(state.shown, 5);  // Reverb at start, nothing dragged
  EXPECT_EQ(state.dragged, k_none);
  EXPECT_FALSE(state.hovered_slot);

  fx_rack_update(state, fx_rack::EnterSlot{2}, fx);
  fx_rack_update(state, fx_rack::LeaveSlot{6}, fx);  // another row: the hover stays
  EXPECT_EQ(state.hovered_slot, 2u);
  fx_rack_update(state, fx_rack::LeaveSlot{2}, fx);
  EXPECT_FALSE(state.hovered_slot);

  fx_rack_update(state, fx_rack::Select{6}, fx);
  EXPECT_EQ(state.shown, 6);
  EXPECT_EQ(state.dragged, k_none);
  // drag_y is stored even with no drag under way; 42.5 is exact in a float, so plain equality
  // holds.
  fx_rack_update(state, fx_rack::DragTo{42.5f}, fx);
  EXPECT_EQ(state.drag_y, 42.5f);
}

TEST(FxRackUpdate, RowGesturesPassThroughUnchanged) {
  sigwork::FxParams fx = init_fx_params();
  FxRackState state;
  const FxRackState before = state;
  const double mix = fx.filter.mix.normalized_value();
  const ParamMessage m = ParamMessage::set(fx.filter.mix, 0.25f);
  const FxRackAction action = fx_rack_update(state, m, fx);
  ASSERT_TRUE(std::holds_alternative<ParamMessage>(action));
  EXPECT_EQ(std::get<ParamMessage>(action), m);
  EXPECT_EQ(state.shown, before.shown);
  EXPECT_EQ(fx.filter.mix.normalized_value(), mix);  // the editor applies it, not the rack
}

}  // namespace
}  // namespace faceplate
