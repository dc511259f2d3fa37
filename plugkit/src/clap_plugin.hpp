// The CLAP wrapper of one plug-in instance: lifecycle, audio-ports, note-ports, params, state.
// Threads as the CLAP contract gives them (main thread, audio thread for process/reset).
#pragma once

#include "clap_descriptor.hpp"
#include "clap_gui.hpp"
#include "host_gui_context.hpp"
#include "param_table.hpp"
#include "plugkit/event_queue.hpp"
#include "plugkit/plugin_definition.hpp"
#include "plugkit/transport.hpp"

#include <clap/ext/audio-ports.h>
#include <clap/ext/note-ports.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/plugin.h>

#include <memory>

namespace plugkit {

class ClapPlugin {
 public:
  ClapPlugin(const clap_host_t* host, const ClapDescriptor& descriptor,
             const PluginDefinition& definition);
  ClapPlugin(const ClapPlugin&) = delete;
  ClapPlugin& operator=(const ClapPlugin&) = delete;

  const clap_plugin_t* clap() const noexcept { return &clap_; }
  static ClapPlugin& from(const clap_plugin_t* plugin) noexcept {
    return *static_cast<ClapPlugin*>(plugin->plugin_data);
  }

  // clap_plugin
  bool init() noexcept;
  bool activate(double sample_rate, std::uint32_t min_frames, std::uint32_t max_frames) noexcept;
  void deactivate() noexcept;
  void reset() noexcept;
  clap_process_status process(const clap_process_t* process) noexcept;
  const void* extension(const char* id) const noexcept;

  // clap.audio-ports
  std::uint32_t audio_port_count(bool is_input) const noexcept;
  bool audio_port_info(std::uint32_t index, bool is_input,
                       clap_audio_port_info_t* info) const noexcept;
  // clap.note-ports
  std::uint32_t note_port_count(bool is_input) const noexcept;
  bool note_port_info(std::uint32_t index, bool is_input,
                      clap_note_port_info_t* info) const noexcept;
  // clap.params
  std::uint32_t param_count() const noexcept { return static_cast<std::uint32_t>(table_.size()); }
  bool param_info(std::uint32_t index, clap_param_info_t* info) const noexcept;
  bool param_value(clap_id id, double* value) const noexcept;
  bool param_value_to_text(clap_id id, double value, char* display,
                           std::uint32_t size) const noexcept;
  bool param_text_to_value(clap_id id, const char* display, double* value) const noexcept;
  void param_flush(const clap_input_events_t* in, const clap_output_events_t* out) noexcept;
  // clap.state
  bool save_state(const clap_ostream_t* stream) noexcept;
  bool load_state(const clap_istream_t* stream) noexcept;

  // The editor's context (edits are applied at once and reported to the host).
  const std::shared_ptr<HostGuiContext>& gui_context() const noexcept { return gui_context_; }
  // clap.gui and clap.timer-support
  ClapGui& gui() noexcept { return *gui_; }

 private:
  // Parameters and notes from the host; notes only while processing.
  void read_input_events(const clap_input_events_t* in, bool with_notes) noexcept;
  void write_gestures(const clap_output_events_t* out) noexcept;
  Param* find_param(clap_id id) const noexcept;

  clap_plugin_t clap_{};
  const clap_host_t* host_ = nullptr;
  const clap_host_params_t* host_params_ = nullptr;
  const PluginDefinition& definition_;
  std::unique_ptr<Plugin> plugin_;
  std::shared_ptr<Params> params_;
  ParamTable table_;
  std::unique_ptr<Editor> editor_;
  std::shared_ptr<HostGuiContext> gui_context_;
  EventQueue events_;
  Transport transport_;
  // Last: the editor window closes before anything it uses goes.
  std::unique_ptr<ClapGui> gui_;
};

}  // namespace plugkit
