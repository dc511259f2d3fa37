// The saved state: a JSON object {"version", "params", "fields"} written and read through a
// parameter map. Main thread (host save / load); allocates.
#pragma once

#include "plugkit/param_map.hpp"
#include "plugkit/params.hpp"
#include "plugkit/result.hpp"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace plugkit {

struct StateLoadReport {
  // Parameters whose stored value was applied.
  std::size_t applied = 0;
  // One readable line per stored parameter that was skipped (unknown id, wrong kind, null, ...).
  std::vector<std::string> skipped;
};

// The state of every mapped parameter (unmodulated plain values; enum ids) and the set's fields:
// {"version": version, "params": {id: {"f32"|"i32"|"bool"|"string": value}, ...}, "fields": {...}}
// with the params in ascending id order.
std::string write_state(std::string_view version, const ParamMap& map, const Params& params);

// Reads a saved state. A text that is not a JSON object, lacks the "params" or "fields" object, or
// nests objects and arrays deeper than the state does (three levels) is refused as a whole with an
// error and nothing changes; no deeper level is ever stored, and the read costs time and memory
// in proportion to the text however many members its objects hold. Of two equal keys in one
// object the last wins. Otherwise every stored parameter whose id is mapped and whose value has
// the parameter's kind is applied, in the order of first appearance (others are skipped and
// reported), then the set's deserialize_fields runs with the stored string fields. Parameters the
// state does not mention keep their values; smoothers snap to the loaded values.
Result<StateLoadReport> read_state(std::string_view json, const ParamMap& map, Params& params);

}  // namespace plugkit
