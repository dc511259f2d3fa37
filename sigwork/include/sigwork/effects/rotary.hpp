#pragma once
// The Rotary effect: a rotating-speaker model (horn, drum and bass bands; rotors gliding
// between Stop, Slow and Fast or braking; two microphones with travel delay, directivity
// and a wall reflection). Audio thread (built on the thread that builds the chain).

#include <array>
#include <cstddef>
#include <limits>
#include <span>

#include "sigwork/dsp/biquad_design.hpp"
#include "sigwork/dsp/delay_line.hpp"
#include "sigwork/dsp/stereo_sample.hpp"
#include "sigwork/effects/filter.hpp"
#include "sigwork/effects/fx_settings.hpp"

namespace sigwork {

class RotaryUnit {
 public:
  // Most samples one process_run call takes.
  static constexpr std::size_t k_max_run = 32;

  // Works at max(sample_rate, 8000) Hz for every coefficient; allocates the three lines.
  explicit RotaryUnit(float sample_rate);

  // Lines and filter states silent; the rotors keep their speed and angle.
  void reset() noexcept;

  // One stereo sample with the rotary fields of `settings` (the input is summed to mono).
  StereoSample process(StereoSample in, const FxSettings& settings) noexcept;
  // out[i] = process(in[i], *settings[i]) for each i in turn, the same results and the same
  // state after. The rotors, microphones and band splits are stepped sample by sample first;
  // the aims, which depend on those alone, then run across the samples as lanes. Takes the
  // first min(sizes, k_max_run) samples.
  void process_run(std::span<const StereoSample> in, std::span<const FxSettings* const> settings,
                   std::span<StereoSample> out) noexcept;

  // Rotor angles in turns, 0..1, for the editor's live values.
  double horn_angle() const noexcept { return horn_.angle; }
  double drum_angle() const noexcept { return drum_.angle; }

 private:
  // Directivity at facing positions i / 64 (i = 0..63) and the rise to the next position,
  // side by side so that one lookup fetches both curves.
  struct DirectivityStep {
    float gain = 0.0f;
    float gain_rise = 0.0f;
    float coefficient = 0.0f;
    float coefficient_rise = 0.0f;
  };
  static constexpr int k_table_size = 64;

  // Sources one rotor can sound from: its mouth heard at microphones 1 and 2, then its mirror
  // image in the wall heard at microphones 1 and 2.
  static constexpr int k_sources = 4;

  struct Rotor {
    DelayLine line;
    double angle = 0.0;       // turns
    double speed = 0.0;       // turns per second
    double step_speed = 0.0;  // the speed that `step` belongs to
    double step = 0.0;        // turns per sample at step_speed
    double accelerate = 0.0;
    double decelerate = 0.0;
    double brake = 0.0;
    float radius = 0.0f;      // m
    float reflection = 0.0f;  // level of the wall image; only the horn has one
    bool cubic_reads = false;
    FloatLanes lowpass{};  // a lane per source, in that order (past a rotor's sources 0)
  };

  struct MicPair {
    float x = 0.0f;
    float y1 = 0.0f;  // microphone 1 at (x, y1), microphone 2 at (x, -y1)
    float distance = 0.0f;
  };

  // Values of a run, samples side by side.
  using RunLanes = std::array<float, k_max_run>;
  static_assert(k_max_run % 4 == 0, "runs are taken in steps of four lanes");
  using SourceLanes = std::array<RunLanes, k_sources>;

  // What the sample by sample steps give each sample of a run: the rotor facings, the
  // microphone places, the line inputs and the output gains.
  struct RunSteps {
    RunLanes horn_theta;  // rotor angles, radians
    RunLanes drum_theta;
    RunLanes horn_cos;
    RunLanes horn_sin;
    RunLanes drum_cos;
    RunLanes drum_sin;
    RunLanes mic_x;
    RunLanes mic_y1;
    RunLanes mic_distance;
    RunLanes bass_delay;
    RunLanes horn_in;
    RunLanes drum_in;
    RunLanes bass_in;
    RunLanes horn_gain;
    RunLanes drum_gain;
    RunLanes mix;
  };

  // How each source of a rotor reaches the microphones, sample by sample: travel delay
  // (samples), distance level, directivity gain and low-pass coefficient.
  struct RunAims {
    SourceLanes delay;
    SourceLanes level;
    SourceLanes gain;
    SourceLanes coefficient;
  };

  static void glide(Rotor& rotor, double target, double coefficient, double rate) noexcept;
  // The sample by sample steps of one sample: rotor speeds and angles, microphone places and
  // balance gains for its settings (worked out anew only when those moved).
  void turn_rotors(const FxSettings& settings) noexcept;
  void place_mics(const FxSettings& settings) noexcept;
  void take_balance(const FxSettings& settings) noexcept;
  // The line inputs of a run's samples (horn, drum and bass bands), stepping the band splits.
  void split_bands(std::span<const StereoSample> in, RunSteps& steps) noexcept;
  // Directivity gain and low-pass coefficient for the first n facing cosines (-1..1) of a run.
  // Lanes n onward of `facing` must hold values in -1..1 too: the vector form reads (and
  // writes) lanes up to n rounded up to 4.
  void directivity(const RunLanes& facing, std::size_t n, RunLanes& gain,
                   RunLanes& coefficient) const noexcept;
  // Aim of the first `count` sources of a rotor (2: the mouth only, 4: with the image) for the
  // first n samples of a run, from the rotor's facings and the microphones.
  template <int count>
  void aim(float radius, const RunLanes& cos_t, const RunLanes& sin_t, const RunSteps& steps,
           std::size_t n, RunAims& aims) const noexcept;
  // aim of both rotors (the horn has the wall reflection, sources 2 and 3; the drum none).
  void aim_rotors(const RunSteps& steps, std::size_t n, RunAims& horn,
                  RunAims& drum) const noexcept;
  // The microphone pair's signals of one rotor at sample j of a run, once its line holds that
  // sample, stepping the rotor's low passes `lowpass` (its own, or a copy kept over the run).
  template <int count>
  StereoSample hear(const Rotor& rotor, FloatLanes& lowpass, const RunAims& aims,
                    std::size_t j) const noexcept;

  // process_run of n samples (1..k_max_run), and the same built for AVX2 and for AVX-512: the
  // same operations in wider registers, and more of them for the filter states.
  void run(std::span<const StereoSample> in, std::span<const FxSettings* const> settings,
           std::span<StereoSample> out, std::size_t n) noexcept;
  void run_avx2(std::span<const StereoSample> in, std::span<const FxSettings* const> settings,
                std::span<StereoSample> out, std::size_t n) noexcept;
  void run_avx512(std::span<const StereoSample> in, std::span<const FxSettings* const> settings,
                  std::span<StereoSample> out, std::size_t n) noexcept;

  enum class Width { sse2, avx2, avx512 };
  Width width_ = Width::sse2;
  float rate_ = 8000.0f;
  float high_split_ = 800.0f;  // Hz
  float low_split_ = 200.0f;   // Hz
  alignas(16) std::array<DirectivityStep, k_table_size> directivity_table_{};
  Rotor horn_{};
  Rotor drum_{};
  DelayLine bass_line_{};
  StateVariableFilter split_high_{};
  StateVariableFilter split_low_{};
  StateVariableFilter split_horn_{};
  BiquadCoefficientsF32 peak_{};
  float peak_z1_ = 0.0f;
  float peak_z2_ = 0.0f;
  StateVariableFilter horn_lowpass_{};
  // Microphone places and the bass travel delay (samples) for the distance and spread settings
  // below (as given, before their limits; NaN until the first sample computes them).
  float cached_distance_ = std::numeric_limits<float>::quiet_NaN();
  float cached_spread_ = std::numeric_limits<float>::quiet_NaN();
  MicPair mics_{};
  float bass_delay_ = 0.0f;
  float cached_balance_ = 0.0f;  // balance setting (as given) of the two gains below
  float horn_gain_ = 1.0f;
  float drum_gain_ = 1.0f;
};

}  // namespace sigwork
