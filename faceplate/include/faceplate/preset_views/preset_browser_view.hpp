#pragma once
// The preset browser overlay: a "Type" panel of type chips and a "Presets" panel with the
// search field, the character chips, the list of visible presets and the key hints. A pure
// function of the browser state and the current preset, built at every view build while
// the browser is open. Editor (UI) thread.

#include <guikit/button.hpp>
#include <guikit/color.hpp>
#include <guikit/container.hpp>
#include <guikit/flex.hpp>
#include <guikit/text_input.hpp>
#include <sigwork/presets/preset_browser.hpp>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace faceplate {

guikit::Element<sigwork::PresetBrowserMessage> preset_browser_view(
    const sigwork::PresetBrowser& browser, std::uint8_t current);

// A type chip: sends SetType(value) unless its count is 0 and it is not selected.
guikit::Button filter_chip(std::uint8_t selected_type, std::string_view label, std::size_t count,
                           std::uint8_t value);
// A round 5 x 5 dot.
guikit::Container filter_dot(guikit::Color color);
// Key caps for the keys, then the label.
guikit::Flex key_hint(const std::vector<std::string_view>& keys, std::string_view label);
guikit::TextInputStyle search_field_style(guikit::TextInputStatus status);

}  // namespace faceplate
