/*
 * Sets up the plug-in's sound in layers, each written over the one before: the model from --model,
 * then a saved state, then a factory preset, then the single settings. Names and texts are turned
 * into host ids and values with a local parameter set, and the host is handed only the results.
 * After each layer that could change the model, the plug-in's own value is compared with the
 * chosen one. The first message ends the work, and layers already applied are not undone.
 */
#include "sound_setup.hpp"

#include "out_of_memory.hpp"
#include "param_text.hpp"
#include "shown_name.hpp"

#include <plugkit/param_map.hpp>
#include <plugkit/state.hpp>
#include <quarvent/params/organ_params.hpp>
#include <sigwork/presets/preset.hpp>
#include <sigwork/presets/preset_writes.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <variant>

namespace render {
namespace {

constexpr std::string_view k_model_param = "model";

// The pointer leads into `map`, so it is good only while the map lives; null means no such id.
const plugkit::ParamMapEntry* find_entry(const plugkit::ParamMap& map, std::string_view id) {
  const auto found = std::find_if(
      map.begin(), map.end(), [&](const plugkit::ParamMapEntry& entry) { return entry.id == id; });
  return found == map.end() ? nullptr : &*found;
}

// A factory preset as the writes the editor would make, by host parameter id.
std::variant<std::vector<ParamValue>, std::string> preset_values(quarvent::OrganParams& params,
                                                                 const plugkit::ParamMap& map,
                                                                 const std::string& preset_id) {
  const auto& ids = sigwork::k_preset_ids;
  const auto found = std::find(ids.begin(), ids.end(), preset_id);
  if (found == ids.end()) {
    return "unknown preset " + shown_name(preset_id) + " (--preset list shows them)";
  }
  const auto index = static_cast<std::uint8_t>(found - ids.begin());
  const std::vector<sigwork::ParamWrite> writes =
      sigwork::param_writes(sigwork::Preset{index}.sound(), params.sound_params(), index);
  // Writes name their parameter by address, not id, so this turns the map round. It works only
  // when `map` and `params` come from the same OrganParams object; with another one no address
  // would match and every write would be skipped.
  std::map<const plugkit::Param*, const std::string*> id_of;
  for (const plugkit::ParamMapEntry& entry : map) id_of.emplace(entry.param.get(), &entry.id);

  std::vector<ParamValue> values;
  for (const sigwork::ParamWrite& write : writes) {
    const plugkit::Param* param = write.parameter.get();
    const auto id = id_of.find(param);
    // A write to a parameter outside the map has no host id, and a value that is not finite cannot
    // be sent; both are passed over without failing the preset.
    if (id == id_of.end() || !std::isfinite(write.value)) continue;
    values.push_back({plugkit::host_param_id(*id->second), host_value(*param, write.value)});
  }
  return values;
}

// Reads every setting before any is sent, so one bad text means that none of the settings reach
// the plug-in. The values keep the command line's order.
std::variant<std::vector<ParamValue>, std::string> setting_values(const plugkit::ParamMap& map,
                                                                  const RenderOptions& options) {
  std::vector<ParamValue> values;
  for (const ParamSetting& setting : options.settings) {
    if (setting.id == k_preset_param) {
      return "a preset is chosen with --preset, e.g. --preset " + shown_name(setting.text);
    }
    const plugkit::ParamMapEntry* entry = find_entry(map, setting.id);
    if (entry == nullptr) {
      return "unknown parameter " + shown_name(setting.id) + " (--set list shows them)";
    }
    const auto value = read_param_text(setting.id, entry->param, setting.text);
    if (const auto* error = std::get_if<std::string>(&value)) return *error;
    values.push_back({plugkit::host_param_id(setting.id), std::get<double>(value)});
  }
  return values;
}

// What a layer of the sound sets the organ model to, seen against --model's choice.
class ModelCheck {
 public:
  // Without --model the value stays empty, which makes chosen_values() empty and clash_after()
  // silent. The reference to the entry means the map must outlive this object, and the parameter
  // must be able to read the names that model_name() gives, as the result is used unchecked.
  ModelCheck(const plugkit::ParamMapEntry& model, const std::optional<DemoModel>& chosen)
      : model_(model) {
    if (!chosen) return;
    chosen_name_ = model_name(*chosen);
    chosen_value_ =
        host_value(*model.param.get(), *model.param->string_to_normalized_value(chosen_name_));
  }

  std::vector<ParamValue> chosen_values() const {
    if (!chosen_value_) return {};
    return {{plugkit::host_param_id(model_.id), *chosen_value_}};
  }

  // A message when the layer named `source` left the plug-in on another model than --model's.
  std::optional<std::string> clash_after(const ClapHost& host, const std::string& source) const {
    if (!chosen_value_) return std::nullopt;
    const std::optional<double> now = host.value(plugkit::host_param_id(model_.id));
    // Both sides are host values of a discrete parameter, that is whole steps, so exact comparison
    // works. A host that gives no value is not counted as a clash.
    if (!now || *now == *chosen_value_) return std::nullopt;
    const int steps = model_.param->step_count();
    // Back from steps to 0..1 for the text: with a step count of 1, step 1 becomes 1 / 1 = 1. The
    // step count must not be 0.
    const std::string played = model_.param->normalized_value_to_string(*now / steps, false);
    return "--model " + std::string(chosen_name_) + " clashes with " + source +
           ", which plays the " + played;
  }

 private:
  const plugkit::ParamMapEntry& model_;
  std::string_view chosen_name_;
  std::optional<double> chosen_value_;
};

// Why the plug-in would refuse the saved state `bytes`, in the words of its reader, which the
// plug-in tells only in its log: read here on a scratch parameter set, so that the plug-in is
// handed only a state it takes.
std::optional<std::string> state_refusal(const std::string& bytes) {
  quarvent::OrganParams scratch;
  const plugkit::Result<plugkit::StateLoadReport> read =
      plugkit::read_state(bytes, scratch.param_map(), scratch);
  if (!read) return read.error();
  return std::nullopt;
}

}  // namespace

std::optional<std::string> apply_sound(ClapHost& host, const RenderOptions& options,
                                       const std::optional<std::string>& state) {
  // Declared before the map and the check, so that it is destroyed after both: the map's entries
  // refer to its parameters, and the check refers to an entry.
  quarvent::OrganParams params;
  const plugkit::ParamMap map = params.param_map();
  // The lookup is used without a null check, so the map must hold an entry with this id.
  const ModelCheck model(*find_entry(map, k_model_param), options.model);
  // Sent first, so that the choice holds when no later layer sets the model; with no choice the
  // list is empty.
  if (auto error = host.set_values(model.chosen_values())) return error;

  if (state) {
    // A state's contents must come with its path: whoever passes `state` has to have `state_path`
    // set too.
    const std::string state_name = shown_name(*options.state_path);
    const auto refusal = holding("the contents of the state file " + state_name,
                                 [&] { return state_refusal(*state); });
    if (refusal) return "state file " + state_name + ": " + *refusal;
    if (auto error = host.load_state(*state)) return "state file " + state_name + ": " + *error;
    if (auto clash = model.clash_after(host, "the state " + state_name)) {
      return clash;
    }
  }
  if (options.preset_id) {
    auto preset = preset_values(params, map, *options.preset_id);
    if (auto* error = std::get_if<std::string>(&preset)) return *error;
    if (auto error = host.set_values(std::get<std::vector<ParamValue>>(preset))) return error;
    // Checked before the settings go in, so that the message names the preset and a later --set
    // cannot hide the clash.
    if (auto clash = model.clash_after(host, "preset " + *options.preset_id)) return clash;
  }
  auto settings = setting_values(map, options);
  if (auto* error = std::get_if<std::string>(&settings)) return *error;
  if (auto error = host.set_values(std::get<std::vector<ParamValue>>(settings))) return error;
  // Earlier layers have been checked by now, so a difference found here can be put down to a
  // setting of the model.
  return model.clash_after(host, "--set " + std::string(k_model_param));
}

}  // namespace render
