// The CLAP side of PluginDriver: one instance of the built Quarvent.clap, reached only through
// its clap_entry, with a recording host. Main thread; processing on the driver's audio thread.
#pragma once

#include "clap_test_host.hpp"
#include "plugin_driver.hpp"
#include "recording_clap_host.hpp"

#include <clap/entry.h>
#include <clap/ext/audio-ports.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/plugin.h>

namespace integration {

// The loaded Quarvent.clap, its entry initialised once per process.
const clap_plugin_entry_t& clap_library_entry();

class ClapDriver final : public PluginDriver {
 public:
  ClapDriver(ThreadRecorder& recorder, AudioThread& audio);
  ~ClapDriver() override;
  ClapDriver(const ClapDriver&) = delete;
  ClapDriver& operator=(const ClapDriver&) = delete;

  bool activate(double sample_rate, std::uint32_t min_frames, std::uint32_t max_frames) override;
  void deactivate() override;
  bool start_processing() override;
  void stop_processing() override;
  void reset() override;
  bool offers_64bit() const override;

  BlockReport process(std::uint32_t frames, std::span<const HostEvent> events,
                      const TransportInfo* transport) override;
  // One block with the host's own CLAP events.
  BlockReport process_events(std::uint32_t frames, const ClapEventList& events,
                             const TransportInfo* transport);
  std::uint32_t last_status() const noexcept { return last_status_; }

  std::vector<ParamInfo> params() const override;
  double value(std::uint32_t id) const override;
  std::optional<std::string> text(std::uint32_t id, double value) const override;
  std::optional<double> parse(std::uint32_t id, const std::string& text) const override;
  void flush(std::span<const HostEvent> events) override;
  void flush_events(const ClapEventList& events);
  // Parameter value events carry the cookie of the parameter's info from now on.
  void use_cookies(bool on) noexcept { cookies_ = on; }

  std::optional<std::string> save(std::size_t chunk = 1 << 20) override;
  bool load(const std::string& state, std::size_t chunk) override;

  const clap_plugin_t* plugin() const noexcept { return plugin_; }
  RecordingClapHost& host() noexcept { return host_; }
  // Adds the block's events in CLAP form to `list`.
  void append_clap_events(std::span<const HostEvent> events, ClapEventList& list) const;

 private:
  void fill_transport(const TransportInfo& info);
  // Keeps the gesture steps among the plug-in's output events.
  void collect_gestures();

  RecordingClapHost host_;
  const clap_plugin_t* plugin_ = nullptr;
  const clap_plugin_params_t* params_ = nullptr;
  const clap_plugin_state_t* state_ = nullptr;
  const clap_plugin_audio_ports_t* audio_ports_ = nullptr;
  std::vector<clap_param_info_t> infos_;
  ClapEventList in_{8192};
  ClapEventList out_{8192};
  clap_event_transport_t transport_{};
  std::int64_t steady_time_ = 0;
  std::uint32_t last_status_ = 0;
  bool cookies_ = false;
};

}  // namespace integration
