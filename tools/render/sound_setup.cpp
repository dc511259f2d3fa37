#include "sound_setup.hpp"

#include <plugkit/param_map.hpp>

#include <algorithm>

namespace render {
namespace {

TimedEvent value_event(clap_id id, double value) {
  TimedEvent event;
  event.kind = TimedEvent::Kind::ParamValue;
  event.param_id = id;
  event.param_value = value;
  return event;
}

}  // namespace

std::variant<std::vector<TimedEvent>, std::string> sound_setup_events(const ClapHost& host,
                                                                      const RenderOptions& options) {
  const std::vector<ParamInfo> params = host.params();
  auto known = [&](clap_id id) {
    return std::any_of(params.begin(), params.end(), [&](const ParamInfo& p) { return p.id == id; });
  };
  std::vector<TimedEvent> events;
  for (const auto& [id, text] : options.settings) {
    const clap_id host_id = plugkit::host_param_id(id);
    if (!known(host_id)) return "unknown parameter id: " + id;
    const auto value = host.text_to_value(host_id, text);
    if (!value) return "unreadable value for " + id + ": " + text;
    events.push_back(value_event(host_id, *value));
  }
  return events;
}

}  // namespace render
