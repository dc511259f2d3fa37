#include "state_load_check.hpp"

#include "fuzz_fault.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace fuzz {
namespace {

// The same value, NaN included, bit for bit.
bool same_bits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// The host's stream hands the state out in pieces: whole, in small odd chunks or byte by byte,
// picked from the input's length so that each input always meets the same stream.
std::size_t chunk_for(std::size_t size) {
  constexpr std::size_t k_chunks[] = {std::size_t{1} << 20, 7, 1};
  return k_chunks[size % 3];
}

// The deepest nesting of objects and arrays in `text` read as JSON, outside its strings.
std::size_t nesting_of(const std::string& text) {
  std::size_t depth = 0, deepest = 0;
  bool in_string = false, escaped = false;
  for (const char c : text) {
    if (in_string) {
      in_string = escaped || c != '"';
      escaped = !escaped && c == '\\';
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

}  // namespace

StateLoadCheck::StateLoadCheck(integration::Format format)
    : target_(std::string("state_") + integration::format_name(format)) {
  // Refused states are the common case here: keep the log to errors.
  setenv("QUARVENT_LOG_LEVEL", "error", 0);
  driver_ = integration::make_driver(format, recorder_, audio_);
  infos_ = driver_->params();
  const std::optional<std::string> saved = driver_->save();
  if (!saved) fault(target_, "the default state is not saved");
  defaults_ = *saved;
}

void StateLoadCheck::run(std::span<const std::uint8_t> bytes) {
  const std::string state(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const std::vector<double> before = driver_->values();
  const bool accepted = driver_->load(state, chunk_for(bytes.size()));
  const std::vector<double> after = driver_->values();
  for (std::size_t i = 0; i < infos_.size(); ++i) {
    const integration::ParamInfo& info = infos_[i];
    if (!accepted && !same_bits(before[i], after[i])) {
      fault(target_, "a refused state changed " + info.name);
    }
    if (accepted && !(after[i] >= info.min_value && after[i] <= info.max_value)) {
      fault(target_, "a loaded state left " + info.name + " at " + std::to_string(after[i]));
    }
  }
  // The state, "params" and one parameter's {kind: value}: nothing deeper is ever read.
  if (accepted && nesting_of(state) > 3) fault(target_, "a state nested deeper than 3 was loaded");
  if (accepted && !driver_->load(defaults_, chunk_for(0))) {
    fault(target_, "the default state is refused after a load");
  }
}

}  // namespace fuzz
