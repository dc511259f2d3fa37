#pragma once
// How a modulation source shows: its colour, its two-letter badge, and the small elements
// built from them (the coloured stripe, the badge text, the chip of the modulation
// panel and of a source drag). Editor (UI) thread.

#include <guikit/color.hpp>
#include <guikit/widget.hpp>

#include <array>
#include <cstdint>
#include <string_view>

namespace faceplate {

// By ModSource.
inline constexpr std::array<guikit::Color, 13> MOD_SOURCE_COLORS = {
    guikit::Color::rgb8(0xFF, 0x8A, 0x3D), guikit::Color::rgb8(0x22, 0xC9, 0xDC),
    guikit::Color::rgb8(0xCB, 0x63, 0xB6), guikit::Color::rgb8(0x5E, 0xCE, 0x6D),
    guikit::Color::rgb8(0x6A, 0x9D, 0xEA), guikit::Color::rgb8(0x4D, 0xBB, 0xBB),
    guikit::Color::rgb8(0xE6, 0xC4, 0x4A), guikit::Color::rgb8(0xA9, 0x8B, 0xE8),
    guikit::Color::rgb8(0xE8, 0x69, 0x7A), guikit::Color::rgb8(0xB0, 0xB6, 0xBE),
    guikit::Color::rgb8(0xC7, 0xD2, 0x6B), guikit::Color::rgb8(0x7F, 0xD6, 0xB0),
    guikit::Color::rgb8(0x3F, 0xA8, 0x86),
};

inline constexpr std::array<std::string_view, 13> k_mod_source_badges = {
    "E1", "E2", "L1", "L2", "VL", "KT", "MW", "PB", "AT", "RN", "BR", "PD", "PL"};

// The source's colour; a value outside 0..12 takes Env 1's.
guikit::Color mod_source_color(std::uint8_t source);
// The source's display name; a value outside 0..12 reads as Env 1.
std::string_view mod_source_name(std::uint8_t source);

// A stripe `width` pixels wide filling the height of its row.
guikit::AnyElement color_stripe(guikit::Color color, float width);
// The badge in Geist Mono medium 10.5.
guikit::AnyElement source_badge(std::uint8_t source, guikit::Color color);
// A 22-pixel chip: the stripe, the badge and the name, outlined in the source's colour.
guikit::AnyElement source_chip(std::uint8_t source);

}  // namespace faceplate
