#pragma once
// The Rotary effect: a rotating-speaker model (horn, drum and bass bands; rotors gliding
// between Stop, Slow and Fast or braking; two microphones with travel delay, directivity
// and a wall reflection). Audio thread (built on the thread that builds the chain).

#include <array>
#include <limits>

#include "sigwork/dsp/biquad_design.hpp"
#include "sigwork/dsp/delay_line.hpp"
#include "sigwork/dsp/stereo_sample.hpp"
#include "sigwork/effects/filter.hpp"
#include "sigwork/effects/fx_settings.hpp"

namespace sigwork {

class RotaryUnit {
 public:
  // Works at max(sample_rate, 8000) Hz for every coefficient; allocates the three lines.
  explicit RotaryUnit(float sample_rate);

  // Lines and filter states silent; the rotors keep their speed and angle.
  void reset() noexcept;

  // One stereo sample with the rotary fields of `settings` (the input is summed to mono).
  StereoSample process(StereoSample in, const FxSettings& settings) noexcept;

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
  using Sources = std::array<float, k_sources>;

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
    Sources lowpass{};  // per source, in the order of Sources
  };

  struct MicPair {
    float x = 0.0f;
    float y1 = 0.0f;  // microphone 1 at (x, y1), microphone 2 at (x, -y1)
    float distance = 0.0f;
  };

  // How each source of a rotor reaches the microphones at the rotor's present angle: travel
  // delay (samples), distance level, directivity gain and low-pass coefficient.
  struct Aim {
    Sources delay{};
    Sources level{};
    Sources gain{};
    Sources coefficient{};
  };

  static void glide(Rotor& rotor, double target, double coefficient, double rate) noexcept;
  // Directivity gain and low-pass coefficient for a facing cosine (-1..1).
  void directivity(float facing, float& gain, float& coefficient) const noexcept;
  // Aim of the first `count` sources (2: the mouth only, 4: with the image). Depends on the
  // rotor angle and the microphones only, so it is worked out before the lines are written.
  template <int count>
  Aim aim(const Rotor& rotor, const MicPair& mics) const noexcept;
  // The microphone pair's signals of one rotor, from its aim, once its line holds this sample.
  template <int count>
  StereoSample hear(Rotor& rotor, const Aim& aim) const noexcept;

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
