// What an editor uses to change parameters: begin / set normalised / end a gesture, and
// which plug-in interface the host speaks. Editor (UI) thread only. Each gesture call
// applies at once and is forwarded to the host.
#pragma once

#include "plugkit/param_ref.hpp"

#include <cstdint>

namespace plugkit {

// The plug-in interface an editor runs under, as host_api() reports it.
inline constexpr std::uint32_t k_host_api_clap = 0;
inline constexpr std::uint32_t k_host_api_vst3 = 2;

class GuiContext {
 public:
  virtual ~GuiContext() = default;

  // k_host_api_clap or k_host_api_vst3 from the wrappers; other values are other hosts.
  virtual std::uint32_t host_api() const = 0;

  // Starts a gesture (the host records automation until the matching end).
  virtual void begin_set_parameter(ParamRef param) = 0;
  // Sets the unmodulated normalised value now; a non-finite value is dropped. The double
  // normalised image of a plain value (FloatParam::preview_normalized) sets that plain value.
  virtual void set_parameter_normalized(ParamRef param, double normalized) = 0;
  virtual void end_set_parameter(ParamRef param) = 0;
};

}  // namespace plugkit
