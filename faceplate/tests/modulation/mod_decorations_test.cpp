// Effect knobs decorated with the modulation matrix: the fields filled from the routes and
// the page state, and the decorated element in a test runtime (hover messages, the ring,
// the tooltip, a knob's drag surviving a route's arrival).
#include "mod_setup.hpp"

#include "faceplate/modulation/mod_sources.hpp"
#include "faceplate/theme.hpp"
#include "widget_fixture.hpp"

#include <gtest/gtest.h>

#include <variant>

namespace faceplate {
namespace {

using namespace std::chrono_literals;
using testing::k_cutoff;
using testing::k_cutoff_slot;
using testing::k_lfo1;
using testing::k_mod_wheel;
using testing::k_res;
using testing::k_res_slot;
using testing::ModSetup;
using Fixture = testing::WidgetFixture<ModPageMessage>;

// A 36-pixel square whose centre is (100 + 18, 150 + 18); the space above it leaves room for the
// tooltip.
constexpr guikit::Rectangle k_bounds{100, 150, 36, 36};
constexpr guikit::Point k_centre{118, 168};

TEST(ModDecorations, AKnobWithoutRoutesGetsNothingAndStillReportsHover) {
  ModSetup s;
  // An offset is stored although no route leads here, which shows that the live value depends on a
  // route and not on the offset alone.
  s.offsets->at(k_cutoff).store(0.3f);
  const Knob k = s.decorated(k_cutoff_slot);
  EXPECT_FALSE(k.mod_range);
  EXPECT_EQ(k.ring_param, nullptr);
  EXPECT_FALSE(k.live_value);
  EXPECT_FALSE(k.outline);
  EXPECT_FALSE(k.dashed_outline);
  EXPECT_FALSE(k.assign);

  Fixture f([&] { return decorated_mod_knob(s.mod(), k_cutoff_slot, s.knob(k_cutoff_slot)); },
            k_bounds);
  // Starts outside, so that entering and leaving give one message each and this first move gives
  // none.
  f.move(10, 10);
  f.move(k_centre.x, k_centre.y);
  f.move(10, 10);
  ASSERT_EQ(f.messages().size(), 2u);
  EXPECT_EQ(std::get<mod_page::HoverTarget>(f.messages()[0]).target, k_cutoff);
  EXPECT_EQ(std::get<mod_page::UnhoverTarget>(f.messages()[1]).target, k_cutoff);
}

TEST(ModDecorations, RoutesFromTwoSourcesSumTheirSpansAndTheRingDragsSlotOne) {
  ModSetup s;
  s.route(0, k_mod_wheel, k_cutoff, 0.5f);  // 0 .. +0.5
  s.route(1, k_lfo1, k_cutoff, 0.25f);      // -0.25 .. +0.25
  // The live value is the knob's own 0.5 plus this offset, so 0.7; it is taken from the stored
  // offset and not worked out from the route amounts.
  s.offsets->at(k_cutoff).store(0.2f);
  const Knob k = s.decorated(k_cutoff_slot);
  ASSERT_TRUE(k.mod_range);
  // The low ends add up to 0 - 0.25 and the high ends to 0.5 + 0.25; around the knob's 0.5 that is
  // 0.25 to 1.25.
  EXPECT_NEAR(k.mod_range->lo, 0.25f, 1e-4f);
  EXPECT_NEAR(k.mod_range->hi, 1.0f, 1e-4f);  // 1.25 held at the end of the range
  EXPECT_EQ(k.mod_range->colors, (std::vector<guikit::Color>{MOD_SOURCE_COLORS[k_mod_wheel],
                                                             MOD_SOURCE_COLORS[k_lfo1]}));
  EXPECT_EQ(k.ring_param, &s.matrix.slots[0].amt);
  ASSERT_TRUE(k.live_value);
  EXPECT_NEAR(*k.live_value, 0.7f, 1e-4f);
  // The resonance knob has no route: neither the range nor the live dot.
  EXPECT_FALSE(s.decorated(k_res_slot).mod_range);
  EXPECT_FALSE(s.decorated(k_res_slot).live_value);

  // A drag on the ring (radius 12) moves slot 1's amount.
  Fixture f([&] { return decorated_mod_knob(s.mod(), k_cutoff_slot, s.knob(k_cutoff_slot)); },
            k_bounds);
  // Straight up by the ring's radius lands on the ring and not on the knob's body, where a press
  // would drag the cutoff itself.
  f.press(k_centre.x, k_centre.y - 12);
  f.move(k_centre.x, k_centre.y - 40);
  f.release();
  bool amount_set = false;
  for (const ModPageMessage& m : f.messages()) {
    if (const auto* p = std::get_if<mod_page::Param>(&m)) {
      EXPECT_EQ(p->message.param, plugkit::ParamRef(s.matrix.slots[0].amt));
      amount_set |= p->message.kind == ParamMessage::Kind::Set;
    }
  }
  EXPECT_TRUE(amount_set);
}

// Pixels of the knob's square close to `c`.
int pixels_near(const guikit::Image& image, guikit::Color c) {
  int n = 0;
  for (int y = static_cast<int>(k_bounds.y); y < static_cast<int>(k_bounds.bottom()); ++y)
    for (int x = static_cast<int>(k_bounds.x); x < static_cast<int>(k_bounds.right()); ++x) {
      const guikit::Color p = image.pixel(x, y);
      n += std::abs(p.r - c.r) < 0.04f && std::abs(p.g - c.g) < 0.04f && std::abs(p.b - c.b) < 0.04f
               ? 1
               : 0;
    }
  return n;
}

TEST(ModDecorations, TheRangeArcTakesItsSourcesColourOrMutedTextForSeveral) {
  struct Case {
    const char* name;
    std::uint8_t second_source;  // 255: one route only
    bool wheel_colour;
  };
  const Case cases[] = {
      {"one source: its colour", 255, true},
      {"two sources: muted text", k_lfo1, false},
  };
  std::vector<int> muted;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModSetup s;
    s.route(0, k_mod_wheel, k_cutoff, 0.4f);
    if (c.second_source != 255) s.route(1, c.second_source, k_cutoff, 0.4f);
    Fixture f([&] { return decorated_mod_knob(s.mod(), k_cutoff_slot, s.knob(k_cutoff_slot)); },
              k_bounds);
    const guikit::Image image = f.render();
    EXPECT_EQ(pixels_near(image, MOD_SOURCE_COLORS[k_mod_wheel]) > 5, c.wheel_colour);
    // Holds for two sources as well: the arc does not show the second source's colour either.
    EXPECT_EQ(pixels_near(image, MOD_SOURCE_COLORS[k_lfo1]), 0);
    muted.push_back(pixels_near(image, theme::TEXT_MUTED));
  }
  // The knob may have muted pixels of its own, so the one-source picture is the baseline and the
  // arc has to add more than 5.
  EXPECT_GT(muted[1], muted[0] + 5);
}

TEST(ModDecorations, ColoursAppearOnceAndAZeroAmountIsADot) {
  ModSetup s;
  s.route(0, k_mod_wheel, k_cutoff, 0.0f);
  s.route(1, k_mod_wheel, k_cutoff, 0.0f);
  const Knob k = s.decorated(k_cutoff_slot);
  ASSERT_TRUE(k.mod_range);
  EXPECT_EQ(k.mod_range->colors, std::vector<guikit::Color>{MOD_SOURCE_COLORS[k_mod_wheel]});
  // With an amount of 0 the span collapses onto the knob's value, yet the range is still set, so
  // the dot can be drawn.
  EXPECT_FLOAT_EQ(k.mod_range->lo, 0.5f);
  EXPECT_FLOAT_EQ(k.mod_range->hi, 0.5f);
}

TEST(ModDecorations, ASourceDragOutlinesEveryKnobDashedAndTheHoveredOneSolid) {
  ModSetup s;
  s.page.dragging = k_lfo1;
  s.page.hovered_target = k_cutoff;
  s.route(0, k_mod_wheel, k_cutoff, 0.5f);
  const Knob under = s.decorated(k_cutoff_slot);
  const Knob other = s.decorated(k_res_slot);
  EXPECT_EQ(under.dashed_outline, MOD_SOURCE_COLORS[k_lfo1]);
  EXPECT_EQ(other.dashed_outline, MOD_SOURCE_COLORS[k_lfo1]);
  EXPECT_TRUE(under.outline);
  EXPECT_FALSE(other.outline);
}

TEST(ModDecorations, OutlineWhenThePagePointsAtTheKnob) {
  struct Case {
    const char* name;
    std::function<void(ModSetup&)> arrange;
    bool outline;
  };
  const Case cases[] = {
      {"hovered slot row routes here",
       [](ModSetup& s) {
         s.route(1, k_mod_wheel, k_cutoff, 0.5f);
         // Slots are counted from 0 here, so this is the slot filled by route(1, ...).
         s.page.hovered_slot = 1;
       },
       true},
      {"hovered slot row routes elsewhere",
       [](ModSetup& s) {
         s.route(1, k_mod_wheel, k_res, 0.5f);
         s.page.hovered_slot = 1;
       },
       false},
      {"highlight still running",
       [](ModSetup& s) {
         s.page.highlight_target = k_cutoff;
         // The highlight runs while now is before the expiry; the next case sets them equal and
         // that already counts as expired.
         s.page.highlight_expires = s.now + 1ms;
       },
       true},
      {"highlight expired",
       [](ModSetup& s) {
         s.page.highlight_target = k_cutoff;
         s.page.highlight_expires = s.now;
       },
       false},
      {"hovered source routes here",
       [](ModSetup& s) {
         s.route(0, k_lfo1, k_cutoff, 0.5f);
         s.page.hovered_source = k_lfo1;
       },
       true},
      {"hovered target without a drag", [](ModSetup& s) { s.page.hovered_target = k_cutoff; },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModSetup s;
    c.arrange(s);
    EXPECT_EQ(s.decorated(k_cutoff_slot).outline, c.outline);
  }
}

TEST(ModDecorations, ASelectedSourceAssignsAddsOrRemovesItsRoute) {
  ModSetup s;
  s.page.selected = k_mod_wheel;
  // Both slots free: the route goes to slot 1, added by a click at 0.5, by a drag at 0.
  Knob k = s.decorated(k_cutoff_slot);
  ASSERT_TRUE(k.assign);
  EXPECT_EQ(k.assign->amount_param, &s.matrix.slots[0].amt);
  ASSERT_EQ(k.assign->click_writes.size(), 3u);
  EXPECT_EQ(k.assign->click_writes[0].parameter, plugkit::ParamRef(s.matrix.slots[0].src));
  // Values are normalized and amounts run from -1 to 1, so 0.5 becomes (0.5 + 1) / 2 = 0.75 and,
  // for the drag, 0 becomes 0.5.
  EXPECT_DOUBLE_EQ(k.assign->click_writes[2].value, 0.75);
  // A drag first commits the route with a zero amount and then moves the amount parameter, so the
  // modulation grows from nothing.
  ASSERT_EQ(k.assign->commit_writes.size(), 3u);
  EXPECT_DOUBLE_EQ(k.assign->commit_writes[2].value, 0.5);
  EXPECT_EQ(k.dashed_outline, MOD_SOURCE_COLORS[k_mod_wheel]);
  EXPECT_EQ(k.ring_param, nullptr);

  // Slot 2 already routes the pair: a click switches it off, a drag writes nothing first.
  s.route(1, k_mod_wheel, k_cutoff, 0.3f);
  k = s.decorated(k_cutoff_slot);
  ASSERT_TRUE(k.assign);
  // Slot 1 is still free, but the slot that already holds the pair wins, so the pair is not routed
  // twice.
  EXPECT_EQ(k.assign->amount_param, &s.matrix.slots[1].amt);
  ASSERT_EQ(k.assign->click_writes.size(), 1u);
  EXPECT_EQ(k.assign->click_writes[0].parameter, plugkit::ParamRef(s.matrix.slots[1].dst));
  // Destination 0 stands for no destination, so this one write is enough to take the route off.
  EXPECT_DOUBLE_EQ(k.assign->click_writes[0].value, 0.0);
  EXPECT_TRUE(k.assign->commit_writes.empty());

  // Protecting the pair takes the click's removal away; the assign itself stays.
  s.page.protected_pair = std::pair{k_mod_wheel, k_cutoff};
  EXPECT_TRUE(s.decorated(k_cutoff_slot).assign->click_writes.empty());

  // Both slots taken by other routes: no assign, no drop outline.
  s.route(0, k_lfo1, k_res, 0.3f);
  // Overwrites slot 2 with a route that does lead to the cutoff, so the missing range below comes
  // from the selection and not from a lack of routes.
  s.route(1, k_lfo1, k_cutoff, 0.3f);
  k = s.decorated(k_cutoff_slot);
  EXPECT_FALSE(k.assign);
  EXPECT_FALSE(k.dashed_outline);
  // Only the selected source's routes make the range.
  EXPECT_FALSE(k.mod_range);
}

// Rows of the window, above the knob, holding anything but the background.
int drawn_rows_above(const guikit::Image& image) {
  int rows = 0;
  // Stops short of the row next to the knob, so ink at its edge is not taken for a bubble; the
  // inner loop ends at the first drawn pixel.
  for (int y = 0; y < static_cast<int>(k_bounds.y) - 1; ++y) {
    bool any = false;
    for (int x = 0; x < image.width() && !any; ++x) any = image.pixel(x, y).a > 0.1f;
    rows += any ? 1 : 0;
  }
  return rows;
}

TEST(ModDecorations, TheTooltipListsOneRowPerRouteAboveTheKnob) {
  struct Case {
    const char* name;
    int routes;
  };
  const Case cases[] = {{"no route: no bubble", 0}, {"one route", 1}, {"two routes", 2}};
  std::vector<int> heights;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModSetup s;
    if (c.routes > 0) s.route(0, k_mod_wheel, k_cutoff, 0.5f);
    if (c.routes > 1) s.route(1, k_lfo1, k_cutoff, 0.5f);
    Fixture f([&] { return decorated_mod_knob(s.mod(), k_cutoff_slot, s.knob(k_cutoff_slot)); },
              k_bounds);
    f.move(k_centre.x, k_centre.y);
    // The first move starts the hover, 600 ms let its delay run out, and the one-pixel move gives
    // the knob an event at the later time.
    f.clock().advance(600ms);
    f.move(k_centre.x + 1, k_centre.y);
    heights.push_back(drawn_rows_above(f.render()));
  }
  EXPECT_EQ(heights[0], 0);
  EXPECT_GT(heights[1], 30);  // a route row and the ring's hint
  EXPECT_GT(heights[2], heights[1] + 10);
}

TEST(ModDecorations, AKnobKeepsItsDragWhenARouteAppearsUnderIt) {
  ModSetup s;
  Fixture f([&] { return decorated_mod_knob(s.mod(), k_cutoff_slot, s.knob(k_cutoff_slot)); },
            k_bounds);
  f.press(k_centre.x, k_centre.y);
  f.move(k_centre.x, k_centre.y - 20);
  // The route arrives between two moves of one drag, and the decoration changes with it. The drag
  // lives in the tree state, so the decorated element has to keep a shape that lets the rebuild
  // carry that state over; otherwise the last move and the release would reach a knob with no
  // drag.
  s.route(0, k_mod_wheel, k_cutoff, 0.5f);
  f.rebuild();
  f.move(k_centre.x, k_centre.y - 60);
  f.release();
  std::vector<ParamMessage::Kind> kinds;
  for (const ModPageMessage& m : f.messages())
    if (const auto* p = std::get_if<mod_page::Param>(&m)) kinds.push_back(p->message.kind);
  // Begin, at least one Set and End; an assert, because front() and back() need a filled vector.
  ASSERT_GE(kinds.size(), 3u);
  EXPECT_EQ(kinds.front(), ParamMessage::Kind::Begin);
  EXPECT_EQ(kinds.back(), ParamMessage::Kind::End);
  // One gesture: no second Begin after the rebuild.
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), ParamMessage::Kind::Begin), 1);
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), ParamMessage::Kind::End), 1);
}

TEST(ModDecorations, AKnobWithoutADestinationComesBackPlain) {
  ModSetup s;
  using Wrap = WrapModKnob<ModPageMessage>;
  // The two callables are the ways out: one for page messages, the other for the knob's own
  // parameter messages.
  const Wrap wrap{s.mod(), [](ModPageMessage m) { return m; },
                  [](ParamMessage m) { return ModPageMessage{mod_page::Param{m}}; }};
  // 255 means no destination. The knob is the same cutoff knob as before, so the missing hover
  // messages come from the index alone.
  Fixture f([&] { return wrap(255, s.knob(k_cutoff_slot)); }, k_bounds);
  f.move(k_centre.x, k_centre.y);
  f.move(10, 10);
  EXPECT_TRUE(f.messages().empty());
  EXPECT_FALSE(mod_live_value(s.mod(), 255));
}

}  // namespace
}  // namespace faceplate
