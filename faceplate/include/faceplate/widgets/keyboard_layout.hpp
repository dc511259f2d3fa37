#pragma once
// The key geometry of a keyboard strip: white and black key rectangles over a note
// range, and the key under a point. Built from the bounds for every draw, hit test and
// event. Editor (UI) thread.

#include <guikit/geometry.hpp>

#include <cstdint>
#include <optional>
#include <utility>

namespace faceplate {

// Lowest and highest note of a keyboard.
using NoteRange = std::pair<std::uint8_t, std::uint8_t>;

class KeyboardLayout {
 public:
  // `range` is taken as (min, min(max, 127)); without one the width picks whole octaves
  // around middle C: k = clamp((floor(w / 20) - 1) div 7, 1, 10) octaves from
  // 60 - 12 (k div 2).
  KeyboardLayout(const guikit::Rectangle& bounds, std::optional<NoteRange> range);

  static bool is_black(std::uint8_t note);
  // White notes below `note` counted from note 0 (a black note counts as its upper
  // white neighbour's left edge).
  static int white_position(std::uint8_t note);

  // A white key's full rectangle; a black key's, centred on the edge between its white
  // neighbours, from the top.
  guikit::Rectangle key_rect(std::uint8_t note) const;
  // None outside the bounds; in the black keys' band the black key under the point when
  // there is one (left edge inclusive, right edge exclusive); else the white key.
  std::optional<std::uint8_t> key_at(float x, float y) const;

  const guikit::Rectangle& bounds() const { return bounds_; }
  float white_width() const { return white_width_; }
  float black_width() const { return black_width_; }
  float black_height() const { return black_height_; }
  std::uint8_t first() const { return first_; }
  std::uint8_t last() const { return last_; }

 private:
  guikit::Rectangle bounds_;
  float white_width_ = 0.0f;
  float black_width_ = 0.0f;
  float black_height_ = 0.0f;
  std::uint8_t first_ = 60;
  std::uint8_t last_ = 72;
};

}  // namespace faceplate
