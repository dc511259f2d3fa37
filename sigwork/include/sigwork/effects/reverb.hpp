#pragma once
// The Reverb effect: Room, Hall and Plate engines behind a shared stereo pre-delay, with
// 20 ms type crossfades, smoothed size and damping, and a width control. Audio thread;
// the editor runs its own instance offline on its thread.

#include <array>
#include <cstdint>

#include "sigwork/dsp/delay_line.hpp"
#include "sigwork/dsp/stereo_sample.hpp"
#include "sigwork/effects/fx_settings.hpp"
#include "sigwork/effects/hall_reverb.hpp"
#include "sigwork/effects/plate_reverb.hpp"
#include "sigwork/effects/reverb_engine_gain.hpp"
#include "sigwork/effects/room_reverb.hpp"

namespace sigwork {

class ReverbUnit {
 public:
  // FxSettings::reverb_type values; any other value counts as Room.
  static constexpr std::uint8_t k_room = 0;
  static constexpr std::uint8_t k_hall = 1;
  static constexpr std::uint8_t k_plate = 2;
  static constexpr std::size_t k_types = 3;
  static constexpr float k_max_predelay_s = 0.25f;

  // Builds the three engines and the pre-delay lines for sample_rate (Hz, > 0); every
  // allocation happens here.
  explicit ReverbUnit(float sample_rate);

  // Engines and pre-delay lines cleared; the next sample starts afresh on the selected type.
  void reset() noexcept;

  // Pre-delay in seconds, kept in 0 .. 0.25 and rounded to whole samples; a value that is
  // not finite changes nothing. Once per block, before the samples.
  void set_predelay(float seconds) noexcept;

  // Recomputes the coefficients of engine `type` (k_room, k_hall or k_plate) from the
  // smoothed size and damping: its energy estimate's square root and its output gain.
  ReverbEngineGain update(std::uint8_t type) noexcept;

  // One stereo sample, reading the reverb_* fields of the settings; the result holds the
  // unit's own dry/wet mix.
  StereoSample process(StereoSample in, const FxSettings& settings) noexcept;

  // Pre-delay the read position is heading for, in samples.
  std::uint32_t predelay_samples() const noexcept { return target_delay_; }
  // Crossfade weight (0..1) of the engine of a type; 0 for a value beyond the types.
  float type_weight(std::uint8_t type) const noexcept {
    return type < k_types ? weight_[type] : 0.0f;
  }
  // Whether the engine of a type runs (selected, fading, or its tail still sounding).
  bool engine_running(std::uint8_t type) const noexcept { return type < k_types && active_[type]; }
  float smoothed_size() const noexcept { return size_; }
  float applied_size() const noexcept { return applied_size_; }

 private:
  float read_predelay(const DelayLine& line, std::uint32_t delay) const noexcept;
  StereoSample run_engine(std::uint8_t type, StereoSample in) noexcept;
  void clear_engine(std::uint8_t type) noexcept;

  RoomReverb room_;
  HallReverb hall_;
  PlateReverb plate_;
  DelayLine predelay_left_;
  DelayLine predelay_right_;
  std::uint32_t target_delay_ = 0;
  std::uint32_t current_delay_ = 0;
  std::uint32_t previous_delay_ = 0;
  float predelay_fade_ = 1.0f;
  float sample_rate_ = 0.0f;
  std::array<float, k_types> weight_{};
  std::array<std::uint32_t, k_types> silence_{};
  std::array<bool, k_types> active_{true, true, true};
  float size_ = 0.5f;
  float damp_ = 0.5f;
  float applied_size_ = 0.5f;
  float applied_damp_ = 0.5f;
  float smoothing_ = 0.0f;
  std::uint32_t update_counter_ = 0;
  float type_step_ = 0.0f;
  float predelay_step_ = 0.0f;
  std::uint32_t silence_limit_ = 0;
  bool first_run_ = true;
};

}  // namespace sigwork
