// Tooltip: shows a small element above or below its content once the pointer has rested
// on the content for the delay; hides when the pointer leaves. UI thread.
#pragma once

#include "guikit/container.hpp"
#include "guikit/widget.hpp"

namespace guikit {

// Pairs a content element with a tip element in one widget. The builder calls take an rvalue and
// return a reference to that same object, so they chain on a temporary, as in tooltip(a, b,
// p).gap(6).delay(d), and the result must be moved into an element or variable within that
// expression.
class Tooltip final : public Widget {
 public:
  enum class Position : unsigned char { Top, Bottom };

  Tooltip(AnyElement content, AnyElement tip, Position position);

  Tooltip&& gap(float pixels) && {
    gap_ = pixels;
    return std::move(*this);
  }
  Tooltip&& padding(float pixels) && {
    padding_ = pixels;
    return std::move(*this);
  }
  Tooltip&& delay(Duration d) && {
    delay_ = d;
    return std::move(*this);
  }
  Tooltip&& style(ContainerStyle s) && {
    style_ = std::move(s);
    return std::move(*this);
  }

  // Kept apart from the widget's settings because the widget is rebuilt by every view pass; a
  // hover start stored in a member would be lost on each rebuild. The optional can say that no
  // start is recorded, which no Instant value could.
  struct State {
    std::optional<Instant> hovered_since;
    bool shown = false;
  };

  Sizing size() const override;
  Node layout(Tree& tree, const Limits& limits) override;
  void draw(const Tree& tree, Renderer& renderer, const DrawStyle& style, Layout layout,
            Cursor cursor, const Rectangle& viewport) const override;
  TreeTag tag() const override;
  TreeState state() const override;
  std::vector<Tree> children() const override;
  void diff(Tree& tree) const override;
  void update(Tree& tree, const Event& event, Layout layout, Cursor cursor, Shell& shell,
              const Rectangle& viewport) override;
  Interaction mouse_interaction(const Tree& tree, Layout layout, Cursor cursor,
                                const Rectangle& viewport) const override;
  void operate(Tree& tree, Layout layout, Operation& operation) override;
  std::unique_ptr<Overlay> overlay(Tree& tree, Layout layout, Vector translation) override;

 private:
  // The tip, position and style have no public accessors, so the overlay class needs friendship to
  // reach them.
  friend class TooltipOverlay;
  AnyElement content_;
  AnyElement tip_;
  Position position_;
  float gap_ = 4.0f;
  float padding_ = 4.0f;
  Duration delay_ = std::chrono::milliseconds(500);
  ContainerStyle style_;
};

inline Tooltip tooltip(AnyElement content, AnyElement tip, Tooltip::Position position) {
  return Tooltip(std::move(content), std::move(tip), position);
}

}  // namespace guikit
