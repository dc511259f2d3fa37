#pragma once
// Test fixture that plays the organ engine directly: keys by model and row, a voicing and
// tone settings per render, and helpers to measure what comes out. Test thread only.

#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "sigwork/synthesis/busbar/organ_engine.hpp"
#include "support/tone_measure.hpp"

namespace sigwork::test {

inline constexpr float k_probe_rate = 44100.0f;

// The Continental with one slider set per entry (index 0..5, value 0..8).
inline ContinentalVoicing continental_voicing(
    std::initializer_list<std::pair<int, float>> sliders) {
  ContinentalVoicing v;
  for (const auto& [index, level] : sliders)
    v.slider_levels[static_cast<std::size_t>(index)] = level;
  return v;
}

// The Compact with the given voice tabs (1..7) down and no booster tab down.
inline CompactVoicing compact_voicing(std::initializer_list<int> tabs) {
  CompactVoicing v;
  for (const int tab : tabs) v.voice_tabs[static_cast<std::size_t>(tab - 1)] = true;
  return v;
}

struct OrganProbe {
  OrganEngine engine{k_probe_rate};
  ToneSettings tone;
  ModelVoicing voicing = ContinentalVoicing{};
  float swell_input = 1.0f;
  KeyContactSettings contact{0.0f, 0.0005f, 0.004f};

  std::uint8_t model_byte() const {
    return std::holds_alternative<CompactVoicing>(voicing) ? 1 : 0;
  }
  void press(std::size_t row, bool bass = false) {
    engine.note_on(model_byte(), bass, row, 1.0f, contact);
  }
  void release(std::size_t row, bool bass = false) {
    engine.note_off(model_byte(), bass, row, contact);
  }
  // MIDI note on the current model (Continental rows from 36, Compact manual from 48, bass
  // 36..47).
  void press_note(int note) {
    const auto [row, bass] = key_of(note);
    press(row, bass);
  }
  void release_note(int note) {
    const auto [row, bass] = key_of(note);
    release(row, bass);
  }
  std::pair<std::size_t, bool> key_of(int note) const {
    if (model_byte() == 0) return {static_cast<std::size_t>(note - 36), false};
    if (note < 48) return {static_cast<std::size_t>(note - 36), true};
    return {static_cast<std::size_t>(note - 48), false};
  }
  float step() { return engine.render_organ(tone, voicing, swell_input); }
  std::vector<float> render(std::size_t n) {
    std::vector<float> out(n);
    for (float& x : out) x = step();
    return out;
  }
  void skip(std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) step();
  }
};

inline double amplitude_at(std::span<const float> signal, double hz) {
  return tone_amplitude(signal, hz, static_cast<double>(k_probe_rate));
}

inline double midi_hz(double note) {
  return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

inline double peak_abs(std::span<const float> signal) {
  double peak = 0.0;
  for (const float x : signal) peak = std::max(peak, static_cast<double>(std::fabs(x)));
  return peak;
}

}  // namespace sigwork::test
