// Space: an empty widget of given lengths. UI thread.
#pragma once

#include "guikit/sized_widget.hpp"

namespace guikit {

class Space final : public SizedWidget<Space> {
 public:
  Space(Length width, Length height) : SizedWidget({width, height}) {}
  static Space with_width(Length w) { return Space(w, Length::shrink()); }
  static Space with_height(Length h) { return Space(Length::shrink(), h); }

  Node layout(Tree& tree, const Limits& limits) override;
  void draw(const Tree&, Renderer&, const DrawStyle&, Layout, Cursor,
            const Rectangle&) const override {}
};

}  // namespace guikit
