/*
 * Flattens the values the view depends on into one list: a pair per parameter, then the modulation
 * offsets, then the rotor values. The constructor collects the sources once, and read() keeps
 * their order, so two lists can be compared element by element.
 */
#include "editor/view_inputs.hpp"

namespace quarvent::editor {

ViewInputs::ViewInputs(const EditorShared& shared)
    : mod_offsets_(shared.mod_offsets.get()),
      rotor_values_(shared.params ? shared.params->fx.live_values.get() : nullptr) {
  // Without parameters the list holds at most the modulation offsets.
  if (!shared.params) return;
  for (const plugkit::ParamMapEntry& entry : shared.params->param_map())
    params_.push_back(entry.param);
}

void ViewInputs::read(std::vector<double>& out) const {
  for (const plugkit::ParamRef param : params_) {
    out.push_back(param->normalized_value());
    out.push_back(param->modulated_normalized_value());
  }
  const auto live = [&out](const auto* values) {
    if (!values) return;
    for (const std::atomic<float>& v : *values) out.push_back(v.load(std::memory_order_relaxed));
  };
  live(mod_offsets_);
  live(rotor_values_);
}

}  // namespace quarvent::editor
