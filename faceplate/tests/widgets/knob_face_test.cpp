// The knob's face drawn offscreen and probed: track and value arc, pointer, body and
// shadow in each state, the modulation decorations, the face cache and its sharpness.
#include "faceplate/widgets/knob_face.hpp"

#include "paint_probe.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace faceplate {
namespace {

using guikit::Color;
using testing::expect_color;
using testing::pixel_at;

constexpr float k_face_scale = 2.0f;  // device pixels per logical pixel of the probes
constexpr Color k_red{1, 0, 0, 1};

// A knob of diameter 36 drawn straight from its widget and tree state.
class FaceProbe {
 public:
  explicit FaceProbe(float value = 0.5f) { param.set_normalized_value(value); }

  // The knob laid out with its top-left corner at `origin`; the centre is then
  // (origin.x + w / 2, origin.y + 18).
  guikit::Image render(guikit::Point origin = {100, 100}, float scale = k_face_scale) {
    if (!tree) tree = guikit::Tree::make(knob);
    const guikit::Node node = knob.layout(*tree, guikit::Limits::none());
    centre = {origin.x + node.size().width / 2, origin.y + 18};
    return guikit::render_offscreen({240, 240}, scale, [&](guikit::Renderer& r) {
      knob.draw(*tree, r, {}, guikit::Layout(node, {origin.x, origin.y}),
                guikit::Cursor::unavailable(), {0, 0, 240, 240});
    });
  }
  KnobState& state() {
    if (!tree) tree = guikit::Tree::make(knob);
    return tree->get<KnobState>();
  }
  // The pixel at normalised value v's angle and radius rho.
  Color at_value(const guikit::Image& image, float v, float rho, float scale = k_face_scale) const {
    const float a = knob_angle(v);
    return pixel_at(image, scale, centre.x + rho * std::sin(a), centre.y - rho * std::cos(a));
  }
  Color at(const guikit::Image& image, float dx, float dy) const {
    return pixel_at(image, k_face_scale, centre.x + dx, centre.y + dy);
  }

  plugkit::FloatParam param{"drive", 0.0f, plugkit::FloatRange::linear(0, 1)};
  Knob knob = [this] {
    Knob k;
    k.param = param;
    k.diameter = 36;
    return k;
  }();
  std::optional<guikit::Tree> tree;
  guikit::Point centre;
};

TEST(KnobFace, TrackAndValueArcFollowTheValueWithTheGapAtTheBottom) {
  struct Probe {
    float v;
    bool accent;
  };
  struct Case {
    const char* name;
    float value;
    bool bipolar;
    std::vector<Probe> probes;
  };
  const Case cases[] = {
      {"half", 0.5f, false, {{1.0f / 6, true}, {5.0f / 6, false}}},
      {"zero", 0.0f, false, {{0, false}, {0.5f, false}}},
      {"within a thousandth", 0.0005f, false, {{0, false}}},
      {"full", 1.0f, false, {{0, true}, {0.5f, true}, {1, true}}},
      {"bipolar quarter", 0.25f, true, {{1.0f / 3, true}, {0.15f, false}, {2.0f / 3, false}}},
      {"bipolar centre", 0.5f, true, {{0.45f, false}, {0.5f, false}, {0.55f, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FaceProbe face(c.value);
    face.knob.bipolar = c.bipolar;
    const guikit::Image image = face.render();
    for (const Probe& p : c.probes) {
      SCOPED_TRACE(p.v);
      expect_color(face.at_value(image, p.v, 15), p.accent ? theme::ACCENT : theme::MENU_SELECTED);
    }
    // Nothing is drawn in the gap between the two ends.
    EXPECT_EQ(face.at(image, 0, 15).a, 0.0f);
  }
}

TEST(KnobFace, PointerBodyAndShadowShowHoverDragAndDisabled) {
  struct Case {
    const char* name;
    bool hovered;
    bool dragging;
    bool disabled;
    Color pointer;
    Color arc;
    bool shadow;
  };
  const Case cases[] = {
      {"idle", false, false, false, theme::TEXT, theme::ACCENT, true},
      {"hovered", true, false, false, theme::TEXT, theme::ACCENT, true},
      {"dragging", true, true, false, theme::ACCENT, theme::ACCENT, false},
      {"disabled", true, false, true, theme::HINT, theme::LAMP_OFF, true},
  };
  FaceProbe idle;
  const guikit::Image idle_image = idle.render();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FaceProbe face;
    face.knob.disabled = c.disabled;
    face.state().hovered = c.hovered;
    if (c.dragging) face.state().drag = DragCursor::start(nullptr, {0, 0}, false);
    const guikit::Image image = face.render();
    // Value 0.5: the pointer stands straight up from the centre.
    expect_color(face.at(image, 0, -4), c.pointer);
    expect_color(face.at_value(image, 0.25f, 15), c.arc);
    // Just below the body (radius 9.5) the drop shadow darkens the well.
    const Color below = face.at(image, 0, 9.5f + 0.3f);
    EXPECT_EQ(below.r < 0.8f * theme::TROUGH.r, c.shadow) << below.r;
    // Hover lifts the body towards white; a disabled knob shows no hover.
    const float body = face.at(image, 4, 3).g, idle_body = idle.at(idle_image, 4, 3).g;
    EXPECT_EQ(body > idle_body + 0.01f, c.hovered && !c.disabled) << body << " " << idle_body;
  }
}

// Every inked pixel of the caption row (under the face) has one colour: `color`. Returns
// the width the ink spans.
float expect_caption(const FaceProbe& face, const guikit::Image& image, Color color) {
  int inked = 0;
  float left = 1e6f, right = -1e6f;
  for (float y = 18 + 3; y < 18 + 18; y += 0.5f) {
    for (float x = -24; x < 24; x += 0.5f) {
      const Color c = face.at(image, x, y);
      if (c.a < 0.5f) continue;
      ++inked;
      left = std::min(left, x);
      right = std::max(right, x);
      expect_color(c.with_alpha(1), color, 3.0f / 255);
    }
  }
  EXPECT_GT(inked, 10);
  return right - left;
}

TEST(KnobFace, CaptionShowsTheLabelOrTheValueInTheColourOfItsState) {
  struct Case {
    const char* name;
    bool label;
    bool hovered;
    bool dragging;
    bool disabled;
    Color color;
  };
  const Case cases[] = {
      {"label", true, false, false, false, theme::TEXT_MUTED},
      {"value on hover", true, true, false, false, theme::TEXT},
      {"value while dragging", true, true, true, false, theme::ACCENT},
      {"disabled label", true, true, false, true, theme::HINT},
      {"shown value", false, false, false, false, theme::TEXT},
      {"shown value dragging", false, false, true, false, theme::ACCENT},
      {"shown value disabled", false, false, false, true, theme::HINT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FaceProbe face;
    // A long label, far wider than the value text ("0.50" or so).
    if (c.label) face.knob.label = "Resonance";
    face.knob.show_value = !c.label;
    face.knob.disabled = c.disabled;
    face.state().hovered = c.hovered;
    if (c.dragging) face.state().drag = DragCursor::start(nullptr, {0, 0}, false);
    const float width = expect_caption(face, face.render(), c.color);
    const bool shows_label = c.label && (c.disabled || !c.hovered);
    EXPECT_EQ(width > 36, shows_label) << width;
  }
}

TEST(KnobFace, DisabledKnobIgnoresHoverAndDrawsNoOverlay) {
  FaceProbe face;
  face.knob.disabled = true;
  face.knob.outline = true;
  const guikit::Image still = face.render();
  face.state().hovered = true;
  face.state().ring_hovered = true;
  const guikit::Image hovered = face.render();
  for (int y = 0; y < still.height(); ++y)
    for (int x = 0; x < still.width(); ++x) ASSERT_EQ(still.pixel(x, y), hovered.pixel(x, y));
  // The outline circle (radius 17.5) is the overlay's; it is missing.
  EXPECT_EQ(face.at(still, 17.5f, 0).a, 0.0f);
  face.knob.disabled = false;
  face.tree.reset();
  expect_color(face.at(face.render(), 17.5f, 0), theme::ACCENT, 0.03f);
}

TEST(KnobFace, ModulationRangeIsAnArcOrADotOnTheRing) {
  struct Case {
    const char* name;
    std::vector<Color> colors;
    float lo;
    float hi;
    Color top;    // at value 0.5 on the ring
    bool beside;  // whether the ring is inked at value 0.6 too
  };
  const Color two_tone = theme::TEXT_MUTED;
  const Case cases[] = {
      {"dot", {k_red}, 0.5f, 0.5f, k_red, false},
      {"arc", {k_red}, 0.7f, 0.3f, k_red, true},
      {"two sources", {k_red, theme::ACCENT}, 0.3f, 0.7f, two_tone, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FaceProbe face(0.0f);
    face.knob.mod_range = KnobModRange{c.colors, c.lo, c.hi};
    const guikit::Image image = face.render();
    expect_color(face.at_value(image, 0.5f, 12), c.top);
    const Color beside = face.at_value(image, 0.6f, 12);
    EXPECT_EQ(std::abs(beside.r - c.top.r) < 0.02f && std::abs(beside.g - c.top.g) < 0.02f,
              c.beside);
  }
}

// The dashed outline's share of the solid outline's ink at `n` evenly spaced angles around
// the knob, starting at 12 o'clock and going clockwise. Three drawings of one face (without
// outline, solid, dashed) differ only in the outline, and compositing over a pixel is linear
// in coverage in the alpha channel, so (dashed - bare) / (solid - bare), summed across the
// outline's width, is the dash's coverage of the circle at that angle.
std::vector<float> dash_coverage(float scale, int n) {
  FaceProbe bare_face(0.0f), solid_face(0.0f), dashed_face(0.0f);  // no value arc at 0
  for (FaceProbe* face : {&bare_face, &solid_face, &dashed_face}) face->knob.accent = k_red;
  solid_face.knob.outline = true;
  dashed_face.knob.dashed_outline = k_red;
  const guikit::Image bare = bare_face.render({100, 100}, scale);
  const guikit::Image solid = solid_face.render({100, 100}, scale);
  const guikit::Image dashed = dashed_face.render({100, 100}, scale);
  const guikit::Point centre = bare_face.centre;
  std::vector<float> coverage;
  for (int i = 0; i < n; ++i) {
    const float a = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(n);
    float part = 0, whole = 0;
    // Across the outline (radius 17.5, 1 wide) and the antialiased pixels beside it.
    for (float rho = 15.5f; rho < 19.5f; rho += 0.02f) {
      const float x = centre.x + rho * std::sin(a), y = centre.y - rho * std::cos(a);
      const float under = pixel_at(bare, scale, x, y).a;
      part += pixel_at(dashed, scale, x, y).a - under;
      whole += pixel_at(solid, scale, x, y).a - under;
    }
    coverage.push_back(part / whole);
  }
  return coverage;
}

TEST(KnobFace, DashedOutlineIsThreeOnAndTwoAndAHalfOffAlongTheCircle) {
  // The dash lengths are logical pixels at every device scale.
  const float scales[] = {1.0f, 1.75f, 2.0f};
  constexpr int k_samples = 4000;
  const float step = 2 * std::numbers::pi_v<float> * 17.5f / k_samples;  // of arc, logical px
  for (const float scale : scales) {
    SCOPED_TRACE(scale);
    std::vector<float> coverage = dash_coverage(scale, k_samples);
    const auto on = [&](int i) { return coverage[(i + k_samples) % k_samples] > 0.5f; };
    // One full turn from where a run starts, so that no run is cut in two.
    int first = 1;
    while (first < k_samples && on(first) == on(first - 1)) ++first;
    ASSERT_LT(first, k_samples) << "the outline is not dashed";
    std::rotate(coverage.begin(), coverage.begin() + first, coverage.end());
    struct Run {
      int begin;
      int end;
      bool on;
    };
    std::vector<Run> runs;
    for (int i = 0; i < k_samples; ++i) {
      if (runs.empty() || runs.back().on != on(i)) runs.push_back({i, i, on(i)});
      runs.back().end = i + 1;
    }
    // 109.96 px of circle: twenty dashes, the last gap 0.04 px short.
    ASSERT_EQ(runs.size(), 40U);
    // Antialiasing blurs each end of a dash over about a pixel, so a run is measured by the
    // ink around it, from the middle of the run before to the middle of the run after.
    const auto ink = [&](int from, int to) {
      float sum = 0;
      for (int i = from; i < to; ++i) sum += coverage[(i + k_samples) % k_samples];
      return sum;
    };
    float total[2] = {0, 0};  // [0] off, [1] on
    for (std::size_t k = 0; k < runs.size(); ++k) {
      const Run& before = runs[(k + runs.size() - 1) % runs.size()];
      const Run& run = runs[k];
      const Run& after = runs[(k + 1) % runs.size()];
      const int from = run.begin - (before.end - before.begin) / 2;
      const int to = run.end + (after.end - after.begin) / 2;
      const float inked = ink(from, to);
      const float length = (run.on ? inked : static_cast<float>(to - from) - inked) * step;
      SCOPED_TRACE(k);
      EXPECT_NEAR(length, run.on ? 3.0f : 2.5f, 0.2f);
      total[run.on] += length;
    }
    EXPECT_NEAR(total[1] / 20, 3.0f, 0.05f);
    EXPECT_NEAR(total[0] / 20, 2.5f, 0.05f);
  }
}

TEST(KnobFace, IsRebuiltOnlyWhenItsKeyOrItsSquareChanges) {
  FaceProbe face;
  face.knob.ring_param = &face.param;
  face.knob.mod_range = KnobModRange{{k_red}, 0.2f, 0.4f};
  const auto builds = [&] { return face.state().face_cache.cache.redraw_count(); };
  face.render();
  face.render();
  EXPECT_EQ(builds(), 1);
  face.state().ring_hovered = true;  // the overlay's, not the face's
  face.render();
  EXPECT_EQ(builds(), 1);
  face.param.set_normalized_value(0.6f);
  face.render();
  EXPECT_EQ(builds(), 2);
  face.state().hovered = true;
  face.render();
  EXPECT_EQ(builds(), 3);
  face.render({120, 100});
  EXPECT_EQ(builds(), 4);
  face.render({120, 100});
  EXPECT_EQ(builds(), 4);
}

TEST(KnobFace, AtAFractionalPositionIsAsSharpAsOnWholePixels) {
  struct Case {
    float scale;
    float fractional_x;
    float whole_x;  // on the device pixel the fractional position rounds to
  };
  const Case cases[] = {{1.0f, 100.5f, 101.0f}, {1.75f, 100.5f, 176.0f / 1.75f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    FaceProbe soft, sharp;
    const guikit::Image a = soft.render({c.fractional_x, 100}, c.scale);
    const guikit::Image b = sharp.render({c.whole_x, 100}, c.scale);
    int differ = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) differ += !(a.pixel(x, y) == b.pixel(x, y));
    EXPECT_EQ(differ, 0);
  }
}

}  // namespace
}  // namespace faceplate
