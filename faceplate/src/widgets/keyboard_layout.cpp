/*
 * Works out where the keys of a piano keyboard lie and which key a point falls on. The constructor
 * fixes the note range and the key sizes, and the other methods only read them. White keys share
 * the width equally, and black keys sit centred on the line between two whites. key_at tests the
 * rectangles of key_rect, so a hit matches what is drawn from them.
 */
#include "faceplate/widgets/keyboard_layout.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace faceplate {

namespace {

// White keys of the octave that lie below each semitone, counted from C. For a black key this is
// also the boundary between whites that it is centred on.
constexpr std::array<int, 12> k_whites_below = {0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6};

}  // namespace

KeyboardLayout::KeyboardLayout(const guikit::Rectangle& bounds, std::optional<NoteRange> range)
    : bounds_(bounds) {
  if (range) {
    // The pair may come in either order.
    first_ = std::min(range->first, range->second);
    last_ = std::min<std::uint8_t>(std::max(range->first, range->second), 127);
  } else {
    // With no range given, the width decides, at about 20 pixels a white key around note 60. A
    // width of 600 gives 30 - 1 = 29 whites and 4 octaves, so notes 36 to 84, which have exactly
    // 29 white keys. A tiny width still gives one octave.
    const int whites = static_cast<int>(std::floor(bounds.width / 20.0f)) - 1;
    const int octaves = std::clamp(whites / 7, 1, 10);
    first_ = static_cast<std::uint8_t>(60 - 12 * (octaves / 2));
    last_ = static_cast<std::uint8_t>(std::min(first_ + 12 * octaves, 127));
  }
  int white_count = 0;
  for (int n = first_; n <= last_; ++n)
    white_count += is_black(static_cast<std::uint8_t>(n)) ? 0 : 1;
  // A range of one black key has no white key, and the std::max avoids dividing by zero.
  white_width_ = bounds.width / static_cast<float>(std::max(white_count, 1));
  black_width_ = 0.6f * white_width_;
  black_height_ = 0.62f * bounds.height;
}

bool KeyboardLayout::is_black(std::uint8_t note) {
  const int k = note % 12;
  return k == 1 || k == 3 || k == 6 || k == 8 || k == 10;
}

// Note 60 gives 35, while 61 and 62 both give 36, since the edge between C and D is the middle of
// the black key.
int KeyboardLayout::white_position(std::uint8_t note) {
  return 7 * (note / 12) + k_whites_below[note % 12];
}

guikit::Rectangle KeyboardLayout::key_rect(std::uint8_t note) const {
  const float edge =
      bounds_.x + static_cast<float>(white_position(note) - white_position(first_)) * white_width_;
  if (is_black(note)) return {edge - black_width_ / 2.0f, bounds_.y, black_width_, black_height_};
  return {edge, bounds_.y, white_width_, bounds_.height};
}

std::optional<std::uint8_t> KeyboardLayout::key_at(float x, float y) const {
  if (!bounds_.contains({x, y})) return std::nullopt;
  // Black keys overlap the whites, so they are tried first, and only in the upper part that they
  // reach. The right edge is excluded, so a point on a shared edge belongs to one key.
  if (y < bounds_.y + black_height_) {
    for (int n = first_; n <= last_; ++n) {
      const auto note = static_cast<std::uint8_t>(n);
      if (!is_black(note)) continue;
      const guikit::Rectangle r = key_rect(note);
      if (x >= r.x && x < r.right()) return note;
    }
  }
  for (int n = first_; n <= last_; ++n) {
    const auto note = static_cast<std::uint8_t>(n);
    if (is_black(note)) continue;
    const guikit::Rectangle r = key_rect(note);
    if (x >= r.x && x < r.right()) return note;
  }
  return std::nullopt;
}

}  // namespace faceplate
