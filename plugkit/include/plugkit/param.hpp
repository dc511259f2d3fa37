// The interface every parameter object offers the framework, the host wrappers and the editor.
// Values are atomics (relaxed): readable on any thread; setters as documented per method.
#pragma once

#include "plugkit/param_flags.hpp"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plugkit {

enum class ParamKind : std::uint64_t {
  float_param = 0,
  int_param = 1,
  bool_param = 2,
  enum_param = 3,
};

class Param {
 public:
  virtual ~Param() = default;
  Param(const Param&) = delete;
  Param& operator=(const Param&) = delete;
  Param& operator=(Param&&) = delete;

  virtual ParamKind kind() const noexcept = 0;

  const std::string& name() const noexcept { return name_; }
  // Suffix appended to value texts when the host asks for the unit (" Hz", " dB"); may be empty.
  const std::string& unit() const noexcept { return unit_; }
  ParamFlags flags() const noexcept { return flags_; }
  bool is_automatable() const noexcept;
  bool is_hidden() const noexcept { return has_flag(flags_, ParamFlags::hidden); }

  // The normalised value without host modulation, 0..1: the host's own value when it set one,
  // else the double-precision image of the stored value; handed back, it sets exactly that value
  // again. Any thread.
  virtual double normalized_value() const noexcept = 0;
  // The normalised value with the host's modulation offset, clamped to 0..1. Any thread.
  virtual double modulated_normalized_value() const noexcept = 0;
  // The normalised image of the default value, in the same precision as normalized_value.
  virtual double default_normalized_value() const noexcept = 0;
  // Number of discrete steps (max - min for integers, 1 for bools); 0 for continuous floats.
  virtual int step_count() const noexcept = 0;

  // Sets the unmodulated value from a normalised one (clamped, snapped to the parameter's grid).
  // A non-finite value is ignored and false returned. Any single writer thread at a time
  // (host automation, editor gesture, state load).
  virtual bool set_normalized_value(double normalized) noexcept = 0;
  // CLAP's non-destructive modulation: a normalised offset added on top of the value, 0 clears it.
  // Non-finite offsets are ignored.
  virtual void set_modulation_offset(float normalized_offset) noexcept = 0;
  virtual float modulation_offset() const noexcept = 0;
  // Back to the default value, modulation cleared. Main thread.
  virtual void reset_to_default() noexcept;

  // Called by the wrapper when processing (re)starts at `sample_rate`; snaps smoothers to the
  // current value. Main thread while processing is stopped.
  virtual void prepare(float sample_rate) noexcept;
  // Asks the audio thread to snap smoothers at their next step (after a state load). Any thread.
  virtual void request_smoother_snap() noexcept;

  // Counts in `counter` (release order, after the write) every later change that can move what
  // the audio path reads: a value write, a modulation offset and, for smoothed floats, a snap
  // request or prepare. A reader of many parameters that loads the counter (acquire) may keep
  // what it built from their values while the count stands. Main thread, before any other thread
  // sees the parameter; `counter` must outlive it.
  virtual void count_changes_in(std::atomic<std::uint32_t>& counter) noexcept {
    changes_ = &counter;
  }
  // Whether count_changes_in gave this parameter a counter.
  virtual bool counts_changes() const noexcept { return changes_ != nullptr; }

  // Text of a normalised value, with the unit suffix when `include_unit`. Main thread (allocates).
  virtual std::string normalized_value_to_string(double normalized, bool include_unit) const = 0;
  // Reads a text (with or without the unit suffix) back into a normalised value; nullopt when the
  // text names no value. Main thread.
  virtual std::optional<double> string_to_normalized_value(std::string_view text) const = 0;

 protected:
  Param(std::string name, std::string unit = {}, ParamFlags flags = ParamFlags::none);
  Param(Param&& other) noexcept;

  // Removes a trailing unit suffix (after trimming blanks); the text itself when it has none.
  std::string_view strip_unit(std::string_view text) const noexcept;
  // The value text followed by the unit suffix, except that a text of letters only is a
  // word ("Off", "Free") and takes no unit ("-inf" is a number and keeps it).
  std::string append_unit(std::string text) const;
  void count_change() noexcept {
    if (changes_ != nullptr) changes_->fetch_add(1, std::memory_order_release);
  }

  std::string name_;
  std::string unit_;
  ParamFlags flags_ = ParamFlags::none;

 private:
  std::atomic<std::uint32_t>* changes_ = nullptr;  // see count_changes_in
};

}  // namespace plugkit
