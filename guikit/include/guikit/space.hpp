// Space: an empty widget of given lengths. UI thread.
#pragma once

#include "guikit/widget.hpp"

namespace guikit {

class Space final : public Widget {
 public:
  Space(Length width, Length height) : sizing_{width, height} {}
  static Space with_width(Length w) { return Space(w, Length::shrink()); }
  static Space with_height(Length h) { return Space(Length::shrink(), h); }

  Sizing size() const override { return sizing_; }
  Node layout(Tree& tree, const Limits& limits) override;
  void draw(const Tree&, Renderer&, const DrawStyle&, Layout, Cursor,
            const Rectangle&) const override {}

 private:
  Sizing sizing_;
};

}  // namespace guikit
