// The knob's face drawn offscreen and probed: track and value arc, pointer, body and
// shadow in each state, the modulation decorations, the face cache and its sharpness.
#include "faceplate/widgets/knob_face.hpp"

#include "paint_probe.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
