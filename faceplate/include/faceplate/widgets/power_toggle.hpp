// The power toggle: a small raised face that flips a bool parameter on press, showing a
// power symbol lit in its colour while on, or a lamp dot and a label. Publishes
// ParamMessages (map the element to wrap them). Built by views, handled on the UI thread.
#pragma once

#include "faceplate/theme.hpp"

#include <guikit/widget.hpp>
#include <plugkit/param_ref.hpp>

#include <optional>
#include <string>

namespace faceplate {

struct PowerToggleState {
  bool hovered = false;
  bool pressed = false;
};

class PowerToggle final : public guikit::Widget {
 public:
  explicit PowerToggle(plugkit::ParamRef param);

  // A lamp dot and this text instead of the power symbol.
  PowerToggle&& label(std::string text) &&;
  // The lit colour.
  PowerToggle&& color(guikit::Color color) &&;
  // The small size (18 high).
  PowerToggle&& compact(bool compact) &&;
  // Faded, and reacts to nothing.
  PowerToggle&& disabled(bool disabled) &&;

  guikit::Sizing size() const override;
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

 private:
  guikit::Size fixed_size() const;
  void draw_power_symbol(guikit::Renderer& renderer, const guikit::Rectangle& bounds, float cy,
                         bool on, bool hovered) const;

  plugkit::ParamRef param_;  // a bool parameter in every use; lit above normalised 0.5
  std::optional<std::string> label_;
  guikit::Color color_ = theme::ACCENT;
  bool compact_ = false;
  bool disabled_ = false;
};

}  // namespace faceplate
