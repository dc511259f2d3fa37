/*
 * Renders the bass manual as one busbar sum that passes a one-pole low pass and then a gliding
 * gain. The gain target and the filter coefficient are kept until their inputs change. silence()
 * clears the bank and the filter state but leaves the gain where it stands.
 */
#include "sigwork/synthesis/busbar/manual_bass.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "sigwork/dsp/numeric.hpp"
#include "sigwork/synthesis/busbar/tone_generator.hpp"
#include "smoothed_gain.hpp"

namespace sigwork {
namespace {

std::vector<std::vector<ContactFeed>> bass_wiring() {
  std::vector<std::vector<ContactFeed>> feeds(ManualBass::k_keys);
  for (std::size_t r = 0; r < ManualBass::k_keys; ++r) {
    const auto g =
        key_divider_octave(k_organ_tone_config, ManualBass::k_lowest_note + static_cast<int>(r));
    // A key without a divider octave keeps an empty feed list, so rows still match keys.
    if (g) feeds[r].push_back({1.0f, static_cast<std::uint8_t>(*g), 0});
  }
  return feeds;
}

}  // namespace

ManualBass::ManualBass() : bank_(k_manual_bass_layout, bass_wiring()) {}

void ManualBass::silence() noexcept {
  bank_.clear();
  lowpass_ = 0.0f;
}

float ManualBass::render(const CompactVoicing& v,
                         std::span<const float, VoiceBank::k_generators> tone, float dt,
                         float smoothing, float sample_rate) noexcept {
  // Without a key down or moving the contacts stand and the busbar carries exact 0.
  float sum = 0.0f;
  if (bank_.reads_tone()) {
    bank_.advance_contacts(dt);
    sum = bank_.busbar_sums(tone)[0];
  }

  const auto level = static_cast<std::size_t>(v.bass_level);
  // A level past the table falls back to entry 0.
  const float db = level < v.bass_gain_db.size() ? v.bass_gain_db[level] : v.bass_gain_db[0];
  if (!(db == gain_db_seen_)) {
    gain_db_seen_ = db;
    gain_target_ =
        std::isfinite(db) ? std::pow(10.0f, std::clamp(db, -60.0f, 24.0f) / 20.0f) : 1.0f;
  }
  glide_toward(gain_, gain_target_, smoothing);

  float fc =
      std::isfinite(v.bass_lowpass_hz) ? std::clamp(v.bass_lowpass_hz, 100.0f, 4000.0f) : 600.0f;
  // At a rate of 8000 Hz the ceiling is 3600 Hz, which lowers a 4000 Hz corner.
  fc = std::clamp(fc, 1.0f, 0.45f * sample_rate);
  if (!(fc == corner_seen_ && sample_rate == rate_seen_)) {
    corner_seen_ = fc;
    rate_seen_ = sample_rate;
    // A 600 Hz corner at 48000 Hz gives about 0.0755.
    lowpass_coef_ = -std::expm1(-2.0f * std::numbers::pi_v<float> * fc / sample_rate);
  }
  const float x = std::isfinite(sum) ? sum : 0.0f;
  // The flush ends the decay at exact zero, which idle() waits for.
  lowpass_ = flush_below(lowpass_ + lowpass_coef_ * (x - lowpass_), 1e-20f);
  return gain_ * lowpass_;
}

bool ManualBass::idle() const noexcept {
  // Silence into the low pass at +0 solves to +0 whatever the coefficient (a NaN flushes).
  return at_rest() && std::bit_cast<std::uint32_t>(lowpass_) == 0 &&
         glide_settled(gain_, gain_target_);
}

}  // namespace sigwork
