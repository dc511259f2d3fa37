// The preset browser overlay drawn offscreen and clicked through a scripted runtime.
#include "faceplate/preset_views/preset_browser_view.hpp"

#include "faceplate/theme.hpp"

#include <gtest/gtest.h>

#include <guikit/font.hpp>

#include "harness.hpp"

#include <string>
#include <vector>

namespace {

using sigwork::PresetBrowserMessage;
using Harness = guikit::testing::Harness<PresetBrowserMessage>;

constexpr guikit::Size k_view{894, 480};

class BrowserApp final : public guikit::Program<PresetBrowserMessage> {
 public:
  explicit BrowserApp(std::string search) { browser.search = std::move(search); }
  guikit::Task<PresetBrowserMessage> update(PresetBrowserMessage m) override {
    sent.push_back(std::move(m));
    return guikit::Task<PresetBrowserMessage>::none();
  }
  guikit::Element<PresetBrowserMessage> view(guikit::Size) override {
    return faceplate::preset_browser_view(browser, 0);
  }
  sigwork::PresetBrowser browser;
  std::vector<PresetBrowserMessage> sent;
};

guikit::Image draw_browser(const std::string& search) {
  BrowserApp app(search);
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

}  // namespace
