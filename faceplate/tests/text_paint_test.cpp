/*
 * Measures and draws text offscreen, then checks sizes and pixels against figures worked out by
 * hand. The width estimate is tested on plain numbers, while labels and titles are rendered and
 * judged by where their ink lies. Equal ink in a part and in the whole image shows that nothing
 * was painted outside the part.
 */
#include "faceplate/text_paint.hpp"

#include <gtest/gtest.h>

#include "element_probe.hpp"
#include "faceplate/theme.hpp"
#include "paint_probe.hpp"

namespace faceplate {
namespace {

using testing::ink;

TEST(TextPaint, EstimatedWidthCountsCharactersNotBytes) {
  struct Case {
    const char* text;
    float size;
    float width;
  };
  // The width is 0.6 of the size per character: "Drawbar" at 12 gives 7 * 12 * 0.6 = 50.4. The
  // two-byte e-acute and the four-byte emoji both count once.
  const Case cases[] = {
      {"ab", 10, 12.0f},        {"\u00e9", 10, 6.0f}, {"\u65e5\u672c", 10, 12.0f},
      {"\U0001F3B9", 10, 6.0f}, {"", 10, 0.0f},       {"Drawbar", 12, 50.4f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_FLOAT_EQ(estimate_text_width(c.text, c.size), c.width);
  }
}

TEST(TextPaint, LabelSitsByItsAlignmentAndIsCentredOnY) {
  struct Case {
    guikit::Alignment align;
    float ink_left, ink_right;  // where its ink lies around x = 100
  };
  const Case cases[] = {
      {guikit::Alignment::Start, 100, 160},
      {guikit::Alignment::Center, 70, 130},
      {guikit::Alignment::End, 40, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.align));
    const guikit::Image image = guikit::render_offscreen({200, 60}, 1.0f, [&](guikit::Renderer& r) {
      draw_text_label(r, "HHHH", guikit::Font::mono(), 12, 100, 30, c.align, guikit::k_white,
                      {0, 0, 200, 60});
    });
    const float total = ink(image, 1.0f, {0, 0, 200, 60});
    // Guards the equalities below, which a blank image would pass as 0 == 0.
    EXPECT_GT(total, 20.0f);
    EXPECT_FLOAT_EQ(ink(image, 1.0f, {c.ink_left, 0, c.ink_right - c.ink_left, 60}), total);
    // Capitals of size 12 centred on y = 30 stay within 30 +- 6.
    EXPECT_FLOAT_EQ(ink(image, 1.0f, {0, 24, 200, 12}), total);
  }
  // Four glyphs from x = 100 run past the clip's edge at 110, so the last ones must be cut while
  // the first still shows.
  const guikit::Image clipped = guikit::render_offscreen({200, 60}, 1.0f, [&](guikit::Renderer& r) {
    draw_text_label(r, "HHHH", guikit::Font::mono(), 12, 100, 30, guikit::Alignment::Start,
                    guikit::k_white, {0, 0, 110, 60});
  });
  EXPECT_EQ(ink(clipped, 1.0f, {110, 0, 90, 60}), 0.0f);
  EXPECT_GT(ink(clipped, 1.0f, {100, 0, 10, 60}), 2.0f);
}

TEST(TextPaint, PanelTitleIsUpperCasedFullyInMonoMedium) {
  const guikit::Font mono = guikit::Font::mono(guikit::Weight::Medium);
  const guikit::LineHeight line = guikit::LineHeight::relative_to_size(1.3f);
  const testing::DrawnElement title =
      testing::draw_element(panel_title_text("stra\u00dfe"), {200, 40});
  EXPECT_EQ(title.node.size(), guikit::measure_text("STRASSE", mono, 10.5f, line));
  // Sharp s has to grow into SS, seven characters instead of six; a character-by-character
  // upper-casing would leave the narrower text.
  EXPECT_NE(title.node.size(), guikit::measure_text("STRA\u00dfE", mono, 10.5f, line));
  // Its ink is TEXT, whatever the inherited colour.
  bool found = false;
  for (int y = 0; y < 14 && !found; ++y)
    for (int x = 0; x < 60 && !found; ++x) {
      const guikit::Color p = title.image.pixel(x, y);
      // Only a nearly opaque pixel shows the text colour without much antialiasing. The first one
      // found ends both loops.
      if (p.a > 0.9f) {
        testing::expect_color(p.with_alpha(1), theme::TEXT, 3.0f / 255);
        found = true;
      }
    }
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace faceplate
