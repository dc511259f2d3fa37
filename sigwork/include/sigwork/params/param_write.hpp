#pragma once
// One entry of a parameter write list: a parameter and the normalised value to
// give it, in double precision so that a float write sets exactly its plain
// value. Lists are built and applied on the editor thread.

#include <plugkit/float_param.hpp>
#include <plugkit/param_ref.hpp>

namespace sigwork {

struct ParamWrite {
  plugkit::ParamRef parameter;
  double value = 0.0;  // normalised 0..1; NaN is passed on (the framework drops it)
};

// A write of a plain value to a float parameter, normalised through its range:
// clamped to the range first, so an infinite value becomes the nearer end;
// NaN stays NaN.
ParamWrite float_param_write(plugkit::FloatParam& param, float plain) noexcept;

}  // namespace sigwork
