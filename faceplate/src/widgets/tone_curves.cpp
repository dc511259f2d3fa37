/*
 * Draws level curves over a frequency axis, and stacks three widgets in a column whose middle one
 * is offered a square space. ToneCurves paints back to front: well, grid, markers, then each curve
 * resampled to one point per pixel column. FillColumn measures its outer children first, derives
 * the square from the remaining space and then hands drawing, events and overlays on to the
 * children. Its widgets, child trees and layout nodes are matched by index, so all three must keep
 * the same order.
 */
#include "faceplate/widgets/tone_curves.hpp"

#include "faceplate/paint.hpp"
#include "faceplate/strokes.hpp"
#include "faceplate/text_paint.hpp"
#include "faceplate/theme.hpp"
#include "faceplate/widgets/graph_axes.hpp"

#include <guikit/overlay.hpp>

#include <algorithm>
#include <cmath>

namespace faceplate {

namespace {

constexpr float k_inset = 8.0f;  // the plot inside the well; not scaled
// Where a level that is not finite plots: below the axis' floor of -48 dB.
constexpr float k_lost_db = -54.0f;

struct GridLine {
  float hz;
  const char* text;
};
constexpr GridLine k_grid[] = {{100.0f, "100"}, {1000.0f, "1k"}, {10000.0f, "10k"}};

guikit::Color with_alpha(guikit::Color c, float a) {
  c.a = a;
  return c;
}

// The level at column i of n columns over the curve's values (at least two).
float column_level(const std::vector<float>& values, int i, int columns) {
  const std::size_t n = values.size();
  // Maps the first column to the first value and the last to the last, so columns must be at least
  // 2. With 5 values and 9 columns, i = 3 gives p = 1.5, halfway between values 1 and 2.
  const double p = static_cast<double>(i) / (columns - 1) * static_cast<double>(n - 1);
  const auto lo = std::min(static_cast<std::size_t>(p), n - 1);
  const std::size_t hi = std::min(lo + 1, n - 1);
  const auto t = static_cast<float>(p - static_cast<double>(lo));
  const float v = values[lo] + (values[hi] - values[lo]) * t;
  // Tested after the interpolation because infinities can turn into NaN there: even at t = 0, an
  // infinite neighbour gives infinity times 0. A finite value just before an infinite one
  // therefore plots as lost too.
  return std::isfinite(v) ? v : k_lost_db;
}

}  // namespace

guikit::Node ToneCurves::layout(guikit::Tree&, const guikit::Limits& limits) {
  return guikit::Node(limits.resolve(size(), {0, 0}));
}

void ToneCurves::draw(const guikit::Tree&, guikit::Renderer& renderer, const guikit::DrawStyle&,
                      guikit::Layout layout, guikit::Cursor, const guikit::Rectangle&) const {
  const guikit::Rectangle b = layout.bounds();
  draw_graph_well(renderer, b);
  const float left = b.x + k_inset;
  const float top = b.y + k_inset;
  const float w = std::max(b.width - 2 * k_inset, 1.0f);
  const float h = std::max(b.height - 2 * k_inset, 1.0f);
  const float bottom = top + h;

  hline(renderer, left, top + tone_db_to_axis(0.0f) * h, w, theme::SURFACE);
  for (const GridLine& g : k_grid) {
    const float gx = left + freq_to_axis(g.hz) * w;
    vline(renderer, gx, top, h, theme::MENU_SELECTED);
    draw_text_label(renderer, g.text, guikit::Font::mono(guikit::Weight::Medium), 9.0f, gx + 2,
                    bottom - 6, guikit::Alignment::Start, theme::TEXT_DIM, b);
  }
  for (const ToneMarker& m : markers_) {
    vline(renderer, left + freq_to_axis(m.hz) * w, top, h, with_alpha(m.color, 0.7f));
  }

  // One column per whole pixel, and the minimum of 2 keeps column_level from dividing by zero. A
  // width of 300.7 gives 300 columns, the last one at left + 299.
  const int columns = std::max(static_cast<int>(std::floor(w)), 2);
  const bool area = curves_.size() == 1;
  for (std::size_t k = 0; k < curves_.size(); ++k) {
    const ToneCurve& curve = curves_[k];
    // Interpolation needs two values. A skipped curve still uses up its index k, so its label row
    // stays empty and later labels keep their places.
    if (curve.values.size() < 2) continue;
    std::vector<guikit::Point> points;
    points.reserve(static_cast<std::size_t>(columns));
    for (int i = 0; i < columns; ++i) {
      const float x = left + static_cast<float>(i);
      const float y = top + tone_db_to_axis(column_level(curve.values, i, columns)) * h;
      points.push_back({x, y});
      // Leaves out slivers of half a pixel or less and points below the plot's bottom edge, where
      // the height would be negative.
      if (area && y < bottom - 0.5f) {
        fill_rect(renderer, {x, y, 1.0f, bottom - y}, with_alpha(curve.color, 0.12f));
      }
    }
    stroke_polyline(renderer, std::move(points), 1.75f, curve.color);
    draw_text_label(renderer, curve.label, guikit::Font::mono(guikit::Weight::Medium), 10.0f,
                    left + 6, top + 8 + 12.0f * static_cast<float>(k), guikit::Alignment::Start,
                    curve.color, b);
  }
}

FillColumn::FillColumn(guikit::AnyElement top, guikit::AnyElement middle, guikit::AnyElement bottom,
                       float spacing, float cap)
    : spacing_(spacing), cap_(cap) {
  children_.push_back(std::move(top));
  children_.push_back(std::move(middle));
  children_.push_back(std::move(bottom));
}

guikit::Sizing FillColumn::size() const {
  return {guikit::Length::shrink(), guikit::Length::fill()};
}

guikit::Node FillColumn::layout(guikit::Tree& tree, const guikit::Limits& limits) {
  // Without all three child trees the indexing below would run out of range. The empty node has no
  // children, so present() then yields 0.
  if (tree.children.size() < 3) return guikit::Node(guikit::Size{0, 0});
  const float mw = limits.max().width;
  const float mh = limits.max().height;
  const guikit::Limits probe({0, 0}, {mw, mh});
  const float ht = children_[0].widget().layout(tree.children[0], probe).size().height;
  const float hb = children_[2].widget().layout(tree.children[2], probe).size().height;
  // Needs both outer heights, which is why those children are laid out once just to be measured.
  // For limits of 500 by 400, heights of 30 and 40 and a spacing of 10, rest is 310; with a larger
  // cap that is the side, and the column comes out exactly 400 high.
  const float rest = mh - ht - hb - 2 * spacing_;
  const bool w_finite = std::isfinite(mw);
  const bool rest_finite = std::isfinite(rest);
  float side = 240.0f;
  if (w_finite && rest_finite) {
    side = std::max(std::min(mw, rest), 0.0f);
  } else if (w_finite) {
    side = std::max(mw, 0.0f);
  } else if (rest_finite) {
    side = std::max(rest, 0.0f);
  }
  side = std::min(side, cap_);

  std::vector<guikit::Node> nodes;
  // Laid out again now that the side is known; a minimum width equal to the maximum holds the top
  // child to it.
  nodes.push_back(
      children_[0].widget().layout(tree.children[0], guikit::Limits({side, 0}, {side, ht})));
  nodes.push_back(
      children_[1].widget().layout(tree.children[1], guikit::Limits({0, 0}, {side, side})));
  nodes.back().move_to({0, ht + spacing_});
  nodes.push_back(
      children_[2].widget().layout(tree.children[2], guikit::Limits({0, 0}, {side, hb})));
  // Placed from the side, not from the middle child's own height, so a smaller middle leaves space
  // below it.
  nodes.back().move_to({0, ht + side + 2 * spacing_});
  return guikit::Node(guikit::Size{side, ht + side + hb + 2 * spacing_}, std::move(nodes));
}

std::size_t FillColumn::present(const guikit::Tree& tree, guikit::Layout layout) const {
  // The smallest of the three counts, so indexing stays in range when the tree or the layout has
  // fewer entries than there are children.
  return std::min({children_.size(), tree.children.size(), layout.child_count()});
}

void FillColumn::draw(const guikit::Tree& tree, guikit::Renderer& renderer,
                      const guikit::DrawStyle& style, guikit::Layout layout, guikit::Cursor cursor,
                      const guikit::Rectangle& viewport) const {
  for (std::size_t i = 0; i < present(tree, layout); ++i) {
    children_[i].widget().draw(tree.children[i], renderer, style, layout.child(i), cursor,
                               viewport);
  }
}

std::vector<guikit::Tree> FillColumn::children() const {
  std::vector<guikit::Tree> trees;
  for (const guikit::AnyElement& c : children_) trees.push_back(guikit::Tree::make(c.widget()));
  return trees;
}

void FillColumn::diff(guikit::Tree& tree) const {
  tree.diff_children(children_);
}

void FillColumn::update(guikit::Tree& tree, const guikit::Event& event, guikit::Layout layout,
                        guikit::Cursor cursor, guikit::Shell& shell,
                        const guikit::Rectangle& viewport) {
  // Each child present gets the event, whether or not an earlier one captured it.
  for (std::size_t i = 0; i < present(tree, layout); ++i) {
    children_[i].widget().update(tree.children[i], event, layout.child(i), cursor, shell, viewport);
  }
}

guikit::Interaction FillColumn::mouse_interaction(const guikit::Tree& tree, guikit::Layout layout,
                                                  guikit::Cursor cursor,
                                                  const guikit::Rectangle& viewport) const {
  guikit::Interaction best = guikit::Interaction::None;
  for (std::size_t i = 0; i < present(tree, layout); ++i) {
    best = guikit::strongest(best, children_[i].widget().mouse_interaction(
                                       tree.children[i], layout.child(i), cursor, viewport));
  }
  return best;
}

void FillColumn::operate(guikit::Tree& tree, guikit::Layout layout, guikit::Operation& operation) {
  for (std::size_t i = 0; i < present(tree, layout); ++i) {
    children_[i].widget().operate(tree.children[i], layout.child(i), operation);
  }
}

std::unique_ptr<guikit::Overlay> FillColumn::overlay(guikit::Tree& tree, guikit::Layout layout,
                                                     guikit::Vector translation) {
  std::vector<std::unique_ptr<guikit::Overlay>> found;
  for (std::size_t i = 0; i < present(tree, layout); ++i) {
    found.push_back(children_[i].widget().overlay(tree.children[i], layout.child(i), translation));
  }
  return guikit::group_overlays(std::move(found));
}

}  // namespace faceplate
