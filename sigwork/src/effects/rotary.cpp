#include "sigwork/effects/rotary.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "phase_wrap.hpp"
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
  return 1.0 - std::exp(std::log(0.05) / (seconds * rate));
}

std::size_t line_length(float rate) {
  const auto m = static_cast<std::size_t>(std::ceil(0.017492712f * rate));  // 6 m of travel
  const std::size_t wanted = (m + 7) | 1;
  std::size_t length = 1;
  while (length <= wanted) length *= 2;
  return length;
}

}  // namespace

RotaryUnit::RotaryUnit(float sample_rate)
    : rate_(max_or_floor(sample_rate, k_min_rate)),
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
  for (int i = 0; i <= k_table_size; ++i) {
    const float position = static_cast<float>(i) / 64.0f;
    gains[i] = std::pow(10.0f, -8.0f * position / 20.0f);
    const float corner = std::min(16000.0f * std::exp2(-2.4f * position), top);
    coefficients[i] = -std::expm1(-2.0f * std::numbers::pi_v<float> * corner / rate_);
  }
  for (int i = 0; i < k_table_size; ++i) {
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

void RotaryUnit::reset() noexcept {
  for (Rotor* rotor : {&horn_, &drum_}) {
    rotor->line.clear();
    rotor->lowpass = {};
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
  if (target == 0.0 && std::fabs(rotor.speed) < k_stop_speed) rotor.speed = 0.0;
  if (rotor.speed != rotor.step_speed) {
    rotor.step_speed = rotor.speed;
    rotor.step = rotor.speed / rate;
  }
  rotor.angle = wrap_turns(rotor.angle + rotor.step);
}

void RotaryUnit::directivity(float facing, float& gain, float& coefficient) const noexcept {
  // facing in -1..1 puts (1 - facing) / 2 in 0..1.
  const float v = (1.0f - facing) / 2.0f * 64.0f;
  const int i = std::min(static_cast<int>(v), k_table_size - 1);
  const float f = v - static_cast<float>(i);
  const DirectivityStep& step = directivity_table_[i];
  gain = step.gain + step.gain_rise * f;
  coefficient = step.coefficient + step.coefficient_rise * f;
}

template <int count>
RotaryUnit::Aim RotaryUnit::aim(const Rotor& rotor, const MicPair& mics) const noexcept {
  const float theta = 2.0f * std::numbers::pi_v<float> * static_cast<float>(rotor.angle);
  const float cos_t = std::cos(theta);
  const float sin_t = std::sin(theta);
  const float sx = rotor.radius * cos_t;
  const float sy = rotor.radius * sin_t;
  const float image_x = 2.0f * k_wall_x - sx;
  // The four sources side by side, so that their arithmetic runs as vectors (the drum's two
  // image lanes are worked out and left unused). Per source: its x, the microphone's y and
  // the x part of the way it faces; the image faces (-cos, sin), mirrored in the wall.
  const Sources source_x{sx, sx, image_x, image_x};
  const Sources mic_y{mics.y1, -mics.y1, mics.y1, -mics.y1};
  const Sources faces_x{cos_t, cos_t, -cos_t, -cos_t};
  Sources dist{};
  Sources facing{};
  for (int k = 0; k < k_sources; ++k) {
    const float dx = mics.x - source_x[k];
    const float dy = mic_y[k] - sy;
    dist[k] = std::max(std::sqrt(dx * dx + dy * dy), 0.001f);
    facing[k] = std::clamp((dx * faces_x[k] + dy * sin_t) / dist[k], -1.0f, 1.0f);
  }
  Aim aim;
  for (int k = 0; k < k_sources; ++k) {
    aim.delay[k] = dist[k] * rate_ / k_speed_of_sound;
    aim.level[k] = mics.distance / dist[k];
  }
  for (int k = 0; k < count; ++k) directivity(facing[k], aim.gain[k], aim.coefficient[k]);
  return aim;
}

template <int count>
StereoSample RotaryUnit::hear(Rotor& rotor, const Aim& aim) const noexcept {
  Sources heard{};
  if (rotor.cubic_reads) {
    // The reads gathered first, so that their interpolation runs as one vector.
    CubicReads reads;
    for (int k = 0; k < count; ++k) rotor.line.gather_cubic(aim.delay[k], reads, k);
    const FloatLanes interpolated = reads.interpolate();
    for (int k = 0; k < count; ++k) heard[k] = interpolated[k];
  } else {
    for (int k = 0; k < count; ++k) heard[k] = rotor.line.read_linear(aim.delay[k]);
  }
  Sources heard_at{};
  for (int k = 0; k < count; ++k) {
    float& s = rotor.lowpass[k];
    s += (heard[k] - s) * aim.coefficient[k];
    if (std::fabs(s) < k_flush) s = 0.0f;
    heard_at[k] = aim.level[k] * s * aim.gain[k];
  }
  if constexpr (count > 2) {
    return {heard_at[0] + rotor.reflection * heard_at[2],
            heard_at[1] + rotor.reflection * heard_at[3]};
  } else {
    return {heard_at[0], heard_at[1]};
  }
}

StereoSample RotaryUnit::process(StereoSample in, const FxSettings& s) noexcept {
  const double rate = rate_;
  if (s.rotary_brake) {
    glide(horn_, 0.0, horn_.brake, rate);
    glide(drum_, 0.0, drum_.brake, rate);
  } else {
    const std::size_t speed = std::min<std::size_t>(s.rotary_speed, 2);
    const double horn_target = k_horn_speeds[speed];
    const double drum_target = k_drum_speeds[speed];
    glide(horn_, horn_target,
          horn_target > std::fabs(horn_.speed) ? horn_.accelerate : horn_.decelerate, rate);
    glide(drum_, drum_target,
          std::fabs(drum_target) > std::fabs(drum_.speed) ? drum_.accelerate : drum_.decelerate,
          rate);
  }

  if (!(s.rotary_distance == cached_distance_) || !(s.rotary_spread == cached_spread_)) {
    cached_distance_ = s.rotary_distance;
    cached_spread_ = s.rotary_spread;
    const float distance = std::clamp(finite_or(s.rotary_distance, 0.4f), 0.4f, 2.0f);
    const float spread = std::clamp(finite_or(s.rotary_spread, 0.0f), 0.0f, 180.0f);
    const float half_angle = spread * std::numbers::pi_v<float> / 360.0f;
    mics_ = {distance * std::cos(half_angle), distance * std::sin(half_angle), distance};
    bass_delay_ = rate_ * distance / k_speed_of_sound;
  }
  // The horn has the wall reflection (sources 2 and 3), the drum none.
  const Aim horn_aim = aim<4>(horn_, mics_);
  const Aim drum_aim = aim<2>(drum_, mics_);

  const float x = finite_or((in.left + in.right) / 2.0f, 0.0f);

  // Three bands: above 800 Hz the horn, 200..800 Hz the drum, below 200 Hz the bass.
  const SvfOutputs first = split_high_.advance(x);
  const SvfOutputs second = split_low_.advance(first.low);
  const float drum_band = first.low - 2.0f * second.band - second.low;
  const SvfOutputs third = split_horn_.advance(-first.high);
  const float horn_band = third.low - third.high;

  float peaked = peak_.b0 * horn_band + peak_z1_;
  peak_z1_ = peak_.b1 * horn_band - peak_.a1 * peaked + peak_z2_;
  peak_z2_ = peak_.b2 * horn_band - peak_.a2 * peaked;
  if (std::fabs(peak_z1_) < k_flush && std::fabs(peak_z2_) < k_flush) {
    peak_z1_ = 0.0f;
    peak_z2_ = 0.0f;
  }
  if (!std::isfinite(peaked)) {
    peaked = 0.0f;
    peak_z1_ = 0.0f;
    peak_z2_ = 0.0f;
  }
  horn_.line.write(horn_lowpass_.advance(peaked).low);
  drum_.line.write(-drum_band);
  bass_line_.write(second.low);

  const StereoSample horn = hear<4>(horn_, horn_aim);
  const StereoSample drum = hear<2>(drum_, drum_aim);

  const float bass = bass_line_.read_linear(bass_delay_);

  if (!(s.rotary_balance == cached_balance_)) {
    cached_balance_ = s.rotary_balance;
    const float balance = std::clamp(finite_or(s.rotary_balance, 0.0f), -1.0f, 1.0f);
    horn_gain_ = std::pow(10.0f, 6.0f * balance / 20.0f);
    drum_gain_ = 1.0f / horn_gain_;
  }
  const float mix = std::clamp(finite_or(s.rotary_mix, 0.0f), 0.0f, 1.0f);
  const float wet_1 = horn_gain_ * horn.left + bass + drum_gain_ * drum.left;
  const float wet_2 = horn_gain_ * horn.right + bass + drum_gain_ * drum.right;
  return {in.left + (wet_1 - in.left) * mix, in.right + (wet_2 - in.right) * mix};
}

}  // namespace sigwork
