// One step of a parameter gesture as controls publish it, and its application to the
// framework's GUI context. Plain values built and applied on the editor's UI thread.
#pragma once

#include <plugkit/gui_context.hpp>
#include <plugkit/param_ref.hpp>

#include <cstdint>

namespace faceplate {

struct ParamMessage {
  enum class Kind : std::uint32_t { Begin = 0, Set = 1, End = 2, SetOnce = 3 };

  Kind kind = Kind::Begin;
  // Normalised 0..1 for Set and SetOnce; 0 and ignored for Begin and End.
  float value = 0.0f;
  plugkit::ParamRef param;

  static ParamMessage begin(plugkit::ParamRef p) { return {Kind::Begin, 0.0f, p}; }
  static ParamMessage set(plugkit::ParamRef p, float normalized) {
    return {Kind::Set, normalized, p};
  }
  static ParamMessage end(plugkit::ParamRef p) { return {Kind::End, 0.0f, p}; }
  // A whole gesture in one message: begin, set, end.
  static ParamMessage set_once(plugkit::ParamRef p, float normalized) {
    return {Kind::SetOnce, normalized, p};
  }

  friend bool operator==(const ParamMessage&, const ParamMessage&) = default;
};

// Drives the context: Begin, Set and End make one call each, SetOnce makes all three in
// that order. The reference is passed on unchanged and the value is not clamped.
void apply_param_message(plugkit::GuiContext& context, const ParamMessage& message);

}  // namespace faceplate
