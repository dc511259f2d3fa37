#pragma once
// What the editor's view reads from the audio side's shared values: every parameter's value
// with and without the host's modulation, the live modulation offsets and the rotary's rotor
// values. Two reads that give the same list give the same view for
// the same editor state. UI thread.

#include "quarvent/editor_shared.hpp"

#include <plugkit/param_ref.hpp>

#include <vector>

namespace quarvent::editor {

class ViewInputs {
 public:
  // The shared values stay with the plug-in, which outlives the editor.
  explicit ViewInputs(const EditorShared& shared);

  // Appends the current values to `out` (no allocation once `out` has grown to them).
  void read(std::vector<double>& out) const;

 private:
  std::vector<plugkit::ParamRef> params_;
  const ModOffsets* mod_offsets_ = nullptr;
  const sigwork::FxLiveValues* rotor_values_ = nullptr;
};

}  // namespace quarvent::editor
