#include "sigwork/synthesis/busbar/compact_engine.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

#include "sigwork/dsp/numeric.hpp"
#include "sigwork/synthesis/busbar/tone_filter_response.hpp"
#include "sigwork/synthesis/busbar/tone_generator.hpp"
#include "smoothed_gain.hpp"

namespace sigwork {
namespace {

constexpr std::size_t k_keys = 49;
constexpr std::size_t k_footages = 3;
constexpr std::size_t k_key_groups = 4;
constexpr float k_source_r = 47000.0f;
constexpr std::array<float, 3> k_series_r{33000.0f, 15000.0f, 33000.0f};
constexpr float k_load_r = 15000.0f;
constexpr float k_flute_corner_hz = 1500.0f;

std::size_t key_group(std::size_t row) noexcept {
  return std::min<std::size_t>(row / 12, k_key_groups - 1);
}

std::vector<std::vector<ContactFeed>> manual_wiring() {
  std::vector<std::vector<ContactFeed>> feeds(k_keys * k_footages);
  for (std::size_t r = 0; r < k_keys; ++r) {
    for (std::size_t i = 0; i < k_footages; ++i) {
      const int note =
          CompactEngine::k_lowest_note + static_cast<int>(r) + 12 * (static_cast<int>(i) - 1);
      const auto g = key_divider_octave(k_organ_tone_config, note);
      if (!g) continue;
      feeds[r * k_footages + i].push_back(
          {1.0f, static_cast<std::uint8_t>(*g),
           static_cast<std::uint8_t>(k_key_groups * i + key_group(r))});
    }
  }
  return feeds;
}

std::array<float, 3> ladder_caps(std::size_t band, float scale) noexcept {
  const float c = std::clamp(scale, 0.25f, 4.0f) * k_tone_filter_base_capacitors[band];
  return {c, c, c};
}

float db_gain(float db, float lo, float hi) noexcept {
  return std::isfinite(db) ? std::pow(10.0f, std::clamp(db, lo, hi) / 20.0f) : 1.0f;
}

float unit_or_zero(float x) noexcept {
  return std::isfinite(x) ? std::clamp(x, 0.0f, 1.0f) : 0.0f;
}

float bounded_ladder_out(double y) noexcept {
  constexpr double k_max = std::numeric_limits<float>::max();
  return flush_below(static_cast<float>(std::clamp(y, -k_max, k_max)), 1e-30f);
}

// The six voicing ladders at c_round 1.
template <std::size_t... Band>
std::array<StageFilter, sizeof...(Band)> make_ladders(float sample_rate,
                                                      std::index_sequence<Band...>) {
  return {StageFilter::three_section(k_source_r, k_series_r, ladder_caps(Band, 1.0f), k_load_r,
                                     sample_rate)...};
}

}  // namespace

CompactEngine::CompactEngine(float sample_rate)
    : manual_(k_compact_manual_layout, manual_wiring()),
      ladders_(make_ladders(sample_rate, std::make_index_sequence<k_bands>())) {
  sample_rate_ = max_or_floor(sample_rate, 8000.0f);
  dt_ = 1.0f / sample_rate_;
  smoothing_ = -std::expm1(-1.0f / (0.01f * sample_rate_));
  flute_lowpass_coef_ =
      -std::expm1(-2.0f * std::numbers::pi_v<float> *
                  std::min(k_flute_corner_hz, 0.45f * sample_rate_) / sample_rate_);
}

void CompactEngine::reset() noexcept {
  manual_.clear();
  bass_.silence();
  ladders_.clear();
  for (ReedBandFilter& reed : reed_filters_) reed.reset();
  flute_lowpass_ = 0.0f;
  key_load_gain_ = 1.0f;
  resting_ = false;
}

CompactEngine::Glides CompactEngine::glides() const noexcept {
  Glides g{};
  std::copy(busbar_gains_.begin(), busbar_gains_.end(), g.begin());
  const std::array<float, 6> rest{reed_gains_[0], reed_gains_[1], reed_gains_[2],
                                  sharpness_,     key_load_gain_, bass_.gain()};
  std::copy(rest.begin(), rest.end(), g.begin() + k_busbars);
  return g;
}

bool CompactEngine::filters_at_rest() const noexcept {
  if (!ladders_.at_rest()) return false;
  for (const ReedBandFilter& reed : reed_filters_) {
    if (!reed.at_rest()) return false;
  }
  return flute_lowpass_ == 0.0f && bass_.at_rest();
}

std::pair<std::size_t, std::size_t> CompactEngine::tone_octaves() const noexcept {
  // Output 1 + 12 * octave + semitone; output 0 belongs to no octave.
  std::size_t lowest = VoiceBank::k_generators;
  std::size_t end = 0;
  for (const VoiceBank* bank : {&manual_, &bass_.keys()}) {
    const auto [first, last] = bank->fed_generators();
    if (first == last) continue;
    lowest = std::min(lowest, first);
    end = std::max(end, last);
  }
  if (end <= 1) return {0, 0};
  const std::size_t semitones = ToneGenerator::k_semitones;
  return {(std::max<std::size_t>(lowest, 1) - 1) / semitones, (end - 2) / semitones + 1};
}

void CompactEngine::release_all(const KeyContactSettings& settings) noexcept {
  manual_.release_all_keys(settings);
  bass_.keys().release_all_keys(settings);
}

void CompactEngine::apply_voicing(const CompactVoicing& v) noexcept {
  update_ladders(v.c_round);
  update_gains(v);
  update_targets(v);
}

void CompactEngine::update_ladders(float c_round) noexcept {
  if (!std::isfinite(c_round) || c_round == c_round_seen_) return;
  c_round_seen_ = c_round;
  for (std::size_t k = 0; k < k_bands; ++k) {
    ladders_.set_params(k, k_source_r, k_series_r, ladder_caps(k, c_round), k_load_r);
  }
}

void CompactEngine::update_gains(const CompactVoicing& v) noexcept {
  GainInputs& in = gain_inputs_;
  const std::array<float, 3> reed_db{v.reed_bands[0].gain_db, v.reed_bands[1].gain_db,
                                     v.reed_bands[2].gain_db};
  // A NaN input never compares equal, so it is recomputed every sample, as are the first ones.
  if (v.filter_gain_db == in.filter_gain_db && reed_db == in.reed_gain_db &&
      v.flute_trim_db == in.flute_trim_db && v.output_gain_db == in.output_gain_db) {
    return;
  }
  in = {v.filter_gain_db, reed_db, v.flute_trim_db, v.output_gain_db};
  for (std::size_t band = 0; band < k_bands; ++band) {
    gains_.filter[band] = db_gain(v.filter_gain_db[band], -60.0f, 24.0f);
  }
  for (std::size_t r = 0; r < 3; ++r) {
    const float target = db_gain(reed_db[r], -60.0f, 24.0f);
    gains_.reed[r] = std::isfinite(target) ? target : 0.0f;
  }
  gains_.flute_trim = db_gain(v.flute_trim_db, -60.0f, 24.0f);
  gains_.output = db_gain(v.output_gain_db, -60.0f, 24.0f);
}

void CompactEngine::update_targets(const CompactVoicing& v) noexcept {
  // Busbar gains: the voice tabs while booster tab 5 is up, else booster tabs 1..3 on the
  // flute footages only.
  const auto& t = v.voice_tabs;
  const auto& b = v.booster_tabs;
  const std::array<bool, k_busbars> feeds =
      b[4] ? std::array<bool, k_busbars>{b[0],  b[1],  b[2],  false, false, false,
                                         false, false, false, false, false, false}
           : std::array<bool, k_busbars>{t[0],  t[1], t[4],  false, t[2], t[5],
                                         false, t[3], false, t[1],  t[4], t[6]};
  for (std::size_t k = 0; k < k_busbars; ++k) busbar_targets_[k] = feeds[k] ? 1.0f : 0.0f;
  const float knee = unit_or_zero(v.knee_lever);
  const float depth = unit_or_zero(v.knee_depth);
  const float mtb = unit_or_zero(v.c_mtb_sharp);
  sharp_target_ = !b[4] ? 0.0f : b[3] ? 1.0f : std::min(mtb + knee * depth, 1.0f);
}

CompactEngine::Feeds CompactEngine::feed(const CompactVoicing& v,
                                         std::span<const float, VoiceBank::k_generators> tone,
                                         bool voicing_stands,
                                         const VoiceBank::BusbarSums* manual_sums,
                                         StageFilterBank::Samples& ladder_in) noexcept {
  // A standing voicing set the ladders and gains at an earlier full render (a resting sample
  // repeats the voicing of the render that came to rest).
  if (!voicing_stands) apply_voicing(v);

  manual_.advance_contacts(dt_);
  const VoiceBank::BusbarSums bus = manual_sums ? *manual_sums : manual_.busbar_sums(tone);
  const float bass = bass_.render(v, tone, dt_, smoothing_, sample_rate_);
  glide_all_toward(busbar_gains_, busbar_targets_, smoothing_);
  Feeds out;
  busbar_feeds(std::span(&bus, 1), std::span(&out, 1), std::span(&ladder_in, 1));
  out.bass = bass;
  return out;
}

void CompactEngine::busbar_feeds(std::span<const VoiceBank::BusbarSums> sums,
                                 std::span<Feeds> feeds,
                                 std::span<StageFilterBank::Samples> ladder_in) const noexcept {
  // Copies, so that the feeds written never look like changes to them.
  const std::array<float, k_busbars> g = busbar_gains_;
  const std::array<float, k_bands> filter = gains_.filter;
  for (std::size_t i = 0; i < sums.size(); ++i) {
    const VoiceBank::BusbarSums& bus = sums[i];
    // Flute family: each octave band into its ladder.
    for (std::size_t band = 0; band < k_bands; ++band) {
      float x = 0.0f;
      for (std::size_t f = 0; f < k_footages; ++f) {
        if (band < f || band - f >= k_key_groups) continue;
        x += g[f] * bus[k_key_groups * f + (band - f)];
      }
      x *= filter[band];
      ladder_in[i][band] = std::isfinite(x) ? x : 0.0f;
    }

    // Reed family: the raw footage sums.
    const float s16 = bus[0] + bus[1] + bus[2] + bus[3];
    const float s8 = bus[4] + bus[5] + bus[6] + bus[7];
    const float s4 = bus[8] + bus[9] + bus[10] + bus[11];
    for (std::size_t r = 0; r < 3; ++r) {
      feeds[i].reed[r] = g[3 + 3 * r] * s16 + g[4 + 3 * r] * s8 + g[5 + 3 * r] * s4;
    }
  }
}

bool CompactEngine::feeds_settled() const noexcept {
  return manual_.active_count() == 0 && glides_settled(busbar_gains_, busbar_targets_) &&
         bass_.idle();
}

std::uint32_t CompactEngine::unread_busbars() const noexcept {
  // Settled busbar gains are their targets, 0 or 1, and stay so while the voicing stands. A
  // product with a gain of 0 is +-0, which leaves the band's sum it joins as it is: that sum
  // starts at +0 and no busbar sum is -0. A reed band that no gain feeds gets +-0 whatever the
  // sums, which leaves it at rest if it is.
  if (!glides_settled(busbar_gains_, busbar_targets_)) return 0;
  const std::array<float, k_busbars>& g = busbar_gains_;
  for (std::size_t r = 0; r < 3; ++r) {
    const bool fed = g[3 + 3 * r] != 0.0f || g[4 + 3 * r] != 0.0f || g[5 + 3 * r] != 0.0f;
    if (!fed && !reed_filters_[r].at_rest()) return 0;
  }
  std::uint32_t unread = 0;
  for (std::size_t f = 0; f < k_footages; ++f) {
    if (g[f] == 0.0f && g[3 + f] == 0.0f && g[6 + f] == 0.0f && g[9 + f] == 0.0f) {
      unread |= ((1u << k_key_groups) - 1) << (k_key_groups * f);
    }
  }
  return unread;
}

std::span<const float, VoiceBank::k_generators> CompactEngine::bass_tone(ToneLanes tone,
                                                                         std::size_t i) noexcept {
  if (bass_.keys().reads_tone()) {
    const auto [first, end] = bass_.keys().fed_generators();
    for (std::size_t g = first; g < end; ++g) bass_tone_[g] = tone[g * k_max_run + i];
  }
  return bass_tone_;
}

void CompactEngine::glide_voice(float key_load_target) noexcept {
  glide_toward(sharpness_, sharp_target_, smoothing_);
  glide_all_toward(reed_gains_, gains_.reed, smoothing_);
  glide_toward(key_load_gain_, key_load_target, smoothing_);
}

bool CompactEngine::voice_settled(float key_load_target) const noexcept {
  return glide_settled(sharpness_, sharp_target_) && glides_settled(reed_gains_, gains_.reed) &&
         glide_settled(key_load_gain_, key_load_target);
}

void CompactEngine::voice(const CompactVoicing& v, std::span<const Feeds> in,
                          std::span<const StageFilterBank::Samples> ladder_out, bool reeds_tuned,
                          std::span<float> out) noexcept {
  // Locals, so that the samples written never look like changes to the state or the gains.
  float flute_lowpass = flute_lowpass_;
  std::array<ReedBandFilter, 3> reed_filters = reed_filters_;
  const float coef = flute_lowpass_coef_;
  const float sharpness = sharpness_;
  const float trim = gains_.flute_trim;
  const std::array<float, 3> reed_gains = reed_gains_;
  const float key_load = key_load_gain_;
  const float level = k_output_scale * gains_.output;
  // The ladders' mix of every sample first: it reads no state, so that the samples' chains of
  // it overlap instead of each holding up the filters below.
  std::array<float, k_max_run> flute_in;
  for (std::size_t i = 0; i < in.size(); ++i) {
    float flute_sum = 0.0f;
    for (std::size_t band = 0; band < k_bands; ++band) {
      flute_sum += bounded_ladder_out(ladder_out[i][band]);
    }
    const float fp = static_cast<float>(flute_sum / k_ladder_dc_gain);
    flute_in[i] = std::isfinite(fp) ? fp : 0.0f;
  }
  for (std::size_t i = 0; i < in.size(); ++i) {
    const float fp = flute_in[i];
    flute_lowpass = flush_below(flute_lowpass + coef * (fp - flute_lowpass), 1e-20f);
    const float flute = (fp + 3.0f * sharpness * (fp - flute_lowpass)) * trim;

    float reeds = 0.0f;
    for (std::size_t r = 0; r < 3; ++r) {
      const ReedBand& band = v.reed_bands[r];
      const float y = reeds_tuned ? reed_filters[r].process_tuned(in[i].reed[r])
                                  : reed_filters[r].process(in[i].reed[r], band.frequency_hz,
                                                            band.q, v.c_sharp_shift, sample_rate_);
      reeds += y * reed_gains[r];
    }

    out[i] = level * (key_load * (flute + reeds) + in[i].bass);
  }
  flute_lowpass_ = flute_lowpass;
  reed_filters_ = reed_filters;
}

float CompactEngine::render(const CompactVoicing& v,
                            std::span<const float, VoiceBank::k_generators> tone,
                            bool voicing_stands) noexcept {
  // Same state, same voicing and no tone read: the same sample again. A standing voicing is
  // the one the resting sample recorded.
  const bool may_rest = !reads_tone();
  if (resting_ && may_rest && (voicing_stands || v == rest_voicing_)) return rest_output_;
  // Only a sample that starts without a key down or moving can find the state unchanged.
  const Glides before = may_rest ? glides() : Glides{};
  StageFilterBank::Samples ladder_in{};
  const Feeds in = feed(v, tone, voicing_stands, nullptr, ladder_in);
  StageFilterBank::Samples ladder_out;
  ladders_.process(ladder_in, ladder_out);
  glide_voice(key_load_target_(manual_.held_count(), v.key_load_amount));
  float result = 0.0f;
  voice(v, std::span(&in, 1), std::span(&ladder_out, 1), false, std::span(&result, 1));
  // The caches (ladder components, gains, reed coefficients, bass level and corner, key load)
  // hold what this voicing gives, so an unchanged voicing leaves them too.
  resting_ = may_rest && filters_at_rest() && glides() == before;
  if (resting_) {
    rest_voicing_ = v;
    rest_output_ = result;
  }
  return result;
}

void CompactEngine::render_run(const CompactVoicing& v, ToneLanes tone, bool first_stands,
                               std::span<float> out) noexcept {
  const std::size_t n = std::min(out.size(), k_max_run);
  if (n == 0) return;
  // The first sample's voicing updates, ahead of its feed, so that the manual's sums leave out
  // what the voicing does not read.
  if (!first_stands) apply_voicing(v);
  manual_.set_unread_busbars(unread_busbars());
  const std::span<const VoiceBank::BusbarSums> manual_sums = std::span(manual_sums_run_).first(n);
  manual_.busbar_sums_run(tone, std::span(manual_sums_run_).first(n));
  // What feeds the ladders touches nothing that voicing them reads, and the voicing stands
  // after the first sample: so the feeds of the whole run first, then the ladders through it.
  // Once the busbar glides settle with the bass idle, the feeds only mix each sample's sums.
  std::size_t i = 0;
  for (; i < n && (i == 0 || !feeds_settled()); ++i) {
    feeds_run_[i] = feed(v, bass_tone(tone, i), true, &manual_sums[i], ladder_in_run_[i]);
  }
  if (i < n) {
    busbar_feeds(manual_sums.subspan(i, n - i), std::span(feeds_run_).subspan(i, n - i),
                 std::span(ladder_in_run_).subspan(i, n - i));
    for (; i < n; ++i) feeds_run_[i].bass = bass_.idle_output();
  }
  ladders_.process_run(std::span(ladder_in_run_).first(n), ladder_out_run_);
  // The keys held and the key-load amount stand through the run.
  const float load = key_load_target_(manual_.held_count(), v.key_load_amount);
  glide_voice(load);
  voice(v, std::span(feeds_run_).first(1), std::span(ladder_out_run_).first(1), false,
        out.first(1));
  // The reed settings stand through the run too (the rate is finite).
  for (std::size_t r = 0; r < 3; ++r) {
    const ReedBand& band = v.reed_bands[r];
    reed_filters_[r].tune(band.frequency_hz, band.q, v.c_sharp_shift, sample_rate_);
  }
  for (i = 1; i < n && !voice_settled(load); ++i) {
    glide_voice(load);
    voice(v, std::span(feeds_run_).subspan(i, 1), std::span(ladder_out_run_).subspan(i, 1), true,
          out.subspan(i, 1));
  }
  // Settled glides stay settled.
  voice(v, std::span(feeds_run_).subspan(i, n - i), std::span(ladder_out_run_).subspan(i, n - i),
        true, out.subspan(i, n - i));
  // A manual key is down (it reads the tone), so no sample came to rest.
  resting_ = false;
}

}  // namespace sigwork
