// The tone curves graph: frequency responses in dB on the logarithmic 20 Hz..20 kHz axis,
// with the 0 dB line, grid lines at 100 Hz, 1 kHz and 10 kHz and optional markers; the
// fill column that gives its middle child a square of the room the other two leave; and
// the empty spacer beside them in rows. Built by views and drawn on the UI thread.
#pragma once

#include <guikit/color.hpp>
#include <guikit/sized_widget.hpp>
#include <guikit/space.hpp>
#include <guikit/widget.hpp>

#include <string>
#include <utility>
#include <vector>

namespace faceplate {

// One curve: levels in dB evenly spaced along the whole axis, left end first.
struct ToneCurve {
  std::vector<float> values;
  std::string label;
  guikit::Color color;
};

// A vertical line at a frequency (Hz); the colour's alpha is not used.
struct ToneMarker {
  guikit::Color color;
  float hz = 0.0f;
};

// Display only: no tree state, no input.
class ToneCurves final : public guikit::SizedWidget<ToneCurves> {
 public:
  // Drawn in list order; a curve of fewer than two values is skipped.
  explicit ToneCurves(std::vector<ToneCurve> curves)
      : SizedWidget({guikit::Length::fill(), guikit::Length::fill()}), curves_(std::move(curves)) {}

  ToneCurves&& markers(std::vector<ToneMarker> markers) && {
    markers_ = std::move(markers);
    return std::move(*this);
  }

  guikit::Node layout(guikit::Tree& tree, const guikit::Limits& limits) override;
  void draw(const guikit::Tree& tree, guikit::Renderer& renderer, const guikit::DrawStyle& style,
            guikit::Layout layout, guikit::Cursor cursor,
            const guikit::Rectangle& viewport) const override;

 private:
  std::vector<ToneCurve> curves_;
  std::vector<ToneMarker> markers_;
};

// Top, middle and bottom stacked with `spacing` between them; the middle gets a square
// side of min(width, height left by the others) capped at `cap` (240 when the limits
// bound neither). Width shrink, height fill; the children keep their trees.
class FillColumn final : public guikit::Widget {
 public:
  FillColumn(guikit::AnyElement top, guikit::AnyElement middle, guikit::AnyElement bottom,
             float spacing, float cap);

  guikit::Sizing size() const override;
  guikit::Node layout(guikit::Tree& tree, const guikit::Limits& limits) override;
  void draw(const guikit::Tree& tree, guikit::Renderer& renderer, const guikit::DrawStyle& style,
            guikit::Layout layout, guikit::Cursor cursor,
            const guikit::Rectangle& viewport) const override;
  std::vector<guikit::Tree> children() const override;
  void diff(guikit::Tree& tree) const override;
  void update(guikit::Tree& tree, const guikit::Event& event, guikit::Layout layout,
              guikit::Cursor cursor, guikit::Shell& shell,
              const guikit::Rectangle& viewport) override;
  guikit::Interaction mouse_interaction(const guikit::Tree& tree, guikit::Layout layout,
                                        guikit::Cursor cursor,
                                        const guikit::Rectangle& viewport) const override;
  void operate(guikit::Tree& tree, guikit::Layout layout, guikit::Operation& operation) override;
  std::unique_ptr<guikit::Overlay> overlay(guikit::Tree& tree, guikit::Layout layout,
                                           guikit::Vector translation) override;

 private:
  // The children a tree and a node both hold (a tree with fewer lays out empty).
  std::size_t present(const guikit::Tree& tree, guikit::Layout layout) const;

  std::vector<guikit::AnyElement> children_;
  float spacing_ = 0.0f;
  float cap_ = 240.0f;
};

// The empty leaf of given lengths, drawing nothing and keeping no state.
using Spacer = guikit::Space;

}  // namespace faceplate
