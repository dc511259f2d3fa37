// The lamp tab: the rocker switch of the Compact organ, a 40-pixel tab with a lamp above
// it and a caption of one or more lines below, flipping a bool parameter on press.
// Built by views and handled on the UI thread.
#pragma once

#include <guikit/widget.hpp>
#include <plugkit/param_ref.hpp>

#include <string>

namespace faceplate {

struct LampTabState {
  bool hovered = false;
};

class LampTab final : public guikit::Widget {
 public:
  // `caption`: one row per line (split at line feeds; a trailing empty line does not count).
  // `color`: the tab body's colour.
  LampTab(plugkit::ParamRef param, std::string caption, guikit::Color color);

  // Faded, and reacts to nothing.
  LampTab&& disabled(bool disabled) &&;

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

  plugkit::ParamRef param_;  // a bool parameter in every use; lit above normalised 0.5
  std::vector<std::string> lines_;
  guikit::Color color_;
  bool disabled_ = false;
};

}  // namespace faceplate
