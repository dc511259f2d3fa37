// The zone bar: the 24-pixel strip over the on-screen keyboard, sharing its key geometry,
// that shows labelled zones over key ranges (label, note range, hint), split markers
// dragged along the keys and small steppers in zones, both bound to integer parameters.
// Its messages are ParamMessage values. Built by views and handled on the UI thread.
#pragma once

#include "faceplate/gesture_guard.hpp"
#include "faceplate/param_gestures.hpp"
#include "faceplate/param_message.hpp"

#include <guikit/color.hpp>
#include <guikit/widget.hpp>
#include <plugkit/int_param.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace faceplate {

// A stepper in a zone: the caption before it and the integer parameter it steps.
struct ZoneBinding {
  std::string caption;
  plugkit::IntParam* param = nullptr;
};

struct Zone {
  // Keys min(a, b)..max(a, b), both inclusive.
  Zone(std::uint8_t a, std::uint8_t b, std::string_view label);

  std::uint8_t low = 0;
  std::uint8_t high = 0;
  std::string_view label;  // static text, drawn upper-cased
  std::optional<std::string> hint;
  bool hint_highlight = false;         // the hint in ACCENT instead of the dim colour
  std::optional<guikit::Color> color;  // tints the rail under the zone
  std::optional<ZoneBinding> binding;
};

// A split standing at the key its parameter names. An optional split is off at its off
// value.
struct ZoneMarker {
  enum class Kind : std::uint8_t { Required = 0, Optional = 1 };
  Kind kind = Kind::Required;
  std::int32_t off_value = 0;
  plugkit::IntParam* param = nullptr;
};

enum class ZoneHit : std::uint8_t { Marker = 0, Stepper = 1, None = 2 };

struct ZoneBarState {
  bool dragging = false;
  std::size_t dragged = 0;
  ZoneHit hover_kind = ZoneHit::None;
  std::size_t hover_index = 0;
  // The marker drag's gesture, handed to the editor when the bar goes in mid-drag.
  GestureGuard gesture;
};

// Where the texts of a zone's label row stand (window logical pixels).
struct ZoneLabelLayout {
  float label_x = 0.0f;
  float range_x = 0.0f;
  float hint_x = 0.0f;
  float caption_x = 0.0f;
  float end = 0.0f;  // where a stepper would begin
};

// A key's name and octave: "C#4" for 61, "C-1" for 0; negative keys count down from C-1
// (the octave is floored).
std::string note_name(int key);
// The note range of a zone: "C2–B2" (names and octave numbers, en dash, no spaces).
std::string zone_range_text(const Zone& zone);

// Steps zone `index`'s bound parameter by delta (+1 or -1), wrapping past either end or
// clamping: Begin, a Set only when the value moves, End. Nothing for an index out of range
// or a zone without a binding.
void step_zone_param(const std::vector<Zone>& zones, MessageList& messages, std::size_t index,
                     int delta, bool wrap);

struct ZoneBar final : guikit::Widget {
  static constexpr float k_height = 24.0f;

  // An empty bar over keys min(a, b)..max(a, b).
  ZoneBar(std::uint8_t a, std::uint8_t b);

  // Appends the zone (builder style).
  ZoneBar&& zone(Zone zone) &&;
  guikit::Element<ParamMessage> into_element() &&;

  // Where key k begins on a strip laid out at `bounds`; between a black key and its
  // neighbour, midway across their overlap.
  float key_boundary_x(const guikit::Rectangle& bounds, int k) const;
  // The zone's rectangle: 2 px inside the key edges, or out to the bar's own edges.
  guikit::Rectangle zone_rect(const guikit::Rectangle& bounds, const Zone& zone) const;
  ZoneLabelLayout zone_label_layout(const guikit::Rectangle& bounds, std::size_t index) const;
  // The stepper of a zone with a binding, when the zone has room for it.
  std::optional<guikit::Rectangle> stepper_rect(const guikit::Rectangle& bounds,
                                                std::size_t index) const;
  // Each marker's x and whether it is placed (a marker that is not stands parked, faint).
  std::vector<std::pair<float, bool>> marker_positions(const guikit::Rectangle& bounds) const;
  std::pair<ZoneHit, std::size_t> hit_test(const guikit::Rectangle& bounds, float x, float y) const;

  guikit::Sizing size() const override;
  guikit::Node layout(guikit::Tree& tree, const guikit::Limits& limits) override;
  void draw(const guikit::Tree& tree, guikit::Renderer& renderer, const guikit::DrawStyle& style,
            guikit::Layout layout, guikit::Cursor cursor,
            const guikit::Rectangle& viewport) const override;
  guikit::TreeTag tag() const override;
  guikit::TreeState state() const override;
  void update(guikit::Tree& tree, const guikit::Event& event, guikit::Layout layout,
              guikit::Cursor cursor, guikit::Shell& shell,
              const guikit::Rectangle& viewport) override;
  guikit::Interaction mouse_interaction(const guikit::Tree& tree, guikit::Layout layout,
                                        guikit::Cursor cursor,
                                        const guikit::Rectangle& viewport) const override;

  std::vector<Zone> zones;          // in drawing order
  std::vector<ZoneMarker> markers;  // from left to right
  float height = k_height;
  std::uint8_t low = 0;  // the strip's keys, both inclusive, low <= high
  std::uint8_t high = 0;
};

}  // namespace faceplate
