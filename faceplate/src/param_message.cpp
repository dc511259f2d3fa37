/*
 * Forwards a parameter message to the GUI context. Begin, Set and End messages make one call each,
 * so their sender must keep them in order; SetOnce makes all three calls as one complete gesture.
 */
#include "faceplate/param_message.hpp"

namespace faceplate {

void apply_param_message(plugkit::GuiContext& context, const ParamMessage& message) {
  switch (message.kind) {
    case ParamMessage::Kind::Begin:
      context.begin_set_parameter(message.param);
      break;
    case ParamMessage::Kind::Set:
      context.set_parameter_normalized(message.param, message.value);
      break;
    case ParamMessage::Kind::End:
      context.end_set_parameter(message.param);
      break;
    case ParamMessage::Kind::SetOnce:
      context.begin_set_parameter(message.param);
      context.set_parameter_normalized(message.param, message.value);
      context.end_set_parameter(message.param);
      break;
  }
}

}  // namespace faceplate
