/*
 * Keeps a float value in atomics, as a plain number and as its normalised counterpart from 0 to 1,
 * and converts between the two through range_ and the step size. The value setters refuse
 * non-finite input, clamp the rest and snap it to the step. Modulation is a separate normalised
 * offset, so changing it leaves the base value alone. prepare() gives the smoother its sample
 * rate, after which advance_smoother() moves it towards the target passed in. The text methods go
 * through the same range and step as the setters.
 */
#include "plugkit/float_param.hpp"

#include "plugkit/formatters.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <utility>

namespace plugkit {

namespace {

// A float always reads back from 9 significant digits; fewer may name another float.
constexpr int k_float_digits = 9;

// `value` rounded to `digits` significant decimal digits (1..9), as the nearest float.
float round_to_significant_digits(float value, int digits) noexcept {
  std::array<char, 32> buffer{};
  // Scientific precision counts the digits after the point, hence digits - 1: 0.12345 at 3 digits
  // is written as 1.23e-01 and reads back as 0.123.
  char* end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                            std::chars_format::scientific, digits - 1)
                  .ptr;
  float rounded = value;
  std::from_chars(buffer.data(), end, rounded);
  return rounded;
}

}  // namespace

FloatParam::FloatParam(std::string name, float default_plain, FloatRange range)
    : Param(std::move(name)), range_(range) {
  // A clamp would let NaN through, so a non-finite default becomes the lower limit instead.
  default_plain_ = std::isfinite(default_plain)
                       ? std::clamp(default_plain, range_.min(), range_.max())
                       : range_.min();
  store_plain(default_plain_);
  smoother_.reset(default_plain_);
}

// Atomics cannot be moved, so their contents are loaded one by one. The loads do not form one
// snapshot: no other thread may write to the source meanwhile.
FloatParam::FloatParam(FloatParam&& other) noexcept
    : Param(std::move(other)),
      range_(other.range_),
      default_plain_(other.default_plain_),
      step_(other.step_),
      value_to_string_(std::move(other.value_to_string_)),
      string_to_value_(std::move(other.string_to_value_)),
      base_(other.base_.load(std::memory_order_relaxed)),
      normalized_(other.normalized_.load(std::memory_order_relaxed)),
      modulation_(other.modulation_.load(std::memory_order_relaxed)),
      snap_requested_(other.snap_requested_.load(std::memory_order_relaxed)),
      smoother_(other.smoother_) {}

FloatParam&& FloatParam::with_unit(std::string unit) && {
  unit_ = std::move(unit);
  return std::move(*this);
}

FloatParam&& FloatParam::with_step_size(float step) && {
  // Zero stands for no step; negative, infinite and NaN steps are turned into it.
  step_ = step > 0.0f && std::isfinite(step) ? step : 0.0f;
  // The default must lie on the new step grid. The current value and the smoother are then set to
  // it, which discards a value set earlier in the chain.
  default_plain_ = range_.snap_to_step(default_plain_, step_);
  store_plain(default_plain_);
  smoother_.reset(default_plain_);
  return std::move(*this);
}

FloatParam&& FloatParam::with_smoother(SmoothingStyle style) && {
  // The new smoother knows nothing of the current value, so it is reset to it at once; otherwise
  // its first output could start elsewhere.
  smoother_ = Smoother(style);
  smoother_.reset(unmodulated_value());
  return std::move(*this);
}

FloatParam&& FloatParam::with_value_to_string(ValueToString fn) && {
  value_to_string_ = std::move(fn);
  return std::move(*this);
}

FloatParam&& FloatParam::with_string_to_value(StringToValue fn) && {
  string_to_value_ = std::move(fn);
  return std::move(*this);
}

FloatParam&& FloatParam::with_flags(ParamFlags flags) && {
  flags_ = flags_ | flags;
  return std::move(*this);
}

FloatParam&& FloatParam::non_automatable() && {
  return std::move(*this).with_flags(ParamFlags::non_automatable);
}

FloatParam&& FloatParam::hidden() && {
  return std::move(*this).with_flags(ParamFlags::hidden);
}

// The offset is added in normalised space, so its effect on the plain value follows the curve of
// the range. The sum is clamped, so 0.9 with an offset of 0.3 ends at 1.0.
float FloatParam::modulated_plain(float normalized, float offset) const noexcept {
  return preview_plain(std::clamp(static_cast<double>(normalized) + offset, 0.0, 1.0));
}

// Returns the stored double while it still maps to the current plain value, which keeps the
// precision the float would lose.
double FloatParam::normalized_value() const noexcept {
  const float plain = load_base().plain;
  const double normalized = normalized_.load(std::memory_order_relaxed);
  // A reader racing a writer may pair one write's plain value with another's normalised value.
  return preview_plain(normalized) == plain ? normalized : range_.normalize(plain);
}

double FloatParam::modulated_normalized_value() const noexcept {
  return std::clamp(normalized_value() + modulation_.load(std::memory_order_relaxed), 0.0, 1.0);
}

double FloatParam::default_normalized_value() const noexcept {
  return range_.normalize(default_plain_);
}

int FloatParam::step_count() const noexcept {
  if (!(step_ > 0.0f)) return 0;
  // Rounds to the nearest whole count: a range of 0 to 10 with step 0.5 has 20 steps.
  return static_cast<int>(std::lround((range_.max() - range_.min()) / step_));
}

bool FloatParam::set_normalized_value(double normalized) noexcept {
  if (!std::isfinite(normalized)) return false;
  const double n = std::clamp(normalized, 0.0, 1.0);
  const float plain = preview_plain(n);
  // Keep the host's own normalised value unless snapping moved the plain value.
  store(plain, step_ > 0.0f ? range_.normalize(plain) : n);
  return true;
}

bool FloatParam::set_value(float plain) noexcept {
  if (!std::isfinite(plain)) return false;
  store_plain(range_.snap_to_step(std::clamp(plain, range_.min(), range_.max()), step_));
  return true;
}

void FloatParam::set_modulation_offset(float normalized_offset) noexcept {
  if (!std::isfinite(normalized_offset)) return;
  modulation_.store(normalized_offset, std::memory_order_relaxed);
  count_change();
}

float FloatParam::modulation_offset() const noexcept {
  return modulation_.load(std::memory_order_relaxed);
}

// Clears the modulation as well as the value. The smoother is not reset here, so it moves to the
// default through later calls of advance_smoother().
void FloatParam::reset_to_default() noexcept {
  modulation_.store(0.0f, std::memory_order_relaxed);
  store_plain(default_plain_);
}

double FloatParam::preview_normalized(float plain) const noexcept {
  return range_.normalize(range_.snap_to_step(plain, step_));
}

float FloatParam::preview_plain(double normalized) const noexcept {
  return range_.snap_to_step(range_.unnormalize(normalized), step_);
}

// Sets the rate first, then starts the smoother at the present value. That already does what a
// pending snap would do, so the request is dropped.
void FloatParam::prepare(float sample_rate) noexcept {
  smoother_.set_sample_rate(sample_rate);
  smoother_.reset(value());
  snap_requested_.store(false, std::memory_order_relaxed);
  count_change();
}

// Leaves a flag for advance_smoother() to act on instead of touching smoother_ here, so the caller
// does not interfere with a smoother that is being advanced.
void FloatParam::request_smoother_snap() noexcept {
  snap_requested_.store(true, std::memory_order_relaxed);
  count_change();
}

float FloatParam::advance_smoother(float target) noexcept {
  // The plain load comes first because it is cheaper than an exchange and the flag is mostly
  // clear. The exchange then consumes the request, so one request causes one snap.
  if (snap_requested_.load(std::memory_order_relaxed) &&
      snap_requested_.exchange(false, std::memory_order_relaxed)) {
    smoother_.reset(target);
  } else if (target != smoother_.target()) {
    smoother_.set_target(target);
  }
  return smoother_.next();
}

float FloatParam::smoothed_current() const noexcept {
  return smoother_.current();
}

// Finds the shortest decimal that still normalises to the same single-precision value. For 440 in
// a linear range of 20 to 20000, one digit gives 400, which does not match; two digits give 440,
// which does.
float FloatParam::text_plain(double normalized) const noexcept {
  const float plain = preview_plain(normalized);
  // Only a value in single precision can have lost digits on its way through the host; any other
  // value keeps its own text, so that texts read back to themselves.
  const float single = static_cast<float>(normalized);
  if (!(normalized >= 0.0 && normalized <= 1.0) || static_cast<double>(single) != normalized) {
    return plain;
  }
  for (int digits = 1; digits < k_float_digits; ++digits) {
    const float candidate = round_to_significant_digits(plain, digits);
    // normalize() clamps, so a candidate beyond a limit could match by accident. With a maximum of
    // 9.6, one digit gives 10, which also normalises to 1.0; the range test rejects it.
    if (candidate >= range_.min() && candidate <= range_.max() &&
        static_cast<float>(range_.normalize(candidate)) == single) {
      return candidate;
    }
  }
  return plain;
}

// The unit is appended to custom text too, so a value_to_string_ function should not add it itself
// when a unit is set.
std::string FloatParam::normalized_value_to_string(double normalized, bool include_unit) const {
  const float plain = text_plain(normalized);
  std::string text = value_to_string_ ? value_to_string_(plain) : format_shortest(plain);
  return include_unit ? append_unit(std::move(text)) : text;
}

std::optional<double> FloatParam::string_to_normalized_value(std::string_view text) const {
  const std::optional<float> plain = string_to_plain(text);
  if (!plain) return std::nullopt;
  // Numbers outside the range are clamped rather than refused: "500" in a range of 0 to 100
  // becomes the maximum.
  return preview_normalized(std::clamp(*plain, range_.min(), range_.max()));
}

// The unit is removed before either parser runs, so a custom one sees the text without it. Its
// result is not clamped here; string_to_normalized_value() does that.
std::optional<float> FloatParam::string_to_plain(std::string_view text) const {
  const std::string_view number = strip_unit(text);
  const std::optional<float> plain =
      string_to_value_ ? string_to_value_(number) : parse_number(number);
  if (!plain || !std::isfinite(*plain)) return std::nullopt;
  return plain;
}

// Both floats are packed into one 64-bit word, so a reader of base_ gets a pair from a single
// write. The full double does not fit and is stored separately, which is why normalized_value()
// checks it against the plain value.
void FloatParam::store(float plain, double normalized) noexcept {
  const Base base{plain, static_cast<float>(normalized)};
  base_.store(std::bit_cast<std::uint64_t>(base), std::memory_order_relaxed);
  normalized_.store(normalized, std::memory_order_relaxed);
  count_change();
}

}  // namespace plugkit
