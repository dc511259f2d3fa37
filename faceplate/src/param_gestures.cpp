/*
 * Turns gestures on parameters into messages appended to a list. The setters drop NaN input and
 * changes that would leave the parameter where it is, and they send a Set alone, so the caller
 * must bracket them with Begin and End. The flip and reset functions add that bracket themselves.
 */
#include "faceplate/param_gestures.hpp"

#include "faceplate/param_message.hpp"

#include <cmath>

namespace faceplate {

namespace {

constexpr int k_last_division = 12;

}  // namespace

// The result is in plain units, not normalized; it has to be normalized again before it is sent.
float snap_normalized(const plugkit::FloatParam& param, float normalized) {
  return param.preview_plain(normalized);
}

// Indices 1 to 12 pass through; others, such as 13 or -1, become 0.
int sync_division_variant(int index) {
  return index >= 1 && index <= k_last_division ? index : 0;
}

void set_param_if_changed(MessageList& list, plugkit::FloatParam& param, float normalized) {
  // The range maps NaN to its minimum; a broken pointer value must not move the parameter.
  if (std::isnan(normalized)) return;
  const float plain = snap_normalized(param, normalized);
  if (plain == param.unmodulated_value()) return;
  list.emplace_back(ParamMessage::set(param, param.range().normalize(plain)));
}

void set_int_param_if_changed(MessageList& list, plugkit::IntParam& param, float normalized) {
  if (std::isnan(normalized)) return;
  const int index = param.preview_plain(normalized);
  if (index == param.unmodulated_value()) return;
  list.emplace_back(ParamMessage::set(param, param.preview_normalized(index)));
}

void set_stepped_if_changed(MessageList& list, plugkit::EnumParam& param, float normalized) {
  if (std::isnan(normalized)) return;
  const int variant = sync_division_variant(param.preview_plain(normalized));
  // Both sides are folded first, so a stored index of 13 already counts as 0 and a target of 0
  // sends nothing.
  if (variant == sync_division_variant(param.unmodulated_index())) return;
  list.emplace_back(ParamMessage::set(param, param.preview_normalized(variant)));
}

void flip_switch(MessageList& list, plugkit::ParamRef param) {
  list.emplace_back(ParamMessage::begin(param));
  const float current = param->normalized_value();
  const float target = current <= 0.5f ? 1.0f : 0.0f;
  if (target != current) list.emplace_back(ParamMessage::set(param, target));
  list.emplace_back(ParamMessage::end(param));
}

void reset_to_default(MessageList& list, plugkit::FloatParam& param) {
  // Begin and End are sent even if the value is already the default and no Set comes between them.
  list.emplace_back(ParamMessage::begin(param));
  set_param_if_changed(list, param, param.range().normalize(param.default_value()));
  list.emplace_back(ParamMessage::end(param));
}

void reset_stepped_to_default(MessageList& list, plugkit::EnumParam& param) {
  list.emplace_back(ParamMessage::begin(param));
  const int variant = sync_division_variant(param.default_index());
  set_stepped_if_changed(list, param, param.preview_normalized(variant));
  list.emplace_back(ParamMessage::end(param));
}

}  // namespace faceplate
