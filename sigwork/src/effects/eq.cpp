/*
 * Runs a stereo signal through up to five biquad sections in series and blends the result with the
 * dry input. eq_band_settings turns raw settings into one optional design per band, for the audio
 * path as well as for eq_response_db. take_settings makes coefficients from changed designs, and
 * bands fade in and out sample by sample. process handles one sample through all bands;
 * process_run takes a whole run band by band where settings and channel mode hold, and otherwise
 * falls back to process. Both share the bands, the last settings and right_follows_, so their
 * calls can be mixed.
 */
#include "sigwork/effects/eq.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sigwork {

namespace {

constexpr float k_gain_limit_db = 30.0f;
constexpr float k_min_gain_db = 0.01f;  // a smaller gain switches its band off
constexpr double k_flush = 1e-30;

// Compares only the fields that eq_band_settings fills in for the kind, so a match lets
// take_settings keep the band's coefficients.
bool same_design(const BiquadDesign& a, const BiquadDesign& b) noexcept {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case BiquadKind::HighPass:
    case BiquadKind::LowPass:
      return a.freq == b.freq;
    case BiquadKind::LowShelf:
    case BiquadKind::HighShelf:
      return a.freq == b.freq && a.gain == b.gain;
    case BiquadKind::Peak:
      return a.freq == b.freq && a.gain == b.gain && a.q == b.q;
  }
  return false;
}

std::optional<BiquadDesign> shelf_band(BiquadKind kind, float freq, float gain) noexcept {
  // A gain of exactly 0.01 dB still counts as off, as does any NaN or infinite input.
  if (!std::isfinite(freq) || !std::isfinite(gain) || !(std::fabs(gain) > k_min_gain_db)) {
    return std::nullopt;
  }
  return BiquadDesign{kind, freq, std::clamp(gain, -k_gain_limit_db, k_gain_limit_db)};
}

}  // namespace

EqValues EqValues::from(const FxSettings& s) noexcept {
  return {s.eq_low_cut, s.eq_low_freq,  s.eq_low_gain,  s.eq_mid_freq, s.eq_mid_gain,
          s.eq_mid_q,   s.eq_high_freq, s.eq_high_gain, s.eq_high_cut};
}

EqBandSettings eq_band_settings(const EqValues& v) noexcept {
  EqBandSettings bands;
  // A low cut at 20 Hz or below means no high-pass; likewise a high cut at 20000 Hz or above means
  // no low-pass.
  if (std::isfinite(v.low_cut) && v.low_cut > 20.0f) {
    bands[0] = BiquadDesign{BiquadKind::HighPass, v.low_cut};
  }
  bands[1] = shelf_band(BiquadKind::LowShelf, v.low_freq, v.low_gain);
  // std::clamp would let a NaN q through, so the peak band stays off unless q is finite.
  if (std::isfinite(v.mid_q)) {
    if (auto mid = shelf_band(BiquadKind::Peak, v.mid_freq, v.mid_gain)) {
      mid->q = std::clamp(v.mid_q, 0.1f, 20.0f);
      bands[2] = mid;
    }
  }
  bands[3] = shelf_band(BiquadKind::HighShelf, v.high_freq, v.high_gain);
  if (std::isfinite(v.high_cut) && v.high_cut < 20000.0f) {
    bands[4] = BiquadDesign{BiquadKind::LowPass, v.high_cut};
  }
  return bands;
}

// Sums the bands' gains in dB, since sections in series multiply. phi1 and phi0 are the squared
// sine and cosine of half the angular frequency: at 0 Hz they are 0 and 1, which leaves (b0 + b1 +
// b2) squared over (1 + a1 + a2) squared.
float eq_response_db(const EqValues& values, float freq, float sample_rate) noexcept {
  const double phi1 = std::pow(std::sin(std::numbers::pi * freq / sample_rate), 2.0);
  const double phi0 = 1.0 - phi1;
  const double phi2 = 4.0 * phi0 * phi1;
  double sum = -0.0;
  for (const auto& band : eq_band_settings(values)) {
    if (!band) continue;
    const BiquadCoefficients c = design_eq_band(*band, sample_rate);
    const double num = (c.b0 - c.b1 + c.b2) * (c.b0 - c.b1 + c.b2) * phi1 +
                       (c.b0 + c.b1 + c.b2) * (c.b0 + c.b1 + c.b2) * phi0 -
                       4.0 * c.b0 * c.b2 * phi2;
    const double den = (1.0 - c.a1 + c.a2) * (1.0 - c.a1 + c.a2) * phi1 +
                       (1.0 + c.a1 + c.a2) * (1.0 + c.a1 + c.a2) * phi0 - 4.0 * c.a2 * phi2;
    // The floor keeps log10 away from 0, for instance for a high-pass at 0 Hz, and limits a band's
    // cut to -240 dB.
    sum += 10.0 * std::log10(std::max(num / den, 1e-24));
  }
  return static_cast<float>(sum);
}

// A full fade lasts 10 ms: at 48000 Hz the step is 1/480. The inner maximum keeps the step from
// exceeding 1 at very low rates.
EqUnit::EqUnit(float sample_rate) noexcept
    : fade_step_(1.0 / std::max(0.01 * static_cast<double>(sample_rate), 1.0)),
      sample_rate_(sample_rate) {}

// Clearing settings_seen_ makes the next sample take its settings again even if they are
// unchanged, which gives the emptied bands their designs back.
void EqUnit::reset() noexcept {
  settings_seen_ = false;
  right_follows_ = true;
  bands_ = {};
}

void EqUnit::take_settings(const EqValues& values) noexcept {
  settings_seen_ = true;
  last_settings_ = values;
  const EqBandSettings wanted = eq_band_settings(values);
  for (std::size_t b = 0; b < k_eq_band_count; ++b) {
    Band& band = bands_[b];
    // An unwanted band keeps its design and coefficients, so it goes on filtering while it fades
    // out. If it is wanted again before then, its fade turns round from where it stands.
    band.fading_out = !wanted[b];
    // A moved band changes its coefficients at once and keeps its state: no click.
    if (wanted[b] && !(band.design && same_design(*band.design, *wanted[b]))) {
      band.coefficients = design_eq_band(*wanted[b], sample_rate_);
      band.design = wanted[b];
    }
  }
}

// Transposed direct form II with two state values. If a result is not finite, the state is zeroed
// and the input passes unfiltered, so one bad step cannot poison later ones.
double EqUnit::run_section(const BiquadCoefficients& c, std::array<double, 2>& state,
                           double x) noexcept {
  const double y = c.b0 * x + state[0];
  const double s1 = c.b1 * x - c.a1 * y + state[1];
  const double s2 = c.b2 * x - c.a2 * y;
  if (!std::isfinite(y) || !std::isfinite(s1) || !std::isfinite(s2)) {
    state = {0.0, 0.0};
    return x;
  }
  // Both values must be tiny, as one alone can cross zero while the other still carries signal.
  // Zeroing them stops a decaying tail before it gets subnormal.
  if (std::fabs(s1) < k_flush && std::fabs(s2) < k_flush) {
    state = {0.0, 0.0};
  } else {
    state = {s1, s2};
  }
  return y;
}

// Must run once per sample for each active band. False means that the band has just reached 0 and
// been cleared, so the caller must not filter with it.
bool EqUnit::move_fade(Band& band) const noexcept {
  band.fade = band.fading_out ? std::max(band.fade - fade_step_, 0.0)
                              : std::min(band.fade + fade_step_, 1.0);
  if (band.fade != 0.0) return true;
  band = Band{};
  return false;
}

double EqUnit::limited(float x) noexcept {
  return std::isfinite(x) ? static_cast<double>(std::clamp(x, -100.0f, 100.0f)) : 0.0;
}

double EqUnit::mix_of(const FxSettings& settings) noexcept {
  return std::isfinite(settings.eq_mix) ? std::clamp(static_cast<double>(settings.eq_mix), 0.0, 1.0)
                                        : 0.0;
}

StereoSample EqUnit::process(StereoSample in, const FxSettings& settings) noexcept {
  const double dry_l = limited(in.left);
  const double dry_r = limited(in.right);
  const double mix = mix_of(settings);
  const EqValues values = EqValues::from(settings);
  if (!settings_seen_ || !(values == last_settings_)) take_settings(values);

  const bool mono = right_follows_ && in.is_mono();
  // Up to the first sample whose channels differ, only the left state is kept up to date. The
  // right channel has had the same input so far, so a copy gives it the correct history. From then
  // on it runs by itself until reset.
  if (right_follows_ && !mono) {
    right_follows_ = false;
    for (Band& band : bands_) band.state[1] = band.state[0];
  }
  double l = dry_l;
  double r = dry_r;
  for (Band& band : bands_) {
    if (!band.design || !move_fade(band)) continue;
    const double yl = run_section(band.coefficients, band.state[0], l);
    // Moves from the section's input towards its output: input 1, output 2 and fade 0.25 give
    // 1.25.
    l += (yl - l) * band.fade;
    if (mono) continue;
    const double yr = run_section(band.coefficients, band.state[1], r);
    r += (yr - r) * band.fade;
  }
  const auto left = static_cast<float>(dry_l + (l - dry_l) * mix);
  if (mono) return {left, left};
  return {left, static_cast<float>(dry_r + (r - dry_r) * mix)};
}

// Without stereo, r is neither read nor written, so the caller may leave it unfilled.
template <bool stereo>
void EqUnit::run_bands(std::size_t n, RunValues& l, RunValues& r) noexcept {
  for (Band& band : bands_) {
    if (!band.design) continue;
    const BiquadCoefficients c = band.coefficients;
    std::array<double, 2> state_l = band.state[0];
    std::array<double, 2> state_r = band.state[1];
    const auto step = [&](std::size_t j, double fade) {
      const double yl = run_section(c, state_l, l[j]);
      l[j] += (yl - l[j]) * fade;
      if constexpr (stereo) {
        const double yr = run_section(c, state_r, r[j]);
        r[j] += (yr - r[j]) * fade;
      }
    };
    std::size_t j = 0;
    // A band faded fully in stays so: its fade steps would all give 1.
    if (band.fade == 1.0 && !band.fading_out) {
      for (; j < n; ++j) step(j, 1.0);
    }
    // The test of j comes first so that the fade moves exactly once per sample. If the band ends
    // early, the remaining samples pass it unchanged.
    for (; j < n && move_fade(band); ++j) step(j, band.fade);
    // A band that faded out within the run was cleared, states and all.
    if (j == n) band.state = {state_l, state_r};
  }
}

void EqUnit::process_run(std::span<const StereoSample> in,
                         std::span<const FxSettings* const> settings,
                         std::span<StereoSample> out) noexcept {
  const std::size_t n = std::min({in.size(), settings.size(), out.size(), k_max_run});
  const bool mono = right_follows_ && std::all_of(in.begin(), in.begin() + n,
                                                  [](StereoSample x) { return x.is_mono(); });
  // A run in which the first differing sample arrives must go through process, which copies the
  // left state at exactly that sample.
  bool standing = settings_seen_ && (mono || !right_follows_);
  // A sample that shares its settings with the one before compares as that one did.
  for (std::size_t j = 0; standing && j < n; ++j) {
    standing =
        (j > 0 && settings[j] == settings[j - 1]) || EqValues::from(*settings[j]) == last_settings_;
  }
  if (!standing) {
    for (std::size_t j = 0; j < n; ++j) out[j] = process(in[j], *settings[j]);
    return;
  }
  // The same band settings throughout, and the right channel following the left one
  // throughout or running on its own: each band takes the whole run before the next (its
  // steps depend on its own state and input only), its state and coefficients held at hand.
  RunValues dry_l;
  RunValues dry_r;
  RunValues l;
  RunValues r;
  for (std::size_t j = 0; j < n; ++j) {
    dry_l[j] = limited(in[j].left);
    l[j] = dry_l[j];
  }
  if (mono) {
    run_bands<false>(n, l, r);
  } else {
    for (std::size_t j = 0; j < n; ++j) {
      dry_r[j] = limited(in[j].right);
      r[j] = dry_r[j];
    }
    run_bands<true>(n, l, r);
  }
  double mix = 0.0;
  for (std::size_t j = 0; j < n; ++j) {
    // A sample that shares its settings with the one before shares its mix.
    if (j == 0 || settings[j] != settings[j - 1]) mix = mix_of(*settings[j]);
    const auto left = static_cast<float>(dry_l[j] + (l[j] - dry_l[j]) * mix);
    out[j] = {left, mono ? left : static_cast<float>(dry_r[j] + (r[j] - dry_r[j]) * mix)};
  }
}

}  // namespace sigwork
