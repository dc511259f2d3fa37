// The VST3 side of PluginDriver: one instance of the built Quarvent.vst3, reached only through
// GetPluginFactory, with a recording component handler and host context, turning MIDI into VST3
// events and mapped parameters as a host does. Main thread; processing on the audio thread.
#pragma once

#include "plugin_driver.hpp"
#include "vst3_test_host.hpp"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmidicontrollers.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <memory>
#include <set>

namespace integration {

class Vst3Driver final : public PluginDriver {
 public:
  Vst3Driver(ThreadRecorder& recorder, AudioThread& audio);
  ~Vst3Driver() override;
  Vst3Driver(const Vst3Driver&) = delete;
  Vst3Driver& operator=(const Vst3Driver&) = delete;

  bool activate(double sample_rate, std::uint32_t min_frames, std::uint32_t max_frames) override;
  void deactivate() override;
  bool start_processing() override;
  void stop_processing() override;
  // VST3 has no reset: a host deactivates and activates again.
  void reset() override;
  bool offers_64bit() const override;

  BlockReport process(std::uint32_t frames, std::span<const HostEvent> events,
                      const TransportInfo* transport) override;
  // A block with or without an output bus and with the host's own event objects.
  BlockReport process_data(std::uint32_t frames, bool with_outputs, EventList* events,
                           ParameterChanges* changes, const TransportInfo* transport);

  std::vector<ParamInfo> params() const override;
  double value(std::uint32_t id) const override;
  std::optional<std::string> text(std::uint32_t id, double value) const override;
  std::optional<double> parse(std::uint32_t id, const std::string& text) const override;
  void flush(std::span<const HostEvent> events) override;

  std::optional<std::string> save(std::size_t chunk = 1 << 20) override;
  bool load(const std::string& state, std::size_t chunk) override;

  // Adds the block's events as VST3 events and parameter changes.
  void append_vst3_events(std::span<const HostEvent> events, EventList& list,
                          ParameterChanges& changes);

  Steinberg::Vst::IComponent* component = nullptr;
  Steinberg::Vst::IAudioProcessor* processor = nullptr;
  Steinberg::Vst::IEditController* controller = nullptr;
  Steinberg::Vst::IMidiMapping* midi_mapping = nullptr;
  Steinberg::Vst::IUnitInfo* units = nullptr;
  // The process mode of the next blocks (realtime or prefetch).
  Steinberg::int32 process_mode = Steinberg::Vst::kRealtime;

 private:
  class Handler;
  class HostContext;

  bool setup(double sample_rate, std::uint32_t max_frames);
  void fill_context(const TransportInfo& info);

  Steinberg::IPluginFactory* factory_ = nullptr;
  std::unique_ptr<Handler> handler_;
  std::unique_ptr<HostContext> context_;
  std::set<Steinberg::Vst::ParamID> midi_params_;
  double sample_rate_ = 44100.0;
  Steinberg::Vst::ProcessContext process_context_{};
  std::int64_t project_time_ = 0;
  std::uint8_t running_status_ = 0;
};

}  // namespace integration
