// A test root that lays one element out at fixed bounds inside the window, as a parent
// would, and reports where the element ended up. Test thread (the UI thread of a harness).
#pragma once

#include <guikit/widget.hpp>

#include <memory>

namespace faceplate::testing {

class PlacedWidget final : public guikit::Widget {
 public:
  // `laid_out` receives the element's bounds at every layout pass.
  PlacedWidget(guikit::AnyElement child, guikit::Rectangle bounds,
               std::shared_ptr<guikit::Rectangle> laid_out);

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
  guikit::AnyElement child_;
  guikit::Rectangle bounds_;
  std::shared_ptr<guikit::Rectangle> laid_out_;
};

}  // namespace faceplate::testing
