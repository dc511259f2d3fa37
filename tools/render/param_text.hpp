#pragma once
// A parameter's value from the text a user typed (--set ID=TEXT), refused when it lies outside
// the parameter's range or cannot be read, and the texts a parameter takes. Main thread.

#include <plugkit/param_ref.hpp>

#include <string>
#include <string_view>
#include <variant>

namespace render {

// The parameter that holds the factory preset's number: --preset sets it, --set refuses it.
inline constexpr std::string_view k_preset_param = "preset";

// The value as CLAP hosts see it: steps for discrete parameters, else normalised 0..1.
double host_value(const plugkit::Param& param, double normalized);

// The host value that `text` names, or a message beginning with `id` that says why it cannot be
// used: outside the range (with the range), or unreadable (with the choices, or an example).
std::variant<double, std::string> read_param_text(std::string_view id,
                                                  const plugkit::ParamRef& param,
                                                  std::string_view text);

// What the parameter takes: its range ("415 to 466 Hz") or its choices ("Slow, Fast").
std::string accepted_texts(const plugkit::ParamRef& param);

// A text the parameter reads, with its unit: the default value ("440 Hz").
std::string example_text(const plugkit::Param& param);

}  // namespace render
