/*
 * Produces stereo echoes from two engines, a pair of clean feedback lines with optional tape
 * modulation and ping-pong routing, and a BBD voice pair, and crossfades between them. Each sample
 * moves the delay time and the mode amounts a small step towards the settings, runs whichever
 * engines are audible, and mixes the result with the input. An engine that falls silent is marked
 * as stopped and cleared before it is heard again, so old echoes do not return. Once everything
 * has settled on BBD, runs of samples skip the stepping and go to the voices as a block.
 */
#include "sigwork/effects/delay.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "sigwork/dsp/numeric.hpp"
#include "time_fx_numeric.hpp"

namespace sigwork {
namespace {

constexpr float k_two_pi = 2.0f * std::numbers::pi_v<float>;
constexpr float k_wow_hz = 0.6f;
constexpr float k_flutter_hz = 7.0f;
// The clean lines hold the longest time plus the deepest tape modulation (1.65 ms).
constexpr float k_modulation_headroom_s = 0.00165f;
// Separate seeds for the left and right voice.
constexpr std::uint32_t k_left_voice_seed = 0x1234abcd;
constexpr std::uint32_t k_right_voice_seed = 0x9e3779b9;

float wrap_phase(float phase) noexcept {
  return phase - std::floor(phase);
}

// The wet signal (the clean lines crossfaded into the BBD voices by bbd_amount) mixed into the
// dry one.
StereoSample delay_output(StereoSample in, StereoSample clean, StereoSample voiced,
                          float bbd_amount, float mix) noexcept {
  const float wet_left = clean.left + (voiced.left - clean.left) * bbd_amount;
  const float wet_right = clean.right + (voiced.right - clean.right) * bbd_amount;
  return {in.left + (wet_left - in.left) * mix, in.right + (wet_right - in.right) * mix};
}

// One-pole low pass k / (1 - (1 - k) e^-jw); a coefficient of 0 is no path at all.
std::complex<float> one_pole(float k, float w) noexcept {
  // At w = 0 a coefficient of 0 would otherwise divide zero by zero.
  if (k == 0.0f) return {0.0f, 0.0f};
  return k / (1.0f - (1.0f - k) * std::polar(1.0f, -w));
}

}  // namespace

// With a max_time of 2 s at 48 kHz the lines hold 96080 + 4 samples. The glide step lets the delay
// time move by half a second per second, so going from 0.2 s to 0.3 s takes 0.2 s. The mode fades
// last 20 ms for BBD, 200 ms for tape and 10 ms for ping-pong.
DelayUnit::DelayUnit(float sample_rate, float max_time)
    : line_left_(
          static_cast<std::size_t>(std::ceil((k_modulation_headroom_s + max_time) * sample_rate)) +
          4),
      line_right_(line_left_.length()),
      voices_(sample_rate, max_time, k_left_voice_seed, k_right_voice_seed),
      sample_rate_(sample_rate),
      max_time_(max_time),
      glide_step_(0.5f / sample_rate),
      bbd_step_(1.0f / (0.02f * sample_rate)),
      tape_step_(1.0f / (0.2f * sample_rate)),
      pingpong_step_(1.0f / (0.01f * sample_rate)) {}

void DelayUnit::reset() noexcept {
  line_left_.clear();
  line_right_.clear();
  loop_state_ = {};
  voices_.reset();
  wow_phase_ = 0.0f;
  flutter_phase_ = 0.0f;
  // Both engines count as running because they have just been cleared, which spares a second clear
  // on the next sample.
  clean_running_ = true;
  voices_running_ = true;
  first_sample_ = true;
}

// Updates the cut coefficients when a cutoff changes and returns the usable feedback. If either
// cutoff is not finite, the last coefficients stay. Feedback is held to 0.95 so the loop gain
// stays below 1, and a non-finite value becomes 0.
float DelayUnit::follow_loop_settings(const FxSettings& s) noexcept {
  if (std::isfinite(s.delay_low_cut) && std::isfinite(s.delay_high_cut) &&
      (s.delay_low_cut != cut_low_input_ || s.delay_high_cut != cut_high_input_)) {
    cut_low_input_ = s.delay_low_cut;
    cut_high_input_ = s.delay_high_cut;
    cut_ = delay_cut_coefficients(s.delay_low_cut, s.delay_high_cut, sample_rate_);
  }
  return std::isfinite(s.delay_feedback) ? clamp_or_low(s.delay_feedback, 0.0f, 0.95f) : 0.0f;
}

StereoSample DelayUnit::process(StereoSample in, const FxSettings& s) noexcept {
  const auto type = static_cast<DelayType>(s.delay_type);
  // A non-finite time leaves the delay where it is.
  const float target =
      std::isfinite(s.delay_time) ? clamp_or_low(s.delay_time, 0.001f, max_time_) : time_;
  // The first sample after a reset adopts time and mode directly, so nothing glides in from old
  // values.
  if (first_sample_) {
    first_sample_ = false;
    time_ = target;
    bbd_amount_ = type == DelayType::Bbd ? 1.0f : 0.0f;
    tape_amount_ = type == DelayType::Tape ? 1.0f : 0.0f;
    pingpong_amount_ = type == DelayType::PingPong ? 1.0f : 0.0f;
  }
  // Remembers the routing in use before BBD, so the clean lines keep their ping-pong state while
  // they fade out.
  if (type != DelayType::Bbd) last_plain_type_ = type;

  const float feedback = follow_loop_settings(s);

  time_ += clamp_or_low(target - time_, -glide_step_, glide_step_);

  bbd_amount_ = move_toward(bbd_amount_, type == DelayType::Bbd ? 1.0f : 0.0f, bbd_step_);
  tape_amount_ = move_toward(tape_amount_, type == DelayType::Tape ? 1.0f : 0.0f, tape_step_);
  pingpong_amount_ = move_toward(
      pingpong_amount_, last_plain_type_ == DelayType::PingPong ? 1.0f : 0.0f, pingpong_step_);

  // The voices keep running after the type changes until their fade has reached zero.
  const bool voices_active = type == DelayType::Bbd || bbd_amount_ > 0.0f;
  if (voices_active && !voices_running_) {
    voices_.reset();
  }
  voices_running_ = voices_active;

  StereoSample clean{};
  if (bbd_amount_ < 1.0f) {
    clean = process_clean(in, feedback);
  } else {
    // Makes the next process_clean call empty the lines first.
    clean_running_ = false;
  }

  StereoSample voiced{};
  if (voices_active) voiced = voices_.process(in, time_, feedback, cut_.high_cut, cut_.low_cut);

  return delay_output(in, clean, voiced, bbd_amount_, s.delay_mix);
}

// True only if process would change no amount, time or routing at any sample of the run. The
// amounts are compared exactly, so a fade still under way keeps the run on single steps. A new
// setting that process reads must join the comparison below, or a change within the run would be
// missed.
bool DelayUnit::runs_settled_bbd(std::span<const FxSettings* const> settings) const noexcept {
  if (settings.empty() || first_sample_ || !voices_running_ || !(bbd_amount_ == 1.0f) ||
      !(tape_amount_ == 0.0f)) {
    return false;
  }
  const FxSettings& s = *settings[0];
  if (static_cast<DelayType>(s.delay_type) != DelayType::Bbd) return false;
  const float pingpong_target = last_plain_type_ == DelayType::PingPong ? 1.0f : 0.0f;
  const float target =
      std::isfinite(s.delay_time) ? clamp_or_low(s.delay_time, 0.001f, max_time_) : time_;
  if (!(pingpong_amount_ == pingpong_target) || !(time_ == target)) return false;
  // Fields compared as values: a NaN in one of them leaves the run to the single steps, unless
  // the sample shares the first one's settings object.
  return std::all_of(settings.begin() + 1, settings.end(), [&s](const FxSettings* other) {
    if (other == &s) return true;
    return other->delay_type == s.delay_type && other->delay_time == s.delay_time &&
           other->delay_feedback == s.delay_feedback && other->delay_mix == s.delay_mix &&
           other->delay_low_cut == s.delay_low_cut && other->delay_high_cut == s.delay_high_cut;
  });
}

// Handles at most k_max_run samples and leaves any output beyond them untouched.
void DelayUnit::process_run(std::span<const StereoSample> in,
                            std::span<const FxSettings* const> settings,
                            std::span<StereoSample> out) noexcept {
  const std::size_t count = std::min({in.size(), settings.size(), out.size(), k_max_run});
  if (!runs_settled_bbd(settings.first(count))) {
    for (std::size_t i = 0; i < count; ++i) out[i] = process(in[i], *settings[i]);
    return;
  }
  // What process does at each sample of such a run, the settled steps left out: the cut
  // coefficients follow the first sample's settings, and the clean lines rest.
  const FxSettings& s = *settings[0];
  const float feedback = follow_loop_settings(s);
  clean_running_ = false;
  std::array<StereoSample, k_max_run> voiced;
  voices_.process_run(in.first(count), time_, feedback, cut_.high_cut, cut_.low_cut,
                      std::span(voiced).first(count));
  for (std::size_t i = 0; i < count; ++i) {
    // bbd_amount_ is exactly 1 here, so the empty clean sample contributes nothing.
    out[i] = delay_output(in[i], {}, voiced[i], bbd_amount_, s.delay_mix);
  }
}

// Runs one sample of the clean loop: read the echo, mix it with the input, filter and saturate,
// then write. The returned echo is the one read before the write.
StereoSample DelayUnit::process_clean(StereoSample in, float feedback) noexcept {
  if (!clean_running_) {
    line_left_.clear();
    line_right_.clear();
    loop_state_ = {};
  }
  clean_running_ = true;

  float mod_left = 0.0f;
  float mod_right = 0.0f;
  if (tape_amount_ > 0.0f) {
    wow_phase_ = wrap_phase(wow_phase_ + k_wow_hz / sample_rate_);
    flutter_phase_ = wrap_phase(flutter_phase_ + k_flutter_hz / sample_rate_);
    // Short delays get less modulation so the tap cannot pass the write position: at 1 ms the
    // depth is about 0.3, a swing of at most 0.5 ms.
    const float depth = min_or_ceiling(time_ / 0.0033f, 1.0f) * tape_amount_;
    const float wow = k_two_pi * wow_phase_;
    const float flutter = k_two_pi * flutter_phase_;
    mod_left = depth * (0.0015f * std::sin(wow) + 0.00015f * std::sin(flutter));
    // Cosines put the right channel a quarter cycle from the left.
    mod_right = depth * (0.0015f * std::cos(wow) + 0.00015f * std::cos(flutter));
  }

  // The read comes before this sample's write, so the newest stored sample is already one old. A
  // delay of 0.5 s at 48 kHz therefore reads at 23999.
  const StereoSample echo{line_left_.read_cubic((time_ + mod_left) * sample_rate_ - 1.0f),
                          line_right_.read_cubic((time_ + mod_right) * sample_rate_ - 1.0f)};

  const float mono = (in.left + in.right) * 0.5f;
  const float straight_left = in.left + feedback * echo.left;
  const float straight_right = in.right + feedback * echo.right;
  // Ping-pong feeds the mono input to the left only and swaps the channels in the loop. Leaving
  // the filters aside, at feedback 0.5 an impulse echoes at 1 left, 0.5 right, 0.25 left.
  const float crossed_left = mono + feedback * echo.right;
  const float crossed_right = feedback * echo.left;
  const std::array<float, 2> sends{
      straight_left + pingpong_amount_ * (crossed_left - straight_left),
      straight_right + pingpong_amount_ * (crossed_right - straight_right)};

  std::array<float, 2> writes{};
  for (std::size_t ch = 0; ch < 2; ++ch) {
    float& high = loop_state_[2 * ch];
    float& low = loop_state_[2 * ch + 1];
    // Each channel keeps two states. The second follows the already updated first one, and
    // subtracting it removes the lows.
    high = settled_or_zero(high + cut_.high_cut * (sends[ch] - high));
    low = settled_or_zero(low_cut_state_step(low, high, cut_.low_cut));
    float w = high - low;
    // The curve has unit slope near zero and levels off at 1 / 1.2, so quiet echoes pass almost
    // unchanged while 1.0 becomes about 0.69.
    if (tape_amount_ > 0.0f) w += tape_amount_ * (std::tanh(1.2f * w) / 1.2f - w);
    writes[ch] = normal_or_zero(w);
  }
  line_left_.write(writes[0]);
  line_right_.write(writes[1]);
  return echo;
}

// Magnitude of one pass through the loop's two filters, without feedback gain or tape saturation.
// At 0 Hz both low passes equal 1, so an active low cut gives 0.
float delay_loop_response(DelayCutCoefficients coefficients, float frequency_hz,
                          float sample_rate) noexcept {
  const float w = k_two_pi * frequency_hz / sample_rate;
  const std::complex<float> high_cut = one_pole(coefficients.high_cut, w);
  const std::complex<float> low_cut = one_pole(coefficients.low_cut, w);
  return std::abs(high_cut * (1.0f - low_cut));
}

}  // namespace sigwork
