#pragma once
// Both channels of the delay's bucket-brigade voice: delay lines whose band limit and clock
// bleed follow the delay time, with their own feedback filters and noise. Audio thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>

#include "sigwork/dsp/delay_line.hpp"
#include "sigwork/dsp/numeric.hpp"
#include "sigwork/dsp/stereo_sample.hpp"

namespace sigwork {

class BbdVoice {
 public:
  // Allocates the lines for up to max_time seconds at sample_rate (Hz, > 0); the seeds are
  // the noise generators' non-zero start states, one per channel.
  BbdVoice(float sample_rate, float max_time, std::uint32_t left_seed, std::uint32_t right_seed);

  // Line, filter, DC and input states and the bleed phase to zero; the coefficients, the
  // time they were made for and the noise states are kept.
  void reset() noexcept;

  // One stereo sample. time in seconds (kept in 0.001 .. max_time; not finite counts as
  // 0.001), feedback (kept in -0.95 .. 0.95), the feedback path's one-pole coefficients
  // (high cut: 1 = pass, low cut: 0 = off). Returns the voice's output.
  StereoSample process(StereoSample x, float time, float feedback, float high_coef,
                       float low_coef) noexcept;
  // out[i] = process(x[i], time, feedback, high_coef, low_coef) for each i in turn, the same
  // results and the same state after, for the first min(sizes, k_max_run) samples. When the
  // line is read further back than the run is long, no read of the run sees its writes: the
  // run is worked stage by stage (reads and bleed, filters, saturators and writes), so that
  // the filters' chains of arithmetic and the library calls of different samples overlap.
  void process_run(std::span<const StereoSample> x, float time, float feedback, float high_coef,
                   float low_coef, std::span<StereoSample> out) noexcept;

  static constexpr std::size_t k_max_run = 32;

 private:
  // Left in lane 0, right in lane 1 (lanes 2 and 3 unused), so that the channels' filters
  // run as one vector.
  struct Channels {
    FloatLanes high_state{};
    FloatLanes low_state{};
    FloatLanes dc_x1{};
    FloatLanes dc_y1{};
    FloatLanes in_state{};
    FloatLanes s1{};
    FloatLanes s2{};
    FloatLanes s3{};
  };

  // Everything that follows from the time alone: clock, filter coefficients, noise and
  // bleed depth, bleed phase step and the line's read position.
  void update_coefficients(float time) noexcept;
  // The steps of `process`: the time kept in range and its coefficients made; the next
  // sample of the clock bleed; both lines' cubic reads at `delay` (lanes 0 and 1); the read
  // samples r with the next noise draws and the bleed added, the voice filters' input; the
  // saturators' inputs once the filters have run; the saturators; their outputs scaled into
  // the lines.
  void take_time(float time) noexcept;
  float next_bleed() noexcept;
  FloatLanes read_lines(float delay) const noexcept;
  FloatLanes line_input(FloatLanes r, float bleed) noexcept;
  static FloatLanes saturator_drive(const Channels& c, float feedback) noexcept;
  static FloatLanes saturate(FloatLanes drive) noexcept;
  void store(FloatLanes stored) noexcept;
  // One step of the channels' filters in c: the line input through the voice's filters and
  // the feedback filters, x into the input filter. Returns the channels' outputs. Takes the
  // state apart from the members, so that a run keeps it in registers.
  FloatLanes filter_channels(Channels& c, FloatLanes x, FloatLanes input, float high_coef,
                             float low_coef) const noexcept;

  std::array<DelayLine, 2> lines_;
  std::array<std::uint32_t, 2> noise_{1, 1};
  Channels state_{};
  float k_a_ = 0.0f;
  float k_b_ = 0.0f;
  float k_c_ = 0.0f;
  float k_in_ = 0.0f;
  float sample_rate_ = 0.0f;
  float max_time_ = 0.0f;
  float dc_coef_ = 0.0f;
  float bleed_phase_ = 0.0f;
  float cached_time_ = std::numeric_limits<float>::quiet_NaN();
  float clock_ = 0.0f;
  float depth_ = 0.0f;
  float bleed_step_ = 0.0f;
  float read_delay_ = 1.0f;
};

}  // namespace sigwork
