#include "sigwork/effects/distortion.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <numbers>

#include "sigwork/dsp/cpu_features.hpp"
#include "sigwork/dsp/numeric.hpp"

// The half-band filter's AVX form is only ever inlined into its clone, so the calling
// convention of wide vectors never comes up.
#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace sigwork {

namespace {

constexpr std::uint8_t k_soft = 0;
constexpr std::uint8_t k_hard = 1;

// Resonance that gives the state-variable filter Butterworth damping (k = sqrt 2).
constexpr float k_butterworth_res = 0.29289322f;
constexpr float k_half_pi = std::numbers::pi_v<float> / 2.0f;
constexpr float k_flush = 1e-24f;
constexpr float k_max_step = 0.0575f;  // log-gain change per sample at most
constexpr float k_presence_hz = 3000.0f;
constexpr float k_tone_hz = 1000.0f;

// Half-band taps from the centre outwards (distance 1 .. 16); each side sums to 0.25.
constexpr float k_half_band_side[16] = {
    0.31698915f,    -0.10220145f,    0.057346255f,   -0.03700701f,    0.025089966f,  -0.017233156f,
    0.011759299f,   -0.007867805f,   0.0051064654f,  -0.0031812463f,  0.0018792506f, -0.00103572f,
    0.00051963807f, -0.00022725627f, 0.00007864987f, -0.000015030151f};

constexpr std::size_t k_taps = 32;

// h(d), d = samples back from the newest: symmetric about 15.5.
constexpr std::array<float, k_taps> make_half_band() {
  std::array<float, k_taps> taps{};
  for (std::size_t d = 0; d < k_taps; ++d) {
    const std::size_t distance = d <= 15 ? 16 - d : d - 15;
    taps[d] = k_half_band_side[distance - 1];
  }
  return taps;
}
constexpr std::array<float, k_taps> k_half_band = make_half_band();

// `start` plus the half-band filter over `newest` and the 31 values before it (older(j),
// j = 0 the oldest), summed from the newest back. The order is kept on purpose: the shaper's
// antiderivative quotient magnifies any change of rounding in its input. T is a float, a
// vector of floats or a bundle of vectors, one sample's filter per lane.
template <typename T, typename Older>
T half_band_sum(const T& start, const T& newest, Older older) noexcept {
  T sum = start + k_half_band[0] * newest;
  for (std::size_t d = 1; d < k_taps; ++d) sum += k_half_band[d] * older(k_taps - 1 - d);
  return sum;
}

float half_band(float start, float newest, const float* older) noexcept {
  return half_band_sum(start, newest, [older](std::size_t j) { return older[j]; });
}

// The upsampling filter's start for a whole run.
constexpr std::array<float, DistortionUnit::k_max_run> k_zeros{};

#if defined(__GNUC__)
// One sample's filter per lane: the same operations in the same order per lane as the scalar
// filter (no fused multiply-add, which baseline x86-64 and the AVX2 clone lack alike).
using F32x4 = float __attribute__((vector_size(16)));
using F32x8 = float __attribute__((vector_size(32)));

// Four AVX vectors that go through the filter side by side and share each tap's broadcast.
struct F32x8x4 {
  F32x8 v[4];
};
F32x8x4 operator*(float c, const F32x8x4& x) noexcept {
  return {{c * x.v[0], c * x.v[1], c * x.v[2], c * x.v[3]}};
}
F32x8x4 operator+(const F32x8x4& x, const F32x8x4& y) noexcept {
  return {{x.v[0] + y.v[0], x.v[1] + y.v[1], x.v[2] + y.v[2], x.v[3] + y.v[3]}};
}
F32x8x4& operator+=(F32x8x4& x, const F32x8x4& y) noexcept {
  return x = x + y;
}

template <typename V>
V load(const float* p) noexcept {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <>
F32x8x4 load<F32x8x4>(const float* p) noexcept {
  return {{load<F32x8>(p), load<F32x8>(p + 8), load<F32x8>(p + 16), load<F32x8>(p + 24)}};
}
template <typename V>
void store(float* p, const V& v) noexcept {
  std::memcpy(p, &v, sizeof v);
}
template <>
void store<F32x8x4>(float* p, const F32x8x4& v) noexcept {
  for (std::size_t k = 0; k < 4; ++k) store(p + 8 * k, v.v[k]);
}

// half_band for samples i, i + 1, ... in vectors of V while a whole vector fits in `count`;
// returns the first sample left over.
template <typename V>
std::size_t half_band_vectors(const float* starts, const float* window, std::size_t count,
                              std::size_t i, float* sums) noexcept {
  constexpr std::size_t lanes = sizeof(V) / sizeof(float);
  for (; i + lanes <= count; i += lanes) {
    const float* w = window + i;
    store(sums + i, half_band_sum(load<V>(starts + i), load<V>(w + k_taps - 1),
                                  [&](std::size_t j) { return load<V>(w + j); }));
  }
  return i;
}
#endif

// half_band for `count` consecutive samples: sample i's filter sums starts[i] and window[i]
// .. window[i + 31] (its newest) into sums[i].
void half_bands_baseline(const float* starts, const float* window, std::size_t count,
                         float* sums) noexcept {
  std::size_t i = 0;
#if defined(__GNUC__)
  i = half_band_vectors<F32x4>(starts, window, count, i, sums);
#endif
  for (; i < count; ++i) sums[i] = half_band(starts[i], window[i + k_taps - 1], window + i);
}

#if defined(__GNUC__) && defined(__x86_64__)
SIGWORK_AVX2_CLONE void half_bands_avx2(const float* starts, const float* window, std::size_t count,
                                        float* sums) noexcept {
  std::size_t i = half_band_vectors<F32x8x4>(starts, window, count, 0, sums);
  i = half_band_vectors<F32x8>(starts, window, count, i, sums);
  half_bands_baseline(starts + i, window + i, count - i, sums + i);
}

// Asked once, as the library loads.
const bool k_avx2 = cpu_has_avx2();
#endif

void half_bands(const float* starts, const float* window, std::size_t count, float* sums) noexcept {
#if defined(__GNUC__) && defined(__x86_64__)
  if (k_avx2) return half_bands_avx2(starts, window, count, sums);
#endif
  half_bands_baseline(starts, window, count, sums);
}

float shape_drive(std::uint8_t shape, float drive) noexcept {
  return shape == k_soft || shape == k_hard ? drive : 1.0f + (drive - 1.0f) * 7.0f / 19.0f;
}

float shape_offset(std::uint8_t shape, float bias) noexcept {
  if (shape == k_soft) return std::tanh(bias);
  if (shape == k_hard) return bias;
  return std::sin(k_half_pi * bias);
}

// Antiderivative of tanh up to a constant: ln cosh x.
float soft_antiderivative(float x) noexcept {
  const float a = std::fabs(x);
  // From 8 on ln(1 + e^-2a) lies below half a unit in the last place of a: the sum is a.
  if (a >= 8.0f) return a;
  return a + std::log1p(std::exp(-2.0f * a));
}

// Whether a step d of the soft shaper's input takes the antiderivative quotient; a smaller
// one would lose the quotient's digits to cancellation and takes tanh at its midpoint.
bool soft_step_is_wide(float d) noexcept {
  return std::fabs(d) > 0.001f;
}

float soft_midpoint(float x1, float x0) noexcept {
  return std::tanh((x1 + x0) / 2.0f);
}

// tanh with first-order antiderivative anti-aliasing: x1 the new input, x0 the previous one.
// `integral` is ln cosh of `integral_of`; both move to x1 when ln cosh x1 is made.
float soft_adaa(float x1, float x0, float& integral, float& integral_of) noexcept {
  const float d = x1 - x0;
  if (soft_step_is_wide(d)) {
    const float f0 = x0 == integral_of ? integral : soft_antiderivative(x0);
    integral = soft_antiderivative(x1);
    integral_of = x1;
    return (integral - f0) / d;
  }
  return soft_midpoint(x1, x0);
}

// Antiderivative of the hard clip.
float hard_antiderivative(float x) noexcept {
  const float a = std::fabs(x);
  return a <= 1.0f ? 0.5f * x * x : a - 0.5f;
}

// A value that is not a normal number (zero, subnormal, infinite, NaN) becomes 0.
float normal_or_zero(float x) noexcept {
  return std::isnormal(x) ? x : 0.0f;
}

// min(max(x, lo), hi) with a top that never falls below the bottom at very low rates.
float clamp_to_band(float x, float lo, float rate) noexcept {
  const float hi = std::max(0.45f * rate, lo);
  return std::clamp(x, lo, hi);
}

}  // namespace

float adaa_shape(std::uint8_t shape, float x1, float x0) noexcept {
  if (shape == k_soft) {
    float integral = 0.0f;
    float integral_of = std::numeric_limits<float>::quiet_NaN();
    return soft_adaa(x1, x0, integral, integral_of);
  }
  if (shape == k_hard) {
    if (std::fabs(x1) <= 1.0f && std::fabs(x0) <= 1.0f) return (x1 + x0) / 2.0f;
    if (x1 >= 1.0f && x0 >= 1.0f) return 1.0f;
    if (x1 <= -1.0f && x0 <= -1.0f) return -1.0f;
    const float d = x1 - x0;
    if (std::fabs(d) > 1e-6f) return (hard_antiderivative(x1) - hard_antiderivative(x0)) / d;
    return std::clamp((x1 + x0) / 2.0f, -1.0f, 1.0f);
  }
  const float m = (x1 + x0) / 2.0f;
  const float e = (x1 - x0) * (std::numbers::pi_v<float> / 4.0f);
  const float sinc = std::fabs(e) < 0.001f ? 1.0f - e * e / 6.0f : std::sin(e) / e;
  return std::sin(k_half_pi * m) * sinc;
}

DistortionUnit::Halves DistortionUnit::shape_halves(std::uint8_t shape, float a, float b,
                                                    float scaled, float bias, float offset,
                                                    ShaperState& state) noexcept {
  const float u1 = a * scaled + bias;
  const float u2 = b * scaled + bias;
  if (shape == k_soft) {
    const float y1 = soft_adaa(u1, state.input, state.soft_integral, state.integral_of);
    const float y2 = soft_adaa(u2, u1, state.soft_integral, state.integral_of);
    state.input = u2;
    return {y1 - offset, y2 - offset};
  }
  const float y1 = adaa_shape(shape, u1, state.input) - offset;
  const float y2 = adaa_shape(shape, u2, u1) - offset;
  state.input = u2;
  return {y1, y2};
}

void DistortionUnit::make_constants(float rate) noexcept {
  constexpr float two_pi = 2.0f * std::numbers::pi_v<float>;
  constants_.rate = rate;
  constants_.damping = StateVariableFilter::damping(k_butterworth_res);
  constants_.tone_pole = std::exp(-two_pi * k_tone_hz / rate);
  constants_.slow = -std::expm1(-1.0f / (0.05f * rate));
  constants_.fast = -std::expm1(-1.0f / (0.005f * rate));
  constants_.gain_fall = -std::expm1(-1.0f / (0.002f * rate));
  constants_.gain_rise = -std::expm1(-1.0f / (0.001f * rate));
  constants_.shape_step = 1.0f / (0.01f * rate);
  constants_.dc_pole = std::exp(-two_pi * 10.0f / rate);
}

float DistortionUnit::presence_step(float x, float presence_db, float rate) noexcept {
  if (presence_db == 0.0f) {
    shelf_z1_ = 0.0f;
    shelf_z2_ = 0.0f;
    return x;
  }
  if (!(presence_db == shelf_gain_) || !(rate == shelf_rate_)) {
    shelf_gain_ = presence_db;
    shelf_rate_ = rate;
    shelf_ = design_biquad_f32({BiquadKind::HighShelf, k_presence_hz, presence_db}, rate);
  }
  const float y = shelf_.b0 * x + shelf_z1_;
  shelf_z1_ = shelf_.b1 * x - shelf_.a1 * y + shelf_z2_;
  shelf_z2_ = shelf_.b2 * x - shelf_.a2 * y;
  if (std::fabs(shelf_z1_) < k_flush && std::fabs(shelf_z2_) < k_flush) {
    shelf_z1_ = 0.0f;
    shelf_z2_ = 0.0f;
  }
  return y;
}

float DistortionUnit::detect_levels(float shaper_in, float wet) noexcept {
  slow_in_ = normal_or_zero(slow_in_ + constants_.slow * (shaper_in * shaper_in - slow_in_));
  slow_out_ = normal_or_zero(slow_out_ + constants_.slow * (wet * wet - slow_out_));
  fast_in_ = normal_or_zero(fast_in_ + constants_.fast * (shaper_in * shaper_in - fast_in_));
  fast_out_ = normal_or_zero(fast_out_ + constants_.fast * (wet * wet - fast_out_));
  // After a sudden drop in level the slow detectors would hold a stale ratio: jump down.
  if (0.25f * slow_in_ > fast_in_) {
    slow_in_ = fast_in_;
    slow_out_ = fast_out_;
  }
  if (slow_in_ > 1e-10f && slow_out_ > 1e-10f) {
    return std::clamp(std::sqrt(slow_in_ / slow_out_), 0.02f, 16.0f);
  }
  return 0.0f;
}

void DistortionUnit::follow_gain(float target) noexcept {
  const float rate = target >= log_gain_ ? constants_.gain_rise : constants_.gain_fall;
  log_gain_ += std::clamp((target - log_gain_) * rate, -k_max_step, k_max_step);
}

float DistortionUnit::level_match(float shaper_in, float wet) noexcept {
  const float ratio = detect_levels(shaper_in, wet);
  if (ratio != 0.0f) follow_gain(std::log(ratio));
  return std::exp(log_gain_);
}

DistortionUnit::Frame DistortionUnit::frame(const FxSettings& s, float sample_rate) noexcept {
  Frame f;
  f.rate = max_or_floor(sample_rate, 1.0f);
  f.drive = std::max(finite_or(s.dist_drive, 1.0f), 1.0f);
  f.tone = std::clamp(finite_or(s.dist_tone, 0.5f), 0.0f, 1.0f);
  f.mix = std::clamp(finite_or(s.dist_mix, 0.0f), 0.0f, 1.0f);
  f.bias = std::clamp(finite_or(s.dist_bias, 0.0f), -1.0f, 1.0f);
  f.low_cut = clamp_to_band(finite_or(s.dist_low_cut, 20.0f), 20.0f, f.rate);
  f.xover = clamp_to_band(finite_or(s.dist_xover, 150.0f), 20.0f, f.rate);
  f.keep = std::clamp(finite_or(s.dist_keep, 0.0f), 0.0f, 1.0f);
  const float presence_in = finite_or(s.dist_presence, 0.0f);
  // Steps of 0.05 dB, so the shelf is redesigned only when a step is crossed; 0 dB (off, the
  // usual value) is a step already.
  f.presence = presence_in == 0.0f   ? 0.0f
               : presence_in > 12.0f ? 12.0f
                                     : std::round(std::max(presence_in, -12.0f) * 20.0f) / 20.0f;
  f.shape = s.dist_shape;
  return f;
}

void DistortionUnit::tune(const Frame& f) noexcept {
  if (!(f.rate == constants_.rate)) make_constants(f.rate);
  low_cut_.tune(f.low_cut, k_butterworth_res, f.rate);
  xover1_.tune(f.xover, k_butterworth_res, f.rate);
  xover2_.tune(f.xover, k_butterworth_res, f.rate);
}

float DistortionUnit::split(float x_in, const Frame& f) noexcept {
  tune(f);
  return split_tuned(x_in, f);
}

float DistortionUnit::split_tuned(float x_in, const Frame& f) noexcept {
  const float x = std::isfinite(x_in) ? std::clamp(x_in, -100.0f, 100.0f) : 0.0f;

  // Low cut, then the crossover: all-passed full band and the Linkwitz-Riley lows.
  const float k = constants_.damping;
  const float h = low_cut_.advance(x).high;
  const SvfOutputs stage1 = xover1_.advance(h);
  const float allpass = h - 2.0f * k * stage1.band;
  const float lows = xover2_.advance(stage1.low).low;

  index_ = (index_ + 1) % k_ring;
  // Dry path: the same 31 samples of latency as the wet path.
  dry_lows_[index_] = lows;
  dry_allpass_[index_] = allpass;
  return (allpass - lows) + (1.0f - f.keep) * lows;
}

DistortionUnit::Halves DistortionUnit::upsample(float newest, std::uint32_t slot) const noexcept {
  // A is the interpolated half-sample (older), B the pass-through one.
  return {2.0f * half_band(0.0f, newest, window(up_ring_, slot)), pass_through(slot)};
}

void DistortionUnit::follow_offset(float bias) noexcept {
  if (shape_ != offset_shape_ || !(bias == offset_bias_)) {
    offset_shape_ = shape_;
    offset_bias_ = bias;
    offset_ = shape_offset(shape_, bias);
  }
}

DistortionUnit::Halves DistortionUnit::shape(float a, float b, const Frame& f) noexcept {
  if (f.shape != shape_) {
    prev_shape_ = shape_;
    shape_ = f.shape;
    prev_shaper_ = shaper_;
    shape_fade_ = 0.0f;
  }
  if (shape_fade_ < 1.0f) shape_fade_ = std::min(shape_fade_ + constants_.shape_step, 1.0f);
  const float scaled = shape_drive(shape_, f.drive);
  if (prime_) {
    prime_ = false;
    shaper_.input = a * scaled + f.bias;
    prev_shaper_ = shaper_;
  }
  follow_offset(f.bias);
  Halves y = shape_halves(shape_, a, b, scaled, f.bias, offset_, shaper_);
  if (shape_fade_ < 1.0f) {
    const Halves old = shape_halves(prev_shape_, a, b, shape_drive(prev_shape_, f.drive), f.bias,
                                    shape_offset(prev_shape_, f.bias), prev_shaper_);
    y.first = old.first + (y.first - old.first) * shape_fade_;
    y.second = old.second + (y.second - old.second) * shape_fade_;
  }
  return y;
}

bool DistortionUnit::runs_soft(std::span<const Frame> frames) const noexcept {
  return shape_ == k_soft && !prime_ && !(shape_fade_ < 1.0f) &&
         std::all_of(frames.begin(), frames.end(),
                     [](const Frame& f) { return f.shape == k_soft; });
}

void DistortionUnit::shape_soft_run(std::span<const Frame> frames, const float* sums,
                                    std::uint32_t first) noexcept {
  constexpr std::size_t k_inputs = 2 * k_max_run + 1;
  const std::size_t count = frames.size();
  const std::size_t last = 2 * count;
  // x[0] is the shaper's previous input, x[k] the input of the run's half-sample k (from 1).
  std::array<float, k_inputs> x;
  std::array<float, k_max_run> offsets;
  x[0] = shaper_.input;
  for (std::size_t i = 0; i < count; ++i) {
    const Frame& f = frames[i];
    const float scaled = shape_drive(k_soft, f.drive);
    x[2 * i + 1] = 2.0f * sums[i] * scaled + f.bias;
    x[2 * i + 2] = pass_through(static_cast<std::uint32_t>((first + i) % k_ring)) * scaled + f.bias;
    follow_offset(f.bias);
    offsets[i] = offset_;
  }
  // wide[k] is 1 when the step into x[k] takes the quotient, which needs ln cosh of x[k - 1]
  // and x[k], else 0: a number rather than a bool, so the lists below add flags up unbranched.
  std::array<std::uint8_t, k_inputs + 1> wide{};
  for (std::size_t k = 1; k <= last; ++k) wide[k] = soft_step_is_wide(x[k] - x[k - 1]);

  // The inputs whose ln cosh a quotient needs, and the narrow steps, each listed without a
  // branch and then worked in a loop of its own: the libm calls of different half-samples
  // do not depend on each other and overlap.
  std::array<float, k_inputs> integrals{};
  std::array<float, k_inputs> midpoints{};
  std::array<std::uint8_t, k_inputs> todo;
  std::size_t todo_count = 0;
  if (wide[1] && x[0] == shaper_.integral_of) {
    integrals[0] = shaper_.soft_integral;
  } else {
    todo[0] = 0;
    todo_count = wide[1];
  }
  for (std::size_t k = 1; k <= last; ++k) {
    todo[todo_count] = static_cast<std::uint8_t>(k);
    todo_count += wide[k] | wide[k + 1];
  }
  for (std::size_t t = 0; t < todo_count; ++t) {
    integrals[todo[t]] = soft_antiderivative(x[todo[t]]);
  }
  std::size_t narrow_count = 0;
  for (std::size_t k = 1; k <= last; ++k) {
    todo[narrow_count] = static_cast<std::uint8_t>(k);
    narrow_count += 1u - wide[k];
  }
  for (std::size_t t = 0; t < narrow_count; ++t) {
    midpoints[todo[t]] = soft_midpoint(x[todo[t]], x[todo[t] - 1]);
  }

  // The quotient of a wide step or the midpoint of a narrow one, picked by a mask: a branch
  // would miss on every change between the two.
  std::array<float, k_inputs> y;
  for (std::size_t k = 1; k <= last; ++k) {
    const float quotient = (integrals[k] - integrals[k - 1]) / (x[k] - x[k - 1]);
    const std::uint32_t take_quotient = 0u - wide[k];
    y[k] = std::bit_cast<float>((std::bit_cast<std::uint32_t>(quotient) & take_quotient) |
                                (std::bit_cast<std::uint32_t>(midpoints[k]) & ~take_quotient));
  }
  for (std::size_t i = 0; i < count; ++i) {
    const auto slot = static_cast<std::uint32_t>((first + i) % k_ring);
    put(down_first_, slot, y[2 * i + 1] - offsets[i]);
    down_second_[slot] = y[2 * i + 2] - offsets[i];
  }
  shaper_.input = x[last];
  for (std::size_t k = last; k > 0; --k) {
    if (wide[k]) {
      shaper_.soft_integral = integrals[k];
      shaper_.integral_of = x[k];
      break;
    }
  }
}

float DistortionUnit::downsample(std::uint32_t slot) const noexcept {
  return half_band(down_start(slot), down_first_[slot], window(down_first_, slot));
}

float DistortionUnit::wet_step(float w, const Frame& f) noexcept {
  tone_lp_ = normal_or_zero((1.0f - constants_.tone_pole) * w + constants_.tone_pole * tone_lp_);
  const float toned = tone_lp_ + f.tone * (w - tone_lp_);
  const float p = presence_step(toned, f.presence, f.rate);

  const float prev_in = finite_or(dc_prev_in_, 0.0f);
  const float prev_out = finite_or(dc_prev_out_, 0.0f);
  const float wet = p - prev_in + constants_.dc_pole * prev_out;
  dc_prev_in_ = p;
  dc_prev_out_ = flush_below(wet, k_flush);
  return wet;
}

float DistortionUnit::mix(float wet, float gain, const Frame& f,
                          std::uint32_t slot) const noexcept {
  const std::uint32_t oldest = back(slot, k_latency);
  return dry_allpass_[oldest] +
         f.mix * (gain * wet + f.keep * dry_lows_[oldest] - dry_allpass_[oldest]);
}

float DistortionUnit::finish(float w, const Frame& f, std::uint32_t slot) noexcept {
  const float wet = wet_step(w, f);
  return mix(wet, level_match(up_ring_[back(slot, k_latency)], wet), f, slot);
}

void DistortionUnit::finish_run(std::span<const Frame> frames, const float* w, std::uint32_t first,
                                float* out) noexcept {
  const std::size_t count = frames.size();
  const auto slot = [first](std::size_t i) {
    return static_cast<std::uint32_t>((first + i) % k_ring);
  };
  // The gain's log and exp calls lie off the chains of the filters and detectors, so they
  // are made in loops of their own, where the calls of different samples overlap.
  std::array<float, k_max_run> wets;
  std::array<float, k_max_run> ratios;
  for (std::size_t i = 0; i < count; ++i) {
    wets[i] = wet_step(w[i], frames[i]);
    ratios[i] = detect_levels(up_ring_[back(slot(i), k_latency)], wets[i]);
  }
  // Each sample's target (the ratio's ln), then its log gain, then its gain.
  std::array<float, k_max_run> values;
  std::array<std::uint8_t, k_max_run> followed;
  std::size_t followed_count = 0;
  for (std::size_t i = 0; i < count; ++i) {
    followed[followed_count] = static_cast<std::uint8_t>(i);
    followed_count += ratios[i] != 0.0f ? 1 : 0;
  }
  for (std::size_t t = 0; t < followed_count; ++t) {
    values[followed[t]] = std::log(ratios[followed[t]]);
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (ratios[i] != 0.0f) follow_gain(values[i]);
    values[i] = log_gain_;
  }
  for (std::size_t i = 0; i < count; ++i) values[i] = std::exp(values[i]);
  for (std::size_t i = 0; i < count; ++i) out[i] = mix(wets[i], values[i], frames[i], slot(i));
}

template <std::size_t N>
std::array<float, N> DistortionUnit::run(const std::array<DistortionUnit*, N>& units,
                                         const std::array<float, N>& x, const FxSettings& settings,
                                         float sample_rate) noexcept {
  const Frame f = frame(settings, sample_rate);
  std::array<float, N> shaper_in{};
  for (std::size_t c = 0; c < N; ++c) shaper_in[c] = units[c]->split(x[c], f);

  // The channels' filter sums follow each other closely, so the processor overlaps their
  // chains of additions. Each shaper input goes into its ring after that ring is read, so no
  // read waits for that store.
  std::array<Halves, N> ab{};
  for (std::size_t c = 0; c < N; ++c) ab[c] = units[c]->upsample(shaper_in[c], units[c]->index_);
  std::array<Halves, N> y{};
  for (std::size_t c = 0; c < N; ++c) {
    DistortionUnit& u = *units[c];
    put(u.up_ring_, u.index_, shaper_in[c]);
    y[c] = u.shape(ab[c].first, ab[c].second, f);
    put(u.down_first_, u.index_, y[c].first);
    u.down_second_[u.index_] = y[c].second;
  }
  std::array<float, N> w{};
  for (std::size_t c = 0; c < N; ++c) w[c] = units[c]->downsample(units[c]->index_);
  std::array<float, N> out{};
  for (std::size_t c = 0; c < N; ++c) out[c] = units[c]->finish(w[c], f, units[c]->index_);
  return out;
}

float DistortionUnit::process(float x, const FxSettings& settings, float sample_rate) noexcept {
  return run<1>({this}, {x}, settings, sample_rate)[0];
}

std::array<float, 2> DistortionUnit::process_pair(std::array<DistortionUnit, 2>& units,
                                                  std::array<float, 2> x,
                                                  const FxSettings& settings,
                                                  float sample_rate) noexcept {
  return run<2>({&units[0], &units[1]}, x, settings, sample_rate);
}

void DistortionUnit::process_run(std::span<const float> in,
                                 std::span<const FxSettings* const> settings, float sample_rate,
                                 std::span<float> out) noexcept {
  const std::size_t count = std::min({in.size(), settings.size(), out.size(), k_max_run});
  const std::uint32_t first = (index_ + 1) % k_ring;
  const auto slot = [first](std::size_t i) {
    return static_cast<std::uint32_t>((first + i) % k_ring);
  };

  // Each stage over the whole run before the next; k_ring leaves every value a stage reads
  // in place until it is read.
  std::array<Frame, k_max_run> frames;
  for (std::size_t i = 0; i < count; ++i) {
    // A sample with the previous one's settings has its frame, which the filters and rate
    // constants were made for already.
    if (i > 0 && settings[i] == settings[i - 1]) {
      frames[i] = frames[i - 1];
      put(up_ring_, slot(i), split_tuned(in[i], frames[i]));
    } else {
      frames[i] = frame(*settings[i], sample_rate);
      put(up_ring_, slot(i), split(in[i], frames[i]));
    }
  }
  // window(): the values from 31 before the first sample of the run to its last, in a row.
  std::array<float, k_max_run> sums;
  half_bands(k_zeros.data(), window(up_ring_, first), count, sums.data());
  if (runs_soft(std::span(frames).first(count))) {
    shape_soft_run(std::span(frames).first(count), sums.data(), first);
  } else {
    for (std::size_t i = 0; i < count; ++i) {
      const Halves y = shape(2.0f * sums[i], pass_through(slot(i)), frames[i]);
      put(down_first_, slot(i), y.first);
      down_second_[slot(i)] = y.second;
    }
  }
  std::array<float, k_max_run> starts;
  for (std::size_t i = 0; i < count; ++i) starts[i] = down_start(slot(i));
  half_bands(starts.data(), window(down_first_, first), count, sums.data());
  finish_run(std::span(frames).first(count), sums.data(), first, out.data());
}

float distortion_transfer(std::uint8_t shape, float drive, float bias, float x) noexcept {
  const float scaled = shape_drive(shape, max_or_floor(drive, 1.0f));
  const float u = x * scaled + bias;
  if (shape == k_soft) return std::tanh(u) - std::tanh(bias);
  if (shape == k_hard) return std::clamp(u, -1.0f, 1.0f) - std::clamp(bias, -1.0f, 1.0f);
  return std::sin(k_half_pi * u) - std::sin(k_half_pi * bias);
}

float filter_response(float cutoff, float freq, float sample_rate) noexcept {
  const float pi = std::numbers::pi_v<float>;
  const float r =
      std::tan(pi * freq / sample_rate) / std::tan(pi * max_or_floor(cutoff, 20.0f) / sample_rate);
  const float r4 = r * r * r * r;
  // r^2 / sqrt(1 + r^4), written so that neither end of the range overflows.
  return 1.0f / std::sqrt(1.0f + 1.0f / r4);
}

CrossoverResponse crossover_response(float xover, float freq, float sample_rate) noexcept {
  const float pi = std::numbers::pi_v<float>;
  const float r = std::tan(pi * freq / sample_rate) / std::tan(pi * xover / sample_rate);
  const float r4 = r * r * r * r;
  const float low = 1.0f / (1.0f + r4);
  return {low, 1.0f - low};
}

float distortion_tone_response(float tone, float presence, float freq, float sample_rate) noexcept {
  const double w = 2.0 * std::numbers::pi * freq / sample_rate;
  const double a = std::exp(-2.0 * std::numbers::pi * k_tone_hz / sample_rate);
  const std::complex<double> z1 = std::polar(1.0, -w);
  const std::complex<double> lp = (1.0 - a) / (1.0 - a * z1);
  const double t = std::clamp(static_cast<double>(finite_or(tone, 0.5f)), 0.0, 1.0);
  const double tone_mag = std::abs(t + (1.0 - t) * lp);

  const BiquadCoefficientsF32 c =
      design_biquad_f32({BiquadKind::HighShelf, k_presence_hz, presence}, sample_rate);
  const std::complex<double> z2 = z1 * z1;
  const std::complex<double> num =
      static_cast<double>(c.b0) + static_cast<double>(c.b1) * z1 + static_cast<double>(c.b2) * z2;
  const std::complex<double> den =
      1.0 + static_cast<double>(c.a1) * z1 + static_cast<double>(c.a2) * z2;
  const double shelf_mag = std::sqrt(std::max(std::norm(num / den), 1e-24));
  return static_cast<float>(tone_mag * shelf_mag);
}

}  // namespace sigwork
