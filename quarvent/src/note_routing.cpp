/*
 * Maps MIDI notes to organ keys and remembers, per note, which key it pressed. A release uses that
 * stored route and not the current octave or model, so it lifts the right key even if either
 * changed in between. Different notes can share a key, and a lift is reported only when its last
 * note lets go.
 */
#include "quarvent/note_routing.hpp"

#include <algorithm>

namespace quarvent {

std::optional<KeyAddress> NoteRouting::key_for(std::uint8_t note, int octave,
                                               bool compact) noexcept {
  // Computed as int, because a shifted note can leave the MIDI range: note 127 at octave 2 is 151,
  // which then matches no key.
  const int n = note + 12 * std::clamp(octave, -2, 2);
  const auto row_in = [n](int lowest, int keys) { return n >= lowest && n - lowest < keys; };
  if (compact) {
    if (row_in(k_lowest_key, k_bass_keys)) {
      return KeyAddress{KeyAddress::k_compact, true, static_cast<std::uint8_t>(n - k_lowest_key)};
    }
    if (row_in(k_compact_lowest_key, k_compact_keys)) {
      return KeyAddress{KeyAddress::k_compact, false,
                        static_cast<std::uint8_t>(n - k_compact_lowest_key)};
    }
    return std::nullopt;
  }
  if (row_in(k_lowest_key, k_continental_keys)) {
    return KeyAddress{KeyAddress::k_continental, false,
                      static_cast<std::uint8_t>(n - k_lowest_key)};
  }
  return std::nullopt;
}

std::optional<NoteRouting::Press> NoteRouting::press(std::uint8_t note, int octave, bool compact,
                                                     HeldKeySet& held) noexcept {
  if (note > 127) return std::nullopt;
  const std::optional<KeyAddress> key = key_for(note, octave, compact);
  // Checked before the old route is freed, so a press that reaches no key leaves an already held
  // note as it was.
  if (!key) return std::nullopt;
  Press result{free_route(note), *key};
  held.clear(note);
  routes_[note] = NoteRoute{key->keyboard, key->bass, key->row};
  held.set(note);
  return result;
}

std::optional<KeyAddress> NoteRouting::release(std::uint8_t note, HeldKeySet& held) noexcept {
  if (note > 127) return std::nullopt;
  const std::optional<KeyAddress> lift = free_route(note);
  held.clear(note);
  return lift;
}

// Reports no lifts; the caller has to silence the keys itself.
void NoteRouting::free_all(HeldKeySet& held) noexcept {
  for (unsigned n = 0; n < 128; ++n) {
    if (!routes_[n].in_use()) continue;
    routes_[n] = NoteRoute{};
    held.clear(static_cast<std::uint8_t>(n));
  }
}

std::optional<KeyAddress> NoteRouting::free_route(std::uint8_t note) noexcept {
  NoteRoute& route = routes_[note];
  if (!route.in_use()) return std::nullopt;
  const KeyAddress key = route.key();
  // Cleared before the search, or the note would find its own route. Example: note 60 at octave 0
  // and note 48 at octave 1 both reach 60; releasing the first returns nothing, releasing the
  // second returns the key.
  route = NoteRoute{};
  const bool shared = std::any_of(routes_.begin(), routes_.end(), [&](const NoteRoute& other) {
    return other.in_use() && other.key() == key;
  });
  if (shared) return std::nullopt;
  return key;
}

}  // namespace quarvent
