// The interface a plug-in's parameter set offers the framework: its map and persisted fields.
// All three operations run on the main thread (instance creation, state save and load).
#pragma once

#include "plugkit/param_map.hpp"

#include <map>
#include <string>

namespace plugkit {

// Named text values a parameter set stores next to its parameters, sorted by key (byte order).
using FieldMap = std::map<std::string, std::string>;

class Params {
 public:
  virtual ~Params() = default;

  // Every parameter with its id and group, in the order hosts list them. The result depends
  // only on the set's structure, never on values.
  virtual ParamMap param_map() = 0;
  // The set's own persisted fields, saved as the state's "fields".
  virtual FieldMap serialize_fields() const { return {}; }
  // Called after the stored parameter values have been applied, with the stored "fields".
  virtual void deserialize_fields(const FieldMap& fields) { static_cast<void>(fields); }
};

}  // namespace plugkit
