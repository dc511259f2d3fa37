// Readable traces of published ParamMessages for the control tests: "Begin drive",
// "Set drive 0.52", "End drive", "Once route 0.3" (values to two decimals).
#pragma once

#include "faceplate/param_message.hpp"

#include <cstdio>
#include <string>
#include <vector>

namespace faceplate::testing {

inline std::string trace(const std::vector<ParamMessage>& messages) {
  std::string out;
  for (const ParamMessage& m : messages) {
    if (!out.empty()) out += ", ";
    const char* kind = m.kind == ParamMessage::Kind::Begin ? "Begin"
                       : m.kind == ParamMessage::Kind::Set ? "Set"
                       : m.kind == ParamMessage::Kind::End ? "End"
                                                           : "Once";
    out += std::string(kind) + " " + (m.param.is_null() ? "?" : m.param->name());
    if (m.kind == ParamMessage::Kind::Set || m.kind == ParamMessage::Kind::SetOnce) {
      char value[16];
      std::snprintf(value, sizeof value, " %.2f", m.value);
      out += value;
    }
  }
  return out;
}

}  // namespace faceplate::testing
