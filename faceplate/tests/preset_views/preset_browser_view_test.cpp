// The preset browser overlay drawn offscreen and clicked through a scripted runtime.
#include "faceplate/preset_views/preset_browser_view.hpp"

#include "faceplate/theme.hpp"

#include <gtest/gtest.h>

#include <guikit/font.hpp>

#include "harness.hpp"
#include "text_probe.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using sigwork::PresetBrowserMessage;
using Harness = guikit::testing::Harness<PresetBrowserMessage>;

constexpr guikit::Size k_view{894, 480};

class BrowserApp final : public guikit::Program<PresetBrowserMessage> {
 public:
  explicit BrowserApp(std::string search, std::uint16_t character_mask = 0,
                      std::uint8_t current = 0)
      : current_(current) {
    browser.search = std::move(search);
    browser.character_mask = character_mask;
  }
  guikit::Task<PresetBrowserMessage> update(PresetBrowserMessage m) override {
    sent.push_back(std::move(m));
    return guikit::Task<PresetBrowserMessage>::none();
  }
  guikit::Element<PresetBrowserMessage> view(guikit::Size) override {
    return faceplate::preset_browser_view(browser, current_);
  }
  sigwork::PresetBrowser browser;
  std::vector<PresetBrowserMessage> sent;

 private:
  std::uint8_t current_;
};

guikit::Image draw_browser(const std::string& search, std::uint16_t character_mask = 0,
                           std::uint8_t current = 0) {
  BrowserApp app(search, character_mask, current);
  Harness h(app, k_view);
  return h.render();
}

bool near(guikit::Color a, guikit::Color b) {
  return std::abs(a.r - b.r) < 0.05f && std::abs(a.g - b.g) < 0.05f && std::abs(a.b - b.b) < 0.05f;
}

// Inked width of the TEXT_DIM count at the right end of the "Presets" header bar.
int count_width(const guikit::Image& image) {
  int first = -1, last = -1;
  for (int x = 600; x < image.width(); ++x) {
    for (int y = 0; y < 21; ++y) {
      if (!near(image.pixel(x, y), faceplate::theme::TEXT_DIM)) continue;
      if (first < 0) first = x;
      last = x;
    }
  }
  return first < 0 ? 0 : last - first + 1;
}

// The list frame's pixels below the character chips.
std::vector<guikit::Color> list_pixels(const guikit::Image& image) {
  std::vector<guikit::Color> pixels;
  for (int y = 110; y < 200; ++y)
    for (int x = 190; x < 700; ++x) pixels.push_back(image.pixel(x, y));
  return pixels;
}

bool same(const std::vector<guikit::Color>& a, const std::vector<guikit::Color>& b) {
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::abs(a[i].r - b[i].r) > 0.01f || std::abs(a[i].b - b[i].b) > 0.01f) return false;
  return true;
}

TEST(PresetBrowserView, CountsTheVisiblePresetsOfTheWholeList) {
  // "0 of 51" is one Geist Mono character shorter than "51 of 51"; "48 of 51" differs in
  // its digits.
  const int all = count_width(draw_browser(""));
  const int none = count_width(draw_browser("shimmer"));
  const float advance = guikit::measure_text("0", guikit::Font::mono(), 11, {}).width;
  EXPECT_GT(all, 6 * advance);
  EXPECT_NEAR(all - none, advance, 3.0f);
  const auto count_pixels = [](const guikit::Image& image) {
    std::vector<guikit::Color> pixels;
    for (int y = 0; y < 21; ++y)
      for (int x = 780; x < image.width(); ++x) pixels.push_back(image.pixel(x, y));
    return pixels;
  };
  EXPECT_FALSE(same(count_pixels(draw_browser("")), count_pixels(draw_browser("keys"))));
}

TEST(PresetBrowserView, SearchWithoutMatchesShowsTheSameEmptyNotice) {
  const auto shimmer = list_pixels(draw_browser("shimmer"));
  EXPECT_TRUE(same(shimmer, list_pixels(draw_browser("no such organ"))));
  EXPECT_FALSE(same(shimmer, list_pixels(draw_browser(""))));
  EXPECT_FALSE(same(list_pixels(draw_browser("")), list_pixels(draw_browser("bass"))));
}

// What the player reads, found on the drawn view (see text_probe.hpp).
using faceplate::testing::find_text;
using faceplate::testing::FoundText;
using faceplate::testing::free_of;
using faceplate::testing::reads;
using faceplate::testing::TextLook;
namespace theme = faceplate::theme;

// The view's areas: the "Presets" header right of the Type panel, the Type panel's chips,
// the character row under the search field and the list frame with the top of its well.
constexpr guikit::Rectangle k_header{600, 0, 294, 22};
constexpr guikit::Rectangle k_type_chips{0, 26, 176, 120};
constexpr guikit::Rectangle k_character_row{180, 64, 714, 30};
constexpr guikit::Rectangle k_list{180, 94, 714, 356};
constexpr guikit::Rectangle k_list_top{180, 94, 714, 60};

TextLook look(std::string content, guikit::Font font, float size, guikit::Color color) {
  return {std::move(content), font, size, color};
}

TextLook geist(std::string content, float size, guikit::Color color,
               guikit::Weight weight = guikit::Weight::Normal) {
  return look(std::move(content), guikit::Font::geist(weight), size, color);
}

TextLook mono(std::string content, float size, guikit::Color color) {
  return look(std::move(content), guikit::Font::mono(), size, color);
}

bool inside(const guikit::Rectangle& inner, const guikit::Rectangle& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.right() <= outer.right() &&
         inner.bottom() <= outer.bottom();
}

float middle_y(const guikit::Rectangle& r) {
  return r.y + r.height / 2;
}

// The stretch of a line from x1 to x2 at the height of `text` (and 2 pixels around it).
guikit::Rectangle beside(const guikit::Rectangle& text, float x1, float x2) {
  return {x1, text.y - 2, x2 - x1, text.height + 4};
}

bool is_accent(guikit::Color p) {
  return std::abs(p.r - theme::ACCENT.r) < 0.01f && std::abs(p.g - theme::ACCENT.g) < 0.01f &&
         std::abs(p.b - theme::ACCENT.b) < 0.01f;
}

TEST(PresetBrowserView, HeaderAndTypeChipsReadTheCountsOfTheSearch) {
  struct Chip {
    const char* label;
    const char* count;
  };
  struct Case {
    const char* search;
    const char* count;
    Chip chips[4];
    bool notice;
  };
  const Case cases[] = {
      {"", "51 of 51", {{"All", "51"}, {"Init", "2"}, {"Bass", "1"}, {"Keys", "48"}}, false},
      {"keys", "48 of 51", {{"All", "48"}, {"Init", "0"}, {"Bass", "0"}, {"Keys", "48"}}, false},
      {"shimmer", "0 of 51", {{"All", "0"}, {"Init", "0"}, {"Bass", "0"}, {"Keys", "0"}}, true},
  };
  const TextLook notice =
      geist("No presets match. Clear the filters to see them all.", 12, theme::TEXT_DIM);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("search \"") + c.search + "\"");
    const guikit::Image image = draw_browser(c.search);
    // The count alone at the header's right end.
    FoundText count;
    EXPECT_TRUE(reads(image, mono(c.count, 11, theme::TEXT_DIM), k_header, &count));
    EXPECT_TRUE(free_of(image, beside(count.ink, k_header.x, count.ink.x - 2), theme::TEXT_DIM));
    EXPECT_TRUE(free_of(image, beside(count.ink, count.ink.right() + 2, k_header.right()),
                        theme::TEXT_DIM));
    // Top to bottom, each label with its count at the chip's right end; "All" is the
    // selected chip (medium weight), and a label whose count is 0 is drawn in HINT.
    float previous_y = 0;
    for (const Chip& chip : c.chips) {
      SCOPED_TRACE(chip.label);
      const bool all = std::string(chip.label) == "All";
      const bool none = std::string(chip.count) == "0";
      FoundText label;
      ASSERT_TRUE(reads(image,
                        geist(chip.label, 12, none ? theme::HINT : theme::TEXT,
                              all ? guikit::Weight::Medium : guikit::Weight::Normal),
                        k_type_chips, &label));
      EXPECT_GT(label.ink.y, previous_y);
      previous_y = label.ink.y;
      const guikit::Rectangle line{label.ink.right() + 2, label.ink.y - 6,
                                   k_type_chips.right() - label.ink.right() - 2,
                                   label.ink.height + 12};
      FoundText number;
      ASSERT_TRUE(reads(image, mono(chip.count, 11, theme::TEXT_DIM), line, &number));
      EXPECT_NEAR(middle_y(number.ink), middle_y(label.ink), 2.0f);
      EXPECT_TRUE(free_of(image, beside(label.ink, label.ink.right() + 2, number.ink.x - 2),
                          theme::TEXT_DIM));
    }
    FoundText shown;
    EXPECT_EQ(reads(image, notice, k_list_top, &shown), c.notice);
    if (c.notice) {
      EXPECT_TRUE(free_of(image, beside(shown.ink, shown.ink.right() + 2, k_list.right() - 20),
                          theme::TEXT_DIM));
    }
  }
}

TEST(PresetBrowserView, MarksTheCurrentPresetsRowOnly) {
  // The current preset Sub Bass is the list's third row, after Init and Compact Init.
  const guikit::Image image = draw_browser("", 0, 7);
  // The accent bar: the list's columns with more than 20 accent pixels, one run each.
  std::vector<int> bar_columns;
  int bar_top = -1, bar_bottom = -1;
  for (int x = static_cast<int>(k_list.x); x < static_cast<int>(k_list.right()); ++x) {
    int n = 0, top = -1, bottom = -1;
    for (int y = static_cast<int>(k_list.y); y < static_cast<int>(k_list.bottom()); ++y) {
      if (!is_accent(image.pixel(x, y))) continue;
      ++n;
      if (top < 0) top = y;
      bottom = y;
    }
    if (n <= 20) continue;
    bar_columns.push_back(x);
    bar_top = top, bar_bottom = bottom;
    EXPECT_EQ(n, bottom - top + 1) << "column " << x;
  }
  ASSERT_EQ(bar_columns.size(), 3u);
  EXPECT_EQ(bar_columns.back() - bar_columns.front(), 2);
  const int bar_x = bar_columns[1];
  // 26 high: its accent summed down a column, the partly covered end rows included.
  float bar_height = 0;
  for (int y = bar_top - 1; y <= bar_bottom + 1; ++y)
    bar_height += faceplate::testing::share_toward(image.pixel(bar_x, y),
                                                   image.pixel(bar_x, bar_top - 4), theme::ACCENT);
  EXPECT_NEAR(bar_height, 26.0f, 0.1f);
  const float row_top = static_cast<float>(bar_top);
  const float row_x = static_cast<float>(bar_columns.front());
  // The row's band, from the bar to the list's right end.
  const guikit::Rectangle row{row_x, row_top, k_list.right() - row_x, 26};

  // The marked row's texts lie on it, left to right after the bar: the name in ACCENT and
  // medium weight, the type and the tags in TEXT_MUTED, and nothing after the tags.
  const TextLook marked[] = {
      geist("Sub Bass", 12, theme::ACCENT, guikit::Weight::Medium),
      mono("BASS", 10.5f, theme::TEXT_MUTED),
      geist("Dark \u00B7 Sustained", 11, theme::TEXT_MUTED),
  };
  float previous_right = static_cast<float>(bar_columns.back());
  FoundText found;
  for (const TextLook& text : marked) {
    EXPECT_TRUE(reads(image, text, row, &found));
    EXPECT_TRUE(inside(found.ink, row)) << text.content;
    EXPECT_GT(found.ink.x, previous_right) << text.content;
    previous_right = found.ink.right();
  }
  EXPECT_TRUE(free_of(image, beside(found.ink, found.ink.right() + 2, k_list.right() - 20),
                      theme::TEXT_MUTED));
  // Its background: ACCENT at alpha 0.14 at the left end fading towards the right, over the
  // list's background, which the unmarked row above shows.
  const auto tint = [&](float x) {
    return faceplate::testing::share_toward(
        image.pixel(static_cast<int>(x), static_cast<int>(middle_y(row))),
        image.pixel(static_cast<int>(x), static_cast<int>(row_top) - 13), theme::ACCENT);
  };
  EXPECT_NEAR(tint(row.x + 5), 0.14f, 0.02f);
  EXPECT_GT(tint(row.x + 5), tint(row.right() - 40) + 0.05f);
  EXPECT_GT(tint(row.right() - 40), 0.0f);
  for (int y : {bar_top - 13, bar_top - 39}) EXPECT_FALSE(is_accent(image.pixel(bar_x, y))) << y;

  // The two rows above are not marked: names in TEXT_MUTED and normal weight, types in
  // HINT and tags in TEXT_DIM.
  struct Unmarked {
    const char* name;
    const char* tags;
  };
  const Unmarked above[] = {{"Compact Init", "Bright \u00B7 Sustained"},
                            {"Init", "Dark \u00B7 Sustained"}};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(above[i].name);
    const guikit::Rectangle r{row.x, row_top - 26.0f * static_cast<float>(i + 1), row.width, 26};
    FoundText name;
    ASSERT_TRUE(reads(image, geist(above[i].name, 12, theme::TEXT_MUTED), r, &name));
    EXPECT_LT(name.ink.x - row.x, 20.0f);
    EXPECT_TRUE(reads(image, mono("INIT", 10.5f, theme::HINT), r));
    EXPECT_TRUE(reads(image, geist(above[i].tags, 11, theme::TEXT_DIM), r));
  }
}

TEST(PresetBrowserView, FilteredOutCurrentPresetMarksNoRow) {
  // "keys" leaves Sub Bass out of the list: no row has the accent bar.
  const guikit::Image image = draw_browser("keys", 0, 7);
  for (int y = static_cast<int>(k_list.y); y < static_cast<int>(k_list.bottom()); ++y)
    for (int x = static_cast<int>(k_list.x); x < static_cast<int>(k_list.x) + 12; ++x)
      ASSERT_FALSE(is_accent(image.pixel(x, y))) << x << ", " << y;
  EXPECT_TRUE(reads(image, geist("Garage", 12, theme::TEXT_MUTED), k_list_top));
}

TEST(PresetBrowserView, CharacterChipsAreTheWholeListsTags) {
  struct Case {
    const char* name;
    const char* search;
    std::uint16_t mask;
  };
  // Dark is bit 1.
  const Case cases[] = {{"no filter", "", 0}, {"no match", "shimmer", 0}, {"dark", "", 1u << 1}};
  const char* const tags[] = {"Bright", "Dark", "Sustained", "Wide"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const guikit::Image image = draw_browser(c.search, c.mask);
    FoundText found;
    ASSERT_TRUE(reads(image, geist("Character", 11, theme::TEXT_DIM), k_character_row, &found));
    // Left to right after the label, each chip's name after its dot; the selected chip's
    // name in TEXT and its dot in ACCENT, the others' in TEXT_MUTED and LAMP_OFF.
    for (const char* tag : tags) {
      SCOPED_TRACE(tag);
      const bool selected = c.mask != 0 && std::string(tag) == "Dark";
      const float previous_right = found.ink.right();
      const guikit::Rectangle rest{previous_right, k_character_row.y,
                                   k_character_row.right() - previous_right,
                                   k_character_row.height};
      ASSERT_TRUE(
          reads(image, geist(tag, 11, selected ? theme::TEXT : theme::TEXT_MUTED), rest, &found));
      EXPECT_LT(found.ink.x - previous_right, 40.0f);
      const guikit::Color dot = selected ? theme::ACCENT : theme::LAMP_OFF;
      int dot_pixels = 0;
      for (int x = static_cast<int>(found.ink.x) - 12; x < static_cast<int>(found.ink.x); ++x)
        for (int y = static_cast<int>(found.ink.y); y < static_cast<int>(found.ink.bottom()); ++y)
          dot_pixels += near(image.pixel(x, y), dot) ? 1 : 0;
      EXPECT_GE(dot_pixels, 4);
    }
    // No chip after the last one.
    EXPECT_TRUE(free_of(image, beside(found.ink, found.ink.right() + 12, k_character_row.right()),
                        theme::TEXT_MUTED));
  }
}

}  // namespace
