/*
 * Checks that repainting only what changed leaves the same pixels as painting everything. A
 * Painter keeps one target image and one Repainter across ticks; each tick has the runtime handle
 * a refresh event, paints, and returns the rectangles that were repainted. Tests alter the scene
 * between ticks, check where those rectangles lie, and compare the target with a copy painted
 * whole by a new Repainter. The first tick has to come before any change, since it paints the
 * whole target and gives later frames something to compare with.
 */
#include "guikit/repainter.hpp"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "harness.hpp"
#include "scene_app.hpp"

namespace guikit::testing {
namespace {

constexpr Size k_window{320, 340};
const Color k_ground{0.03f, 0.035f, 0.04f, 1};

// Device pixels that differ between two images of one size.
int differing_pixels(const Image& a, const Image& b) {
  // Cairo requires a flush before a surface's memory is read directly, as pending drawing might
  // otherwise be missing from it.
  cairo_surface_flush(a.surface());
  cairo_surface_flush(b.surface());
  const unsigned char* pa = cairo_image_surface_get_data(a.surface());
  const unsigned char* pb = cairo_image_surface_get_data(b.surface());
  const int sa = cairo_image_surface_get_stride(a.surface());
  const int sb = cairo_image_surface_get_stride(b.surface());
  int n = 0;
  // Walks pixel by pixel rather than comparing whole rows, so padding at the end of a row is left
  // out and the result is a count. The match is exact, without tolerance, and both images must
  // have the same size because only the first one's is used.
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      n += std::memcmp(pa + y * sa + 4 * x, pb + y * sb + 4 * x, 4) != 0;
  return n;
}

PixelRect bounding(const std::vector<PixelRect>& rects) {
  if (rects.empty()) return {};
  // Works with edges rather than sizes, so that the extremes can be merged: {0, 0, 10, 10} and
  // {20, 5, 10, 10} give {0, 0, 30, 15}.
  int l = rects[0].x, t = rects[0].y, r = l + rects[0].width, b = t + rects[0].height;
  for (const PixelRect& p : rects) {
    l = std::min(l, p.x), t = std::min(t, p.y);
    r = std::max(r, p.x + p.width), b = std::max(b, p.y + p.height);
  }
  return {l, t, r - l, b - t};
}

// Whether `inner` lies inside the logical rectangle `outer` at `scale`, give or take the
// pixels an antialiased edge reaches.
bool inside(const PixelRect& inner, const Rectangle& outer, float scale) {
  // The slack is in device pixels and so stays the same at each scale.
  const float slack = 3;
  return inner.x >= outer.x * scale - slack && inner.y >= outer.y * scale - slack &&
         inner.x + inner.width <= outer.right() * scale + slack &&
         inner.y + inner.height <= outer.bottom() * scale + slack;
}

// Members are initialized in the order they are declared, and this type depends on it: the scene
// and the app must exist and be connected before the harness builds its runtime from the app.
struct Painter {
  explicit Painter(float s) : scale(s), target(width(s), height(s)) {}
  static int width(float s) { return static_cast<int>(k_window.width * s + 0.5f); }
  static int height(float s) { return static_cast<int>(k_window.height * s + 0.5f); }
  // The refresh tick: the view is rebuilt; then the frame is painted.
  const std::vector<PixelRect>& tick() {
    // Later frames may return an updated list, so tests that need this one beyond the next tick
    // copy it.
    harness.runtime.dispatch(Event::window_moved({0, 0}));
    return repainter.paint(harness.runtime, target, scale, k_ground, harness.clock.now());
  }
  // The same scene painted whole into a fresh image.
  Image full() {
    Image image(width(scale), height(scale));
    // A new Repainter has no earlier frame to compare with and therefore paints everything. It
    // draws the runtime's current view without sending an event, so the view under test is not
    // rebuilt.
    Repainter fresh;
    fresh.paint(harness.runtime, image, scale, k_ground, harness.clock.now());
    return image;
  }

  float scale;
  Scene scene;
  Demo app;
  // The view's hooks are set before the harness's runtime builds the first view.
  bool shown = (show_scene(app, scene), true);
  Harness<Msg> harness{app, k_window};
  Image target;
  Repainter repainter;
};

TEST(Repainter, AnUnchangedFramePaintsNothing) {
  for (float scale : {1.0f, 1.75f}) {
    SCOPED_TRACE(scale);
    Painter p(scale);
    EXPECT_EQ(p.tick(), (std::vector<PixelRect>{{0, 0, p.target.width(), p.target.height()}}));
    // Rebuilt views, a pointer moving over the ground and a redraw asked for: same drawing.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(p.tick().empty());
    p.harness.move(310, 290);
    EXPECT_TRUE(
        p.repainter.paint(p.harness.runtime, p.target, scale, k_ground, p.harness.clock.now())
            .empty());
    EXPECT_EQ(differing_pixels(p.target, p.full()), 0);
  }
}

TEST(Repainter, AChangeInOneWidgetRepaintsOnlyItsRegionWithTheFullRepaintsPixels) {
  struct Case {
    const char* name;
    int panel;
    std::function<void(Scene&)> change;
  };
  const Case cases[] = {
      {"plain quad colour", 0,
       [](Scene& s) {
         s.plain = Color{0.8f, 0.3f, 0.1f, 1};
       }},
      {"shadow colour only", 1,
       [](Scene& s) {
         s.shadow = Color{0.4f, 0, 0, 0.9f};
       }},
      {"text", 2, [](Scene& s) { s.text = "Level 4"; }},
      {"stroke of a direct frame", 3, [](Scene& s) { s.arc = 3.0f; }},
      {"cached geometry redrawn", 4, [](Scene& s) { s.knob = 0.75f; }},
      {"quad in a translated, clipped layer", 5, [](Scene& s) { s.shifted = 70; }},
      {"two overlapping quads drawn in the other order", 6, [](Scene& s) { s.swapped = true; }},
  };
  for (float scale : {1.0f, 1.75f}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " at scale " + std::to_string(scale));
      Painter p(scale);
      // Sets the baseline; without it the changed frame would be the first one and be painted
      // whole.
      p.tick();
      c.change(p.scene);
      const std::vector<PixelRect> damage = p.tick();
      ASSERT_FALSE(damage.empty());
      // This check catches damage that is too large, and the pixel comparison after it catches
      // damage that is too small.
      EXPECT_TRUE(inside(bounding(damage), Scene::panel(c.panel), scale));
      EXPECT_EQ(differing_pixels(p.target, p.full()), 0);
      // One more tick with nothing changed shows that the partial frame has become the new
      // baseline.
      EXPECT_TRUE(p.tick().empty());
    }
  }
}

// Compares device pixels with logical units directly, so it holds only at scale 1. Rectangles that
// merely touch along an edge do not count as meeting.
bool meets(const PixelRect& r, const Rectangle& logical) {
  return r.x < logical.right() && r.y < logical.bottom() && r.x + r.width > logical.x &&
         r.y + r.height > logical.y;
}

TEST(Repainter, ChangesInTwoFarWidgetsRepaintNothingBetweenThemAndBackAgain) {
  Painter p(1.0f);
  p.tick();
  // This changes panel 0 and the next line panel 6. If the damage were merged into one bounding
  // rectangle, it would cover the panels between them.
  p.scene.plain = Color{0.5f, 0.5f, 0.5f, 1};
  p.scene.swapped = true;
  const std::vector<PixelRect> damage = p.tick();
  for (const PixelRect& r : damage) {
    for (int between = 1; between < 6; ++between) {
      SCOPED_TRACE(between);
      EXPECT_FALSE(meets(r, Scene::panel(between)));
    }
  }
  EXPECT_EQ(differing_pixels(p.target, p.full()), 0);
  p.scene.plain = Scene().plain;
  p.scene.swapped = false;
  // Two panels go back to their first look while a third changes, so the comparison has to be with
  // the previous frame and not with the first.
  p.scene.text = "Level 5";
  p.tick();
  EXPECT_EQ(differing_pixels(p.target, p.full()), 0);
}

TEST(Repainter, AFrameConfinedToRedrawAreasPaintsOnlyThemWithTheFullRepaintsPixels) {
  for (float scale : {1.0f, 1.75f}) {
    SCOPED_TRACE(scale);
    Painter p(scale);
    p.app.current = [](Demo&) { return true; };
    p.tick();
    const int views = p.app.views;
    // The repeated 0.55 still has to report damage: a confined frame paints the areas asked for
    // even when their content is the same.
    for (float live : {0.8f, 0.55f, 0.55f}) {
      SCOPED_TRACE(live);
      p.scene.live = live;
      const std::vector<PixelRect> damage = p.tick();
      ASSERT_FALSE(damage.empty());
      EXPECT_TRUE(inside(bounding(damage), Scene::panel(Scene::k_live_panel), scale));
      EXPECT_EQ(differing_pixels(p.target, p.full()), 0);
    }
    EXPECT_EQ(p.app.views, views);  // the kept view was neither built nor laid out again
  }
}

TEST(Repainter, AWholeFrameAfterConfinedOnesRepaintsWhatTheyChanged) {
  // The last recorded frame drew the live bar at 0.3; confined frames then painted 0.9. A
  // whole frame that draws 0.3 again must not take the bar's pixels as unchanged.
  Painter p(1.0f);
  bool current = true;
  // The flag is captured by reference, so the test can switch between keeping and rebuilding the
  // view while the app runs.
  p.app.current = [&current](Demo&) { return current; };
  p.tick();
  p.scene.live = 0.9f;
  p.tick();
  p.tick();
  current = false;
  p.scene.live = 0.3f;
  // A second change elsewhere makes sure there is damage in any case, so the check below has to
  // look for the live panel in particular.
  p.scene.plain = Color{0.6f, 0.6f, 0.2f, 1};
  const std::vector<PixelRect> damage = p.tick();
  EXPECT_TRUE(std::any_of(damage.begin(), damage.end(), [](const PixelRect& r) {
    return meets(r, Scene::panel(Scene::k_live_panel));
  }));
  EXPECT_EQ(differing_pixels(p.target, p.full()), 0);
  EXPECT_TRUE(p.tick().empty());  // rebuilt, recorded, compared: nothing moved
  current = true;
  p.tick();
  EXPECT_EQ(differing_pixels(p.target, p.full()), 0);
}

TEST(Repainter, AnotherTargetSizeOrInvalidatePaintsWhole) {
  Painter p(1.0f);
  p.tick();
  // Nothing in the scene changes, so the whole repaint that follows is due to this call alone.
  p.repainter.invalidate();
  EXPECT_EQ(bounding(p.tick()), (PixelRect{0, 0, p.target.width(), p.target.height()}));
  // Wider but shorter than the first target, while the window keeps its size; the damage has to
  // follow the target's own dimensions.
  Image larger(400, 320);
  EXPECT_EQ(p.repainter.paint(p.harness.runtime, larger, 1.0f, k_ground, p.harness.clock.now()),
            (std::vector<PixelRect>{{0, 0, 400, 320}}));
}

}  // namespace
}  // namespace guikit::testing
