// What an editor uses to change parameters: begin / set normalised / end a gesture.
// Editor (UI) thread only. Each call applies at once and is forwarded to the host.
#pragma once

#include "plugkit/param_ref.hpp"

namespace plugkit {

class GuiContext {
 public:
  virtual ~GuiContext() = default;

  // Starts a gesture (the host records automation until the matching end).
  virtual void begin_set_parameter(ParamRef param) = 0;
  // Sets the unmodulated normalised value now; a non-finite value is dropped. The double
  // normalised image of a plain value (FloatParam::preview_normalized) sets that plain value.
  virtual void set_parameter_normalized(ParamRef param, double normalized) = 0;
  virtual void end_set_parameter(ParamRef param) = 0;
};

}  // namespace plugkit
