// The effect parameters of the Init sound as the graph views' tests bind them, and a compact
// form of the gestures a view published. Test thread.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "faceplate/param_message.hpp"
#include "sigwork/params/fx/fx_params.hpp"
#include "sigwork/presets/preset.hpp"

namespace faceplate::testing {

inline sigwork::FxParams init_fx_params() {
  return sigwork::FxParams(sigwork::Preset(0).sound().effects, sigwork::k_default_fx_order);
}

// One published step: its kind and the parameter it is for.
struct Gesture {
  ParamMessage::Kind kind;
  const plugkit::Param* param;
  friend bool operator==(const Gesture&, const Gesture&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Gesture& g) {
    return os << static_cast<int>(g.kind) << "@" << g.param;
  }
};

inline std::vector<Gesture> gestures(const std::vector<ParamMessage>& messages) {
  std::vector<Gesture> out;
  for (const ParamMessage& m : messages) out.push_back({m.kind, m.param.get()});
  return out;
}

inline Gesture begin(const plugkit::Param& p) {
  return {ParamMessage::Kind::Begin, &p};
}
inline Gesture set(const plugkit::Param& p) {
  return {ParamMessage::Kind::Set, &p};
}
inline Gesture end(const plugkit::Param& p) {
  return {ParamMessage::Kind::End, &p};
}

// How many messages concern `param`.
inline int count_for(const std::vector<ParamMessage>& messages, const plugkit::Param& param) {
  int n = 0;
  for (const ParamMessage& m : messages) n += m.param.get() == &param;
  return n;
}

}  // namespace faceplate::testing
