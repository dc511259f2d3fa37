#pragma once
// The small oscilloscope of the editor header: the 1024 samples of the output window that
// the audio thread captured into the shared ring, drawn as a min/max band per pixel
// column. Read without a lock on the editor (UI) thread; no tree state, no input: each refresh
// of the window redraws its area.

#include <guikit/color.hpp>
#include <guikit/widget.hpp>
#include <sigwork/osc_buffer.hpp>

#include <memory>

namespace faceplate {

class Scope final : public guikit::Widget {
 public:
  explicit Scope(std::shared_ptr<const sigwork::OscBuffer> ring) : ring_(std::move(ring)) {}

  Scope&& width(guikit::Length l) && {
    width_ = l;
    return std::move(*this);
  }
  Scope&& height(guikit::Length l) && {
    height_ = l;
    return std::move(*this);
  }
  Scope&& color(guikit::Color c) && {
    color_ = c;
    return std::move(*this);
  }

  guikit::Sizing size() const override { return {width_, height_}; }
  guikit::Node layout(guikit::Tree& tree, const guikit::Limits& limits) override;
  void update(guikit::Tree& tree, const guikit::Event& event, guikit::Layout layout,
              guikit::Cursor cursor, guikit::Shell& shell,
              const guikit::Rectangle& viewport) override;
  void draw(const guikit::Tree& tree, guikit::Renderer& renderer, const guikit::DrawStyle& style,
            guikit::Layout layout, guikit::Cursor cursor,
            const guikit::Rectangle& viewport) const override;

 private:
  guikit::Length width_ = guikit::Length::fixed(112);
  guikit::Length height_ = guikit::Length::fixed(32);
  std::shared_ptr<const sigwork::OscBuffer> ring_;
  guikit::Color color_{1.0f, 0.541f, 0.239f, 1.0f};
};

}  // namespace faceplate
