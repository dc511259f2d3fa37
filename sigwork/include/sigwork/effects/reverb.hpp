#pragma once
// The Reverb effect: Room, Hall and Plate engines behind a stereo pre-delay, crossfaded by
// type, with a width control. Audio thread; the editor runs its own instance offline.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "sigwork/dsp/delay_line.hpp"
#include "sigwork/dsp/stereo_sample.hpp"
#include "sigwork/effects/fx_settings.hpp"
#include "sigwork/effects/hall_reverb.hpp"
#include "sigwork/effects/plate_reverb.hpp"
#include "sigwork/effects/reverb_engine_gain.hpp"
#include "sigwork/effects/room_reverb.hpp"
#include "sigwork/params/fx/fx_enums.hpp"

namespace sigwork {

class ReverbUnit {
 public:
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

  // Recomputes the coefficients of the engine of a type from the smoothed size and damping
  // (0.5 each until the first sample, which takes the settings and updates all three
  // engines): its energy estimate's square root and its output gain.
  ReverbEngineGain update(ReverbType type) noexcept;

  // One stereo sample, reading the reverb_* fields of the settings (a reverb_type beyond the
  // ReverbType values counts as Room); the result holds the unit's own dry/wet mix.
  StereoSample process(StereoSample in, const FxSettings& settings) noexcept;
  // Most samples one process_run call takes.
  static constexpr std::size_t k_max_run = 32;
  // out[i] = process(in[i], *settings[i]) for each i in turn, the same results and the same
  // state after. While the Hall runs alone, selected throughout, it takes the run as a whole
  // (HallReverb::process_run). Takes the first min(sizes, k_max_run) samples.
  void process_run(std::span<const StereoSample> in, std::span<const FxSettings* const> settings,
                   std::span<StereoSample> out) noexcept;

  // Pre-delay the read position is heading for, in samples.
  std::uint32_t predelay_samples() const noexcept { return target_delay_; }
  // Crossfade weight (0..1) of the engine of a type.
  float type_weight(ReverbType type) const noexcept { return weight_[index(type)]; }
  // Whether the engine of a type runs (selected, fading, or its tail still sounding).
  bool engine_running(ReverbType type) const noexcept { return active_[index(type)]; }
  float smoothed_size() const noexcept { return size_; }
  float applied_size() const noexcept { return applied_size_; }

 private:
  // Position of a type in the per-type arrays; a value beyond the types counts as Room.
  static std::size_t index(ReverbType type) noexcept {
    const auto i = static_cast<std::size_t>(type);
    return i < k_types ? i : 0;
  }

  // The steps of one sample, in this order: settings smoothed, weights moved and the selected
  // engine started (begin_sample); whether the active engines' coefficients are due
  // (settings_moved), then update_active; the pre-delay; the engines; the width and the mix
  // (wet_mix, from the engines' sum).
  void begin_sample(const FxSettings& settings, std::size_t selected) noexcept;
  // The size and damping one step toward their settings.
  void smooth(const FxSettings& settings) noexcept;
  bool settings_moved() noexcept;
  void update_active() noexcept;
  StereoSample predelayed(StereoSample stored, bool zeros_in) noexcept;
  static StereoSample wet_mix(StereoSample in, StereoSample sum,
                              const FxSettings& settings) noexcept;
  // Whether the Hall runs alone at full weight and every sample of `settings` selects it.
  bool hall_alone(std::span<const FxSettings* const> settings) const noexcept;
  // process_run while hall_alone holds, the sizes the same; the same built for AVX2.
  void run_hall(std::span<const StereoSample> in, std::span<const FxSettings* const> settings,
                std::span<StereoSample> out) noexcept;
  void run_hall_avx2(std::span<const StereoSample> in, std::span<const FxSettings* const> settings,
                     std::span<StereoSample> out) noexcept;
  bool resting_room(std::size_t selected) const noexcept;
  float read_predelay(const DelayLine& line, std::uint32_t delay) const noexcept;
  StereoSample run_engine(ReverbType type, StereoSample in) noexcept;
  void clear_engine(ReverbType type) noexcept;

  bool avx2_ = false;  // run_hall_avx2 takes the Hall's runs
  RoomReverb room_;
  HallReverb hall_;
  PlateReverb plate_;
  DelayLine predelay_left_;
  DelayLine predelay_right_;
  std::uint32_t target_delay_ = 0;
  std::uint32_t current_delay_ = 0;
  std::uint32_t previous_delay_ = 0;
  float predelay_fade_ = 1.0f;
  // Steps in a row that stored only positive zeros in both pre-delay lines, up to their
  // length + 1: beyond that every slot holds one, and storing another changes nothing.
  std::size_t predelay_quiet_ = 0;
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
  // The Hall's inputs and outputs through a run, held here so that no run zeroes them first.
  std::array<StereoSample, k_max_run> hall_in_{};
  std::array<StereoSample, k_max_run> hall_out_{};
};

}  // namespace sigwork
