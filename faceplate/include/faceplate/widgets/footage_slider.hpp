// The vertical fader with a sliding cap (the drawbar-style footage sliders of the organ
// page). A press sets the value under the pointer, Shift drags finely (0.1 per track
// length, the mouse cursor hidden), a double click or Ctrl-click resets. Its messages are
// ParamMessage values; its tree state is a SliderState. UI thread.
#pragma once

#include "faceplate/slider_state.hpp"
#include "faceplate/theme.hpp"

#include <guikit/widget.hpp>
#include <plugkit/float_param.hpp>

#include <optional>
#include <string>

namespace faceplate {

struct FootageSlider final : guikit::Widget {
  guikit::Font label_font = guikit::Font::geist();
  guikit::Length height = guikit::Length::fill();
  guikit::Length width = guikit::Length::fixed(40);
  plugkit::FloatParam* param = nullptr;
  guikit::Color color = theme::ACCENT;  // the fill
  std::optional<std::string> label;     // caption under the track
  // The cap's colour; with one, the value text moves to the caption line.
  std::optional<guikit::Color> cap_color;
  float text_size = 11.0f;
  bool disabled = false;
  bool inverted = false;  // value 1 at the bottom
  bool dimmed = false;    // faded, still interactive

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
