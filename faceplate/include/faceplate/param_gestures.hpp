// The gesture operations every control shares: publish a Set only when the snapped value
// moves, reset to the default, and the stepped forms for integer and tempo-division
// parameters. Each appends ParamMessages to the message list of the event being handled
// (the toolkit's list, or a control's own); nothing is applied here. Editor UI thread;
// parameter values are read at the moment of use.
#pragma once

#include <plugkit/enum_param.hpp>
#include <plugkit/float_param.hpp>
#include <plugkit/int_param.hpp>
#include <plugkit/param_ref.hpp>

#include <any>
#include <vector>

namespace faceplate {

using MessageList = std::vector<std::any>;

// The plain value a normalised value lands on: mapped through the range (input clamped to
// 0..1), then snapped to the step when the parameter has one.
float snap_normalized(const plugkit::FloatParam& param, float normalized);

// The tempo division a stored index stands for: 1..12 as they are, anything else the free
// rate 0.
int sync_division_variant(int index);

// At most one Set, with the snapped value normalised again, when the snapped plain value
// differs from the current unmodulated one. A value that is not a number publishes nothing.
void set_param_if_changed(MessageList& list, plugkit::FloatParam& param, float normalized);
// At most one Set, when the index the value lands on differs from the current index.
void set_int_param_if_changed(MessageList& list, plugkit::IntParam& param, float normalized);
// At most one Set on a tempo-division parameter, comparing divisions (an index outside 1..12
// counts as the free rate on both sides).
void set_stepped_if_changed(MessageList& list, plugkit::EnumParam& param, float normalized);

// The press of an on/off switch (a bool parameter in every use): Begin, a Set of the other
// value (1 when the stored normalised value is at most 0.5, else 0), End.
void flip_switch(MessageList& list, plugkit::ParamRef param);

// Begin, a Set only when the parameter is not at its default, End.
void reset_to_default(MessageList& list, plugkit::FloatParam& param);
void reset_stepped_to_default(MessageList& list, plugkit::EnumParam& param);

}  // namespace faceplate
