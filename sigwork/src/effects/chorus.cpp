/*
 * Mixes a dry stereo sample with several copies of itself, read from a left and a right delay line
 * at taps that an LFO and a slow random drift keep moving. Each sample is written to the lines,
 * then the settings advance the shared modulation state, then the voices are read and panned, and
 * last the wet sum is toned and mixed. That order matters, because the reads count on their own
 * sample being in the line and on the phase, voice count and pan gains just advanced. Runs of
 * samples take a batched path while voice count and spread hold still, and otherwise go sample by
 * sample over the same state.
 */
#include "sigwork/effects/chorus.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

#include "phase_wrap.hpp"
#include "sigwork/dsp/cpu_features.hpp"
#include "sigwork/dsp/numeric.hpp"
#include "sigwork/dsp/one_pole.hpp"
#include "sigwork/dsp/random.hpp"
#include "time_fx_numeric.hpp"

namespace sigwork {
namespace {

// The seeds differ so that the two lines drift independently, and neither is zero because a
// xorshift generator never leaves a zero state.
constexpr std::uint32_t k_left_seed = 0x9e3779b9;
constexpr std::uint32_t k_right_seed = 0x85ebca6b;
// Tone cutoffs at or above this value bypass the low pass in finish.
constexpr float k_tone_off_hz = 20000.0f;
constexpr float k_max_drift_ms = 1.6f;

// Voice sines (see voice_sines) come from sin and cos of the LFO turn, carried from sample to
// sample by rotation and taken afresh at least every k_anchor_interval samples, and from the
// angle sum with each voice's offset for phase steps up to k_max_summed_step turns. Within
// those bounds the rotation drifts by less than 1e-13 (a few ulps a sample, rotations below
// k_max_rotation radians) and the angle sum adds the rounding of the voice phases (below 4
// turns) and of the products, under 2e-14: every value lies well inside k_sum_margin of the
// sine of the voice's own phase (sin and cos within an ulp).
constexpr std::uint32_t k_anchor_interval = 32;
constexpr double k_max_rotation = 0.01;
constexpr float k_max_summed_step = 1.0f;
constexpr double k_sum_margin = 0x1p-40;

// 0 at phase 0, +1 at 0.25, -1 at 0.75.
float triangle(double phase) noexcept {
  // For example, 0.375 gives 2 - 1.5 = 0.5 and 0.9 gives 3.6 - 4 = -0.4. A phase just below 1 may
  // round up to 1.0f as a float, which the last branch maps to 0, so the wrap stays continuous.
  const auto f = static_cast<float>(wrap_turns(phase));
  if (f < 0.25f) return 4.0f * f;
  if (f < 0.75f) return 2.0f - 4.0f * f;
  return 4.0f * f - 4.0f;
}

}  // namespace

// The right line takes its length from the left one, so line_left_ has to be declared first. At 48
// kHz a line gets 2160 + 4 samples, a drift target is held for 24000 samples, and the 10 ms and 20
// ms steps are 1/480 and 1/960. The floors keep the lengths and divisors usable at very low rates.
ChorusUnit::ChorusUnit(float sample_rate)
    : line_left_(std::max<std::size_t>(saturating_trunc<std::size_t>(0.045f * sample_rate) + 4, 2)),
      line_right_(line_left_.length()),
      hold_length_(std::max<std::uint32_t>(saturating_trunc<std::uint32_t>(0.5f * sample_rate), 1)),
      drift_coef_(1.0f - std::exp(-2.0f / (0.3f * sample_rate))),
      step_10ms_(1.0f / max_or_floor(0.01f * sample_rate, 1.0f)),
      step_20ms_(1.0f / max_or_floor(0.02f * sample_rate, 1.0f)),
      sample_rate_(sample_rate),
      avx2_(cpu_has_avx2()),
      avx512_(cpu_has_avx512()) {
  restart_drift();
}

void ChorusUnit::restart_drift() noexcept {
  drift_[0] = Drift{.state = k_left_seed};
  drift_[1] = Drift{.state = k_right_seed};
}

// Clears the audio and modulation state but keeps the values cached from settings, such as
// increment_ and taps_, which stay valid because they depend only on those settings and the fixed
// sample rate.
void ChorusUnit::reset() noexcept {
  line_left_.clear();
  line_right_.clear();
  lfo_phase_ = 0.0;
  // A NaN turn makes the next rotation NaN, which fails the range test in advance_turn and forces
  // a fresh sine and cosine.
  turn_ = std::numeric_limits<double>::quiet_NaN();
  tone_left_ = 0.0f;
  tone_right_ = 0.0f;
  tone_cutoff_ = k_tone_off_hz;
  tone_rate_ = 0.0f;
  tone_primed_ = false;
  // Zero marks a unit that has seen no sample yet: advance then adopts shape and voice count at
  // once instead of gliding or crossfading.
  voices_ = 0;
  restart_drift();
  // No running unit has zero voices, so this mismatch makes the next advance compute the pan
  // gains.
  pan_voices_ = 0;
  pan_spread_ = -1.0f;
  crossfade_ = 1.0f;
  shape_ = 0.0f;
  input_ramp_ = 0.0f;
}

// Draws a new random target every hold_length_ calls and smooths it through two one-pole stages,
// so the tap wanders without steps. Each call moves the state by one sample, so it must run once
// per line and sample.
float ChorusUnit::drift_offset(Drift& drift, float amount, float headroom) noexcept {
  drift.counter += 1;
  if (drift.counter >= hold_length_) {
    drift.counter = 0;
    drift.held = signed_unit_from_u32(xorshift32_next(drift.state));
  }
  drift.stage1 += (drift.held - drift.stage1) * drift_coef_;
  drift.stage2 += (drift.stage1 - drift.stage2) * drift_coef_;
  // Converts milliseconds to samples: at 48 kHz an amount of 0.5 scales stage2 by 0.5 * 1.6 * 48 =
  // 38.4 samples.
  const float offset = drift.stage2 * amount * k_max_drift_ms * sample_rate_ / 1000.0f;
  return clamp_or_low(offset, -headroom, headroom);
}

// Blends from the sine at shape_ 0 to the triangle at 1. From 1 upwards the sine argument is
// ignored, which lets voice_swings skip computing it.
float ChorusUnit::lfo(double phase, float sine) const noexcept {
  if (shape_ >= 1.0f) return triangle(phase);
  return triangle(phase) * shape_ + (1.0f - shape_) * sine;
}

// Voice k runs k phase steps ahead of voice 0. With 90 degrees the step is 0.25 turns, so voice 2
// is offset by pi. Entry 0 is not set because voice_sines takes voice 0 straight from the turn.
void ChorusUnit::set_voice_offsets(float phase_step) noexcept {
  for (unsigned k = 1; k < k_max_voices; ++k) {
    const double offset = 2.0 * std::numbers::pi * (static_cast<double>(k) * phase_step);
    offset_cos_[k] = std::cos(offset);
    offset_sin_[k] = std::sin(offset);
  }
}

// Brings turn_sin_ and turn_cos_ to the current lfo_phase_. They always belong to the angle in
// turn_, so after a stretch of skipped calls the difference is either small enough to rotate by or
// leads to a new anchor.
void ChorusUnit::advance_turn() noexcept {
  const double turn = 2.0 * std::numbers::pi * lfo_phase_;
  const double rotation = turn - turn_;
  since_anchor_ += 1;
  // The negated comparison also catches NaN. A phase wrap shows up as a rotation near -2 pi and
  // anchors here too, while a 1 Hz LFO at 48 kHz turns only about 0.00013 radians a sample and is
  // rotated.
  if (since_anchor_ >= k_anchor_interval || !(std::fabs(rotation) <= k_max_rotation)) {
    turn_sin_ = std::sin(turn);
    turn_cos_ = std::cos(turn);
    since_anchor_ = 0;
  } else {
    // Taylor series to the rotation^5 and ^6 terms: the rest stays below 1e-17.
    const double r2 = rotation * rotation;
    const double rotation_sin = rotation * (1.0 - r2 * (1.0 / 6.0) * (1.0 - r2 * (1.0 / 20.0)));
    const double rotation_cos =
        1.0 - r2 * 0.5 * (1.0 - r2 * (1.0 / 12.0) * (1.0 - r2 * (1.0 / 30.0)));
    // Kept in a local because the cosine update below still needs the old sine.
    const double rotated_sin = turn_sin_ * rotation_cos + turn_cos_ * rotation_sin;
    turn_cos_ = turn_cos_ * rotation_cos - turn_sin_ * rotation_sin;
    turn_sin_ = rotated_sin;
  }
  turn_ = turn;
}

// Gives the float sine of each voice's phase, cheaply from the angle sum where that is certain to
// round like the direct sine, and by std::sin otherwise. Only the first count entries are
// meaningful to callers. advance_turn must have run for the current phase.
ChorusUnit::VoiceValues ChorusUnit::voice_sines(int count, float phase_step) const noexcept {
  const bool offsets_apply = std::fabs(phase_step) <= k_max_summed_step;
#if defined(__GNUC__)
  // The angle sums of voices 1 .. 3, lane 0 the turn's sine itself; their roundings and
  // margin checks as one vector.
  using DoubleLanes = double __attribute__((vector_size(32)));
  const DoubleLanes turn_sin = {turn_sin_, turn_sin_, turn_sin_, turn_sin_};
  const DoubleLanes turn_cos = {turn_cos_, turn_cos_, turn_cos_, turn_cos_};
  const DoubleLanes offset_cos = {offset_cos_[0], offset_cos_[1], offset_cos_[2], offset_cos_[3]};
  const DoubleLanes offset_sin = {offset_sin_[0], offset_sin_[1], offset_sin_[2], offset_sin_[3]};
  // Index 0 picks lane 0 of the plain sine, and 5 to 7 pick lanes 1 to 3 of the angle sums, so the
  // unset offset entry 0 never reaches the result.
  const DoubleLanes sums =
      __builtin_shufflevector(turn_sin, turn_sin * offset_cos + turn_cos * offset_sin, 0, 5, 6, 7);
  const auto rounded = [](const DoubleLanes& a) { return __builtin_convertvector(a, FloatLanes); };
  VoiceValues sines = rounded(sums);
  // If the sum moved by the margin either way still rounds to the same float, the tiny error in
  // the sum cannot have changed the rounding.
  const MaskLanes sure =
      (rounded(sums - k_sum_margin) == sines) & (rounded(sums + k_sum_margin) == sines);
  // Mostly every lane is sure, and the loop would take no sine.
  const auto halves = std::bit_cast<std::array<std::uint64_t, 2>>(sure);
  if (offsets_apply && (halves[0] & halves[1]) == ~std::uint64_t{0}) return sines;
  for (int k = 0; k < count; ++k) {
    // Voice 0 uses no offset, so a large phase step does not invalidate its lane.
    if (sure[k] != 0 && (k == 0 || offsets_apply)) continue;
    const double phase = static_cast<double>(k) * phase_step + lfo_phase_;
    sines[k] = static_cast<float>(std::sin(2.0 * std::numbers::pi * phase));
  }
#else
  VoiceValues sines{};
  for (int k = 0; k < count; ++k) {
    const auto v = static_cast<std::size_t>(k);
    if (k == 0 || offsets_apply) {
      const double sum =
          k == 0 ? turn_sin_ : turn_sin_ * offset_cos_[v] + turn_cos_ * offset_sin_[v];
      const auto rounded = static_cast<float>(sum);
      // The same margin test as in the vector branch: a sum too close to a rounding boundary falls
      // through to the direct sine.
      if (static_cast<float>(sum - k_sum_margin) == rounded &&
          static_cast<float>(sum + k_sum_margin) == rounded) {
        sines[k] = rounded;
        continue;
      }
    }
    const double phase = static_cast<double>(k) * phase_step + lfo_phase_;
    sines[k] = static_cast<float>(std::sin(2.0 * std::numbers::pi * phase));
  }
#endif
  return sines;
}

// Returns each voice's tap position in samples before drift: the delay plus depth times the LFO
// value. A pure sine takes the vector path, and a pure triangle leaves the sines at zero since lfo
// does not use them.
ChorusUnit::VoiceValues ChorusUnit::voice_swings(int count, const Taps& taps) const noexcept {
  if (shape_ <= 0.0f) return voice_sines(count, taps.phase_step) * taps.depth + taps.delay;
  VoiceValues sines{};
  if (shape_ < 1.0f) sines = voice_sines(count, taps.phase_step);
  VoiceValues swing{};
  for (int k = 0; k < count; ++k) {
    const float value = lfo(static_cast<double>(k) * taps.phase_step + lfo_phase_, sines[k]);
    swing[k] = value * taps.depth + taps.delay;
  }
  return swing;
}

// Reads even voices from the left line and odd ones from the right, then pans each into both
// outputs. It changes no state, so process can call it twice for one sample during a crossfade.
StereoSample ChorusUnit::render_voices(std::uint8_t voices, const ChorusPanGains& gains,
                                       const Taps& taps) const noexcept {
  // Every tap position first: the sines are independent of the reads.
  const int count = std::clamp<int>(voices, 1, k_max_voices);
  const VoiceValues swing = voice_swings(count, taps);
  // A single voice reads both lines at the same swing, keeping the stereo image, and skips the
  // gains.
  if (voices <= 1) {
    return {line_left_.read_cubic(swing[0] + taps.drift_left),
            line_right_.read_cubic(swing[0] + taps.drift_right)};
  }
  // The reads gathered first, so that their interpolation runs as one vector.
  CubicReads reads;
  for (int k = 0; k < count; ++k) {
    const auto v = static_cast<std::size_t>(k);
    if (k % 2 == 0) {
      line_left_.gather_cubic(swing[v] + taps.drift_left, reads, k);
    } else {
      line_right_.gather_cubic(swing[v] + taps.drift_right, reads, k);
    }
  }
  const FloatLanes tap = reads.interpolate();
  StereoSample sum{};
  for (int k = 0; k < count; ++k) {
    const auto v = static_cast<std::size_t>(k);
    sum.left += tap[k] * gains[v].left;
    sum.right += tap[k] * gains[v].right;
  }
  return sum;
}

// Fades the input into the lines over 10 ms after a reset; at 48 kHz the first sample is scaled by
// 1/480. Non-finite products are stored as 0, so a bad input cannot linger in the lines and come
// back through later reads.
void ChorusUnit::write_input(StereoSample in) noexcept {
  if (input_ramp_ < 1.0f) input_ramp_ = min_or_ceiling(input_ramp_ + step_10ms_, 1.0f);
  line_left_.write(finite_or(in.left * input_ramp_, 0.0f));
  line_right_.write(finite_or(in.right * input_ramp_, 0.0f));
}

// Moves all modulation state on by one sample and returns the taps for it. Call it exactly once
// per sample, before rendering.
ChorusUnit::Taps ChorusUnit::advance(const FxSettings& s) noexcept {
  // Written as a negated equality so that a NaN rate counts as changed. Its increment is then not
  // finite and the phase simply holds until a usable rate arrives.
  if (!(s.chorus_rate == cached_rate_)) {
    cached_rate_ = s.chorus_rate;
    increment_ = static_cast<double>(s.chorus_rate) / sample_rate_;
  }
  if (std::isfinite(increment_)) {
    lfo_phase_ = wrap_turns(lfo_phase_ + increment_);
  }

  const float delay_ms = finite_or(s.chorus_delay, 0.0f);
  const float depth_ms = finite_or(s.chorus_depth, 0.0f);
  const float phase_deg = finite_or(s.chorus_phase, 0.0f);
  if (delay_ms != cached_delay_ || depth_ms != cached_depth_ || phase_deg != cached_phase_) {
    cached_delay_ = delay_ms;
    cached_depth_ = depth_ms;
    cached_phase_ = phase_deg;
    taps_.delay = sample_rate_ * delay_ms / 1000.0f;
    // Keeps swings at least one sample behind the write. With a 10 ms delay and 3 ms depth at 48
    // kHz, the delay is 480, the total headroom 479 and the depth 144, which leaves 335 for drift:
    // 480 - 144 - 335 = 1.
    headroom_total_ = max_or_floor(taps_.delay - 1.0f, 0.0f);
    taps_.depth = min_or_ceiling(sample_rate_ * depth_ms / 1000.0f, headroom_total_);
    taps_.phase_step = phase_deg / 360.0f;
    set_voice_offsets(taps_.phase_step);
  }
  // Drift goes into this copy only, so taps_ stays a pure function of the cached settings.
  Taps taps = taps_;
  if (s.chorus_drift > 0.0f && std::isfinite(s.chorus_drift)) {
    const float headroom = max_or_floor(headroom_total_ - taps.depth, 0.0f);
    taps.drift_left = drift_offset(drift_[0], s.chorus_drift, headroom);
    taps.drift_right = drift_offset(drift_[1], s.chorus_drift, headroom);
  }

  const float shape_target = s.chorus_shape == to_byte(LfoShape::Sine) ? 0.0f : 1.0f;
  // Later shape changes glide over 20 ms to avoid a jump in tap position.
  shape_ = voices_ == 0 ? shape_target : move_toward(shape_, shape_target, step_20ms_);

  const std::uint8_t voices = std::clamp<std::uint8_t>(s.chorus_voices, 1, k_max_voices);
  if (voices_ == 0) voices_ = voices;
  // A change that arrives during a crossfade waits. The comparison repeats every sample, so the
  // count requested when the fade ends is the one picked up.
  if (voices != voices_ && crossfade_ >= 1.0f) {
    previous_voices_ = voices_;
    voices_ = voices;
    crossfade_ = 0.0f;
  }

  const float spread = finite_or(s.chorus_spread, 0.0f);
  if (voices_ != pan_voices_ || spread != pan_spread_) {
    pan_ = chorus_voice_pan(voices_, spread);
    pan_voices_ = voices_;
    pan_spread_ = spread;
  }

  // A full triangle needs no sine, so the turn is left where it was.
  if (shape_ < 1.0f) advance_turn();
  return taps;
}

// Applies the optional tone low pass to the wet signal, then mixes it with the dry one: a mix of 0
// returns the input and 1 the wet signal.
StereoSample ChorusUnit::finish(StereoSample in, StereoSample wet, const FxSettings& s) noexcept {
  if (s.chorus_tone < k_tone_off_hz) {
    // reset sets tone_rate_ to 0, so the first filtered sample after it computes the coefficient.
    if (s.chorus_tone != tone_cutoff_ || sample_rate_ != tone_rate_) {
      tone_cutoff_ = s.chorus_tone;
      tone_rate_ = sample_rate_;
      tone_coef_ = one_pole_coefficient(s.chorus_tone, sample_rate_);
    }
    // Starting from the wet sample itself makes the first filtered output equal it, instead of
    // rising from zero or from an old state.
    if (!tone_primed_) {
      tone_left_ = normal_or_zero(wet.left);
      tone_right_ = normal_or_zero(wet.right);
      tone_primed_ = true;
    }
    tone_left_ = settled_or_zero(tone_left_ + (wet.left - tone_left_) * tone_coef_);
    tone_right_ = settled_or_zero(tone_right_ + (wet.right - tone_right_) * tone_coef_);
    wet = {tone_left_, tone_right_};
  } else {
    // While bypassed the filter state goes stale, so it has to be primed again on return.
    tone_primed_ = false;
  }

  return {in.left + (wet.left - in.left) * s.chorus_mix,
          in.right + (wet.right - in.right) * s.chorus_mix};
}

StereoSample ChorusUnit::process(StereoSample in, const FxSettings& s) noexcept {
  write_input(in);
  const Taps taps = advance(s);
  StereoSample wet = render_voices(voices_, pan_, taps);
  if (crossfade_ < 1.0f) {
    // Stepped before use, so the old voices are still present in the first faded sample and gone
    // once the value reaches 1.
    crossfade_ = min_or_ceiling(crossfade_ + step_10ms_, 1.0f);
    // The outgoing voices have no cached gains. They are panned with the spread that advance has
    // just stored, so both sets follow the current setting.
    const StereoSample before =
        render_voices(previous_voices_, chorus_voice_pan(previous_voices_, pan_spread_), taps);
    wet.left = before.left + (wet.left - before.left) * crossfade_;
    wet.right = before.right + (wet.right - before.right) * crossfade_;
  }
  return finish(in, wet, s);
}

// Tells whether the whole run keeps one voice count and spread with no crossfade running or
// starting. Then pan_ is the same for every sample and run_standing can apply it after the loop.
// Other settings may vary within the run.
bool ChorusUnit::voices_stand(std::span<const FxSettings* const> settings) const noexcept {
  if (settings.empty() || crossfade_ < 1.0f) return false;
  const auto voices_of = [](const FxSettings& s) {
    return std::clamp<std::uint8_t>(s.chorus_voices, 1, k_max_voices);
  };
  // The first sample of a run after a reset takes its voice count as it is.
  const std::uint8_t voices = voices_ != 0 ? voices_ : voices_of(*settings[0]);
  const float spread = finite_or(settings[0]->chorus_spread, 0.0f);
  const auto stands = [&](const FxSettings& s) {
    return voices_of(s) == voices && finite_or(s.chorus_spread, 0.0f) == spread;
  };
  // The samples of a run mostly share the first one's settings.
  return stands(*settings[0]) &&
         std::all_of(settings.begin() + 1, settings.end(),
                     [&](const FxSettings* s) { return s == settings[0] || stands(*s); });
}

// Processes at most k_max_run samples, limited by the shortest span; output beyond that is left
// untouched, so longer blocks must be split by the caller.
void ChorusUnit::process_run(std::span<const StereoSample> in,
                             std::span<const FxSettings* const> settings,
                             std::span<StereoSample> out) noexcept {
  const std::size_t count = std::min({in.size(), settings.size(), out.size(), k_max_run});
  // An empty run also lands here and does nothing, so run_standing can rely on having at least one
  // sample.
  if (!voices_stand(settings.first(count))) {
    for (std::size_t i = 0; i < count; ++i) out[i] = process(in[i], *settings[i]);
    return;
  }
  if (avx512_) {
    run_standing_avx512(in.first(count), settings.first(count), out.first(count));
  } else if (avx2_) {
    run_standing_avx2(in.first(count), settings.first(count), out.first(count));
  } else {
    run_standing(in.first(count), settings.first(count), out.first(count));
  }
}

SIGWORK_AVX512_CLONE void ChorusUnit::run_standing_avx512(
    std::span<const StereoSample> in, std::span<const FxSettings* const> settings,
    std::span<StereoSample> out) noexcept {
  run_standing(in, settings, out);
}

SIGWORK_AVX2_CLONE void ChorusUnit::run_standing_avx2(std::span<const StereoSample> in,
                                                      std::span<const FxSettings* const> settings,
                                                      std::span<StereoSample> out) noexcept {
  run_standing(in, settings, out);
}

// Flattened, so that the steps of each sample (advance, the sines) run inline in the loop
// with their values in registers; compilers without the attribute ignore it.
[[gnu::flatten]] void ChorusUnit::run_standing(std::span<const StereoSample> in,
                                               std::span<const FxSettings* const> settings,
                                               std::span<StereoSample> out) noexcept {
  // Gives the results of process in separate passes: modulation, line reads and writes, panning,
  // then finish. This works because advance never touches the lines and finish depends on neither.
  const std::size_t count = in.size();
  // render_voices's reads: read k from the left line for even k, at voice k's tap or, for a
  // single voice, at voice 0's on both lines.
  std::array<std::array<float, k_max_run>, k_max_voices> delays;
  std::uint8_t voices = 0;
  write_input(in[0]);
  for (std::size_t i = 0; i < count; ++i) {
    const Taps taps = advance(*settings[i]);
    voices = voices_;
    const VoiceValues swing = voice_swings(voices, taps);
    if (voices <= 1) {
      delays[0][i] = swing[0] + taps.drift_left;
      delays[1][i] = swing[0] + taps.drift_right;
      continue;
    }
    for (std::size_t k = 0; k < voices; ++k) {
      delays[k][i] = swing[k] + (k % 2 == 0 ? taps.drift_left : taps.drift_right);
    }
  }
  // A single voice still needs two reads, one per line.
  const std::size_t reads = std::max<std::size_t>(voices, 2);
  const auto line = [&](std::size_t k) -> const DelayLine& {
    return k % 2 == 0 ? line_left_ : line_right_;
  };
  // Sample i reads after its own write: the run's reads follow the first write and, where
  // they all reach behind the writes after it, are made at once.
  std::array<std::array<float, k_max_run>, k_max_voices> tap;
  // A tap 2 samples back at sample 10 needs sample 8 of this same run, which is not in the line
  // yet. One such tap on either line sends the whole run to the interleaved path.
  bool behind = true;
  for (std::size_t k = 0; k < reads; ++k) {
    behind &= line(k).run_reads_behind_writes(std::span(delays[k]).first(count));
  }
  if (behind) {
    static_assert(k_max_run <= DelayLine::k_max_run_reads);
    for (std::size_t k = 0; k < reads; ++k) {
      line(k).read_cubic_run(std::span(delays[k]).first(count), tap[k]);
    }
    for (std::size_t i = 1; i < count; ++i) write_input(in[i]);
  } else {
    for (std::size_t i = 0; i < count; ++i) {
      if (i > 0) write_input(in[i]);
      for (std::size_t k = 0; k < reads; ++k) tap[k][i] = line(k).read_cubic(delays[k][i]);
    }
  }
  // render_voices's sums, in the same order of voices.
  std::array<float, k_max_run> left{};
  std::array<float, k_max_run> right{};
  // Copied without gains, as in render_voices, so both paths agree for a single voice.
  if (voices <= 1) {
    std::copy_n(tap[0].begin(), count, left.begin());
    std::copy_n(tap[1].begin(), count, right.begin());
  } else {
    for (std::size_t v = 0; v < voices; ++v) {
      for (std::size_t i = 0; i < count; ++i) {
        left[i] += tap[v][i] * pan_[v].left;
        right[i] += tap[v][i] * pan_[v].right;
      }
    }
  }
  // Runs in sample order because the tone filter carries its state from one sample to the next.
  for (std::size_t i = 0; i < count; ++i) out[i] = finish(in[i], {left[i], right[i]}, *settings[i]);
}

// Gives constant-power pan gains, or all zeros for no voices.
ChorusPanGains chorus_voice_pan(std::uint8_t voices, float spread) noexcept {
  ChorusPanGains gains{};
  if (voices == 0) return gains;
  if (voices == 1) {
    const float unity = std::sqrt(2.0f) * 0.70710677f;
    gains[0] = {unity, unity};
    return gains;
  }
  // Each voice has power g squared, so the total is 2 for any count, matching a single voice at
  // about 1 on both sides. For 4 voices g is about 0.707.
  const float g = std::sqrt(2.0f / static_cast<float>(voices));
  const unsigned count = std::min<unsigned>(voices, ChorusUnit::k_max_voices);
  for (unsigned k = 0; k < count; ++k) {
    // Maps positions -1 to 1 onto 0 to a quarter circle: -1 is fully left, 0 equal in both, 1
    // fully right.
    const float angle =
        (chorus_voice_spread(voices, k, spread) + 1.0f) * std::numbers::pi_v<float> / 4.0f;
    gains[k] = {g * std::cos(angle), g * std::sin(angle)};
  }
  return gains;
}

// Spaces the voices evenly from -spread to +spread: three voices at spread 1 sit at -1, 0 and 1.
// The early return avoids dividing by zero for one voice.
float chorus_voice_spread(std::uint8_t voices, unsigned index, float spread) noexcept {
  if (voices < 2) return 0.0f;
  return spread * (2.0f * static_cast<float>(index) / static_cast<float>(voices - 1) - 1.0f);
}

}  // namespace sigwork
