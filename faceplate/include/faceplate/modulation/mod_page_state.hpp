#pragma once
// The modulation page's UI state: hover, notice, highlight, the source drag and
// selection, and the live values its decorations read. Editor (UI) thread.

#include <guikit/color.hpp>
#include <guikit/event.hpp>
#include <guikit/geometry.hpp>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>

namespace faceplate {

using LiveSourceValues = std::array<std::atomic<float>, 13>;  // by ModSource
using LiveModOffsets = std::array<std::atomic<float>, 64>;    // by ModDestination

// Mod wheel, Pedal, Pedal latch.
inline constexpr std::array<std::uint8_t, 3> k_editor_offered_sources = {6, 11, 12};

struct ModPageState {
  std::optional<std::uint64_t> hovered_slot;  // 0 or 1
  std::optional<std::string> notice;
  guikit::Instant notice_expires{};  // the notice shows while now is before it
  bool notice_is_error = false;
  bool notice_offers_mod_page = false;
  std::uint8_t highlight_target = 0;  // ModDestination id outlined
  std::optional<guikit::Instant> highlight_expires;
  guikit::Point drag_start;
  guikit::Point cursor;  // window coordinates
  guikit::Color accent{1.0f, 0.541f, 0.239f, 1.0f};
  std::shared_ptr<const LiveSourceValues> source_values;
  std::shared_ptr<const LiveModOffsets> mod_offsets;
  // None: all 13 sources.
  std::optional<std::span<const std::uint8_t>> offered_sources;
  std::optional<std::pair<std::uint8_t, std::uint8_t>> protected_pair;  // (source, target)
  bool offer_mod_page = false;
  std::uint8_t dragging = 255;  // ModSource, 255 none
  std::uint8_t selected = 255;
  std::uint8_t hovered_source = 255;
  std::uint8_t hovered_target = 255;
};

}  // namespace faceplate
