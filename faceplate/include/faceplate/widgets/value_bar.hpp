// The horizontal bar with a round handle (one per modulation slot, bound to its amount).
// Drags like the footage slider, left to right; a bipolar bar fills from the centre. Its
// messages are ParamMessage values; its tree state is a SliderState. UI thread.
#pragma once

#include "faceplate/slider_state.hpp"
#include "faceplate/theme.hpp"

#include <guikit/widget.hpp>
#include <plugkit/float_param.hpp>

#include <optional>
#include <string>

namespace faceplate {

struct ValueBar final : guikit::Widget {
  guikit::Font label_font = guikit::Font::geist();
  // A fixed height is kept; otherwise 31 with a label and 12 without.
  guikit::Length height = guikit::Length::shrink();
  guikit::Length width = guikit::Length::fill();
  plugkit::FloatParam* param = nullptr;
  guikit::Color color = theme::ACCENT;  // fill and ring
  std::optional<std::string> label;
  float text_size = 11.0f;
  bool bipolar = false;  // the fill grows from the middle of the track
  bool disabled = false;

  guikit::Sizing size() const override { return {width, height}; }
  guikit::Node layout(guikit::Tree& tree, const guikit::Limits& limits) override;
  void draw(const guikit::Tree& tree, guikit::Renderer& renderer, const guikit::DrawStyle& style,
            guikit::Layout layout, guikit::Cursor cursor,
            const guikit::Rectangle& viewport) const override;
  guikit::TreeTag tag() const override;
  guikit::TreeState state() const override;
  void update(guikit::Tree& tree, const guikit::Event& event, guikit::Layout layout,
              guikit::Cursor cursor, guikit::Shell& shell,
              const guikit::Rectangle& viewport) override;
  guikit::Interaction mouse_interaction(const guikit::Tree& tree, guikit::Layout layout,
                                        guikit::Cursor cursor,
                                        const guikit::Rectangle& viewport) const override;
};

}  // namespace faceplate
