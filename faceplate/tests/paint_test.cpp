#include "faceplate/paint.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "faceplate/color_mix.hpp"
#include "faceplate/theme.hpp"
#include "paint_probe.hpp"

namespace faceplate {
namespace {

using guikit::Color;
using guikit::Rectangle;
using guikit::Renderer;
using testing::expect_color;
using testing::ink;
using testing::pixel_at;

constexpr float k_scales[] = {1.0f, 1.75f};
constexpr Color k_lip = guikit::k_white.with_alpha(0.07f);

TEST(Paint, GraphWellHasItsRimInnerShadeAndLipBelowTheBottomEdge) {
  const Rectangle well{10, 10, 60, 40};
  for (float scale : k_scales) {
    SCOPED_TRACE(scale);
    const guikit::Image image =
        guikit::render_offscreen({80, 60}, scale, [&](Renderer& r) { draw_graph_well(r, well); });
    expect_color(pixel_at(image, scale, 40, 35), theme::PANEL_BG);
    expect_color(pixel_at(image, scale, 10.5f, 35), theme::WELL_BG);
    expect_color(pixel_at(image, scale, 69.5f, 35), theme::WELL_BG);
    expect_color(pixel_at(image, scale, 40, 49.5f), theme::WELL_BG);
    // The shade darkens about the top 3 pixels inside the rim and is gone below them.
    EXPECT_LT(pixel_at(image, scale, 40, 11.6f).b, theme::PANEL_BG.b * 0.7f);
    expect_color(pixel_at(image, scale, 40, 14.5f), theme::PANEL_BG);
    // The lip lies just below the bottom edge, inset 4 on each side.
    expect_color(pixel_at(image, scale, 40, 50.5f), k_lip);
    expect_color(pixel_at(image, scale, 14.5f, 50.5f), k_lip);
    EXPECT_EQ(pixel_at(image, scale, 13.5f, 50.5f).a, 0.0f);
    EXPECT_EQ(pixel_at(image, scale, 40, 51.5f).a, 0.0f);
  }
}

TEST(Paint, TroughShadesItsTopAndKeepsItsLipWidthAtZeroOrMore) {
  struct Case {
    const char* name;
    Rectangle bounds;
    float radius;
    float alpha;
    float lip_left, lip_right;  // the lip's extent below the bottom edge
  };
  const Case cases[] = {
      {"plain", {10, 10, 40, 20}, 4, 1.0f, 14, 46},
      {"disabled", {10, 10, 40, 20}, 4, 0.4f, 14, 46},
      {"radius past half the width", {10, 10, 6, 20}, 10, 1.0f, 13, 13},
  };
  for (float scale : k_scales) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(scale));
      const guikit::Image image = guikit::render_offscreen(
          {60, 40}, scale, [&](Renderer& r) { draw_trough(r, c.bounds, c.radius, c.alpha); });
      const float mid_x = c.bounds.center().x;
      expect_color(pixel_at(image, scale, mid_x, 25), theme::TROUGH.with_alpha(c.alpha),
                   3.0f / 255);
      EXPECT_LT(pixel_at(image, scale, mid_x, 10.5f).b, theme::TROUGH.b * 0.7f);
      // The lip: one pixel row below the bottom edge, inset by the radius.
      const float lip_y = c.bounds.bottom() + 0.6f;
      if (c.lip_right > c.lip_left) {
        expect_color(pixel_at(image, scale, mid_x, lip_y), k_lip.with_alpha(0.07f * c.alpha),
                     3.0f / 255);
        EXPECT_GT(pixel_at(image, scale, c.lip_left + 0.6f, lip_y).a, 0.0f);
        EXPECT_GT(pixel_at(image, scale, c.lip_right - 0.6f, lip_y).a, 0.0f);
      }
      EXPECT_EQ(pixel_at(image, scale, c.lip_left - 0.6f, lip_y).a, 0.0f);
      EXPECT_EQ(pixel_at(image, scale, c.lip_right + 0.6f, lip_y).a, 0.0f);
      EXPECT_EQ(ink(image, scale, {0, 31.5f, 60, 8}), 0.0f);
    }
  }
}

TEST(Paint, RaisedFaceRunsTopToBottomOverItsDropShadow) {
  const float alphas[] = {1.0f, 0.4f};
  for (float scale : k_scales) {
    for (float alpha : alphas) {
      SCOPED_TRACE(::testing::Message() << "alpha " << alpha << " at " << scale);
      const guikit::Image image = guikit::render_offscreen({60, 40}, scale, [&](Renderer& r) {
        draw_raised_face(r, {10, 10, 40, 20}, 4, theme::FIELD_BG, theme::FACE_LOW, alpha);
      });
      const float y = std::floor(20 * scale) / scale;
      const float t = (y + 0.5f / scale - 10) / 20;
      expect_color(pixel_at(image, scale, 30, 20),
                   mix_color(theme::FIELD_BG, theme::FACE_LOW, t).with_alpha(alpha), 3.0f / 255);
      // One pixel of highlight at the top, one of shade at the bottom.
      EXPECT_GT(pixel_at(image, scale, 30, 10.2f).r, theme::FIELD_BG.r + 0.005f);
      EXPECT_LT(pixel_at(image, scale, 30, 29.8f).r, theme::FACE_LOW.r - 0.01f);
      // The shadow is offset one pixel down: strong just below the face, faint above it,
      // and as faded as the face.
      const guikit::Color below = pixel_at(image, scale, 30, 30.4f);
      EXPECT_GT(below.a, 0.2f * alpha);
      EXPECT_LT(below.a, 0.45f * alpha + 0.01f);
      EXPECT_LT(below.r, 0.02f);
      EXPECT_LT(pixel_at(image, scale, 30, 9.3f).a, 0.1f * alpha);
    }
  }
}

TEST(Paint, GradientFaceRunsFromItsSecondColourAtTheTopToItsFirstAtTheBottom) {
  const guikit::Image image = guikit::render_offscreen({60, 60}, 1.0f, [&](Renderer& r) {
    draw_gradient_face(r, {10, 10, 40, 40}, 0, theme::FIELD_BG, theme::FACE_LOW, 1.0f);
  });
  expect_color(pixel_at(image, 1.0f, 30, 49.5f),
               mix_color(theme::FACE_LOW, theme::FIELD_BG, 39.5f / 40));
  expect_color(pixel_at(image, 1.0f, 30, 20.5f),
               mix_color(theme::FACE_LOW, theme::FIELD_BG, 10.5f / 40));
  // Pressed in: the top is shaded and there is no shadow outside.
  EXPECT_LT(pixel_at(image, 1.0f, 30, 10.5f).r, theme::FACE_LOW.r * 0.7f);
  EXPECT_EQ(ink(image, 1.0f, {0, 50, 60, 10}), 0.0f);
}

TEST(Paint, FillsAndHairlinesCoverExactlyTheirArea) {
  struct Case {
    const char* name;
    void (*draw)(Renderer&);
    Rectangle covered;
  };
  const Case cases[] = {
      {"rect",
       [](Renderer& r) {
         fill_rect(r, {4, 6, 10, 8}, guikit::k_white);
       },
       {4, 6, 10, 8}},
      {"hline", [](Renderer& r) { hline(r, 3, 10.5f, 20, guikit::k_white); }, {3, 10, 20, 1}},
      {"vline", [](Renderer& r) { vline(r, 7.5f, 2, 15, guikit::k_white); }, {7, 2, 1, 15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const guikit::Image image = guikit::render_offscreen({30, 30}, 1.0f, c.draw);
    EXPECT_NEAR(ink(image, 1.0f, {0, 0, 30, 30}), c.covered.width * c.covered.height, 0.01f);
    EXPECT_NEAR(ink(image, 1.0f, c.covered), c.covered.width * c.covered.height, 0.01f);
  }
  // A dot is a disc: its corners stay empty.
  const guikit::Image dot = guikit::render_offscreen(
      {30, 30}, 1.0f, [](Renderer& r) { fill_dot(r, 15, 15, 10, guikit::k_white); });
  EXPECT_NEAR(ink(dot, 1.0f, {0, 0, 30, 30}), 3.14159f * 100, 2.0f);
  EXPECT_EQ(pixel_at(dot, 1.0f, 6, 6).a, 0.0f);
}

// Device scales with pixel boundaries that fall between logical ones.
constexpr float k_device_scales[] = {1.0f, 1.25f, 1.75f};

TEST(Paint, HairlinesCoverWholeDevicePixelsAtAnyScale) {
  struct Case {
    const char* name;
    void (*draw)(Renderer&);
    bool horizontal;
    float along;  // the line's logical position across its length
  };
  const Case cases[] = {
      {"hline on a whole position", [](Renderer& r) { hline(r, 4, 10, 40, guikit::k_white); }, true,
       10},
      {"hline between", [](Renderer& r) { hline(r, 4, 13.3f, 40, guikit::k_white); }, true, 13.3f},
      {"vline on a whole position", [](Renderer& r) { vline(r, 10, 4, 40, guikit::k_white); },
       false, 10},
      {"vline between", [](Renderer& r) { vline(r, 21.6f, 4, 40, guikit::k_white); }, false, 21.6f},
  };
  for (float scale : k_device_scales) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(scale));
      const guikit::Image image = guikit::render_offscreen({50, 50}, scale, c.draw);
      // Across the line near its middle: every pixel is bare or wholly covered, and one or
      // two pixels are covered.
      int covered = 0;
      const int middle = static_cast<int>(24 * scale);
      const int centre = static_cast<int>(c.along * scale);
      for (int across = centre - 4; across <= centre + 4; ++across) {
        const float a =
            c.horizontal ? image.pixel(middle, across).a : image.pixel(across, middle).a;
        EXPECT_TRUE(a == 0.0f || a == 1.0f) << across << ": " << a;
        covered += a == 1.0f ? 1 : 0;
      }
      EXPECT_GE(covered, 1);
      EXPECT_LE(covered, 2);
    }
  }
}

TEST(Paint, ColumnsSideBySideMeetWithoutSeams) {
  // One-pixel columns at logical positions, as the scope and the reverb view draw them, in
  // a colour laid over the well: a seam would show as a pixel lighter or darker than the rest.
  const Color bar = Color{1.0f, 0.5f, 0.0f, 1.0f}.with_alpha(0.85f);
  for (float scale : k_device_scales) {
    for (float start : {4.0f, 4.4f}) {
      SCOPED_TRACE(std::to_string(start) + " at " + std::to_string(scale));
      const guikit::Image image = guikit::render_offscreen({60, 30}, scale, [&](Renderer& r) {
        fill_rect(r, {0, 0, 60, 30}, theme::PANEL_BG);
        for (int i = 0; i < 40; ++i)
          fill_rect(r, {start + static_cast<float>(i), 8.3f, 1, 12}, bar);
      });
      const Color expected = mix_color(theme::PANEL_BG, bar.with_alpha(1.0f), 0.85f);
      for (int x = static_cast<int>(std::ceil((start + 1) * scale));
           x < static_cast<int>((start + 39) * scale); ++x) {
        expect_color(image.pixel(x, static_cast<int>(14 * scale)), expected);
      }
    }
  }
}

}  // namespace
}  // namespace faceplate
