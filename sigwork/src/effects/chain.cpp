#include "sigwork/effects/chain.hpp"

#include <algorithm>
#include <atomic>
#include <type_traits>

#include "sigwork/dsp/numeric.hpp"

namespace sigwork {

namespace {

// The field whose mix gates the slot of each kind: at or below 0 the slot is idle (NaN does
// not idle it). The distortion applies its own mix and is never gated.
constexpr std::array<float FxSettings::*, k_effect_kind_count> k_gate_mix{
    &FxSettings::fxfilter_mix, nullptr,
    &FxSettings::chorus_mix,   &FxSettings::flanger_mix,
    &FxSettings::delay_mix,    &FxSettings::reverb_mix,
    &FxSettings::eq_mix,       &FxSettings::rotary_mix};

// Calls visit with `kind` as a compile-time constant (std::integral_constant); an out-of-range
// value calls nothing.
template <typename Visit>
void visit_kind(EffectKind kind, Visit&& visit) noexcept {
  using K = EffectKind;
  switch (kind) {
    case K::Filter:
      return visit(std::integral_constant<K, K::Filter>{});
    case K::Distortion:
      return visit(std::integral_constant<K, K::Distortion>{});
    case K::Chorus:
      return visit(std::integral_constant<K, K::Chorus>{});
    case K::Flanger:
      return visit(std::integral_constant<K, K::Flanger>{});
    case K::Delay:
      return visit(std::integral_constant<K, K::Delay>{});
    case K::Reverb:
      return visit(std::integral_constant<K, K::Reverb>{});
    case K::Eq:
      return visit(std::integral_constant<K, K::Eq>{});
    case K::Rotary:
      return visit(std::integral_constant<K, K::Rotary>{});
  }
}

// run_slot's crossfade at a fade of 1 (its input ramp done): the signal plus what the unit
// changed in it.
void add_at_full_level(StereoSample& signal, StereoSample wet) noexcept {
  signal.left += wet.left - signal.left;
  signal.right += wet.right - signal.right;
}

// run_steady for a unit with a run form: the unit takes the run in one call.
template <typename Unit>
void run_whole(Unit& unit, std::span<StereoSample> signal,
               std::span<const FxSettings* const> settings) noexcept {
  static_assert(FxChain::k_max_block <= Unit::k_max_run);
  std::array<StereoSample, FxChain::k_max_block> wet;
  unit.process_run(signal, settings, std::span(wet).first(signal.size()));
  for (std::size_t i = 0; i < signal.size(); ++i) add_at_full_level(signal[i], wet[i]);
}

// The filter's mix, kept in 0..1 (non-finite counts as 0) so that no mix value can amplify
// the signal.
float filter_mix(const FxSettings& s) noexcept {
  return std::clamp(finite_or(s.fxfilter_mix, 0.0f), 0.0f, 1.0f);
}

// The filter's output at its mix.
float mixed_filter(float dry, float filtered, float mix) noexcept {
  return dry + (filtered - dry) * mix;
}

// True when sample i of a run tunes the filter as sample i - 1 did: tuning twice with the same
// values makes the same coefficients, so the second tune can go. Values compare with == as
// the filter's cache does (a NaN stands only as part of the same settings object).
bool filter_tuning_stands(std::span<const FxSettings* const> settings, std::size_t i) noexcept {
  if (i == 0) return false;
  const FxSettings& now = *settings[i];
  const FxSettings& before = *settings[i - 1];
  return &now == &before ||
         (now.fxfilter_cutoff == before.fxfilter_cutoff && now.fxfilter_res == before.fxfilter_res);
}

}  // namespace

FxChain::FxChain(float sample_rate)
    : chorus_(sample_rate),
      flanger_(sample_rate),
      delay_(sample_rate, k_max_delay_time),
      reverb_(sample_rate),
      rotary_(sample_rate),
      eq_(sample_rate),
      sample_rate_(sample_rate),
      step_(1.0f / (0.01f * max_or_floor(sample_rate, 1.0f))) {}

void FxChain::reset() noexcept {
  for (std::size_t k = 0; k < k_effect_kind_count; ++k) reset_unit(static_cast<EffectKind>(k));
  running_ = {};
  fade_ = {};
  input_ramp_ = {};
}

void FxChain::reset_unit(EffectKind kind) noexcept {
  switch (kind) {
    case EffectKind::Filter:
      filter_.reset();
      break;
    case EffectKind::Distortion:
      distortion_.reset();
      break;
    case EffectKind::Chorus:
      chorus_.reset();
      break;
    case EffectKind::Flanger:
      flanger_.reset();
      break;
    case EffectKind::Delay:
      delay_.reset();
      break;
    case EffectKind::Reverb:
      reverb_.reset();
      break;
    case EffectKind::Eq:
      eq_.reset();
      break;
    case EffectKind::Rotary:
      rotary_.reset();
      break;
  }
}

void FxChain::update_enable_edges(const FxEnables& enables, const FxOrder& order) noexcept {
  for (std::size_t k = 0; k < k_effect_kind_count; ++k) {
    turned_on_[k] = enables[k] && (turned_on_[k] || !enabled_[k]);
  }
  enabled_ = enables;
  order_ = order;
}

void FxChain::update_from_params(const FxParams& params) noexcept {
  update_enable_edges(params.enables(), params.chain_order());
  reverb_.set_predelay(params.reverb.pre.value());
  FxLiveValues& live = *params.live_values;
  live[0].store(static_cast<float>(rotary_.horn_angle()), std::memory_order_relaxed);
  live[1].store(static_cast<float>(rotary_.drum_angle()), std::memory_order_relaxed);
}

template <EffectKind Kind>
StereoSample FxChain::process_kind(StereoSample in, const FxSettings& s) noexcept {
  if constexpr (Kind == EffectKind::Filter) {
    const float mix = filter_mix(s);
    // Asked first: the right filter may have to take the left one's state before this step.
    const bool mono = filter_.runs_mono(in);
    filter_.left().set_mode(s.fxfilter_mode);
    const float wl =
        filter_.left().process(in.left, s.fxfilter_cutoff, s.fxfilter_res, sample_rate_);
    const float left = mixed_filter(in.left, wl, mix);
    if (mono) return {left, left};
    filter_.right().set_mode(s.fxfilter_mode);
    const float wr =
        filter_.right().process(in.right, s.fxfilter_cutoff, s.fxfilter_res, sample_rate_);
    return {left, mixed_filter(in.right, wr, mix)};
  } else if constexpr (Kind == EffectKind::Distortion) {
    if (distortion_.runs_mono(in)) {
      const float out = distortion_.left().process(in.left, s, sample_rate_);
      return {out, out};
    }
    const std::array<float, 2> out =
        DistortionUnit::process_pair(distortion_.both(), {in.left, in.right}, s, sample_rate_);
    return {out[0], out[1]};
  } else if constexpr (Kind == EffectKind::Chorus) {
    return chorus_.process(in, s);
  } else if constexpr (Kind == EffectKind::Flanger) {
    return flanger_.process(in, s);
  } else if constexpr (Kind == EffectKind::Delay) {
    return delay_.process(in, s);
  } else if constexpr (Kind == EffectKind::Reverb) {
    return reverb_.process(in, s);
  } else if constexpr (Kind == EffectKind::Eq) {
    return eq_.process(in, s);
  } else {
    static_assert(Kind == EffectKind::Rotary);
    return rotary_.process(in, s);
  }
}

StereoSample FxChain::process_unit(EffectKind kind, StereoSample in, const FxSettings& s) noexcept {
  StereoSample out = in;
  visit_kind(kind, [&](auto k) { out = process_kind<decltype(k)::value>(in, s); });
  return out;
}

bool FxChain::run_distortion_mono(std::span<const FxSettings* const> settings,
                                  std::span<StereoSample> signal) noexcept {
  static_assert(k_max_block <= DistortionUnit::k_max_run);
  if (signal.empty() ||
      !std::all_of(signal.begin(), signal.end(), [](StereoSample s) { return s.is_mono(); })) {
    return false;
  }
  // A mono input leaves the pair as it is, so asking once stands for asking every sample.
  if (!distortion_.runs_mono(signal[0])) return false;
  std::array<float, k_max_block> in;
  std::array<float, k_max_block> wet;
  const std::size_t frames = signal.size();
  for (std::size_t i = 0; i < frames; ++i) in[i] = signal[i].left;
  distortion_.left().process_run(std::span<const float>(in).first(frames), settings, sample_rate_,
                                 std::span<float>(wet).first(frames));
  for (std::size_t i = 0; i < frames; ++i) add_at_full_level(signal[i], {wet[i], wet[i]});
  return true;
}

void FxChain::run_filter(std::span<const FxSettings* const> settings,
                         std::span<StereoSample> signal) noexcept {
  const std::size_t frames = signal.size();
  StateVariableFilter& left = filter_.left();
  std::size_t i = 0;
  // is_mono asked first: for a mono sample runs_mono changes nothing.
  while (i < frames && signal[i].is_mono() && filter_.runs_mono(signal[i])) {
    const FxSettings& s = *settings[i];
    if (!filter_tuning_stands(settings, i)) {
      left.tune(s.fxfilter_cutoff, s.fxfilter_res, sample_rate_);
    }
    left.set_mode(s.fxfilter_mode);
    const float mix = filter_mix(s);
    // The mono samples up to the next settings object tune, select and mix as this one does.
    // They step a local copy that no out-of-line call sees, so its state stays in registers.
    StateVariableFilter f = left;
    do {
      const float wet = mixed_filter(signal[i].left, f.select(f.advance(signal[i].left)), mix);
      add_at_full_level(signal[i], {wet, wet});
      ++i;
    } while (i < frames && settings[i] == &s && signal[i].is_mono());
    left = f;
  }
  if (i == frames) return;
  // Brings the right filter up to the left one's state; both run from here to the reset.
  filter_.runs_mono(signal[i]);
  StateVariableFilter& right = filter_.right();
  while (i < frames) {
    const FxSettings& s = *settings[i];
    if (!filter_tuning_stands(settings, i)) {
      left.tune(s.fxfilter_cutoff, s.fxfilter_res, sample_rate_);
      right.tune(s.fxfilter_cutoff, s.fxfilter_res, sample_rate_);
    }
    left.set_mode(s.fxfilter_mode);
    right.set_mode(s.fxfilter_mode);
    const float mix = filter_mix(s);
    StateVariableFilter fl = left;
    StateVariableFilter fr = right;
    do {
      const StereoSample in = signal[i];
      add_at_full_level(signal[i], {mixed_filter(in.left, fl.select(fl.advance(in.left)), mix),
                                    mixed_filter(in.right, fr.select(fr.advance(in.right)), mix)});
      ++i;
    } while (i < frames && settings[i] == &s);
    left = fl;
    right = fr;
  }
}

template <EffectKind Kind>
void FxChain::run_steady_kind(std::span<StereoSample> signal,
                              std::span<const FxSettings* const> settings) noexcept {
  if constexpr (Kind == EffectKind::Distortion) {
    if (run_distortion_mono(settings, signal)) return;
  }
  if constexpr (Kind == EffectKind::Filter) {
    return run_filter(settings, signal);
  }
  if constexpr (Kind == EffectKind::Chorus) {
    return run_whole(chorus_, signal, settings);
  }
  if constexpr (Kind == EffectKind::Reverb) {
    return run_whole(reverb_, signal, settings);
  }
  if constexpr (Kind == EffectKind::Eq) {
    return run_whole(eq_, signal, settings);
  }
  if constexpr (Kind == EffectKind::Rotary) {
    return run_whole(rotary_, signal, settings);
  }
  if constexpr (Kind == EffectKind::Flanger) {
    return run_whole(flanger_, signal, settings);
  }
  if constexpr (Kind == EffectKind::Delay) {
    return run_whole(delay_, signal, settings);
  }
  for (std::size_t i = 0; i < signal.size(); ++i) {
    add_at_full_level(signal[i], process_kind<Kind>(signal[i], *settings[i]));
  }
}

void FxChain::run_steady(EffectKind kind, std::span<StereoSample> signal,
                         std::span<const FxSettings* const> settings) noexcept {
  turned_on_[index(kind)] = false;
  visit_kind(kind, [&](auto k) { run_steady_kind<decltype(k)::value>(signal, settings); });
}

void FxChain::run_slot(EffectKind kind, StereoSample& signal, const FxSettings& settings) noexcept {
  const std::size_t k = index(kind);
  const float FxSettings::*gate = k_gate_mix[k];
  if (gate != nullptr && settings.*gate <= 0.0f) {
    running_[k] = false;
    fade_[k] = 0.0f;
    return;
  }
  if (!running_[k]) {
    if (!enabled_[k]) return;
    // Starting: no old state; a unit switched on fades in, one that was only idle for a
    // zero mix comes back at full level and relies on its input ramp.
    reset_unit(kind);
    input_ramp_[k] = 0.0f;
    running_[k] = true;
    fade_[k] = kind == EffectKind::Distortion || turned_on_[k] ? 0.0f : 1.0f;
  }
  turned_on_[k] = false;

  const float target = enabled_[k] ? 1.0f : 0.0f;
  fade_[k] =
      target > fade_[k] ? std::min(fade_[k] + step_, target) : std::max(fade_[k] - step_, target);
  if (fade_[k] == 0.0f) {
    running_[k] = false;
    return;
  }

  StereoSample unit_in = signal;
  if (input_ramp_[k] < 1.0f) {
    unit_in = {signal.left * input_ramp_[k], signal.right * input_ramp_[k]};
    input_ramp_[k] = std::min(input_ramp_[k] + step_, 1.0f);
  }
  // The slot adds what the unit changed in its (ramped) input. Once the ramp is done
  // this is the plain crossfade signal + (wet - signal) * fade; while it runs, the part
  // of the signal that the unit was not yet given passes around it, so a restart does
  // not mute the chain for 10 ms (the unit's output holds its own dry share).
  const StereoSample wet = process_unit(kind, unit_in, settings);
  signal.left += (wet.left - unit_in.left) * fade_[k];
  signal.right += (wet.right - unit_in.right) * fade_[k];
}

StereoSample FxChain::run_slots(float x, const FxSettings& settings) noexcept {
  StereoSample signal{x, x};
  const FxOrder order = order_;
  for (const EffectKind kind : order) run_slot(kind, signal, settings);
  return signal;
}

void FxChain::run_block(std::span<const float> in, std::span<const FxSettings* const> settings,
                        std::span<StereoSample> out) noexcept {
  const std::size_t frames = std::min({in.size(), settings.size(), out.size(), k_max_block});
  for (std::size_t i = 0; i < frames; ++i) out[i] = {in[i], in[i]};
  const FxOrder order = order_;
  for (const EffectKind kind : order) {
    const std::size_t k = index(kind);
    // A slot neither running nor enabled stays so (its fade is 0 already).
    if (!running_[k] && !enabled_[k]) continue;
    const float FxSettings::*gate = k_gate_mix[k];
    std::size_t gated = 0;
    for (std::size_t i = 0; gate != nullptr && i < frames; ++i) {
      if (settings[i]->*gate <= 0.0f) ++gated;
    }
    if (gated == frames) {
      running_[k] = false;
      fade_[k] = 0.0f;
      continue;
    }
    // Running at full level with the input ramp done, and no sample gated: every sample of
    // run_slot is the unit's step and the crossfade at a fade of 1, which stays 1.
    if (gated == 0 && running_[k] && enabled_[k] && fade_[k] == 1.0f && input_ramp_[k] >= 1.0f) {
      run_steady(kind, out.first(frames), settings.first(frames));
      continue;
    }
    for (std::size_t i = 0; i < frames; ++i) run_slot(kind, out[i], *settings[i]);
  }
}

}  // namespace sigwork
