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

// One event for the plug-in, at a sample offset from the start of the render.
struct TimedEvent {
  std::uint64_t sample = 0;
  enum class Kind { Midi, ParamValue } kind = Kind::Midi;
  std::uint8_t midi[3] = {0, 0, 0};
  clap_id param_id = 0;
  double param_value = 0.0;
};

struct ParamInfo {
  clap_id id = 0;
  std::string name;
  std::string module;
  double min = 0.0;
  double max = 1.0;
  double default_value = 0.0;
};

class ClapHost {
 public:
  ClapHost() = default;
  ~ClapHost();
  ClapHost(const ClapHost&) = delete;
  ClapHost& operator=(const ClapHost&) = delete;

  // Loads the binary and creates and initialises its plug-in; on failure
  // returns a message naming the file and what went wrong.
  std::optional<std::string> load(const std::string& path);
  std::optional<std::string> activate(double sample_rate, std::uint32_t max_block);

  std::vector<ParamInfo> params() const;
  std::optional<double> text_to_value(clap_id id, const std::string& text) const;
  std::optional<std::string> value_to_text(clap_id id, double value) const;
  // Restores a saved state; returns an error message when the plug-in refuses it.
  std::optional<std::string> load_state(const std::string& bytes);

  // Renders `frames` samples into left/right, applying the events whose
  // sample falls inside the block; `tempo` is handed over as the transport.
  void process(float* left, float* right, std::uint32_t frames, std::uint64_t start_sample,
               const std::vector<TimedEvent>& events, std::size_t& next_event, double tempo);

 private:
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
