/*
 * Simulates a rotating speaker heard by two microphones. For each run, the code first turns the
 * rotors and reads the settings sample by sample into RunSteps, then splits the mono sum into
 * horn, drum and bass bands, then works out each path's delay, level and tone, and last writes the
 * bands to delay lines and reads them back at the moving distances. Filter states, rotor angles
 * and delay lines carry over between runs, so runs have to be processed in order. The vector
 * width, chosen once at construction, only selects which build of run is called.
 */
#include "sigwork/effects/rotary.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

#include "phase_wrap.hpp"
#include "sigwork/dsp/cpu_features.hpp"
#include "sigwork/dsp/numeric.hpp"

namespace sigwork {

namespace {

constexpr float k_min_rate = 8000.0f;
constexpr float k_speed_of_sound = 343.0f;  // m/s
constexpr float k_wall_x = -0.26f;          // m, the wall behind the rotor
constexpr float k_flush = 1e-24f;
constexpr float k_butterworth_res = 0.29289323f;
constexpr float k_horn_lowpass_hz = 5500.0f;
constexpr double k_stop_speed = 0.01;  // turns/s: below it a rotor heading for 0 stops

// Target speeds in turns per second by RotarySpeed (Stop, Slow, Fast); the drum turns the
// other way.
constexpr double k_horn_speeds[3] = {0.0, 0.7333333333333333, 6.7};
constexpr double k_drum_speeds[3] = {0.0, -0.7, -6.2};

// Glide that covers 95 % of a change after `seconds`.
double glide_coefficient(double seconds, double rate) {
  // With N = seconds * rate steps, each step leaves 0.05^(1/N) of the gap, so N steps leave 5 %.
  // For 1.8 s at 48 kHz, N is 86400 and the coefficient about 0.0000347.
  return 1.0 - std::exp(std::log(0.05) / (seconds * rate));
}

std::size_t line_length(float rate) {
  const auto m = static_cast<std::size_t>(std::ceil(0.017492712f * rate));  // 6 m of travel
  // At 48 kHz m is 840 and wanted 847, which gives a line of 1024. The longest path, 2 m to the
  // microphone plus 0.67 m to the horn's image, stays well inside the 6 m.
  const std::size_t wanted = (m + 7) | 1;
  std::size_t length = 1;
  while (length <= wanted) length *= 2;
  return length;
}

}  // namespace

// rate_ has to be declared ahead of the splits and bass_line_ in the class, as members are
// initialised in declaration order and these read it.
RotaryUnit::RotaryUnit(float sample_rate)
    : width_(cpu_has_avx512() ? Width::avx512
             : cpu_has_avx2() ? Width::avx2
                              : Width::sse2),
      rate_(max_or_floor(sample_rate, k_min_rate)),
      high_split_(std::min(0.45f * rate_, 800.0f)),
      low_split_(std::min(0.45f * rate_, 200.0f)),
      bass_line_(line_length(rate_)) {
  const std::size_t length = line_length(rate_);
  horn_.line = DelayLine(length);
  horn_.radius = 0.15f;
  horn_.reflection = 0.5f;
  horn_.cubic_reads = true;
  horn_.accelerate = glide_coefficient(1.8, rate_);
  horn_.decelerate = glide_coefficient(2.4, rate_);
  horn_.brake = glide_coefficient(0.6, rate_);
  drum_.line = DelayLine(length);
  drum_.radius = 0.05f;
  drum_.accelerate = glide_coefficient(7.0, rate_);
  drum_.decelerate = glide_coefficient(5.5, rate_);
  drum_.brake = glide_coefficient(1.375, rate_);

  const float top = 0.45f * rate_;
  std::array<float, k_table_size + 1> gains{};
  std::array<float, k_table_size + 1> coefficients{};
  // Position 0 is a source facing the microphone, 1 one facing away: the gain falls from 0 to -8
  // dB and the low pass corner from 16 kHz to about 3 kHz, held to at most 0.45 of the rate.
  // Halfway it is -4 dB and about 7 kHz.
  for (int i = 0; i <= k_table_size; ++i) {
    const float position = static_cast<float>(i) / 64.0f;
    gains[i] = std::pow(10.0f, -8.0f * position / 20.0f);
    const float corner = std::min(16000.0f * std::exp2(-2.4f * position), top);
    coefficients[i] = -std::expm1(-2.0f * std::numbers::pi_v<float> * corner / rate_);
  }
  for (int i = 0; i < k_table_size; ++i) {
    // Each entry holds a value and the rise to the next, so one load is enough to interpolate;
    // this is why the arrays have one point more than the table.
    directivity_table_[i] = {gains[i], gains[i + 1] - gains[i], coefficients[i],
                             coefficients[i + 1] - coefficients[i]};
  }
  peak_ = design_biquad_f32({BiquadKind::Peak, 2000.0f, 5.0f, 1.0f}, rate_);
  // The band splits and the horn low pass never change their settings.
  split_high_.tune(high_split_, 0.0f, rate_);
  split_low_.tune(low_split_, 0.0f, rate_);
  split_horn_.tune(low_split_, 0.0f, rate_);
  horn_lowpass_.tune(k_horn_lowpass_hz, k_butterworth_res, rate_);
}

// Drops all stored audio but leaves speeds, angles and cached settings, so the rotors go on from
// where they were.
void RotaryUnit::reset() noexcept {
  for (Rotor* rotor : {&horn_, &drum_}) {
    rotor->line.clear();
    rotor->lowpass = FloatLanes{};
  }
  bass_line_.clear();
  split_high_.reset();
  split_low_.reset();
  split_horn_.reset();
  peak_z1_ = 0.0f;
  peak_z2_ = 0.0f;
  horn_lowpass_.reset();
}

void RotaryUnit::glide(Rotor& rotor, double target, double coefficient, double rate) noexcept {
  rotor.speed += (target - rotor.speed) * coefficient;
  // The glide closes a share of the remaining gap per step and would creep towards 0 without end.
  // From 6.7 turns/s under the 0.6 s brake the rotor stops after about 1.3 s.
  if (target == 0.0 && std::fabs(rotor.speed) < k_stop_speed) rotor.speed = 0.0;
  if (rotor.speed != rotor.step_speed) {
    rotor.step_speed = rotor.speed;
    rotor.step = rotor.speed / rate;
  }
  rotor.angle = wrap_turns(rotor.angle + rotor.step);
}

void RotaryUnit::turn_rotors(const FxSettings& s) noexcept {
  const double rate = rate_;
  // The brake overrides the chosen speed and stops each rotor faster than the Stop setting does:
  // 0.6 s against 2.4 s for the horn.
  if (s.rotary_brake) {
    glide(horn_, 0.0, horn_.brake, rate);
    glide(drum_, 0.0, drum_.brake, rate);
  } else {
    const std::size_t speed = std::min<std::size_t>(s.rotary_speed, 2);
    const double horn_target = k_horn_speeds[speed];
    const double drum_target = k_drum_speeds[speed];
    glide(horn_, horn_target,
          horn_target > std::fabs(horn_.speed) ? horn_.accelerate : horn_.decelerate, rate);
    // The drum's speeds are negative, so magnitudes are compared: going from -0.7 to -6.2 counts
    // as accelerating.
    glide(drum_, drum_target,
          std::fabs(drum_target) > std::fabs(drum_.speed) ? drum_.accelerate : drum_.decelerate,
          rate);
  }
}

void RotaryUnit::place_mics(const FxSettings& s) noexcept {
  if (s.rotary_distance == cached_distance_ && s.rotary_spread == cached_spread_) return;
  cached_distance_ = s.rotary_distance;
  cached_spread_ = s.rotary_spread;
  const float distance = std::clamp(finite_or(s.rotary_distance, 0.4f), 0.4f, 2.0f);
  const float spread = std::clamp(finite_or(s.rotary_spread, 0.0f), 0.0f, 180.0f);
  const float half_angle = spread * std::numbers::pi_v<float> / 360.0f;
  // The spread is the full angle between the microphones, so each stands half of it off the x
  // axis: 90 degrees at 0.4 m gives x and y1 of about 0.283, and the second microphone takes -y1.
  mics_ = {distance * std::cos(half_angle), distance * std::sin(half_angle), distance};
  // The bass does not rotate: both microphones are equally far from the centre and share this one
  // delay, 56 samples for 0.4 m at 48 kHz.
  bass_delay_ = rate_ * distance / k_speed_of_sound;
}

void RotaryUnit::take_balance(const FxSettings& s) noexcept {
  if (s.rotary_balance == cached_balance_) return;
  cached_balance_ = s.rotary_balance;
  const float balance = std::clamp(finite_or(s.rotary_balance, 0.0f), -1.0f, 1.0f);
  horn_gain_ = std::pow(10.0f, 6.0f * balance / 20.0f);
  drum_gain_ = 1.0f / horn_gain_;
}

void RotaryUnit::split_bands(std::span<const StereoSample> in, RunSteps& steps) noexcept {
  // The filters stepped as local copies, which keeps their states in registers over the run.
  StateVariableFilter split_high = split_high_;
  StateVariableFilter split_low = split_low_;
  StateVariableFilter split_horn = split_horn_;
  StateVariableFilter horn_lowpass = horn_lowpass_;
  const BiquadCoefficientsF32 peak = peak_;
  float z1 = peak_z1_;
  float z2 = peak_z2_;
  // Three bands: above 800 Hz the horn, 200..800 Hz the drum, below 200 Hz the bass. The
  // four stages run skewed by a sample each (stage s at sample t - s): within one pass they do
  // not wait on one another, so that their recurrences overlap instead of adding up.
  RunLanes first_low;
  RunLanes first_high;
  RunLanes horn_band;
  RunLanes peaked;
  const std::size_t n = in.size();
  // Three passes beyond n drain the later stages. With n = 1, pass 0 splits, pass 1 splits again,
  // pass 2 applies the peak and pass 3 the low pass. A stage reads only what an earlier pass
  // stored.
  for (std::size_t t = 0; t < n + 3; ++t) {
    if (t < n) {
      // A NaN or infinite input becomes 0 here, before it can lodge in the recursive filters.
      const float x = finite_or((in[t].left + in[t].right) / 2.0f, 0.0f);
      const SvfOutputs first = split_high.advance(x);
      first_low[t] = first.low;
      first_high[t] = first.high;
    }
    if (t >= 1 && t - 1 < n) {
      const std::size_t j = t - 1;
      const SvfOutputs second = split_low.advance(first_low[j]);
      const SvfOutputs third = split_horn.advance(-first_high[j]);
      horn_band[j] = third.low - third.high;
      // What is left of the first low band once the low output and twice the band output are taken
      // away, with its sign flipped; the high band enters split_horn negated too.
      steps.drum_in[j] = -(first_low[j] - 2.0f * second.band - second.low);
      steps.bass_in[j] = second.low;
    }
    if (t >= 2 && t - 2 < n) {
      const std::size_t j = t - 2;
      const float h = horn_band[j];
      float y = peak.b0 * h + z1;
      z1 = peak.b1 * h - peak.a1 * y + z2;
      z2 = peak.b2 * h - peak.a2 * y;
      // Both states are cleared together, and only when both are tiny: one may pass through 0
      // while the signal is still going.
      if (std::fabs(z1) < k_flush && std::fabs(z2) < k_flush) {
        z1 = 0.0f;
        z2 = 0.0f;
      }
      // A non-finite output clears the states as well, otherwise the recursion would carry it into
      // later samples.
      if (!std::isfinite(y)) {
        y = 0.0f;
        z1 = 0.0f;
        z2 = 0.0f;
      }
      peaked[j] = y;
    }
    if (t >= 3) {
      const std::size_t j = t - 3;
      steps.horn_in[j] = horn_lowpass.advance(peaked[j]).low;
    }
  }
  split_high_ = split_high;
  split_low_ = split_low;
  split_horn_ = split_horn;
  horn_lowpass_ = horn_lowpass;
  peak_z1_ = z1;
  peak_z2_ = z2;
}

void RotaryUnit::directivity(const RunLanes& facing, std::size_t n, RunLanes& gain,
                             RunLanes& coefficient) const noexcept {
  // facing in -1..1 puts (1 - facing) / 2 in 0..1.
#if defined(__GNUC__)
  // Four facings at a time: each one's table step is loaded whole, and the four steps are
  // transposed into a vector per field, the same products and sums lane by lane.
  using IntLanes = std::int32_t __attribute__((vector_size(16)));
  // The last group is read and written whole: with n = 5 it covers lanes 4..7. So RunLanes has to
  // be a multiple of four long, and the caller has to fill the lanes past n with valid facings.
  for (std::size_t j = 0; j < n; j += 4) {
    FloatLanes f;
    std::memcpy(&f, &facing[j], sizeof f);
    const FloatLanes v = (1.0f - f) / 2.0f * 64.0f;
    IntLanes i = __builtin_convertvector(v, IntLanes);
    FloatLanes rows[4];
    for (int lane = 0; lane < 4; ++lane) {
      // A facing of -1 gives v = 64; clamped to the last step, its fraction becomes 1 and the
      // result is the table's end point.
      i[lane] = std::min(i[lane], k_table_size - 1);
      // The cast needs DirectivityStep to be four floats in exactly the order named below.
      rows[lane] = std::bit_cast<FloatLanes>(directivity_table_[i[lane]]);
    }
    const FloatLanes fraction = v - __builtin_convertvector(i, FloatLanes);
    // rows[lane] = {gain, gain_rise, coefficient, coefficient_rise}
    const FloatLanes gains_01 = __builtin_shufflevector(rows[0], rows[1], 0, 4, 1, 5);
    const FloatLanes gains_23 = __builtin_shufflevector(rows[2], rows[3], 0, 4, 1, 5);
    const FloatLanes coefficients_01 = __builtin_shufflevector(rows[0], rows[1], 2, 6, 3, 7);
    const FloatLanes coefficients_23 = __builtin_shufflevector(rows[2], rows[3], 2, 6, 3, 7);
    const FloatLanes g = __builtin_shufflevector(gains_01, gains_23, 0, 1, 4, 5) +
                         __builtin_shufflevector(gains_01, gains_23, 2, 3, 6, 7) * fraction;
    const FloatLanes c =
        __builtin_shufflevector(coefficients_01, coefficients_23, 0, 1, 4, 5) +
        __builtin_shufflevector(coefficients_01, coefficients_23, 2, 3, 6, 7) * fraction;
    std::memcpy(&gain[j], &g, sizeof g);
    std::memcpy(&coefficient[j], &c, sizeof c);
  }
#else
  for (std::size_t j = 0; j < n; ++j) {
    const float v = (1.0f - facing[j]) / 2.0f * 64.0f;
    const int i = std::min(static_cast<int>(v), k_table_size - 1);
    const float f = v - static_cast<float>(i);
    const DirectivityStep& step = directivity_table_[i];
    gain[j] = step.gain + step.gain_rise * f;
    coefficient[j] = step.coefficient + step.coefficient_rise * f;
  }
#endif
}

template <int count>
void RotaryUnit::aim(float radius, const RunLanes& cos_t, const RunLanes& sin_t,
                     const RunSteps& steps, std::size_t n, RunAims& aims) const noexcept {
  RunLanes facing{};  // lanes from n on stay 0, a facing that directivity may read
  for (int k = 0; k < count; ++k) {
    // Per source: its x (the image mirrored in the wall), the microphone's y and the x part
    // of the way it faces; the image faces (-cos, sin).
    const bool image = k >= 2;
    const bool second_mic = k % 2 == 1;
    for (std::size_t j = 0; j < n; ++j) {
      const float sx = radius * cos_t[j];
      const float sy = radius * sin_t[j];
      // Mirroring at the wall x = -0.26 maps sx to -0.52 - sx: a horn at 0.15 has its image at
      // -0.67.
      const float source_x = image ? 2.0f * k_wall_x - sx : sx;
      const float mic_y = second_mic ? -steps.mic_y1[j] : steps.mic_y1[j];
      const float faces_x = image ? -cos_t[j] : cos_t[j];
      const float dx = steps.mic_x[j] - source_x;
      const float dy = mic_y - sy;
      const float dist = std::max(std::sqrt(dx * dx + dy * dy), 0.001f);
      facing[j] = std::clamp((dx * faces_x + dy * sin_t[j]) / dist, -1.0f, 1.0f);
      aims.delay[k][j] = dist * rate_ / k_speed_of_sound;
      // The level is relative to a source at the rotor's centre. With no spread, a microphone at
      // 0.4 m and the horn pointing at it, dist is 0.25 m: level 1.6 and, at 48 kHz, a delay of 35
      // samples.
      aims.level[k][j] = steps.mic_distance[j] / dist;
    }
    directivity(facing, n, aims.gain[k], aims.coefficient[k]);
  }
}

void RotaryUnit::aim_rotors(const RunSteps& steps, std::size_t n, RunAims& horn,
                            RunAims& drum) const noexcept {
  // The horn has four paths, direct and mirrored to each microphone; the drum has only the two
  // direct ones.
  aim<4>(horn_.radius, steps.horn_cos, steps.horn_sin, steps, n, horn);
  aim<2>(drum_.radius, steps.drum_cos, steps.drum_sin, steps, n, drum);
}

namespace {

// Lanes of sample j of the first `count` sources (0 past them).
template <int count>
FloatLanes source_lanes(const std::array<std::array<float, RotaryUnit::k_max_run>, 4>& lanes,
                        std::size_t j) noexcept {
  return FloatLanes{lanes[0][j], lanes[1][j], count > 2 ? lanes[2][j] : 0.0f,
                    count > 3 ? lanes[3][j] : 0.0f};
}

}  // namespace

template <int count>
StereoSample RotaryUnit::hear(const Rotor& rotor, FloatLanes& lowpass, const RunAims& aims,
                              std::size_t j) const noexcept {
  FloatLanes heard{};
  if (rotor.cubic_reads) {
    // The reads gathered first, so that their interpolation runs as one vector.
    CubicReads reads;
    for (int k = 0; k < count; ++k) rotor.line.gather_cubic(aims.delay[k][j], reads, k);
    heard = reads.interpolate();
  } else {
    for (int k = 0; k < count; ++k) heard[k] = rotor.line.read_linear(aims.delay[k][j]);
  }
  // The sources' low passes side by side; past the sources a lane stays 0.
  lowpass += (heard - lowpass) * source_lanes<count>(aims.coefficient, j);
  lowpass = keep_or_zero(lowpass, ~(magnitude(lowpass) < k_flush));
  const FloatLanes heard_at =
      source_lanes<count>(aims.level, j) * lowpass * source_lanes<count>(aims.gain, j);
  if constexpr (count > 2) {
    // Lanes 0 and 1 are the direct paths to the two microphones, 2 and 3 their reflections.
    return {heard_at[0] + rotor.reflection * heard_at[2],
            heard_at[1] + rotor.reflection * heard_at[3]};
  } else {
    return {heard_at[0], heard_at[1]};
  }
}

StereoSample RotaryUnit::process(StereoSample in, const FxSettings& s) noexcept {
  StereoSample out;
  const FxSettings* const settings = &s;
  process_run({&in, 1}, {&settings, 1}, {&out, 1});
  return out;
}

void RotaryUnit::process_run(std::span<const StereoSample> in,
                             std::span<const FxSettings* const> settings,
                             std::span<StereoSample> out) noexcept {
  // Samples past k_max_run are left untouched, so a caller with a longer block has to split it.
  const std::size_t n = std::min({in.size(), settings.size(), out.size(), k_max_run});
  if (n == 0) return;
  switch (width_) {
    case Width::avx512:
      return run_avx512(in, settings, out, n);
    case Width::avx2:
      return run_avx2(in, settings, out, n);
    default:
      return run(in, settings, out, n);
  }
}

// The body is run itself: changes to the signal path belong there and reach each width.
SIGWORK_AVX2_CLONE void RotaryUnit::run_avx2(std::span<const StereoSample> in,
                                             std::span<const FxSettings* const> settings,
                                             std::span<StereoSample> out, std::size_t n) noexcept {
  run(in, settings, out, n);
}

SIGWORK_AVX512_CLONE void RotaryUnit::run_avx512(std::span<const StereoSample> in,
                                                 std::span<const FxSettings* const> settings,
                                                 std::span<StereoSample> out,
                                                 std::size_t n) noexcept {
  run(in, settings, out, n);
}

void RotaryUnit::run(std::span<const StereoSample> in, std::span<const FxSettings* const> settings,
                     std::span<StereoSample> out, std::size_t n) noexcept {
  RunSteps steps;
  for (std::size_t j = 0; j < n; ++j) {
    const FxSettings& s = *settings[j];
    turn_rotors(s);
    steps.horn_theta[j] = 2.0f * std::numbers::pi_v<float> * static_cast<float>(horn_.angle);
    steps.drum_theta[j] = 2.0f * std::numbers::pi_v<float> * static_cast<float>(drum_.angle);
    place_mics(s);
    steps.mic_x[j] = mics_.x;
    steps.mic_y1[j] = mics_.y1;
    steps.mic_distance[j] = mics_.distance;
    steps.bass_delay[j] = bass_delay_;
    take_balance(s);
    steps.horn_gain[j] = horn_gain_;
    steps.drum_gain[j] = drum_gain_;
    steps.mix[j] = std::clamp(finite_or(s.rotary_mix, 0.0f), 0.0f, 1.0f);
  }
  split_bands(in.first(n), steps);
  for (std::size_t j = 0; j < n; ++j) {
    const float horn_theta = steps.horn_theta[j];
    const float drum_theta = steps.drum_theta[j];
    steps.horn_cos[j] = std::cos(horn_theta);
    steps.horn_sin[j] = std::sin(horn_theta);
    steps.drum_cos[j] = std::cos(drum_theta);
    steps.drum_sin[j] = std::sin(drum_theta);
  }
  RunAims horn_aims;
  RunAims drum_aims;
  aim_rotors(steps, n, horn_aims, drum_aims);

  // The low passes stepped as local copies, kept in registers over the run.
  FloatLanes horn_lowpass = horn_.lowpass;
  FloatLanes drum_lowpass = drum_.lowpass;
  for (std::size_t j = 0; j < n; ++j) {
    horn_.line.write(steps.horn_in[j]);
    drum_.line.write(steps.drum_in[j]);
    bass_line_.write(steps.bass_in[j]);
    const StereoSample horn = hear<4>(horn_, horn_lowpass, horn_aims, j);
    const StereoSample drum = hear<2>(drum_, drum_lowpass, drum_aims, j);
    const float bass = bass_line_.read_linear(steps.bass_delay[j]);
    const float wet_1 = steps.horn_gain[j] * horn.left + bass + steps.drum_gain[j] * drum.left;
    const float wet_2 = steps.horn_gain[j] * horn.right + bass + steps.drum_gain[j] * drum.right;
    const float mix = steps.mix[j];
    // The bands were taken from the whole of in before this loop, so out may be the same buffer as
    // in. A mix of 0.25 turns dry 0.8 and wet 0.4 into 0.7.
    out[j] = {in[j].left + (wet_1 - in[j].left) * mix, in[j].right + (wet_2 - in[j].right) * mix};
  }
  horn_.lowpass = horn_lowpass;
  drum_.lowpass = drum_lowpass;
}

}  // namespace sigwork
