// A float parameter: plain value over a FloatRange, optional step, unit, text conversions,
// smoother. Values are relaxed atomics read on any thread; the smoother is advanced on the audio
// thread only.
#pragma once

#include "plugkit/float_range.hpp"
#include "plugkit/param.hpp"
#include "plugkit/smoother.hpp"

#include <atomic>
#include <bit>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace plugkit {

class FloatParam final : public Param {
 public:
  using ValueToString = std::function<std::string(float plain)>;
  using StringToValue = std::function<std::optional<float>(std::string_view text)>;

  FloatParam(std::string name, float default_plain, FloatRange range);
  FloatParam(FloatParam&& other) noexcept;

  // Builders, used while the parameter set is constructed.
  FloatParam&& with_unit(std::string unit) &&;
  FloatParam&& with_step_size(float step) &&;
  FloatParam&& with_smoother(SmoothingStyle style) &&;
  FloatParam&& with_value_to_string(ValueToString fn) &&;
  // Receives the text with the unit suffix already removed.
  FloatParam&& with_string_to_value(StringToValue fn) &&;
  FloatParam&& with_flags(ParamFlags flags) &&;
  FloatParam&& non_automatable() &&;
  FloatParam&& hidden() &&;

  ParamKind kind() const noexcept override { return ParamKind::float_param; }

  // Plain value with host modulation; what the audio path reads. Any thread.
  float value() const noexcept {
    return value_of(load_base(), modulation_.load(std::memory_order_relaxed));
  }
  float unmodulated_value() const noexcept { return load_base().plain; }
  float default_value() const noexcept { return default_plain_; }
  const FloatRange& range() const noexcept { return range_; }
  // Step size of the plain value; 0 when continuous.
  float step_size() const noexcept { return step_; }

  double normalized_value() const noexcept override;
  double modulated_normalized_value() const noexcept override;
  double default_normalized_value() const noexcept override;
  int step_count() const noexcept override;

  bool set_normalized_value(double normalized) noexcept override;
  // Sets the unmodulated plain value (clamped, snapped); non-finite values are ignored.
  bool set_value(float plain) noexcept;
  void set_modulation_offset(float normalized_offset) noexcept override;
  float modulation_offset() const noexcept override;
  // Exactly the default plain value (no trip through the range mapping).
  void reset_to_default() noexcept override;

  // Range mapping with this parameter's step snapping, without touching the value.
  double preview_normalized(float plain) const noexcept;
  float preview_plain(double normalized) const noexcept;

  void prepare(float sample_rate) noexcept override;
  void request_smoother_snap() noexcept override;
  // Audio thread: advances the smoother one sample towards value() and returns the smoothed value.
  // Without a smoother this is value(). A settled smoother whose target stands, with no snap
  // pending, returns its value without further work.
  float smoothed_next() noexcept {
    const Base base = load_base();
    const float offset = modulation_.load(std::memory_order_relaxed);
    // Zero when the target stands (the same bits, unmodulated), no ramp runs and no snap is
    // pending: the smoother's value stays as it is.
    const std::uint32_t pending =
        (std::bit_cast<std::uint32_t>(base.plain) ^
         std::bit_cast<std::uint32_t>(smoother_.target())) |
        std::bit_cast<std::uint32_t>(offset) |
        static_cast<std::uint32_t>(snap_requested_.load(std::memory_order_relaxed)) |
        static_cast<std::uint32_t>(smoother_.is_smoothing());
    if (pending == 0) return smoother_.current();
    return advance_smoother(value_of(base, offset));
  }
  // Audio thread: the smoother's current value without advancing it.
  float smoothed_current() const noexcept;
  const Smoother& smoother() const noexcept { return smoother_; }

  std::string normalized_value_to_string(double normalized, bool include_unit) const override;
  std::optional<double> string_to_normalized_value(std::string_view text) const override;
  // The plain value a text names (with or without the unit suffix) before it is clamped to the
  // range; nullopt when the text names no value. Main thread.
  std::optional<float> string_to_plain(std::string_view text) const;

 private:
  // The unmodulated plain value with its normalised value in single precision, the base that the
  // host's modulation offset moves on the audio thread; one atomic word, so readers never see the
  // plain value of one write with the normalised value of another.
  struct Base {
    float plain = 0.0f;
    float normalized = 0.0f;
  };
  Base load_base() const noexcept {
    return std::bit_cast<Base>(base_.load(std::memory_order_relaxed));
  }
  float modulated_plain(float normalized, float offset) const noexcept;
  // The plain value the text of `normalized` shows. A host that keeps normalised values in
  // single precision hands 105 Hz on a skewed range back as 104.99999 Hz: for a normalised value
  // that is a float, the text shows, of the plain values whose normalised value rounds to that
  // float, the one with the fewest significant digits. What the parameter holds stays
  // preview_plain's value.
  float text_plain(double normalized) const noexcept;
  // The plain value with the host's modulation offset applied.
  float value_of(Base base, float offset) const noexcept {
    return offset == 0.0f ? base.plain : modulated_plain(base.normalized, offset);
  }
  // smoothed_next's path for a pending snap, a moved target or a running ramp.
  float advance_smoother(float target) noexcept;
  // Stores `plain` (already clamped and snapped) with `normalized`, its double-precision
  // normalised value as the host is to see it.
  void store(float plain, double normalized) noexcept;
  void store_plain(float plain) noexcept { store(plain, range_.normalize(plain)); }

  FloatRange range_;
  float default_plain_ = 0.0f;
  float step_ = 0.0f;
  ValueToString value_to_string_;
  StringToValue string_to_value_;

  std::atomic<std::uint64_t> base_{0};
  // The normalised value hosts are shown: the host's own value when it set one, else the
  // double-precision image of the plain value. Written after base_; normalized_value checks the
  // pair and falls back to the plain value's image.
  std::atomic<double> normalized_{0.0};
  std::atomic<float> modulation_{0.0f};
  std::atomic<bool> snap_requested_{false};
  Smoother smoother_;
};

}  // namespace plugkit
