#include "sound_setup.hpp"

#include <plugkit/param_map.hpp>
#include <quarvent/params/organ_params.hpp>
#include <sigwork/presets/preset.hpp>
#include <sigwork/presets/preset_writes.hpp>

#include <algorithm>
#include <cmath>
#include <map>

namespace render {
namespace {

TimedEvent value_event(clap_id id, double value) {
  TimedEvent event;
  event.kind = TimedEvent::Kind::ParamValue;
  event.param_id = id;
  event.param_value = value;
  return event;
}

// A factory preset as the writes the editor would make, turned into host
// value events by parameter id. The host sees steps for discrete parameters
// and the normalised value for continuous ones.
std::variant<std::vector<TimedEvent>, std::string> preset_events(const std::string& preset_id) {
  const auto& ids = sigwork::k_preset_ids;
  const auto found = std::find(ids.begin(), ids.end(), preset_id);
  if (found == ids.end()) {
    std::string message = "unknown preset id: ";
    message.append(preset_id).append("; valid ids:");
    for (std::string_view id : ids) message.append(" ").append(id);
    return message;
  }
  const auto index = static_cast<std::uint8_t>(found - ids.begin());
  quarvent::OrganParams params;
  const std::vector<sigwork::ParamWrite> writes =
      sigwork::param_writes(sigwork::Preset{index}.sound(), params.sound_params(), index);
  std::map<const plugkit::Param*, const std::string*> id_of;
  const plugkit::ParamMap map = params.param_map();
  for (const plugkit::ParamMapEntry& entry : map) id_of.emplace(entry.param.get(), &entry.id);

  std::vector<TimedEvent> events;
  for (const sigwork::ParamWrite& write : writes) {
    const plugkit::Param* param = write.parameter.get();
    const auto id = id_of.find(param);
    if (id == id_of.end() || !std::isfinite(write.value)) continue;
    const int steps = param->step_count();
    const double value = steps > 0 ? std::round(static_cast<double>(write.value) * steps)
                                   : static_cast<double>(write.value);
    events.push_back(value_event(plugkit::host_param_id(*id->second), value));
  }
  return events;
}

}  // namespace

std::variant<std::vector<TimedEvent>, std::string> sound_setup_events(
    const ClapHost& host, const RenderOptions& options) {
  std::vector<TimedEvent> events;
  if (options.preset_id) {
    auto preset = preset_events(*options.preset_id);
    if (auto* error = std::get_if<std::string>(&preset)) return *error;
    events = std::move(std::get<std::vector<TimedEvent>>(preset));
  }
  const std::vector<ParamInfo> params = host.params();
  auto known = [&](clap_id id) {
    return std::any_of(params.begin(), params.end(),
                       [&](const ParamInfo& p) { return p.id == id; });
  };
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
