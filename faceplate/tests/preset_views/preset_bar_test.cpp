// The header's preset bar drawn offscreen and clicked through a scripted runtime.
#include "faceplate/preset_views/preset_bar.hpp"

#include "faceplate/theme.hpp"

#include <gtest/gtest.h>

#include <guikit/font.hpp>
#include <sigwork/presets/preset.hpp>

#include "harness.hpp"

#include <optional>
#include <string>
#include <vector>

namespace {

using sigwork::PresetBrowserMessage;
using Harness = guikit::testing::Harness<PresetBrowserMessage>;

// The tests use these units directly as pixel coordinates, so the probes below rely on the bar
// being drawn at one pixel per unit.
constexpr guikit::Size k_bar{400, 32};
// The name button's content starts after the left arrow (28), the spacing (2) and the
// button's padding (6); the right arrow and the padding end it.
constexpr int k_content_left = 36;
// Exclusive end of the scanned columns, 364. The 400 repeats the width of k_bar, so the two must
// change together.
constexpr int k_content_right = 400 - 36;

// Shows a fixed bar and records what it sends. Messages do not alter the preset, the modified flag
// or the status, so a click leaves the view's input as it was.
class BarApp final : public guikit::Program<PresetBrowserMessage> {
 public:
  BarApp(std::uint8_t preset, bool modified, std::optional<faceplate::PresetStatus> status)
      : preset_(preset), modified_(modified), status_(status) {}
  guikit::Task<PresetBrowserMessage> update(PresetBrowserMessage m) override {
    // Kept in order of arrival; with no follow-up task returned, the list holds just what the
    // view's widgets sent.
    sent.push_back(std::move(m));
    return guikit::Task<PresetBrowserMessage>::none();
  }
  guikit::Element<PresetBrowserMessage> view(guikit::Size) override {
    return faceplate::preset_bar_view(preset_, modified_, status_);
  }
  std::vector<PresetBrowserMessage> sent;

 private:
  std::uint8_t preset_;
  bool modified_;
  std::optional<faceplate::PresetStatus> status_;
};

// Compares red, green and blue with a strict limit on each; alpha is ignored.
bool near(guikit::Color a, guikit::Color b, float tolerance) {
  return std::abs(a.r - b.r) < tolerance && std::abs(a.g - b.g) < tolerance &&
         std::abs(a.b - b.b) < tolerance;
}

// Columns of the bar's content holding a pixel of the colour (the core of a glyph's ink).
std::vector<bool> ink_columns(const guikit::Image& image, guikit::Color color) {
  // Sized to the whole image so that an index is an image column. Columns outside the content stay
  // false, which keeps the arrow buttons out of every span.
  std::vector<bool> columns(image.width(), false);
  for (int x = k_content_left; x < k_content_right; ++x)
    for (int y = 0; y < image.height(); ++y)
      if (near(image.pixel(x, y), color, 0.05f)) columns[x] = true;
  return columns;
}

// First and last inked column; (-1, -1) when there is none.
std::pair<int, int> ink_span(const std::vector<bool>& columns) {
  // Column 0 is a valid position, so -1 marks "none"; callers test for it before they compare
  // positions.
  int first = -1, last = -1;
  for (int x = 0; x < static_cast<int>(columns.size()); ++x) {
    if (!columns[x]) continue;
    if (first < 0) first = x;
    last = x;
  }
  return {first, last};
}

guikit::Image draw_bar(std::uint8_t preset, bool modified,
                       std::optional<faceplate::PresetStatus> status = std::nullopt) {
  BarApp app(preset, modified, status);
  Harness h(app, k_bar);
  return h.render();
}

// The type label's pixels: the TEXT_DIM ink left of the drop-down glyph at the right end.
std::vector<guikit::Color> type_label_pixels(const guikit::Image& image) {
  // Takes every pixel of columns 304 to 347, background included, with no test for colour. The
  // fixed scan order lets two results be compared index by index.
  std::vector<guikit::Color> pixels;
  for (int x = k_content_right - 60; x < k_content_right - 16; ++x)
    for (int y = 0; y < image.height(); ++y) pixels.push_back(image.pixel(x, y));
  return pixels;
}

// The size check comes first because the loop indexes b by the length of a.
bool same_pixels(const std::vector<guikit::Color>& a, const std::vector<guikit::Color>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!near(a[i], b[i], 0.01f)) return false;
  return true;
}

TEST(PresetBar, ShowsThePresetsNameInText) {
  for (const std::uint8_t preset : {0, 16, 7, 42}) {
    const std::string name(sigwork::fmt_preset(sigwork::Preset(preset)));
    SCOPED_TRACE(name);
    const auto [first, last] =
        ink_span(ink_columns(draw_bar(preset, false), faceplate::theme::TEXT));
    // A bar without the name yields -1 and stops here, before a width is worked out from it.
    ASSERT_GE(first, k_content_left);
    const float width = guikit::measure_text(name, guikit::Font::geist(), 12, {}).width;
    // The inked span leaves out the blank sides of the first and last glyph, which the measured
    // width may include, hence the 3 pixels of play.
    EXPECT_NEAR(static_cast<float>(last - first + 1), width, 3.0f);
  }
}

// The labels are compared as pictures, not read. Equal pairs alone would also pass on a blank
// area; the three inequalities rule that out.
TEST(PresetBar, TypeLabelFollowsThePresetsCategory) {
  const auto init = type_label_pixels(draw_bar(0, false));
  const auto compact_init = type_label_pixels(draw_bar(16, false));
  const auto bass = type_label_pixels(draw_bar(7, false));
  const auto garage = type_label_pixels(draw_bar(1, false));
  const auto flute = type_label_pixels(draw_bar(2, false));
  EXPECT_TRUE(same_pixels(init, compact_init));  // INIT
  EXPECT_TRUE(same_pixels(garage, flute));       // KEYS
  EXPECT_FALSE(same_pixels(init, bass));
  EXPECT_FALSE(same_pixels(init, garage));
  EXPECT_FALSE(same_pixels(bass, garage));
}

TEST(PresetBar, ModifiedMarkFollowsTheNameInAccent) {
  for (const std::uint8_t preset : {0, 16}) {
    SCOPED_TRACE(static_cast<int>(preset));
    const auto name = ink_span(ink_columns(draw_bar(preset, true), faceplate::theme::TEXT));
    // With no status set, the mark is the only ACCENT ink expected in the content, so its span is
    // the mark's own. The last check confirms that an unmodified bar has none.
    const auto mark = ink_span(ink_columns(draw_bar(preset, true), faceplate::theme::ACCENT));
    ASSERT_GE(mark.first, 0);
    EXPECT_GT(mark.first, name.second);
    EXPECT_LT(mark.first, name.second + 8);  // the row's 4-px spacing and the glyphs' sides
    EXPECT_EQ(ink_span(ink_columns(draw_bar(preset, false), faceplate::theme::ACCENT)).first, -1);
  }
}

TEST(PresetBar, StatusTakesTheTypeLabelsPlace) {
  struct Case {
    const char* name;
    std::optional<faceplate::PresetStatus> status;
    bool accent, text_at_right, type_label;
  };
  const Case cases[] = {
      {"no status", std::nullopt, false, false, true},
      {"status", faceplate::PresetStatus{"Copied", false}, false, true, false},
      {"error status", faceplate::PresetStatus{"Paste failed", true}, true, false, false},
  };
  // Reference picture of the label for preset 0, which every case below also draws.
  const auto init_label = type_label_pixels(draw_bar(0, false));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const guikit::Image image = draw_bar(0, false, c.status);
    // The sound is unmodified, so ACCENT ink can't come from the modified mark and must belong to
    // an error status.
    EXPECT_EQ(ink_span(ink_columns(image, faceplate::theme::ACCENT)).first >= 0, c.accent);
    const auto text = ink_span(ink_columns(image, faceplate::theme::TEXT));
    // The limit is column 284. The preset's name is also drawn in TEXT but ends left of it, so
    // only a plain status reaches past; an error status is in ACCENT and leaves this false.
    EXPECT_EQ(text.second > k_content_right - 80, c.text_at_right);
    EXPECT_EQ(same_pixels(type_label_pixels(image), init_label), c.type_label);
  }
}

// Clicks land at mid-height: x = 14 is the middle of the 28 wide left arrow, 386 its mirror image,
// and 200 falls on the name. A modified sound must send 255 in the Toggle instead of its preset,
// 16.
TEST(PresetBar, NameOpensTheBrowserAndArrowsStep) {
  struct Case {
    const char* name;
    bool modified;
    float x;
    PresetBrowserMessage sent;
  };
  const Case cases[] = {
      {"name", false, 200, sigwork::browser::Toggle{16}},
      {"name of a modified sound", true, 200, sigwork::browser::Toggle{255}},
      {"previous", false, 14, sigwork::browser::Step{false}},
      {"next", false, 386, sigwork::browser::Step{true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new app for each case starts with an empty record, so exactly one message is expected
    // after the click.
    BarApp app(16, c.modified, std::nullopt);
    Harness h(app, k_bar);
    h.click(c.x, 16);
    ASSERT_EQ(app.sent.size(), 1u);
    // Compares which alternative the variants hold; the blocks below then compare its content.
    // std::get throws if the expected message holds a different alternative from the one sent.
    EXPECT_EQ(app.sent[0].index(), c.sent.index());
    if (const auto* toggle = std::get_if<sigwork::browser::Toggle>(&app.sent[0])) {
      EXPECT_EQ(toggle->preset, std::get<sigwork::browser::Toggle>(c.sent).preset);
    }
    if (const auto* step = std::get_if<sigwork::browser::Step>(&app.sent[0])) {
      EXPECT_EQ(step->next, std::get<sigwork::browser::Step>(c.sent).next);
    }
  }
}

}  // namespace
