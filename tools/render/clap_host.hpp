#pragma once
// A minimal CLAP host for offline rendering: loads a plug-in binary through
// its exported entry, instantiates its first plug-in and drives it block by
// block. Everything runs on the calling thread (main and audio roles alike).

#include <clap/entry.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/plugin.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace render {

// One MIDI message for the plug-in, at a sample offset from the start of the render.
struct TimedEvent {
  std::uint64_t sample = 0;
  std::uint8_t midi[3] = {0, 0, 0};
};

// A parameter value as the host sees it: steps for discrete parameters, else 0..1.
struct ParamValue {
  clap_id id = 0;
  double value = 0.0;
};

class ClapHost {
 public:
  ClapHost() = default;
  ~ClapHost();
  ClapHost(const ClapHost&) = delete;
  ClapHost& operator=(const ClapHost&) = delete;

  // Opens the binary and finds its CLAP entry; on failure returns a message naming the file and
  // why it is no plug-in (it cannot be opened, it is no shared library, it has no CLAP entry).
  // A path without a slash names a file in the working directory, not one on the library path.
  std::optional<std::string> open(const std::string& path);
  // Initialises the opened entry and creates and initialises its first plug-in; on failure
  // returns a message naming the file and the step that failed.
  std::optional<std::string> create();
  std::optional<std::string> activate(double sample_rate, std::uint32_t max_block);

  // Sets parameters through the plug-in's flush, before activate, so that processing starts
  // from them rather than gliding to them; returns an error message when it cannot.
  std::optional<std::string> set_values(const std::vector<ParamValue>& values);
  std::optional<double> value(clap_id id) const;
  // Restores a saved state; returns an error message when the plug-in refuses it.
  std::optional<std::string> load_state(const std::string& bytes);

  // Renders `frames` samples into left/right, applying the events whose
  // sample falls inside the block; `tempo` is handed over as the transport.
  void process(float* left, float* right, std::uint32_t frames, std::uint64_t start_sample,
               const std::vector<TimedEvent>& events, std::size_t& next_event, double tempo);

 private:
  std::string path_;  // as the user named it
  void* module_ = nullptr;
  const clap_plugin_entry* entry_ = nullptr;
  const clap_plugin* plugin_ = nullptr;
  const clap_plugin_params* params_ = nullptr;
  const clap_plugin_state* state_ = nullptr;
  clap_host host_{};
  bool activated_ = false;
  bool processing_ = false;
  std::int64_t steady_time_ = 0;
};

}  // namespace render
