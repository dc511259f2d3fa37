// The VST3 wrapper of one plug-in instance: one object that is component, processor, edit
// controller, MIDI mapping and unit info at once. Threads as the VST3 contract gives them.
#pragma once

#include "host_gui_context.hpp"
#include "param_table.hpp"
#include "plugkit/event_queue.hpp"
#include "plugkit/plugin_definition.hpp"
#include "plugkit/transport.hpp"

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmidicontrollers.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace plugkit {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

// Six interface bases mean six FUnknown subobjects at different addresses, so a pointer handed to
// the host has to be cast to the interface it asked for. As component and controller are one
// object, both sides work on the same parameters directly instead of sending each other messages.
class Vst3Plugin final : public Steinberg::Vst::IComponent,
                         public Steinberg::Vst::IAudioProcessor,
                         public Steinberg::Vst::IProcessContextRequirements,
                         public Steinberg::Vst::IEditController,
                         public Steinberg::Vst::IMidiMapping,
                         public Steinberg::Vst::IUnitInfo {
 public:
  // Controller numbers mapped to hidden parameters: CC 0..127, aftertouch, pitch bend.
  static constexpr int midi_controller_count = Steinberg::Vst::kPitchBend + 1;
  // Host id of the hidden parameter of controller 0; the others follow.
  static constexpr Steinberg::Vst::ParamID midi_param_base = 0x7FFF0000;

  explicit Vst3Plugin(const PluginDefinition& definition);
  // The host holds raw interface pointers into this object and the reference count belongs to it
  // alone, so a copy would make no sense.
  Vst3Plugin(const Vst3Plugin&) = delete;
  Vst3Plugin& operator=(const Vst3Plugin&) = delete;

  // FUnknown
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  // One override serves the six bases, so a reference taken through any interface keeps the whole
  // object alive.
  Steinberg::uint32 PLUGIN_API addRef() override;
  Steinberg::uint32 PLUGIN_API release() override;

  // IPluginBase (shared by the component and the controller)
  Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
  // This overrides the terminate of both IPluginBase bases, as initialize does. A host that treats
  // component and controller as separate objects can therefore call the pair once for each role on
  // this one instance.
  Steinberg::tresult PLUGIN_API terminate() override;

  // IComponent
  Steinberg::tresult PLUGIN_API getControllerClassId(Steinberg::TUID class_id) override;
  Steinberg::tresult PLUGIN_API setIoMode(Steinberg::Vst::IoMode mode) override;
  // The count bounds the index of getBusInfo for the same type and direction: valid indices run
  // from 0 to count - 1.
  Steinberg::int32 PLUGIN_API getBusCount(Steinberg::Vst::MediaType type,
                                          Steinberg::Vst::BusDirection dir) override;
  Steinberg::tresult PLUGIN_API getBusInfo(Steinberg::Vst::MediaType type,
                                           Steinberg::Vst::BusDirection dir, Steinberg::int32 index,
                                           Steinberg::Vst::BusInfo& bus) override;
  Steinberg::tresult PLUGIN_API getRoutingInfo(Steinberg::Vst::RoutingInfo& in,
                                               Steinberg::Vst::RoutingInfo& out) override;
  Steinberg::tresult PLUGIN_API activateBus(Steinberg::Vst::MediaType type,
                                            Steinberg::Vst::BusDirection dir,
                                            Steinberg::int32 index,
                                            Steinberg::TBool state) override;
  Steinberg::tresult PLUGIN_API setActive(Steinberg::TBool state) override;
  // The component's and the controller's state are one JSON text.
  Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* state) override;
  // The text written here comes back through setState and also through setComponentState, so a
  // change of format has to be readable by both.
  Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* state) override;

  // IAudioProcessor
  Steinberg::tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs,
                                                   Steinberg::int32 input_count,
                                                   Steinberg::Vst::SpeakerArrangement* outputs,
                                                   Steinberg::int32 output_count) override;
  Steinberg::tresult PLUGIN_API getBusArrangement(Steinberg::Vst::BusDirection dir,
                                                  Steinberg::int32 index,
                                                  Steinberg::Vst::SpeakerArrangement& arr) override;
  // The size is one of the symbolic constants kSample32 and kSample64, not a number of bits or
  // bytes.
  Steinberg::tresult PLUGIN_API canProcessSampleSize(Steinberg::int32 size) override;
  // Zero tells the host to apply no delay compensation. A plug-in that delays its output has no
  // way to report that through this wrapper.
  Steinberg::uint32 PLUGIN_API getLatencySamples() override { return 0; }
  // The contract places this call while the component is inactive, so anything sized by sample
  // rate or block length can be prepared here without racing process.
  Steinberg::tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) override;
  Steinberg::tresult PLUGIN_API setProcessing(Steinberg::TBool state) override;
  // Runs on the audio thread while the controller methods of the same object may run on the UI
  // thread. Data that both touch has to be atomic, as midi_values_ is, or exchanged in some other
  // way that does not block.
  Steinberg::tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) override;
  Steinberg::uint32 PLUGIN_API getTailSamples() override;

  // IProcessContextRequirements
  Steinberg::uint32 PLUGIN_API getProcessContextRequirements() override;

  // IEditController
  Steinberg::tresult PLUGIN_API setComponentState(Steinberg::IBStream* state) override;
  Steinberg::int32 PLUGIN_API getParameterCount() override;
  // Parameters are listed by position here but addressed by ParamID in the methods below, so an
  // index must not be passed on as an id.
  Steinberg::tresult PLUGIN_API getParameterInfo(Steinberg::int32 index,
                                                 Steinberg::Vst::ParameterInfo& info) override;
  // String128 holds 128 UTF-16 units with the terminator, which leaves 127 for the text itself.
  Steinberg::tresult PLUGIN_API getParamStringByValue(Steinberg::Vst::ParamID id,
                                                      Steinberg::Vst::ParamValue normalized,
                                                      Steinberg::Vst::String128 text) override;
  Steinberg::tresult PLUGIN_API
  getParamValueByString(Steinberg::Vst::ParamID id, Steinberg::Vst::TChar* text,
                        Steinberg::Vst::ParamValue& normalized) override;
  // Normalized values run from 0 to 1, plain ones are in the parameter's own range. This and
  // plainParamToNormalized have to stay inverses, or a value drifts when a host converts it back
  // and forth.
  Steinberg::Vst::ParamValue PLUGIN_API normalizedParamToPlain(
      Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue normalized) override;
  Steinberg::Vst::ParamValue PLUGIN_API
  plainParamToNormalized(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue plain) override;
  Steinberg::Vst::ParamValue PLUGIN_API getParamNormalized(Steinberg::Vst::ParamID id) override;
  Steinberg::tresult PLUGIN_API setParamNormalized(Steinberg::Vst::ParamID id,
                                                   Steinberg::Vst::ParamValue value) override;
  Steinberg::tresult PLUGIN_API
  setComponentHandler(Steinberg::Vst::IComponentHandler* handler) override;
  Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString name) override;

  // IMidiMapping
  Steinberg::tresult PLUGIN_API getMidiControllerAssignment(Steinberg::int32 bus,
                                                            Steinberg::int16 channel,
                                                            Steinberg::Vst::CtrlNumber controller,
                                                            Steinberg::Vst::ParamID& id) override;

  // IUnitInfo
  Steinberg::int32 PLUGIN_API getUnitCount() override;
  Steinberg::tresult PLUGIN_API getUnitInfo(Steinberg::int32 index,
                                            Steinberg::Vst::UnitInfo& info) override;
  // With no program lists the host has no valid list id to pass to the program methods that
  // follow; they are here because the interface declares them pure virtual.
  Steinberg::int32 PLUGIN_API getProgramListCount() override { return 0; }
  Steinberg::tresult PLUGIN_API getProgramListInfo(Steinberg::int32,
                                                   Steinberg::Vst::ProgramListInfo&) override;
  Steinberg::tresult PLUGIN_API getProgramName(Steinberg::Vst::ProgramListID, Steinberg::int32,
                                               Steinberg::Vst::String128) override;
  Steinberg::tresult PLUGIN_API getProgramInfo(Steinberg::Vst::ProgramListID, Steinberg::int32,
                                               Steinberg::Vst::CString,
                                               Steinberg::Vst::String128) override;
  Steinberg::tresult PLUGIN_API hasProgramPitchNames(Steinberg::Vst::ProgramListID,
                                                     Steinberg::int32) override;
  Steinberg::tresult PLUGIN_API getProgramPitchName(Steinberg::Vst::ProgramListID, Steinberg::int32,
                                                    Steinberg::int16,
                                                    Steinberg::Vst::String128) override;
  Steinberg::Vst::UnitID PLUGIN_API getSelectedUnit() override { return selected_unit_; }
  Steinberg::tresult PLUGIN_API selectUnit(Steinberg::Vst::UnitID id) override;
  Steinberg::tresult PLUGIN_API getUnitByBus(Steinberg::Vst::MediaType,
                                             Steinberg::Vst::BusDirection, Steinberg::int32,
                                             Steinberg::int32, Steinberg::Vst::UnitID&) override;
  Steinberg::tresult PLUGIN_API setUnitProgramData(Steinberg::int32, Steinberg::int32,
                                                   Steinberg::IBStream*) override;

  // The editor's context (edits are applied at once and reported to the component handler).
  const std::shared_ptr<HostGuiContext>& gui_context() const noexcept { return gui_context_; }

 private:
  // A unit names its parent by id rather than by pointer, so units_ can grow and move its elements
  // without breaking the tree. The default id 0 is that of the root unit.
  struct Unit {
    Steinberg::Vst::UnitID id = 0;
    Steinberg::Vst::UnitID parent = 0;
    std::string name;
    std::string path;
  };

  // Private, so the object cannot live on the stack or be deleted from outside; its life ends
  // through the reference count. The interface bases have no virtual destructor, so a delete
  // through one of them would be wrong.
  ~Vst3Plugin();

  void build_units();
  // Sends queued editor gestures to the component handler (UI thread).
  void send_gestures() noexcept;
  // The host may pass a null list for a block without changes. Since the method is noexcept, an
  // exception escaping from it would end the process.
  void read_parameter_changes(Steinberg::Vst::IParameterChanges* changes) noexcept;
  // EventQueue sorts by time itself but keeps events of one sample in the order they were pushed,
  // so they have to be pushed in the order the host lists them.
  void read_events(Steinberg::Vst::IEventList* events) noexcept;
  // The result carries no ownership: it must not be deleted, nor kept longer than the plug-in's
  // parameters live.
  Param* find_param(Steinberg::Vst::ParamID id) const noexcept;
  // Inverse of the numbering from midi_param_base: id 0x7FFF0040 is controller 64, and the last
  // id, 0x7FFF0081, is controller 129, pitch bend. The range stays below 0x80000000, above which
  // VST3 reserves ids for the host.
  static int midi_controller_of(Steinberg::Vst::ParamID id) noexcept;

  // Starts at one, so whoever creates the object already owns a reference and has to release it.
  std::atomic<Steinberg::uint32> refs_{1};
  int initialized_ = 0;
  // Held by reference, so the definition has to outlive every instance made from it.
  const PluginDefinition& definition_;
  // Members are destroyed in reverse order of declaration, so the editor and the table go before
  // this object's hold on the parameters and the plug-in.
  std::unique_ptr<Plugin> plugin_;
  std::shared_ptr<Params> params_;
  ParamTable table_;
  // Vst3View keeps a plain reference to its Editor, so the editor has to outlive a view opened on
  // it.
  std::unique_ptr<Editor> editor_;
  bool view_open_ = false;  // one editor view at a time
  std::shared_ptr<HostGuiContext> gui_context_;
  std::vector<Unit> units_;
  // Unit of each map entry, in map order.
  std::vector<Steinberg::Vst::UnitID> entry_units_;
  // The unit the host last selected (UI thread).
  Steinberg::Vst::UnitID selected_unit_ = Steinberg::Vst::kRootUnitId;
  // Indexed directly by controller number, 0 to 129. Atomic floats let one thread write while
  // another reads, without a lock on the audio thread.
  std::array<std::atomic<float>, midi_controller_count> midi_values_{};
  // Null until the host sets a handler, and a raw pointer, so any reference held through it has to
  // be released by hand.
  Steinberg::Vst::IComponentHandler* handler_ = nullptr;
  float sample_rate_ = 44100.0f;
  std::uint32_t max_block_ = 0;
  EventQueue events_;
  Transport transport_;
};

#pragma GCC diagnostic pop

}  // namespace plugkit
