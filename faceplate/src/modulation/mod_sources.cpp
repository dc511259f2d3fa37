/*
 * Maps source ids to colours, names and badges and assembles them into the small elements that
 * mark a modulation source. The lookups share one id check, so an unknown id gets the colour, name
 * and badge of source 0. source_chip joins stripe, badge and name into one element of fixed
 * height.
 */
#include "faceplate/modulation/mod_sources.hpp"

#include "faceplate/color_mix.hpp"
#include "faceplate/container_styles.hpp"
#include "faceplate/theme.hpp"
#include "faceplate/ui_scale.hpp"

#include <guikit/container.hpp>
#include <guikit/flex.hpp>
#include <guikit/label.hpp>
#include <guikit/space.hpp>
#include <sigwork/params/matrix/mod_enums.hpp>

#include <string>

namespace faceplate {

namespace {

using guikit::Length;

std::uint8_t known_source(std::uint8_t source) {
  // The colour table's size is the limit for names and badges as well, so those need an entry for
  // every colour.
  return source < MOD_SOURCE_COLORS.size() ? source : 0;
}

}  // namespace

guikit::Color mod_source_color(std::uint8_t source) {
  return MOD_SOURCE_COLORS[known_source(source)];
}

std::string_view mod_source_name(std::uint8_t source) {
  return sigwork::display_name(static_cast<sigwork::ModSource>(known_source(source)));
}

guikit::AnyElement color_stripe(guikit::Color color, float width) {
  auto inner = guikit::Container(guikit::Space(Length::fill(), Length::fill()))
                   .width(Length::fill())
                   .height(Length::fill())
                   .style(fill_style(color));
  return guikit::Container(
             guikit::row(std::move(inner)).width(Length::fixed(width)).height(Length::fill()))
      .height(Length::fill())
      .style(fill_style(mix_color(color, guikit::k_black, 0.5f)));
}

// The text colour is the caller's choice, separate from the id; source_chip passes the plain text
// colour and leaves the source colour to the stripe and the chip style.
guikit::AnyElement source_badge(std::uint8_t source, guikit::Color color) {
  return guikit::text(std::string(k_mod_source_badges[known_source(source)]))
      .font(guikit::Font::mono(guikit::Weight::Medium))
      .text_size(10.5f)
      .color(color);
}

guikit::AnyElement source_chip(std::uint8_t source) {
  const guikit::Color color = mod_source_color(source);
  auto label =
      guikit::row(
          source_badge(source, theme::TEXT),
          guikit::text(std::string(mod_source_name(source))).text_size(11).color(theme::TEXT))
          .spacing(scaled_6())
          .align_items(guikit::Alignment::Center);
  return guikit::Container(guikit::row(color_stripe(color, 4),
                                       guikit::Container(std::move(label)).padding({0, 7, 0, 7}))
                               .height(Length::fill())
                               .align_items(guikit::Alignment::Center))
      .height(Length::fixed(22))
      .clip(true)
      .style(chip_style(color));
}

}  // namespace faceplate
