// What the open editor repaints: the editor driven through its runtime with scripted input and
// painted into a kept image by the repainter, as the window paints its back buffer; each
// frame's damaged rectangles are compared with the laid-out view.
#include "editor_fixture.hpp"
#include "laid_out_view.hpp"

#include <gtest/gtest.h>

#include <cairo.h>
#include <guikit/repainter.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using guikit::PixelRect;
using guikit::Rectangle;
using quarvent::editor::EditorMessage;
using quarvent::editor::testing::EditorFixture;
using quarvent::editor::testing::lay_out;
using quarvent::editor::testing::Placed;

constexpr guikit::Color k_ground{0.031f, 0.035f, 0.039f, 1.0f};

bool within(const Rectangle& inner, const Rectangle& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.right() <= outer.right() &&
         inner.bottom() <= outer.bottom();
}

// The organ page's knobs: 36 across with their caption under them, 48 x 54 nodes.
std::vector<Rectangle> knobs(const std::vector<Placed>& nodes) {
  std::vector<Rectangle> out;
  for (const Placed& p : nodes) {
    if (p.r.width > 48 || p.r.height != 54) continue;
    if (std::none_of(out.begin(), out.end(), [&](const Rectangle& o) { return o == p.r; }))
      out.push_back(p.r);
  }
  std::sort(out.begin(), out.end(),
            [](const Rectangle& a, const Rectangle& b) { return a.x < b.x; });
  return out;
}

// The Tone panel's column: the tone curves over the row of its five knobs.
struct TonePanel {
  Rectangle curves;
  std::vector<Rectangle> knobs;  // Flute, Reed, Edge, Width, Low cut
  Rectangle row;
};

std::optional<TonePanel> tone_panel(const std::vector<Placed>& nodes) {
  const std::vector<Rectangle> all = knobs(nodes);
  for (const Placed& p : nodes) {
    // The panel is 260 wide (the bottom row's Vibrato and Output also hold five knobs).
    if (p.children.size() != 2 || p.children[1].y < p.children[0].bottom() || p.r.width > 260)
      continue;
    TonePanel tone{p.children[0], {}, p.children[1]};
    for (const Rectangle& k : all)
      if (within(k, tone.row)) tone.knobs.push_back(k);
    if (tone.knobs.size() == 5 && tone.curves.height > 60) return tone;
  }
  return std::nullopt;
}

bool meets(const PixelRect& r, const Rectangle& logical) {
  return r.x < logical.right() && r.y < logical.bottom() && r.x + r.width > logical.x &&
         r.y + r.height > logical.y;
}

// Whether the damaged rectangle lies inside one of `allowed`.
bool inside_any(const PixelRect& r, const std::vector<Rectangle>& allowed) {
  return std::any_of(allowed.begin(), allowed.end(), [&](const Rectangle& a) {
    return r.x >= a.x && r.y >= a.y && r.x + r.width <= a.right() && r.y + r.height <= a.bottom();
  });
}

// Pixels of two images of one size that differ by more than one step in a channel (Cairo
// rounds some blends differently when a clip confines them).
int differing_pixels(const guikit::Image& a, const guikit::Image& b) {
  cairo_surface_flush(a.surface());
  cairo_surface_flush(b.surface());
  const unsigned char* pa = cairo_image_surface_get_data(a.surface());
  const unsigned char* pb = cairo_image_surface_get_data(b.surface());
  const int stride = cairo_image_surface_get_stride(a.surface());
  int n = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const unsigned char* p = pa + y * stride + 4 * x;
      const unsigned char* q = pb + y * stride + 4 * x;
      bool differs = false;
      for (int c = 0; c < 4; ++c) differs = differs || std::abs(p[c] - q[c]) > 1;
      n += differs;
    }
  }
  return n;
}

// The organ page open in a 900 x 580 window, painted as the window host paints it.
struct OpenEditor {
  OpenEditor() { paint(); }
  const std::vector<PixelRect>& paint() {
    return repainter.paint(harness.runtime, target, 1.0f, k_ground, harness.clock.now());
  }
  // The window host's frame in which the audio side set the refresh flag.
  const std::vector<PixelRect>& tick() {
    harness.runtime.dispatch(guikit::Event::window_moved({0, 0}));
    return paint();
  }
  // The frame as a fresh window would paint it whole.
  guikit::Image full() {
    guikit::Image image(target.width(), target.height());
    guikit::Repainter fresh;
    fresh.paint(harness.runtime, image, 1.0f, k_ground, harness.clock.now());
    return image;
  }

  EditorFixture f;
  std::vector<Placed> nodes = lay_out(*f.gui, f.window);
  guikit::testing::Harness<EditorMessage> harness{*f.gui, f.window};
  guikit::Image target{900, 580};
  guikit::Repainter repainter;
};

TEST(EditorRepaint, AKnobDragRepaintsOnlyTheKnobItsValueTextAndWhatTheValueMoves) {
  struct Case {
    const char* name;
    std::function<Rectangle(const TonePanel&, const std::vector<Rectangle>& others)> knob;
    bool moves_curves;
  };
  const Case cases[] = {
      {"Flute, drawn in the tone curves", [](const TonePanel& t, auto&) { return t.knobs[0]; },
       true},
      {"Low cut, which shapes every tone curve",
       [](const TonePanel& t, auto&) { return t.knobs[4]; }, true},
      // Output's Tuning, Click and Gain lie left of the Tone panel, Gain the rightmost.
      {"Gain, drawn nowhere else", [](const TonePanel&, auto& others) { return others.back(); },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenEditor e;
    const std::optional<TonePanel> tone = tone_panel(e.nodes);
    ASSERT_TRUE(tone);
    std::vector<Rectangle> others;
    for (const Rectangle& k : knobs(e.nodes))
      if (!within(k, tone->row)) others.push_back(k);
    ASSERT_EQ(others.size(), 5u);  // Vibrato's two, Output's three
    const std::optional<Rectangle> curves = tone->curves;
    const Rectangle knob = c.knob(*tone, others);
    // The knob (its 36-px face over its caption), give or take an antialiased edge, and the
    // caption's line, where a long value text runs past the node's sides and its ink half an
    // em (11-px text) above and below; a neighbour's face reaches higher.
    std::vector<Rectangle> allowed{knob.expand(2),
                                   {knob.x - 48, knob.y + 28, knob.width + 96, knob.height - 18}};
    if (c.moves_curves) allowed.push_back(curves->expand(2));
    // Both tone curves sound (the flute and reed drawbars up), so the tone knobs move them.
    e.f.params().slider[4].slider.set_normalized_value(0.8);
    e.f.params().slider[5].slider.set_normalized_value(0.8);
    e.tick();

    const guikit::Point at = knob.center();
    e.harness.move(at.x, at.y - 9);
    e.paint();
    e.harness.press();
    e.paint();
    for (float dy : {-12.0f, -30.0f}) {
      SCOPED_TRACE(dy);
      e.harness.move(at.x, at.y - 9 + dy);
      const std::vector<PixelRect> damage = e.paint();
      ASSERT_FALSE(damage.empty());
      for (const PixelRect& r : damage) {
        EXPECT_TRUE(inside_any(r, allowed))
            << r.x << "," << r.y << " " << r.width << "x" << r.height;
      }
      EXPECT_TRUE(std::any_of(damage.begin(), damage.end(),
                              [&](const PixelRect& r) { return meets(r, knob); }));
      EXPECT_EQ(std::any_of(damage.begin(), damage.end(),
                            [&](const PixelRect& r) { return meets(r, *curves); }),
                c.moves_curves);
      EXPECT_EQ(differing_pixels(e.target, e.full()), 0);
    }
    e.harness.release();
  }
}

TEST(EditorRepaint, ARefreshThatChangedNothingRepaintsOnlyTheScope) {
  OpenEditor e;
  std::optional<Rectangle> scope;
  for (const Placed& p : e.nodes)
    if (p.r.width == 112 && p.r.height == 32) scope = p.r;
  ASSERT_TRUE(scope);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const std::vector<PixelRect> damage = e.tick();
    ASSERT_FALSE(damage.empty());
    for (const PixelRect& r : damage) EXPECT_TRUE(inside_any(r, {*scope}));
  }
  EXPECT_EQ(differing_pixels(e.target, e.full()), 0);
}

TEST(EditorRepaint, AValueTheHostChangesBetweenRefreshesShowsAtTheNextOne) {
  struct Case {
    const char* name;
    std::function<void(quarvent::OrganParams&)> change;
  };
  const Case cases[] = {
      {"automation of the gain",
       [](quarvent::OrganParams& p) { p.gain.set_normalized_value(0.2); }},
      {"host modulation of the flute tone",
       [](quarvent::OrganParams& p) { p.flute_hz.set_modulation_offset(0.3f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenEditor e;
    e.tick();
    c.change(e.f.params());
    EXPECT_FALSE(e.tick().empty());
    EXPECT_EQ(differing_pixels(e.target, e.full()), 0);
  }
}

}  // namespace
