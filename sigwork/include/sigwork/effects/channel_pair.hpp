#pragma once
// The left and right unit of an effect that runs one unit per channel with the same
// settings. While every stereo input since the last reset had bit-identical channels (the
// organ's mono signal ahead of the first stereo effect), the right unit would hold exactly the
// left one's state, so only the left unit runs; the right one takes its copy when the channels
// first differ. Audio thread.

#include <array>

#include "sigwork/dsp/stereo_sample.hpp"

namespace sigwork {

template <typename Unit>
class ChannelPair {
 public:
  // Both units to their reset state; the right one follows the left again.
  void reset() noexcept {
    for (Unit& unit : units_) unit.reset();
    follows_ = true;
  }

  // True when `in` may run on the left unit alone, its result serving both channels.
  // Otherwise brings the right unit up to the left one's state (once) and returns false: both
  // units run from then on.
  bool runs_mono(StereoSample in) noexcept {
    if (follows_ && in.is_mono()) return true;
    if (follows_) {
      units_[1] = units_[0];
      follows_ = false;
    }
    return false;
  }

  Unit& left() noexcept { return units_[0]; }
  Unit& right() noexcept { return units_[1]; }
  std::array<Unit, 2>& both() noexcept { return units_; }

 private:
  std::array<Unit, 2> units_{};
  bool follows_ = true;
};

}  // namespace sigwork
