// Base of the widgets that ask their parent for the width and height lengths set by their
// builder calls. UI thread.
#pragma once

#include <utility>

#include "guikit/widget.hpp"

namespace guikit {

template <class Derived>
class SizedWidget : public Widget {
 public:
  Derived&& width(Length l) && {
    sizing_.width = l;
    return std::move(self());
  }
  Derived&& height(Length l) && {
    sizing_.height = l;
    return std::move(self());
  }

  Sizing size() const override { return sizing_; }

 protected:
  SizedWidget() = default;
  explicit SizedWidget(Sizing initial) : sizing_(initial) {}

  Sizing sizing_;

 private:
  Derived& self() { return static_cast<Derived&>(*this); }
};

}  // namespace guikit
