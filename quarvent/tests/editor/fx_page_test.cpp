// The FX page's modulation panel through the editor's runtime: the slot rows' buttons
// clicked with the pointer, and a copy or paste failure's notice taking the rows' place
// for its 4 s. A real plug-in's parameters, a recording GUI context, a hand-driven clock.
#include "editor_fixture.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace {

using namespace std::chrono_literals;
using quarvent::OrganParams;
using quarvent::editor::EditorMessage;
using quarvent::editor::testing::EditorFixture;
using Harness = guikit::testing::Harness<EditorMessage>;
namespace message = quarvent::editor::message;

// Spots of the 900 x 580 layout: the two slot rows and their buttons.
constexpr float k_slot_y[] = {65, 93};
constexpr float k_swatch_x = 131;
constexpr float k_polarity_x = 853;
constexpr float k_remove_x = 876;

struct Opened {
  EditorFixture f;
  Harness h{*f.gui, f.window};
  Opened() { f.send(message::SelectPage{1}); }
  void tick() { h.runtime.dispatch(guikit::Event::window_moved({0, 0})); }
};

TEST(FxPage, SlotRowButtonsToggleBypassAndPolarityAndClearTheTarget) {
  struct Case {
    const char* name;
    float x;
    std::function<float(sigwork::ModSlotParams&)> read;
    float first, second;  // after one click and after a second one
  };
  const auto byp = [](sigwork::ModSlotParams& s) { return s.byp.value() ? 1.0f : 0.0f; };
  const auto flip = [](sigwork::ModSlotParams& s) { return s.flip.value() ? 1.0f : 0.0f; };
  const auto dst = [](sigwork::ModSlotParams& s) {
    return static_cast<float>(s.dst.unmodulated_index());
  };
  const Case cases[] = {{"bypass swatch", k_swatch_x, byp, 1, 0},
                        {"polarity", k_polarity_x, flip, 1, 0},
                        {"remove", k_remove_x, dst, 0, 0}};
  for (const Case& c : cases) {
    for (int row = 0; row < 2; ++row) {
      SCOPED_TRACE(std::string(c.name) + " of slot " + std::to_string(row + 1));
      Opened o;
      sigwork::ModSlotParams& mine = o.f.params().mod.slots[row];
      sigwork::ModSlotParams& other = o.f.params().mod.slots[1 - row];
      const float other_before = c.read(other);
      o.h.click(c.x, k_slot_y[row]);
      EXPECT_EQ(c.read(mine), c.first);
      o.h.click(c.x, k_slot_y[row]);
      EXPECT_EQ(c.read(mine), c.second);
      EXPECT_EQ(c.read(other), other_before);
    }
  }
}

TEST(FxPage, AFailedPasteNoticeTakesTheSlotRowsPlaceForFourSeconds) {
  Opened o;
  sigwork::ModSlotParams& first = o.f.params().mod.slots[0];
  ASSERT_NE(first.dst.unmodulated_index(), 0);
  o.f.clipboard.text = std::string("not a sound");
  o.f.send(message::PastePreset{});
  o.tick();
  ASSERT_TRUE(o.f.gui->mod_page().notice.has_value());
  o.h.click(k_remove_x, k_slot_y[0]);  // the notice stands there: nothing to press
  EXPECT_NE(first.dst.unmodulated_index(), 0);
  o.f.clock.advance(3999ms);
  o.tick();
  o.h.click(k_remove_x, k_slot_y[0]);
  EXPECT_NE(first.dst.unmodulated_index(), 0);
  o.f.clock.advance(1ms);
  o.tick();
  o.h.click(k_remove_x, k_slot_y[0]);
  EXPECT_EQ(first.dst.unmodulated_index(), 0);
}

}  // namespace
