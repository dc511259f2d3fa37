// Reads a one-line text off a drawn image: the text is drawn alone by the renderer with
// the same shaping and glyphs, at every quarter-pixel phase, and looked for inside an area
// of the image, the glyphs' coverage against how far each pixel lies from its row's
// background towards the text colour. Test thread; images at device scale 1.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "guikit/font.hpp"
#include "guikit/renderer.hpp"
#include "paint_probe.hpp"

namespace faceplate::testing {

// What the player reads: the characters, their face and size and their colour.
struct TextLook {
  std::string content;
  guikit::Font font;
  float size = 12.0f;
  guikit::Color color;
};

// Where a text was found: the box its glyphs ink, in image pixels, and the largest
// difference of coverage over that box (0 for a perfect match).
struct FoundText {
  guikit::Rectangle ink;
  float error = 0.0f;
};

namespace detail {

// Quarter-pixel phases of the drawing position in x and y.
inline constexpr int k_phases = 4;
// Bare pixels kept around the glyphs, so that each row of a placement holds background.
inline constexpr int k_margin = 2;

// Glyph coverage (0..1) of a text drawn alone, row by row.
struct Coverage {
  int width = 0;
  int height = 0;
  std::vector<float> alpha;
  float at(int x, int y) const { return alpha[static_cast<std::size_t>(y * width + x)]; }
};

// The text drawn at every phase, each cropped to the box that holds the ink of all phases
// and the margin around it.
inline std::vector<Coverage> coverages(const TextLook& look) {
  const guikit::Size measured =
      guikit::measure_text(look.content, look.font, look.size, guikit::LineHeight{});
  const float pad = look.size;
  const guikit::Size canvas{std::ceil(measured.width + 2 * pad),
                            std::ceil(measured.height + 2 * pad)};
  guikit::Text text;
  text.content = look.content;
  text.size = look.size;
  text.font = look.font;
  std::vector<guikit::Image> drawn;
  int left = static_cast<int>(canvas.width), right = -1;
  int top = static_cast<int>(canvas.height), bottom = -1;
  for (int py = 0; py < k_phases; ++py) {
    for (int px = 0; px < k_phases; ++px) {
      const guikit::Point at{pad + static_cast<float>(px) / k_phases,
                             pad + static_cast<float>(py) / k_phases};
      drawn.push_back(guikit::render_offscreen(canvas, 1.0f, [&](guikit::Renderer& r) {
        r.fill_text(text, at, guikit::k_white, {0, 0, canvas.width, canvas.height});
      }));
      const guikit::Image& image = drawn.back();
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
          if (image.pixel(x, y).a > 0) {
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
          }
    }
  }
  left -= k_margin, top -= k_margin, right += k_margin, bottom += k_margin;
  std::vector<Coverage> out;
  for (const guikit::Image& image : drawn) {
    Coverage c{right - left + 1, bottom - top + 1, {}};
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x) c.alpha.push_back(image.pixel(x, y).a);
    out.push_back(std::move(c));
  }
  return out;
}

// Per channel, the median of the colours.
inline guikit::Color median(std::vector<guikit::Color> colors) {
  const auto channel = [&](float guikit::Color::*c) {
    std::vector<float> v;
    v.reserve(colors.size());
    for (const guikit::Color& col : colors) v.push_back(col.*c);
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  return {channel(&guikit::Color::r), channel(&guikit::Color::g), channel(&guikit::Color::b), 1};
}

// The text's coverage as the image shows it at (left, top): each row's background is the
// median of that row's pixels which the glyphs leave bare.
inline std::vector<float> observed(const guikit::Image& image, const Coverage& c, int left, int top,
                                   guikit::Color ink) {
  std::vector<float> out(c.alpha.size(), 0.0f);
  for (int y = 0; y < c.height; ++y) {
    std::vector<guikit::Color> bare;
    for (int x = 0; x < c.width; ++x)
      if (c.at(x, y) == 0.0f) bare.push_back(image.pixel(left + x, top + y));
    const guikit::Color background = median(std::move(bare));
    for (int x = 0; x < c.width; ++x)
      out[static_cast<std::size_t>(y * c.width + x)] =
          share_toward(image.pixel(left + x, top + y), background, ink);
  }
  return out;
}

inline float largest_difference(const std::vector<float>& a, const std::vector<float>& b) {
  float worst = 0;
  for (std::size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::fabs(a[i] - b[i]));
  return worst;
}

}  // namespace detail

// The placement of `look` inside `area` (image pixels) that fits the image best, or none
// when the area cannot hold the text. A text that is really drawn there gives an error of a
// few hundredths; another text, face, size or colour gives a large one.
inline std::optional<FoundText> find_text(const guikit::Image& image, const TextLook& look,
                                          guikit::Rectangle area) {
  using detail::Coverage;
  const std::vector<Coverage> phases = detail::coverages(look);
  const Coverage& whole = phases[0];
  const int x1 = std::max(0, static_cast<int>(area.x));
  const int y1 = std::max(0, static_cast<int>(area.y));
  const int x2 = std::min(image.width(), static_cast<int>(area.right())) - whole.width;
  const int y2 = std::min(image.height(), static_cast<int>(area.bottom())) - whole.height;
  if (x2 < x1 || y2 < y1) return std::nullopt;

  // Coarse: whole-pixel positions of the first phase against each area row's median.
  const int aw = x2 + whole.width - x1;
  const int ah = y2 + whole.height - y1;
  std::vector<float> ink(static_cast<std::size_t>(aw * ah));
  for (int y = 0; y < ah; ++y) {
    std::vector<guikit::Color> row;
    for (int x = 0; x < aw; ++x) row.push_back(image.pixel(x1 + x, y1 + y));
    const guikit::Color background = detail::median(row);
    for (int x = 0; x < aw; ++x)
      ink[static_cast<std::size_t>(y * aw + x)] =
          share_toward(row[static_cast<std::size_t>(x)], background, look.color);
  }
  float best = std::numeric_limits<float>::max();
  int bx = x1, by = y1;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      float sum = 0;
      for (int v = 0; v < whole.height && sum < best; ++v)
        for (int u = 0; u < whole.width; ++u) {
          const float d =
              ink[static_cast<std::size_t>((y - y1 + v) * aw + (x - x1 + u))] - whole.at(u, v);
          sum += d * d;
        }
      if (sum < best) best = sum, bx = x, by = y;
    }
  }

  // Fine: every phase at the neighbouring whole-pixel positions, against the backgrounds
  // the glyphs leave bare.
  std::optional<FoundText> found;
  for (const Coverage& c : phases) {
    int left = c.width, right = -1, top = c.height, bottom = -1;
    for (int v = 0; v < c.height; ++v)
      for (int u = 0; u < c.width; ++u)
        if (c.at(u, v) > 0.0f) {
          left = std::min(left, u), right = std::max(right, u);
          top = std::min(top, v), bottom = std::max(bottom, v);
        }
    for (int y = std::max(y1, by - 1); y <= std::min(y2, by + 1); ++y) {
      for (int x = std::max(x1, bx - 1); x <= std::min(x2, bx + 1); ++x) {
        const std::vector<float> seen = detail::observed(image, c, x, y, look.color);
        const float error = detail::largest_difference(seen, c.alpha);
        if (found && error >= found->error) continue;
        found =
            FoundText{{static_cast<float>(x + left), static_cast<float>(y + top),
                       static_cast<float>(right - left + 1), static_cast<float>(bottom - top + 1)},
                      error};
      }
    }
  }
  return found;
}

// Whether no pixel of `area` lies more than `share` of the way from its row's median
// towards `ink`: nothing of that colour (no text, no face lighter than the background) is
// drawn there.
inline bool free_of(const guikit::Image& image, guikit::Rectangle area, guikit::Color ink,
                    float share = 0.05f) {
  const int x1 = std::max(0, static_cast<int>(area.x));
  const int x2 = std::min(image.width(), static_cast<int>(area.right()));
  for (int y = std::max(0, static_cast<int>(area.y));
       y < std::min(image.height(), static_cast<int>(area.bottom())); ++y) {
    std::vector<guikit::Color> row;
    for (int x = x1; x < x2; ++x) row.push_back(image.pixel(x, y));
    if (row.empty()) continue;
    const guikit::Color background = detail::median(row);
    for (const guikit::Color& p : row)
      if (share_toward(p, background, ink) > share) return false;
  }
  return true;
}

// Largest coverage difference of a text that is drawn where it is looked for: matches come
// within 0.02, the same text in a neighbouring grey or the other weight off by 0.15 or more.
inline constexpr float k_read_error = 0.08f;

// Whether the text is drawn inside the area, and where.
inline ::testing::AssertionResult reads(const guikit::Image& image, const TextLook& text,
                                        guikit::Rectangle area, FoundText* found = nullptr) {
  const std::optional<FoundText> f = find_text(image, text, area);
  if (!f) return ::testing::AssertionFailure() << "\"" << text.content << "\" does not fit";
  if (found) *found = *f;
  if (f->error > k_read_error)
    return ::testing::AssertionFailure()
           << "\"" << text.content << "\" not drawn (best fit at " << f->ink.x << ", " << f->ink.y
           << " off by " << f->error << ")";
  return ::testing::AssertionSuccess()
         << "\"" << text.content << "\" at " << f->ink.x << ", " << f->ink.y;
}

}  // namespace faceplate::testing
