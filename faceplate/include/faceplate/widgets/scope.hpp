#pragma once
// The small oscilloscope of the editor header: the 1024 samples of the output window that
// the audio thread captured into the shared ring, drawn as a min/max band per pixel
// column. Read without a lock on the editor (UI) thread; no tree state, no input.

#include <guikit/color.hpp>
#include <guikit/sized_widget.hpp>
#include <sigwork/osc_buffer.hpp>

#include <memory>

namespace faceplate {

class Scope final : public guikit::SizedWidget<Scope> {
 public:
  explicit Scope(std::shared_ptr<const sigwork::OscBuffer> ring)
      : SizedWidget({guikit::Length::fixed(112), guikit::Length::fixed(32)}),
        ring_(std::move(ring)) {}

  Scope&& color(guikit::Color c) && {
    color_ = c;
    return std::move(*this);
  }

  guikit::Node layout(guikit::Tree& tree, const guikit::Limits& limits) override;
  void draw(const guikit::Tree& tree, guikit::Renderer& renderer, const guikit::DrawStyle& style,
            guikit::Layout layout, guikit::Cursor cursor,
            const guikit::Rectangle& viewport) const override;

 private:
  std::shared_ptr<const sigwork::OscBuffer> ring_;
  guikit::Color color_{1.0f, 0.541f, 0.239f, 1.0f};
};

}  // namespace faceplate
