/*
 * Passes edits from an editor to the parameters and records them as gestures for the host.
 * Parameters are looked up in table_, and calls for one that it does not hold are ignored. The
 * gestures keep the order of the calls.
 */
#include "host_gui_context.hpp"

#include "plugkit/log.hpp"

#include <cmath>
#include <utility>

namespace plugkit {

namespace {

constexpr std::string_view k_log_target = "plugkit::gui";

}  // namespace

HostGuiContext::HostGuiContext(const ParamTable& table, std::function<void()> notify)
    : table_(table), notify_(std::move(notify)) {}

void HostGuiContext::begin_set_parameter(ParamRef param) {
  const std::optional<std::size_t> index = table_.index_of(param.get());
  if (!index) return;
  push({ParamGesture::Kind::begin, table_.host_id(*index), 0.0});
}

void HostGuiContext::set_parameter_normalized(ParamRef param, double normalized) {
  const std::optional<std::size_t> index = table_.index_of(param.get());
  if (!index || !std::isfinite(normalized)) return;
  param->set_normalized_value(normalized);
  // Reads the value back after the write, so the host gets what the parameter actually holds, for
  // example after snapping to a step.
  push({ParamGesture::Kind::set, table_.host_id(*index), param->normalized_value()});
}

void HostGuiContext::end_set_parameter(ParamRef param) {
  const std::optional<std::size_t> index = table_.index_of(param.get());
  if (!index) return;
  push({ParamGesture::Kind::end, table_.host_id(*index), 0.0});
}

void HostGuiContext::push(const ParamGesture& gesture) {
  if (!queue_.try_push(gesture)) {
    log(LogLevel::warn, k_log_target, "host gesture queue full; an edit was not reported");
  }
  // Runs even when the queue was full, since the consumer then has gestures waiting to be drained.
  if (notify_) notify_();
}

}  // namespace plugkit
