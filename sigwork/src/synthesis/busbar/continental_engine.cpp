#include "sigwork/synthesis/busbar/continental_engine.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

#include "sigwork/dsp/numeric.hpp"
#include "sigwork/synthesis/busbar/tone_generator.hpp"
#include "smoothed_gain.hpp"

namespace sigwork {
namespace {

constexpr std::size_t k_keys = 61;
constexpr std::int32_t k_lowest_note = 24;  // the 16' of row 0
constexpr double k_flute_r = 10000.0;
// Both shunt capacitors for 150 Hz; C = k_flute_c_factor / (2 pi f R) puts the ladder's -3 dB
// point at f.
constexpr double k_flute_c_factor = 0.2172436;
constexpr double k_flute_start_hz = 150.0;
constexpr double k_flute_start_c = 2.3050262143442524e-08;
constexpr float k_reed_corner_w = 12566.371f;  // 2 pi 2 kHz
constexpr float k_min_low_cut_hz = 20.0f;
constexpr float k_max_low_cut_hz = 1000.0f;
constexpr float k_sqrt2 = std::numbers::sqrt2_v<float>;
constexpr float k_nan = std::numeric_limits<float>::quiet_NaN();

// (min(s, 8) / 8)^curve for a finite positive slider, else 0.
float level_of(float slider, float curve) noexcept {
  if (!std::isfinite(slider) || !(slider > 0.0f)) return 0.0f;
  return std::pow(std::min(slider, 8.0f) / 8.0f, curve);
}

float trim_of(float db) noexcept {
  return std::isfinite(db) ? std::pow(10.0f, std::clamp(db, -24.0f, 24.0f) / 20.0f) : 1.0f;
}

}  // namespace

std::vector<ContactFeed> voice_rank_table(std::int32_t row, std::size_t stop) {
  struct Rank {
    std::int32_t offset;  // semitones above the row's 16'
    std::uint8_t busbar;
  };
  static constexpr std::array<Rank, 1> k_sixteen{{{0, 0}}};
  static constexpr std::array<Rank, 1> k_eight{{{12, 1}}};
  static constexpr std::array<Rank, 1> k_four{{{24, 2}}};
  static constexpr std::array<Rank, 4> k_mixture{{{31, 3}, {36, 4}, {40, 5}, {48, 6}}};
  std::span<const Rank> ranks = stop == 0   ? std::span<const Rank>(k_sixteen)
                                : stop == 1 ? std::span<const Rank>(k_eight)
                                : stop == 2 ? std::span<const Rank>(k_four)
                                            : std::span<const Rank>(k_mixture);
  std::vector<ContactFeed> feeds;
  for (const Rank& rank : ranks) {
    const auto generator =
        key_divider_octave(k_organ_tone_config, row + k_lowest_note + rank.offset);
    if (!generator) continue;
    feeds.push_back({1.0f, static_cast<std::uint8_t>(*generator), rank.busbar});
  }
  return feeds;
}

VoiceBank build_voice_table(std::uint32_t tag, std::size_t contacts_per_key) {
  const std::size_t per_key = std::clamp<std::size_t>(contacts_per_key, 1, 16);
  std::vector<std::vector<ContactFeed>> feeds(k_keys * per_key);
  for (std::size_t r = 0; r < k_keys; ++r) {
    for (std::size_t i = 0; i < per_key; ++i) {
      feeds[r * per_key + i] = voice_rank_table(static_cast<std::int32_t>(r), i);
    }
  }
  return VoiceBank({tag, k_keys, per_key, ContinentalEngine::k_busbars}, feeds);
}

ContinentalEngine::ContinentalEngine(float sample_rate)
    : manual_(build_voice_table(k_tag, 4)),
      flute_stage_(StageFilter::two_section(
          k_flute_r, {k_flute_r, k_flute_r}, {k_flute_start_c, k_flute_start_c},
          std::numeric_limits<double>::infinity(), k_flute_start_hz,
          std::isfinite(sample_rate) ? std::max(sample_rate, 8000.0f) : 8000.0f)),
      low_cut_fc_(k_nan),
      low_cut_rate_(k_nan) {
  sample_rate_ = max_or_floor(sample_rate, 8000.0f);
  dt_ = 1.0f / sample_rate_;
  smooth_coef_ = -std::expm1(-1.0f / (0.01f * sample_rate_));
  reed_coef_ = -std::expm1(-k_reed_corner_w / sample_rate_);
}

void ContinentalEngine::silence() noexcept {
  manual_.clear();
  flute_stage_.clear();
  reed_lowpass_ = 0.0f;
  low_cut_s1_ = 0.0f;
  low_cut_s2_ = 0.0f;
  low_cut_fc_ = k_nan;
  low_cut_rate_ = k_nan;
  glide_[k_key_load] = 1.0f;
  glides_stand_ = false;
  resting_ = false;
}

ContinentalEngine::Glides ContinentalEngine::glides() const noexcept {
  Glides g{};
  std::copy(glide_.begin(), glide_.end(), g.begin());
  g[k_glides] = reed_lowpass_;
  g[k_glides + 1] = low_cut_s1_;
  g[k_glides + 2] = low_cut_s2_;
  return g;
}

void ContinentalEngine::apply_flute_hz(float flute_hz) noexcept {
  if (!std::isfinite(flute_hz) || flute_hz == flute_hz_applied_) return;
  const double f = std::clamp(static_cast<double>(flute_hz), 40.0, 12000.0);
  const auto c = static_cast<float>(k_flute_c_factor / (2.0 * std::numbers::pi * f * 1e4));
  StageComponents parts = flute_stage_.components();
  parts.source_r = k_flute_r;
  parts.series_r[0] = k_flute_r;
  parts.series_r[1] = k_flute_r;
  if (std::isfinite(c)) {
    parts.shunt_c[0] = std::max(static_cast<double>(c), 1e-15);
    parts.shunt_c[1] = parts.shunt_c[0];
  }
  parts.load_r = std::numeric_limits<double>::infinity();
  parts.prewarp_hz = flute_hz > 0.0f ? flute_hz : 0.0;
  flute_stage_.set_components(parts);
  flute_hz_applied_ = flute_hz;
}

bool ContinentalEngine::low_cut_engaged(float cutoff_hz) noexcept {
  if (!std::isfinite(cutoff_hz) || cutoff_hz < k_min_low_cut_hz) return false;
  const float rate = std::max(sample_rate_, 1.0f);
  const float fc =
      std::clamp(std::min(cutoff_hz, k_max_low_cut_hz), k_min_low_cut_hz, 0.45f * rate);
  if (fc != low_cut_fc_ || rate != low_cut_rate_) {
    low_cut_fc_ = fc;
    low_cut_rate_ = rate;
    low_cut_g_ = std::tan(std::numbers::pi_v<float> * fc / rate);
    low_cut_a1_ = 1.0f / (1.0f + low_cut_g_ * (low_cut_g_ + k_sqrt2));
    low_cut_a2_ = low_cut_g_ * low_cut_a1_;
  }
  return true;
}

float ContinentalEngine::low_cut(float x) noexcept {
  const float g = low_cut_g_;
  const float s1 = std::isfinite(low_cut_s1_) ? low_cut_s1_ : 0.0f;
  const float s2 = std::isfinite(low_cut_s2_) ? low_cut_s2_ : 0.0f;
  const float a1 = low_cut_a1_;
  const float a2 = low_cut_a2_;
  const float u = x - s2;
  const float bp = a1 * s1 + a2 * u;
  const float lp = s2 + a2 * s1 + g * a2 * u;
  low_cut_s1_ = 2.0f * bp - s1;
  low_cut_s2_ = 2.0f * lp - s2;
  if (std::fabs(low_cut_s1_) < 1e-24f && std::fabs(low_cut_s2_) < 1e-24f) {
    low_cut_s1_ = 0.0f;
    low_cut_s2_ = 0.0f;
  }
  return x - k_sqrt2 * bp - lp;
}

float ContinentalEngine::voices(const VoiceBank::BusbarSums& bus) noexcept {
  float mix = 0.0f;
  for (std::size_t j = 0; j < mixed_count_; ++j) mix += bus[mixed_[j]] * glide_[mixed_[j]];

  const double flute_out = flute_stage_.process(std::isfinite(mix) ? mix : 0.0f);
  const auto flute =
      flush_below(static_cast<float>(
                      std::clamp(flute_out, -static_cast<double>(std::numeric_limits<float>::max()),
                                 static_cast<double>(std::numeric_limits<float>::max()))),
                  1e-30f);

  reed_lowpass_ = flush_below(reed_lowpass_ + (mix - reed_lowpass_) * reed_coef_, 1e-20f);
  const float reed = mix + 2.0f * glide_[k_tilt] * (mix - reed_lowpass_);

  return (reed * glide_[k_reed_level] + flute * glide_[k_flute_level] * glide_[k_flute_gain]) *
         glide_[k_key_load] * k_output_scale;
}

void ContinentalEngine::set_target(std::size_t glide, float target) noexcept {
  if (std::bit_cast<std::uint32_t>(target) == std::bit_cast<std::uint32_t>(glide_target_[glide]))
    return;
  glide_target_[glide] = target;
  glides_stand_ = false;
}

void ContinentalEngine::update_gain_targets(const ContinentalVoicing& v) noexcept {
  GainInputs& in = gain_inputs_;
  // A NaN input never compares equal, so it is recomputed every sample, as are the first ones.
  if (v.slider_levels == in.slider_levels && v.footage_trim_db == in.footage_trim_db &&
      v.mixture_levels == in.mixture_levels && v.level_curve == in.level_curve &&
      v.flute_gain_db == in.flute_gain_db) {
    return;
  }
  in = {v.slider_levels, v.footage_trim_db, v.mixture_levels, v.level_curve, v.flute_gain_db};
  const float curve = std::isfinite(v.level_curve) ? std::clamp(v.level_curve, 0.25f, 4.0f) : 1.0f;
  for (std::size_t k = 0; k < 3; ++k) {
    set_target(k, level_of(v.slider_levels[k], curve) * trim_of(v.footage_trim_db[k]));
  }
  const float mixture = level_of(v.slider_levels[3], curve) * trim_of(v.footage_trim_db[3]);
  for (std::size_t j = 0; j < 4; ++j) {
    const float m =
        std::isfinite(v.mixture_levels[j]) ? std::clamp(v.mixture_levels[j], 0.0f, 2.0f) : 0.0f;
    set_target(3 + j, m * mixture);
  }
  set_target(k_flute_level, level_of(v.slider_levels[4], curve));
  set_target(k_reed_level, level_of(v.slider_levels[5], curve));
  set_target(k_flute_gain, std::isfinite(v.flute_gain_db)
                               ? std::pow(10.0f, std::clamp(v.flute_gain_db, -60.0f, 36.0f) / 20.0f)
                               : 1.0f);
  // A busbar left unread glides from 0 once its target is not 0; a run that left it out may
  // be under way.
  std::uint32_t moving = 0;
  for (std::size_t k = 0; k < k_busbars; ++k) {
    if (glide_target_[k] != 0.0f) moving |= 1u << k;
  }
  if ((unread_ & moving) != 0) {
    unread_pending_ |= unread_ & moving;
    set_unread(unread_ & ~moving);
  }
}

void ContinentalEngine::advance_glides() noexcept {
  smooth_all_toward(glide_, glide_target_, smooth_coef_);
  // A glide at its target stays there bit for bit: smoothed_step snaps to the target.
  glides_stand_ = std::bit_cast<std::array<std::uint32_t, k_glides>>(glide_) ==
                  std::bit_cast<std::array<std::uint32_t, k_glides>>(glide_target_);
  if (!glides_stand_) return;
  // The targets are finite, so a busbar of gain 0 adds a product of +-0 to the mix, which
  // leaves the mix (never -0: it starts at +0) as it is.
  std::uint32_t silent = 0;
  for (std::size_t k = 0; k < k_busbars; ++k) {
    if (glide_[k] == 0.0f) silent |= 1u << k;
  }
  unread_pending_ &= ~silent;
  if (silent != unread_) set_unread(silent);
}

void ContinentalEngine::set_unread(std::uint32_t mask) noexcept {
  unread_ = mask;
  manual_.set_unread_busbars(mask);
  mixed_count_ = 0;
  for (std::size_t k = 0; k < k_busbars; ++k) {
    if (((mask >> k) & 1u) == 0) mixed_[mixed_count_++] = static_cast<std::uint8_t>(k);
  }
}

template <typename Fresh>
VoiceBank::BusbarSums ContinentalEngine::run_sums(const VoiceBank::BusbarSums& sums,
                                                  Fresh&& fresh) noexcept {
  if (unread_pending_ == 0) return sums;
  for (std::size_t k = 0; k < k_busbars; ++k) {
    if (((unread_pending_ >> k) & 1u) != 0 && sums[k] == 0.0f && std::signbit(sums[k])) {
      return fresh();
    }
  }
  // This run read every busbar that is read again, as every later run does.
  unread_pending_ = 0;
  return sums;
}

float ContinentalEngine::render(const ContinentalVoicing& v,
                                std::span<const float, VoiceBank::k_generators> tone,
                                bool voicing_stands,
                                const VoiceBank::BusbarSums* manual_sums) noexcept {
  return render_with(v, voicing_stands, [&] {
    const auto fresh = [&] { return manual_.busbar_sums(tone); };
    return manual_sums ? run_sums(*manual_sums, fresh) : fresh();
  });
}

template <typename Sums>
float ContinentalEngine::render_with(const ContinentalVoicing& v, bool voicing_stands,
                                     Sums&& sums_of) noexcept {
  // Same state, same voicing and no tone read: the same sample again. A standing voicing is
  // the one the resting sample recorded.
  const bool may_rest = !manual_.reads_tone();
  if (resting_ && may_rest && (voicing_stands || v == rest_voicing_)) return rest_output_;
  // Only a sample that starts without a key down or moving can find the state unchanged.
  const Glides before = may_rest ? glides() : Glides{};
  apply_flute_hz(v.flute_hz);

  manual_.advance_contacts(dt_);

  // A standing voicing built the targets at an earlier full render (a resting sample repeats
  // the voicing of the render that came to rest).
  if (!voicing_stands) {
    update_gain_targets(v);
    set_target(k_tilt, std::isfinite(v.reed_tilt) ? std::clamp(v.reed_tilt, 0.0f, 1.0f) : 0.0f);
  }
  set_target(k_key_load, key_load_target_(manual_.held_count(), v.key_load_amount));
  if (!glides_stand_) advance_glides();

  const VoiceBank::BusbarSums bus = sums_of();
  const float out = voices(bus);
  const float result = low_cut_engaged(v.low_cut_hz) ? low_cut(out) : out;
  // The caches (gain targets, flute components, low cut coefficients, key load) hold what
  // this voicing gives, so an unchanged voicing leaves them too.
  resting_ = may_rest && flute_stage_.at_rest() && glides() == before;
  if (resting_) {
    rest_voicing_ = v;
    rest_output_ = result;
  }
  return result;
}

void ContinentalEngine::render_run(const ContinentalVoicing& v, ToneLanes tone,
                                   std::span<const VoiceBank::BusbarSums> manual_sums,
                                   bool first_stands, std::span<float> out) noexcept {
  const std::size_t n = std::min({VoiceBank::k_max_run, manual_sums.size(), out.size()});
  std::size_t i = 0;
  for (; i < n; ++i) {
    // From the second sample on the voicing stands; once the glides stand too, no contact
    // moves, a key is down (no resting) and every busbar the mix reads is in the run's sums,
    // render() only mixes the voices.
    if (i > 0 && glides_stand_ && unread_pending_ == 0 && manual_.active_count() == 0 &&
        manual_.held_count() != 0) {
      break;
    }
    out[i] = render_with(v, i > 0 || first_stands, [&] {
      // A busbar read again since the run's sums were worked out: this sample's sums anew.
      return run_sums(manual_sums[i], [&] {
        ToneGenerator::Outputs column;
        for (std::size_t g = 0; g < VoiceBank::k_generators; ++g) {
          column[g] = tone[g * VoiceBank::k_max_run + i];
        }
        return manual_.busbar_sums(column);
      });
    });
  }
  if (i == n) return;
  // The first sample applied this voicing's flute corner and low cut.
  const bool cut = low_cut_engaged(v.low_cut_hz);
  for (; i < n; ++i) {
    const float x = voices(manual_sums[i]);
    out[i] = cut ? low_cut(x) : x;
  }
}

}  // namespace sigwork
