// A non-owning reference to one parameter object: its kind and its address.
// A plain value, freely copied; valid as long as the parameter set that holds the object.
#pragma once

#include "plugkit/bool_param.hpp"
#include "plugkit/enum_param.hpp"
#include "plugkit/float_param.hpp"
#include "plugkit/int_param.hpp"
#include "plugkit/param.hpp"

namespace plugkit {

class ParamRef {
 public:
  ParamRef() = default;
  ParamRef(FloatParam& param) noexcept : kind_(ParamKind::float_param), param_(&param) {}
  ParamRef(IntParam& param) noexcept : kind_(ParamKind::int_param), param_(&param) {}
  ParamRef(BoolParam& param) noexcept : kind_(ParamKind::bool_param), param_(&param) {}
  ParamRef(EnumParam& param) noexcept : kind_(ParamKind::enum_param), param_(&param) {}

  ParamKind kind() const noexcept { return kind_; }
  bool is_null() const noexcept { return param_ == nullptr; }
  // The parameter through its common interface; null for a default-constructed reference.
  Param* get() const noexcept { return param_; }
  Param* operator->() const noexcept { return param_; }

  // The typed object when the kind matches, else null.
  FloatParam* as_float() const noexcept;
  IntParam* as_int() const noexcept;
  BoolParam* as_bool() const noexcept;
  EnumParam* as_enum() const noexcept;

  friend bool operator==(const ParamRef& a, const ParamRef& b) noexcept {
    return a.param_ == b.param_;
  }

 private:
  ParamKind kind_ = ParamKind::float_param;
  Param* param_ = nullptr;
};

}  // namespace plugkit
