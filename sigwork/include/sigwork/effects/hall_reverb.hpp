#pragma once
// The Hall reverb engine: input allpasses into an eight-line modulated feedback delay
// network with prime lengths and a Hadamard mix. Audio thread (built off it).

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "sigwork/dsp/delay_line.hpp"
#include "sigwork/dsp/stereo_sample.hpp"
#include "sigwork/effects/reverb_allpass.hpp"
#include "sigwork/effects/reverb_engine_gain.hpp"
#include "sigwork/effects/reverb_oscillator.hpp"

namespace sigwork {

class HallReverb {
 public:
  static constexpr std::size_t k_lines = 8;
  static constexpr std::size_t k_allpasses = 8;  // 0..3 left, 4..7 right, in series order

  // Allocates every line for sample_rate (Hz, > 0); silent until the first update.
  explicit HallReverb(float sample_rate);

  // Zeroes every line and damping state; the oscillators keep their phases.
  void clear() noexcept;

  // Size 0..1 and damping 0..1 into the line feedbacks, the damping pole and the output
  // gain. Runs powf and the energy estimate: call it only when a setting moved.
  ReverbEngineGain update(float size, float damping, float sample_rate) noexcept;

  // One sample of stereo input. Once every line holds only zeros and the damping states are 0,
  // a zero input gives exact silence without touching the lines (their contents do not
  // depend on where a ring starts); the oscillators still turn.
  StereoSample process(float left, float right) noexcept;
  // Most samples one process_run call takes.
  static constexpr std::size_t k_max_run = 32;
  // out[i] = process(in[i].left, in[i].right) for each i in turn, the same results and the
  // same state after. A run no longer than any input allpass (and that the silence skip
  // cannot start in) goes through each allpass in one pass, its samples side by side, and then
  // through the network (network_run where its reads lie beyond its writes). Takes the first
  // min(sizes, k_max_run) samples.
  void process_run(std::span<const StereoSample> in, std::span<StereoSample> out) noexcept;

  // Decay time (60 dB, at low frequencies) in seconds for a size 0..1.
  static float decay_time(float size) noexcept;
  // Nominal delay of network line `index` in samples.
  std::uint32_t line_delay(std::size_t index) const noexcept { return delays_[index]; }
  std::size_t line_length(std::size_t index) const noexcept { return lines_[index].length(); }
  std::uint32_t allpass_delay(std::size_t index) const noexcept {
    return allpasses_[index].delay();
  }

 private:
  using LineValues = std::array<float, k_lines>;

  // The network's step for the halved, diffused input (l, r): reads, damping, mix and writes.
  // Sets stored_any when it stored anything but zeros (in a line or a damping state).
  StereoSample network(float l, float r, bool& stored_any) noexcept;
  // The part of `network` after the reads, from the lines' values y, up to the values the
  // lines are to store (stored), which it leaves to the caller.
  StereoSample damp_mix(const LineValues& y, float l, float r, LineValues& stored,
                        bool& stored_any) noexcept;
  // process_run of a run no longer than any input allpass and that the silence skip cannot
  // start in: out[j] for in[j], the same sizes. The same built for AVX2, where the eight lines'
  // steps fit one vector.
  void process_passes(std::span<const StereoSample> in, std::span<StereoSample> out) noexcept;
  void process_passes_avx2(std::span<const StereoSample> in, std::span<StereoSample> out) noexcept;
  // The network's steps over a run whose reads all lie beyond its writes: oscillators and
  // read positions sample by sample, each line's reads across the run, damping and mix
  // sample by sample, then each line's stores. out[j] from the halved, diffused input
  // (l[j], r[j]).
  void network_run(std::span<const float> l, std::span<const float> r, std::span<StereoSample> out,
                   std::span<bool> stored_any) noexcept;
  // quiet_ after a step that stored anything but zeros (anywhere) or not.
  void count_quiet(bool stored_any) noexcept {
    quiet_ = stored_any ? 0 : std::min(quiet_ + 1, longest_ + 1);
  }

  bool avx2_ = false;  // process_passes_avx2 takes the runs
  std::array<ReverbAllpass, k_allpasses> allpasses_;
  // The network lines side by side, so that the per-line arithmetic runs as vectors.
  std::array<DelayLine, k_lines> lines_;
  std::array<std::uint32_t, k_lines> delays_{};
  LineValues read_offset_{};  // delay - 1: the unmodulated read position
  LineValues state_{};        // damping low pass
  LineValues feedback_{};
  LineValues blend_{};  // feedback^4: how much of the undamped signal returns
  LineValues damped_share_{1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};  // 1 - blend
  ReverbOscillators<k_lines> oscillators_;
  float depth_ = 0.0f;
  float pole_ = 0.0f;
  float gain_ = 0.0f;
  std::uint32_t longest_ = 1;    // longest line, in samples
  std::size_t allpass_run_ = 0;  // longest run the allpasses take in one pass
  std::size_t network_run_ = 0;  // longest run whose line reads all lie beyond its writes
  // Steps in a row that stored only zeros (in every line and damping state), up to
  // longest_ + 1: beyond the longest line every slot holds a zero.
  std::uint32_t quiet_ = 0;
};

}  // namespace sigwork
