#include "editor/quarvent_gui.hpp"

#include <guikit/container.hpp>
#include <guikit/flex.hpp>
#include <guikit/label.hpp>
#include <guikit/space.hpp>
#include <guikit/stack.hpp>

namespace quarvent::editor {

namespace {

using guikit::Element;
using guikit::Length;

constexpr guikit::Color k_ground = guikit::Color::rgb8(0x08, 0x09, 0x0A);
constexpr guikit::Color k_title = guikit::Color::rgb8(0xE9, 0xEB, 0xEE);

Element<EditorMessage> header() {
  auto title = guikit::row(guikit::text("Quarvent")
                               .font(guikit::Font::geist(guikit::Weight::Semibold))
                               .size(16)
                               .color(k_title))
                   .width(Length::fixed(120));
  return guikit::row(std::move(title))
      .height(Length::fixed(44))
      .width(Length::fill())
      .padding({0, 9, 0, 9})
      .spacing(12)
      .align_items(guikit::Alignment::Center);
}

}  // namespace

Element<EditorMessage> QuarventGui::root_view() const {
  auto column = guikit::column(header(), guikit::Space(Length::fill(), Length::fill()))
                    .padding({0, 3, 3, 3})
                    .spacing(3)
                    .width(Length::fill())
                    .height(Length::fill());
  guikit::ContainerStyle ground;
  ground.background = k_ground;
  return guikit::Stack().push(guikit::Container(std::move(column))
                                  .width(Length::fill())
                                  .height(Length::fill())
                                  .style(ground));
}

Element<EditorMessage> scaled_view(const QuarventGui& gui, guikit::Size) {
  return gui.root_view();
}

Element<EditorMessage> QuarventGui::view(guikit::Size window) {
  return scaled_view(*this, window);
}

}  // namespace quarvent::editor
