/*
 * Gives typed access to a parameter by checking the stored kind before a static cast, so asking
 * for the wrong type yields nullptr and callers must match the kind or test the result.
 */
#include "plugkit/param_ref.hpp"

namespace plugkit {

FloatParam* ParamRef::as_float() const noexcept {
  return kind_ == ParamKind::float_param ? static_cast<FloatParam*>(param_) : nullptr;
}

IntParam* ParamRef::as_int() const noexcept {
  return kind_ == ParamKind::int_param ? static_cast<IntParam*>(param_) : nullptr;
}

BoolParam* ParamRef::as_bool() const noexcept {
  return kind_ == ParamKind::bool_param ? static_cast<BoolParam*>(param_) : nullptr;
}

EnumParam* ParamRef::as_enum() const noexcept {
  return kind_ == ParamKind::enum_param ? static_cast<EnumParam*>(param_) : nullptr;
}

}  // namespace plugkit
