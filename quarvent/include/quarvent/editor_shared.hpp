#pragma once
// The handles that the plug-in object gives its editor, and the editor window state.
// Created once by the plug-in's constructor; shared between audio and editor threads.

#include <atomic>
#include <cstdint>
#include <memory>

#include "quarvent/gui_note_queue.hpp"
#include "quarvent/params/organ_params.hpp"
#include "quarvent/shared_values.hpp"
#include "sigwork/osc_buffer.hpp"

namespace quarvent {

struct EditorShared {
  std::shared_ptr<OrganParams> params;
  std::shared_ptr<GuiNoteQueue> note_queue;
  std::shared_ptr<sigwork::OscBuffer> scope;
  std::shared_ptr<ModSourceValues> mod_source_values;
  std::shared_ptr<ModOffsets> mod_offsets;
};

// The editor window's logical size; the editor changes it when the host resizes it.
struct EditorWindowState {
  static constexpr std::uint32_t k_width = 900;
  static constexpr std::uint32_t k_height = 580;

  std::atomic<std::uint32_t> width{k_width};
  std::atomic<std::uint32_t> height{k_height};
};

}  // namespace quarvent
