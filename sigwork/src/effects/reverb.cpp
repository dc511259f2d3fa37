/*
 * Runs Room, Hall and Plate engines behind a shared stereo pre-delay and mixes their sum with the
 * dry input. For each sample, process() smooths the settings and moves the engine weights,
 * refreshes coefficients if they are due, passes the input through the pre-delay, runs the active
 * engines and applies width and mix. Weights scale the engines' inputs, so a deselected engine
 * rings out before it is switched off. process_run() batches samples when the Hall alone is
 * running and otherwise calls process(); both paths advance the same state, so calls to them can
 * be mixed.
 */
#include "sigwork/effects/reverb.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include "sigwork/dsp/cpu_features.hpp"
#include "sigwork/dsp/numeric.hpp"
#include "time_fx_numeric.hpp"

namespace sigwork {
namespace {

// An engine that has faded out is switched off once its output stays below this sum of
// magnitudes for 0.1 s.
constexpr float k_silence_threshold = 1e-5f;
constexpr float k_update_threshold = 1e-4f;
// Samples between checks for moved settings, which bounds how often the engines' coefficients are
// recomputed.
constexpr std::uint32_t k_update_period = 32;

// A setting in 0..1, or the current value when the setting is not finite.
float unit_setting(float setting, float current) noexcept {
  return std::isfinite(setting) ? std::clamp(setting, 0.0f, 1.0f) : current;
}

}  // namespace

// At 48 kHz the type and pre-delay fades take 960 samples each and the silence limit is 4800. The
// right line copies the left's length, so the left has to be initialised first.
ReverbUnit::ReverbUnit(float sample_rate)
    : avx2_(cpu_has_avx2()),
      room_(sample_rate),
      hall_(sample_rate),
      plate_(sample_rate),
      predelay_left_(std::max<std::size_t>(
          saturating_trunc<std::size_t>(k_max_predelay_s * sample_rate) + 8, 2)),
      predelay_right_(predelay_left_.length()),
      sample_rate_(sample_rate),
      smoothing_(1.0f - std::exp(-1.0f / (0.05f * sample_rate))),
      type_step_(1.0f / (0.02f * sample_rate)),
      predelay_step_(1.0f / (0.02f * sample_rate)),
      silence_limit_(saturating_trunc<std::uint32_t>(0.1f * sample_rate)) {
  predelay_quiet_ = predelay_left_.length() + 1;  // the lines start zeroed
}

void ReverbUnit::reset() noexcept {
  room_.clear();
  hall_.clear();
  plate_.clear();
  predelay_left_.clear();
  predelay_right_.clear();
  predelay_quiet_ = predelay_left_.length() + 1;
  // The next sample then jumps straight to its settings instead of gliding from the old ones. The
  // pre-delay target is kept.
  first_run_ = true;
}

// Only the target changes here; predelayed() fades over to it. At 48 kHz, 0.02 s gives 960
// samples. A value that is not finite leaves the target as it was.
void ReverbUnit::set_predelay(float seconds) noexcept {
  if (!std::isfinite(seconds)) return;
  const double samples =
      std::round(static_cast<double>(std::clamp(seconds, 0.0f, k_max_predelay_s)) * sample_rate_);
  const auto longest = static_cast<std::uint32_t>(predelay_left_.length() - 4);
  target_delay_ = std::min(saturating_trunc<std::uint32_t>(samples), longest);
}

ReverbEngineGain ReverbUnit::update(ReverbType type) noexcept {
  switch (type) {
    case ReverbType::Hall:
      return hall_.update(size_, damp_, sample_rate_);
    case ReverbType::Plate:
      return plate_.update(size_, damp_, sample_rate_);
    case ReverbType::Room:
      break;
  }
  // Anything but Hall or Plate lands on the Room, here and in the two switches below.
  return room_.update(size_, damp_, sample_rate_);
}

void ReverbUnit::clear_engine(ReverbType type) noexcept {
  switch (type) {
    case ReverbType::Hall:
      hall_.clear();
      return;
    case ReverbType::Plate:
      plate_.clear();
      return;
    case ReverbType::Room:
      break;
  }
  room_.clear();
}

// The Hall takes both channels; the Plate and the Room take their mean.
StereoSample ReverbUnit::run_engine(ReverbType type, StereoSample in) noexcept {
  switch (type) {
    case ReverbType::Hall:
      return hall_.process(in.left, in.right);
    case ReverbType::Plate:
      return plate_.process((in.left + in.right) * 0.5f);
    case ReverbType::Room:
      break;
  }
  return room_.process((in.left + in.right) * 0.5f);
}

bool ReverbUnit::resting_room(std::size_t selected) const noexcept {
  // The pre-delay lines hold only zeros and no delay change is due; the Room alone runs, at full
  // weight and at rest.
  for (std::size_t i = 0; i < k_types; ++i) {
    if (active_[i] != (i == selected)) return false;
  }
  // Each condition rules out work the full path would still have to do: a line write, a pre-delay
  // fade, a weight step or a silence count to clear.
  return selected == index(ReverbType::Room) && predelay_quiet_ > predelay_left_.length() &&
         predelay_fade_ >= 1.0f && target_delay_ == current_delay_ && weight_[selected] == 1.0f &&
         silence_[selected] == 0 && room_.at_rest();
}

float ReverbUnit::read_predelay(const DelayLine& line, std::uint32_t delay) const noexcept {
  // Clamping to the last slot keeps the read inside the line.
  return line.read(std::min<std::uint64_t>(delay, line.length() - 1));
}

// The per-sample steps are inline: a run steps them for each of its samples.
inline void ReverbUnit::smooth(const FxSettings& s) noexcept {
  // A setting that is not finite stands in as the current value, so the difference is 0 and
  // nothing moves.
  size_ += smoothing_ * (unit_setting(s.reverb_size, size_) - size_);
  damp_ += smoothing_ * (unit_setting(s.reverb_damp, damp_) - damp_);
}

// Prepares the state for one sample. It has to run before settings_moved(), which compares the
// values smoothed here.
void ReverbUnit::begin_sample(const FxSettings& s, std::size_t selected) noexcept {
  if (first_run_) {
    first_run_ = false;
    size_ = unit_setting(s.reverb_size, size_);
    damp_ = unit_setting(s.reverb_damp, damp_);
    weight_ = {};
    weight_[selected] = 1.0f;
    active_ = {};
    active_[selected] = true;
    silence_ = {};
    predelay_fade_ = 1.0f;
    current_delay_ = target_delay_;
    previous_delay_ = target_delay_;
    // Every engine gets coefficients here, not just the selected one, so applied_size_ and
    // applied_damp_ hold for all of them.
    for (std::size_t i = 0; i < k_types; ++i) update(static_cast<ReverbType>(i));
    applied_size_ = size_;
    applied_damp_ = damp_;
    update_counter_ = 0;
  } else {
    smooth(s);
  }

  for (std::size_t i = 0; i < k_types; ++i) {
    // In a plain switch one weight falls as the other rises by the same step, so they cross
    // linearly.
    weight_[i] = move_toward(weight_[i], i == selected ? 1.0f : 0.0f, type_step_);
  }

  // An engine that was switched off still holds its old tail and has missed the updates given to
  // active engines, so it is cleared and updated before it runs again. One that is still ringing
  // out keeps its state.
  if (!active_[selected]) {
    clear_engine(static_cast<ReverbType>(selected));
    active_[selected] = true;
    silence_[selected] = 0;
    update(static_cast<ReverbType>(selected));
  }
}

inline bool ReverbUnit::settings_moved() noexcept {
  update_counter_ += 1;
  if (update_counter_ < k_update_period) return false;
  update_counter_ = 0;
  // The comparison is with the values last applied, not last checked, so slow drift adds up:
  // moving 0.00006 per check passes the first time and triggers at the second, at 0.00012.
  if (!(std::fabs(size_ - applied_size_) > k_update_threshold ||
        std::fabs(damp_ - applied_damp_) > k_update_threshold)) {
    return false;
  }
  applied_size_ = size_;
  applied_damp_ = damp_;
  return true;
}

void ReverbUnit::update_active() noexcept {
  for (std::size_t i = 0; i < k_types; ++i) {
    if (active_[i]) update(static_cast<ReverbType>(i));
  }
}

inline StereoSample ReverbUnit::predelayed(StereoSample stored, bool zeros_in) noexcept {
  // Once more zeros than the line's length have been written, both lines are all zero and another
  // zero would change nothing, so the write is skipped.
  if (!zeros_in || predelay_quiet_ <= predelay_left_.length()) {
    predelay_left_.write(stored.left);
    predelay_right_.write(stored.right);
  }
  predelay_quiet_ = zeros_in ? std::min(predelay_quiet_ + 1, predelay_left_.length() + 1) : 0;
  // A new target waits until the running fade ends, so no more than two delays are ever mixed.
  // Changes made during a fade collapse into the latest target.
  if (predelay_fade_ >= 1.0f && target_delay_ != current_delay_) {
    previous_delay_ = current_delay_;
    current_delay_ = target_delay_;
    predelay_fade_ = 0.0f;
  }
  // A delay of 0 reads back the sample just stored.
  StereoSample pre = current_delay_ == 0
                         ? stored
                         : StereoSample{read_predelay(predelay_left_, current_delay_),
                                        read_predelay(predelay_right_, current_delay_)};
  if (predelay_fade_ < 1.0f) {
    // The fade steps before it is used, so its last sample has f = 1 and takes the new delay
    // alone.
    predelay_fade_ = std::min(predelay_fade_ + predelay_step_, 1.0f);
    const float f = predelay_fade_;
    pre.left = f * pre.left + (1.0f - f) * read_predelay(predelay_left_, previous_delay_);
    pre.right = f * pre.right + (1.0f - f) * read_predelay(predelay_right_, previous_delay_);
  }
  return pre;
}

// Width scales the side signal, and makeup raises the level as the image narrows, up to 1.2 at
// width 0. A sum of 1 and 0 at width 0.5 has mid 0.5, side 0.25 and makeup 1.1, giving 0.825 and
// 0.275. A width that is not finite counts as 1.
inline StereoSample ReverbUnit::wet_mix(StereoSample in, StereoSample sum,
                                        const FxSettings& s) noexcept {
  const float width = std::isfinite(s.reverb_width) ? std::clamp(s.reverb_width, 0.0f, 1.0f) : 1.0f;
  const float mid = (sum.left + sum.right) * 0.5f;
  const float side = (sum.left - sum.right) * 0.5f * width;
  const float makeup = (1.0f - width) * 0.2f + 1.0f;
  const float wet_left = normal_or_zero((mid + side) * makeup);
  const float wet_right = normal_or_zero((mid - side) * makeup);
  return {in.left + (wet_left - in.left) * s.reverb_mix,
          in.right + (wet_right - in.right) * s.reverb_mix};
}

StereoSample ReverbUnit::process(StereoSample in, const FxSettings& s) noexcept {
  const std::size_t selected = index(static_cast<ReverbType>(s.reverb_type));
  begin_sample(s, selected);
  if (settings_moved()) update_active();

  // Values that are not finite enter the lines as 0, because one NaN would circulate in the
  // feedback loops. The dry part of the mix still uses the input as it came.
  const StereoSample stored{finite_or(in.left, 0.0f), finite_or(in.right, 0.0f)};
  // The bits are compared so that only +0 counts as zero; -0 takes the full path.
  const bool zeros_in = std::bit_cast<std::uint32_t>(stored.left) == 0 &&
                        std::bit_cast<std::uint32_t>(stored.right) == 0;
  if (zeros_in && resting_room(selected)) {
    // What the full path gives here: a pre-delay of zeros into a Room at rest, a wet of 0.
    return {in.left + (0.0f - in.left) * s.reverb_mix, in.right + (0.0f - in.right) * s.reverb_mix};
  }
  const StereoSample pre = predelayed(stored, zeros_in);

  StereoSample sum{};
  for (std::size_t i = 0; i < k_types; ++i) {
    if (!active_[i]) continue;
    const float w = weight_[i];
    // Weighting the input rather than the output lets the old engine's tail decay naturally after
    // a type change.
    const StereoSample e = run_engine(static_cast<ReverbType>(i), {pre.left * w, pre.right * w});
    sum.left += e.left;
    sum.right += e.right;
    // Only a deselected engine whose weight has reached 0 may count as silent, so the selected one
    // keeps running through pauses. A single louder sample restarts the count.
    const bool fading_tail =
        i != selected && w == 0.0f && std::fabs(e.left) + std::fabs(e.right) < k_silence_threshold;
    if (!fading_tail) {
      silence_[i] = 0;
    } else if (++silence_[i] >= silence_limit_) {
      active_[i] = false;
    }
  }
  return wet_mix(in, sum, s);
}

// True when the Hall is the only active engine, at exactly full weight, and every setting in the
// run selects it. A first run is refused because begin_sample() still has to initialise the state.
bool ReverbUnit::hall_alone(std::span<const FxSettings* const> settings) const noexcept {
  const std::size_t hall = index(ReverbType::Hall);
  for (std::size_t i = 0; i < k_types; ++i) {
    if (active_[i] != (i == hall) || weight_[i] != (i == hall ? 1.0f : 0.0f)) return false;
  }
  return !first_run_ && std::all_of(settings.begin(), settings.end(), [](const FxSettings* s) {
    return index(static_cast<ReverbType>(s->reverb_type)) == index(ReverbType::Hall);
  });
}

void ReverbUnit::process_run(std::span<const StereoSample> in,
                             std::span<const FxSettings* const> settings,
                             std::span<StereoSample> out) noexcept {
  // Samples past the shortest span or past k_max_run are left untouched, so a caller with more has
  // to split them. The limit also bounds the use of hall_in_ and hall_out_.
  const std::size_t n = std::min({in.size(), settings.size(), out.size(), k_max_run});
  if (!hall_alone(settings.first(n))) {
    for (std::size_t j = 0; j < n; ++j) out[j] = process(in[j], *settings[j]);
    return;
  }
  if (avx2_) {
    run_hall_avx2(in.first(n), settings.first(n), out.first(n));
  } else {
    run_hall(in.first(n), settings.first(n), out.first(n));
  }
}

// Adds no arithmetic of its own, so both variants share one body. It may be called only where
// avx2_ is true.
SIGWORK_AVX2_CLONE void ReverbUnit::run_hall_avx2(std::span<const StereoSample> in,
                                                  std::span<const FxSettings* const> settings,
                                                  std::span<StereoSample> out) noexcept {
  run_hall(in, settings, out);
}

void ReverbUnit::run_hall(std::span<const StereoSample> in,
                          std::span<const FxSettings* const> settings,
                          std::span<StereoSample> out) noexcept {
  const std::size_t n = in.size();
  // The Hall alone at full weight, selected throughout: no weight moves, no engine starts or
  // stops, so the samples' engine inputs are gathered first and the Hall takes them as runs,
  // split where its coefficients change.
  const std::size_t hall = index(ReverbType::Hall);
  std::size_t waiting = 0;  // the first sample whose engine input the Hall has not taken
  for (std::size_t j = 0; j < n; ++j) {
    // begin_sample less what stands: the weights at 1 and 0 stay, no engine starts.
    smooth(*settings[j]);
    if (settings_moved()) {
      // Samples gathered so far belong to the old coefficients and must be run before
      // update_active() replaces them. If the settings move at j = 20 with waiting at 0, samples 0
      // to 19 run first and 20 starts the next stretch.
      hall_.process_run(std::span(hall_in_).subspan(waiting, j - waiting),
                        std::span(hall_out_).subspan(waiting, j - waiting));
      waiting = j;
      update_active();
    }
    const StereoSample stored{finite_or(in[j].left, 0.0f), finite_or(in[j].right, 0.0f)};
    const bool zeros_in = std::bit_cast<std::uint32_t>(stored.left) == 0 &&
                          std::bit_cast<std::uint32_t>(stored.right) == 0;
    const StereoSample pre = predelayed(stored, zeros_in);
    const float w = weight_[hall];
    hall_in_[j] = {pre.left * w, pre.right * w};
  }
  hall_.process_run(std::span(hall_in_).subspan(waiting, n - waiting),
                    std::span(hall_out_).subspan(waiting, n - waiting));
  // process() likewise zeroes the selected engine's count at each sample.
  silence_[hall] = 0;
  for (std::size_t j = 0; j < n; ++j) {
    // Adding to 0 turns -0 into +0, as accumulating into an empty sum does in process().
    const StereoSample sum{0.0f + hall_out_[j].left, 0.0f + hall_out_[j].right};
    out[j] = wet_mix(in[j], sum, *settings[j]);
  }
}

}  // namespace sigwork
