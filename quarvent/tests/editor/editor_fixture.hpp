// An editor application on a real plug-in's shared handles, with a recording GUI
// context, an in-memory clipboard and a hand-driven clock. Test thread.
#pragma once

#include "editor/quarvent_gui.hpp"
#include "quarvent/organ_plugin.hpp"

#include <guikit/platform.hpp>

#include "harness.hpp"
#include "presets/recording_gui_context.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace quarvent::editor::testing {

class EditorFixture {
 public:
  // Opens the application under host API `api` (0 CLAP, 2 VST3).
  explicit EditorFixture(std::uint32_t api = plugkit::k_host_api_clap) {
    context->api = api;
    open();
  }

  void open() {
    gui = std::make_unique<QuarventGui>(
        editor_settings({slot, plugin.editor_shared()},
                        {context, plugin.editor_state(), [this] { return window; }}),
        platform);
  }

  guikit::Task<EditorMessage> send(EditorMessage m) { return gui->update(std::move(m)); }
  void shell(faceplate::ShellMessage m) { send(wrap_shell_message(std::move(m))); }

  // The note words queued for the audio thread since the last call.
  std::vector<std::uint64_t> drain_notes() {
    std::vector<std::uint64_t> words;
    plugin.editor_shared().note_queue->try_drain(
        [&](GuiNoteEvent e) { words.push_back(e.word()); });
    return words;
  }

  OrganParams& params() { return *plugin.editor_shared().params; }

  OrganPlugin plugin;
  std::shared_ptr<sigwork::testing::RecordingGuiContext> context =
      std::make_shared<sigwork::testing::RecordingGuiContext>();
  std::shared_ptr<HandBackSlot> slot = std::make_shared<HandBackSlot>();
  guikit::Size window{900, 580};
  guikit::MemoryClipboard clipboard;
  guikit::CountingCursor cursor;
  guikit::testing::ManualClock clock;
  guikit::Platform platform{&clipboard, &cursor, &clock};
  std::unique_ptr<QuarventGui> gui;
};

}  // namespace quarvent::editor::testing
