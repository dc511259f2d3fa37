// The square pad of an effect panel: drives two parameters at once (x to the right, y
// upwards), shows where they stand and how far modulation moves them, and turns the wheel
// into changes of a third (the effect's mix). Its messages are ParamMessage values. UI
// thread.
#pragma once

#include "faceplate/gesture_guard.hpp"
#include "faceplate/param_message.hpp"
#include "faceplate/theme.hpp"

#include <guikit/click.hpp>
#include <guikit/widget.hpp>
#include <plugkit/float_param.hpp>

#include <optional>
#include <string>

namespace faceplate {

struct XyPad final : guikit::Widget {
  // Normalised values shown instead of the parameters' own (the live modulated values).
  std::optional<float> shown_x;
  std::optional<float> shown_y;
  guikit::Length width = guikit::Length::fill();
  guikit::Length height = guikit::Length::fill();
  plugkit::FloatParam* x_param = nullptr;
  plugkit::FloatParam* y_param = nullptr;
  std::string x_label;  // readout labels
  std::string y_label;
  plugkit::FloatParam* wheel_param = nullptr;  // optional
  guikit::Color color = theme::ACCENT;

  // The pad as a toolkit element.
  guikit::Element<ParamMessage> into_element() &&;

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

// The pad's tree state. Destroyed mid-drag, it hands both open gestures over to be ended.
struct XyPadState {
  std::optional<guikit::Click> last_click;
  guikit::Modifiers modifiers;
  bool dragging = false;
  guikit::Point last;   // pointer at the previous event of the drag
  float drag_x = 0.0f;  // normalised
  float drag_y = 0.0f;
  bool hovered = false;
  // Members go in reverse order: so declared, an abandoned drag ends x, then y, as a
  // release does.
  GestureGuard y_gesture;
  GestureGuard x_gesture;
};

}  // namespace faceplate
