// Loads the built Quarvent.vst3 bundle's library and drives it only through its exported VST3
// entry points.

#include "clap_test_host.hpp"
#include "plugin_library.hpp"
#include "plugkit/param_map.hpp"
#include "signal_measure.hpp"
#include "support/allocation_counter.hpp"
#include "vst3_test_host.hpp"

#include <gtest/gtest.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmidicontrollers.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>
#include <pluginterfaces/vst/ivstunits.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace integration {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

using GetFactoryFn = IPluginFactory*(PLUGIN_API*)();
using ModuleFn = bool (*)();
using ModuleEntryFn = bool (*)(void*);

// These 16 bytes have no terminating zero, so they are passed as a raw class id and compared with
// memcmp, never as a string.
constexpr char k_vst3_class_id[16] = {'Q', 'u', 'a', 'r', 'v', 'e', 'n', 't',
                                      'M', 'o', 'r', 'v', 'a', 'n', 't', 'i'};
// Controller numbers run from 0 to kPitchBend inclusive, so the count is one more than the last
// number: with kPitchBend at 129 that is 130 parameters. One set serves all MIDI channels, and it
// fills the tail of the controller's parameter list.
constexpr int k_midi_params = kPitchBend + 1;

// A pointer returned here carries its own reference, which the caller has to release. A null
// object and a refused interface both give null, so the calls in the constructor need no checks
// between them.
template <typename I>
I* query(FUnknown* object, const TUID iid) {
  void* result = nullptr;
  if (object == nullptr || object->queryInterface(iid, &result) != kResultOk) return nullptr;
  return static_cast<I*>(result);
}

// One instance, reached through every interface the combined object offers.
class Vst3Instance {
 public:
  // If creation fails, the constructor returns with every pointer still null, which ready()
  // reports and the destructor accepts. Otherwise the component is initialised before the other
  // interfaces are asked for.
  explicit Vst3Instance(IPluginFactory* factory) {
    void* object = nullptr;
    if (factory->createInstance(k_vst3_class_id, IComponent_iid, &object) != kResultOk) return;
    component = static_cast<IComponent*>(object);
    component->initialize(nullptr);
    processor = query<IAudioProcessor>(component, IAudioProcessor_iid);
    controller = query<IEditController>(component, IEditController_iid);
    midi = query<IMidiMapping>(component, IMidiMapping_iid);
    units = query<IUnitInfo>(component, IUnitInfo_iid);
    // The controller is another interface of the same object, so that object receives an
    // initialize call through each role, and the destructor matches them with two terminate calls.
    if (controller != nullptr) controller->initialize(nullptr);
  }
  // Gives back one reference per interface. The component goes last: it holds the reference from
  // createInstance, so the object stays alive while the others are still being terminated and
  // released.
  ~Vst3Instance() {
    if (controller != nullptr) {
      controller->terminate();
      controller->release();
    }
    // The casts bring the different interface types to their common base, which lets one loop
    // release them.
    for (FUnknown* other : {static_cast<FUnknown*>(processor), static_cast<FUnknown*>(midi),
                            static_cast<FUnknown*>(units)}) {
      if (other != nullptr) other->release();
    }
    if (component != nullptr) {
      component->terminate();
      component->release();
    }
  }
  Vst3Instance(const Vst3Instance&) = delete;
  Vst3Instance& operator=(const Vst3Instance&) = delete;

  // True only when creation worked and all four queries were answered. The helpers below use the
  // pointers unchecked, so they need a ready instance.
  bool ready() const { return component && processor && controller && midi && units; }
  // The parameters of the parameter map (the hidden MIDI controller parameters follow them).
  std::vector<ParameterInfo> infos() const {
    std::vector<ParameterInfo> all;
    // The MIDI parameters sit at the end of the list, so cutting their count off the total leaves
    // the indices of the map's own parameters unchanged from 0 upwards.
    const int32 count = controller->getParameterCount() - k_midi_params;
    for (int32 i = 0; i < count; ++i) {
      ParameterInfo info{};
      controller->getParameterInfo(i, info);
      all.push_back(info);
    }
    return all;
  }
  // Compares the displayed title, not an id, and returns the first match. Tests assert on the
  // result before using it, so a renamed parameter fails clearly.
  std::optional<ParameterInfo> info_named(const std::string& name) const {
    for (const ParameterInfo& info : infos()) {
      if (to_utf8(info.title) == name) return info;
    }
    return std::nullopt;
  }
  // Values come in the order of infos(), so vectors taken from two instances can be compared index
  // by index.
  std::vector<double> values() const {
    std::vector<double> all;
    for (const ParameterInfo& info : infos())
      all.push_back(controller->getParamNormalized(info.id));
    return all;
  }
  // An empty optional means that the plug-in refused the value, which stays distinct from a value
  // whose text is an empty string.
  std::optional<std::string> text(ParamID id, double normalized) const {
    String128 text{};
    if (controller->getParamStringByValue(id, normalized, text) != kResultOk) return std::nullopt;
    return to_utf8(text);
  }
  std::optional<double> parse(ParamID id, const std::string& text) const {
    // The call takes a pointer to mutable characters, so the converted text lives in a local
    // string that data() can expose for writing.
    std::u16string wide = to_utf16(text);
    ParamValue value = 0.0;
    if (controller->getParamValueByString(id, wide.data(), value) != kResultOk) return std::nullopt;
    return value;
  }
  // The group path of a unit, rebuilt from the unit tree.
  std::string unit_path(UnitID id) const {
    // Maps each unit id to its parent id and name, so that the walk below can climb from a leaf
    // towards the root.
    std::map<UnitID, std::pair<UnitID, std::string>> tree;
    for (int32 i = 0; i < units->getUnitCount(); ++i) {
      UnitInfo info{};
      units->getUnitInfo(i, info);
      tree[info.id] = {info.parentUnitId, to_utf8(info.name)};
    }
    std::string path;
    // Names are put in front while climbing: a unit "Filter" under "Effects" gives "Filter", then
    // "Effects/Filter". The root's name is left out, so a parameter in the root unit has an empty
    // path. The guard ends the walk after 64 levels, so a tree whose parents form a loop fails the
    // comparison instead of hanging.
    for (int guard = 0; id != kRootUnitId && tree.count(id) != 0 && guard < 64; ++guard) {
      path = path.empty() ? tree[id].second : tree[id].second + "/" + path;
      id = tree[id].first;
    }
    return path;
  }
  // Uses EXPECT because an ASSERT cannot return from a function with a result. After a failure the
  // caller still receives whatever was written.
  std::string save() const {
    MemoryBStream stream;
    EXPECT_EQ(component->getState(&stream), kResultOk);
    return stream.text();
  }
  // The chunk is the largest number of bytes that one read hands over. The default of 1 << 20,
  // about a million, lets a state of ordinary size through in one read, while a small chunk forces
  // the plug-in to keep reading.
  bool load(const std::string& text, int32 chunk = 1 << 20) const {
    MemoryBStream stream(text, chunk);
    return component->setState(&stream) == kResultOk;
  }

  // Each non-null pointer below owns one reference, released in the destructor. That is why
  // copying is deleted: a copy would release the same references twice.
  IComponent* component = nullptr;
  IAudioProcessor* processor = nullptr;
  IEditController* controller = nullptr;
  IMidiMapping* midi = nullptr;
  IUnitInfo* units = nullptr;
};

class Vst3Test : public ::testing::Test {
 protected:
  // Runs once for the whole suite, so all tests share one loaded library. ModuleEntry has to
  // succeed before the first factory is requested.
  static void SetUpTestSuite() {
    library_ = new PluginLibrary(QUARVENT_VST3_PATH);
    ASSERT_TRUE(library_->is_open()) << library_->error();
    get_factory_ = reinterpret_cast<GetFactoryFn>(library_->symbol("GetPluginFactory"));
    ASSERT_NE(get_factory_, nullptr);
    const auto module_entry = reinterpret_cast<ModuleEntryFn>(library_->symbol("ModuleEntry"));
    ASSERT_NE(module_entry, nullptr);
    ASSERT_TRUE(module_entry(nullptr));
  }
  static void TearDownTestSuite() {
    if (library_ != nullptr) {
      // ModuleExit lies inside the library, so it has to be called before the library object is
      // deleted. The null check on library_ covers a suite whose setup never got that far.
      if (const auto module_exit = reinterpret_cast<ModuleFn>(library_->symbol("ModuleExit"))) {
        module_exit();
      }
    }
    delete library_;
    library_ = nullptr;
  }

  // Each test owns one factory reference, released in TearDown. Instances are locals of the test
  // body, so they are gone before the factory is.
  void SetUp() override {
    factory_ = get_factory_();
    ASSERT_NE(factory_, nullptr);
  }
  void TearDown() override {
    if (factory_ != nullptr) factory_->release();
  }

  // A failed creation is recorded here but does not stop the test, since this function has to
  // return a value.
  std::unique_ptr<Vst3Instance> instance() {
    auto made = std::make_unique<Vst3Instance>(factory_);
    EXPECT_TRUE(made->ready());
    return made;
  }

  static inline PluginLibrary* library_ = nullptr;
  static inline GetFactoryFn get_factory_ = nullptr;
  IPluginFactory* factory_ = nullptr;
};

// The exit functions are called here while the library stays loaded, and TearDownTestSuite calls
// ModuleExit again. Calling them early or repeatedly must therefore leave the module usable for
// the tests that follow.
TEST_F(Vst3Test, ModuleEntryPointsSucceed) {
  for (const char* name : {"InitDll", "ExitDll", "ModuleExit"}) {
    SCOPED_TRACE(name);
    const auto fn = reinterpret_cast<ModuleFn>(library_->symbol(name));
    ASSERT_NE(fn, nullptr);
    EXPECT_TRUE(fn());
  }
}

TEST_F(Vst3Test, EachCallGivesANewIndependentFactory) {
  IPluginFactory* second = get_factory_();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, factory_);
  EXPECT_EQ(second->countClasses(), 1);
  // A result of 0 shows that GetPluginFactory handed out exactly one reference and that nothing
  // else holds this factory.
  EXPECT_EQ(second->release(), 0U);
  EXPECT_EQ(factory_->countClasses(), 1);  // the first one still works
}

TEST_F(Vst3Test, FactoryDescribesTheClass) {
  PFactoryInfo factory_info;
  ASSERT_EQ(factory_->getFactoryInfo(&factory_info), kResultOk);
  EXPECT_STREQ(factory_info.vendor, "Morvantis");
  EXPECT_STRNE(factory_info.url, "");
  EXPECT_STRNE(factory_info.email, "");
  EXPECT_NE(factory_info.flags & PFactoryInfo::kUnicode, 0);

  PClassInfo info;
  ASSERT_EQ(factory_->getClassInfo(0, &info), kResultOk);
  EXPECT_EQ(std::memcmp(info.cid, k_vst3_class_id, 16), 0);
  EXPECT_EQ(info.cardinality, PClassInfo::kManyInstances);
  EXPECT_STREQ(info.category, "Audio Module Class");
  EXPECT_STREQ(info.name, "Quarvent");
  // The factory has a single class, so index 1 is the first one out of range and has to be
  // refused.
  EXPECT_NE(factory_->getClassInfo(1, &info), kResultOk);

  IPluginFactory2* factory2 = query<IPluginFactory2>(factory_, IPluginFactory2_iid);
  ASSERT_NE(factory2, nullptr);
  PClassInfo2 info2;
  ASSERT_EQ(factory2->getClassInfo2(0, &info2), kResultOk);
  EXPECT_STREQ(info2.subCategories, "Instrument|Synth");
  EXPECT_STREQ(info2.vendor, "Morvantis");
  EXPECT_STREQ(info2.version, "0.1.0");
  EXPECT_STREQ(info2.sdkVersion, "VST 3.6.14");
  EXPECT_STREQ(info2.category, "Audio Module Class");
  factory2->release();
  // An interface that the factory does not offer has to be refused. The expected result is null,
  // so no reference needs releasing.
  EXPECT_EQ(query<FUnknown>(factory_, IUnitInfo_iid), nullptr);
}

TEST_F(Vst3Test, CreatesOnlyItsClassAndItsInterfaces) {
  // The pointer starts as a non-null marker, so the null checks prove that a refused
  // createInstance clears the caller's pointer and does not merely leave it alone.
  void* object = reinterpret_cast<void*>(1);
  const char other_class[16] = {};
  EXPECT_NE(factory_->createInstance(other_class, IComponent_iid, &object), kResultOk);
  EXPECT_EQ(object, nullptr);
  object = reinterpret_cast<void*>(1);
  // Here the class is right but the interface is not one that an instance offers, so creation
  // fails at the interface and not at the class lookup.
  EXPECT_NE(factory_->createInstance(k_vst3_class_id, IPluginFactory_iid, &object), kResultOk);
  EXPECT_EQ(object, nullptr);

  const auto made = instance();
  ASSERT_TRUE(made->ready());
  TUID controller_class{};
  // Processor and controller are one object, so there is no separate controller class whose id
  // could be reported.
  EXPECT_NE(made->component->getControllerClassId(controller_class), kResultOk);
  // Every interface leads back to the same object.
  EXPECT_EQ(static_cast<void*>(query<IComponent>(made->controller, IComponent_iid)),
            static_cast<void*>(made->component));
  // The query in the comparison above added a reference. Both pointers name the same object, so
  // releasing it through the component restores the count that the destructor relies on.
  made->component->release();
}

TEST_F(Vst3Test, BusesAreOneStereoOutputAndOneNoteInput) {
  // The counts rule out audio inputs and event outputs as well, so a bus added in either direction
  // shows up here.
  const auto made = instance();
  IComponent* c = made->component;
  EXPECT_EQ(c->getBusCount(kAudio, kInput), 0);
  ASSERT_EQ(c->getBusCount(kAudio, kOutput), 1);
  EXPECT_EQ(c->getBusCount(kEvent, kOutput), 0);
  ASSERT_EQ(c->getBusCount(kEvent, kInput), 1);
  BusInfo bus{};
  ASSERT_EQ(c->getBusInfo(kAudio, kOutput, 0, bus), kResultOk);
  EXPECT_EQ(bus.channelCount, 2);
  EXPECT_EQ(bus.busType, kMain);
  ASSERT_EQ(c->getBusInfo(kEvent, kInput, 0, bus), kResultOk);
  EXPECT_EQ(to_utf8(bus.name), "Note Input");
  EXPECT_NE(c->getBusInfo(kAudio, kOutput, 1, bus), kResultOk);

  SpeakerArrangement stereo = SpeakerArr::kStereo;
  SpeakerArrangement mono = SpeakerArr::kMono;
  // Only the exact layout of no input and one stereo output is accepted. A mono output and an
  // extra stereo input are each refused, which checks the two halves of the condition separately.
  EXPECT_EQ(made->processor->setBusArrangements(nullptr, 0, &stereo, 1), kResultTrue);
  EXPECT_NE(made->processor->setBusArrangements(nullptr, 0, &mono, 1), kResultTrue);
  EXPECT_NE(made->processor->setBusArrangements(&stereo, 1, &stereo, 1), kResultTrue);
  EXPECT_EQ(made->processor->canProcessSampleSize(kSample32), kResultTrue);
  EXPECT_NE(made->processor->canProcessSampleSize(kSample64), kResultTrue);
}

// Both lists are walked by index, so the order of the parameters has to agree too, not just the
// set of them.
TEST_F(Vst3Test, ParametersMatchTheClapList) {
  // The same parameters, ids, names, groups and defaults in both formats.
  PluginLibrary clap_library(QUARVENT_CLAP_PATH);
  ASSERT_TRUE(clap_library.is_open());
  const auto* entry = static_cast<const clap_plugin_entry_t*>(clap_library.symbol("clap_entry"));
  ASSERT_TRUE(entry->init(QUARVENT_CLAP_PATH));
  const auto* clap_factory =
      static_cast<const clap_plugin_factory_t*>(entry->get_factory(CLAP_PLUGIN_FACTORY_ID));
  // The plug-in receives this host's pointer at creation, so the host has to outlive it. The
  // explicit destroy at the end comes before the local goes out of scope.
  ClapTestHost host;
  const clap_plugin_t* plugin =
      clap_factory->create_plugin(clap_factory, host.host(), "com.morvantis.quarvent");
  ASSERT_TRUE(plugin != nullptr && plugin->init(plugin));
  const auto* clap_params =
      static_cast<const clap_plugin_params_t*>(plugin->get_extension(plugin, CLAP_EXT_PARAMS));

  const auto made = instance();
  const std::vector<ParameterInfo> infos = made->infos();
  ASSERT_EQ(infos.size(), clap_params->count(plugin));
  for (std::uint32_t i = 0; i < infos.size(); ++i) {
    clap_param_info_t clap{};
    ASSERT_TRUE(clap_params->get_info(plugin, i, &clap));
    SCOPED_TRACE(clap.name);
    EXPECT_EQ(infos[i].id, clap.id);
    EXPECT_EQ(to_utf8(infos[i].title), clap.name);
    EXPECT_EQ(made->unit_path(infos[i].unitId), clap.module);
    const bool stepped = (clap.flags & CLAP_PARAM_IS_STEPPED) != 0;
    // VST3 counts steps, not values: a stepped parameter running from 0 to 4 has five values and a
    // stepCount of 4, equal to the CLAP maximum. A stepCount of 0 marks a continuous parameter.
    EXPECT_EQ(infos[i].stepCount, stepped ? static_cast<int32>(clap.max_value) : 0);
    // Dividing by the maximum alone gives the normalised default because the range starts at 0.
    // With a maximum of 4, a default of 1 becomes 0.25.
    EXPECT_NEAR(infos[i].defaultNormalizedValue, clap.default_value / clap.max_value, 1e-6);
    EXPECT_EQ((infos[i].flags & ParameterInfo::kIsHidden) != 0,
              (clap.flags & CLAP_PARAM_IS_HIDDEN) != 0);
    EXPECT_EQ((infos[i].flags & ParameterInfo::kCanAutomate) != 0,
              (clap.flags & CLAP_PARAM_IS_AUTOMATABLE) != 0);
    EXPECT_DOUBLE_EQ(made->controller->getParamNormalized(infos[i].id),
                     infos[i].defaultNormalizedValue);
    // Both formats are asked for the text of the same setting. For a stepped parameter that is
    // step 1, which VST3 writes as 1 / max (0.25 for a maximum of 4) and CLAP as plain 1. A
    // continuous one receives 0.37 in both.
    const double probe = stepped ? 1.0 / clap.max_value : 0.37;
    char clap_text[256] = {};
    ASSERT_TRUE(clap_params->value_to_text(plugin, clap.id, stepped ? 1.0 : probe, clap_text,
                                           sizeof clap_text));
    EXPECT_EQ(made->text(infos[i].id, probe), clap_text);
  }
  // CLAP requires every plug-in to be destroyed before deinit is called on its entry.
  plugin->destroy(plugin);
  entry->deinit();
}

TEST_F(Vst3Test, KnownParametersKeepTheirIdsAndUnits) {
  struct Case {
    const char* name;
    const char* string_id;
    const char* group;
    bool hidden;
  };
  // The cases cover a parameter in the root unit, one in a nested group and one that is hidden. An
  // empty group stands for the root.
  const Case cases[] = {
      {"Model", "model", "", false},
      {"Filter Cutoff", "fx_filter_cutoff", "Effects/Filter", false},
      {"FX Slot 1", "fx_kind_1", "Effects/FX order 1", true},
  };
  const auto made = instance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<ParameterInfo> info = made->info_named(c.name);
    ASSERT_TRUE(info.has_value());
    // The numeric id is derived from the string id, so changing a string id changes the number by
    // which hosts find the parameter in saved projects and automation.
    EXPECT_EQ(info->id, plugkit::host_param_id(c.string_id));
    EXPECT_EQ(made->unit_path(info->unitId), c.group);
    EXPECT_EQ((info->flags & ParameterInfo::kIsHidden) != 0, c.hidden);
  }
  // Unit 0 has to be the root and have no parent, because unit_path() stops climbing at
  // kRootUnitId.
  UnitInfo root{};
  ASSERT_EQ(made->units->getUnitInfo(0, root), kResultOk);
  EXPECT_EQ(root.id, kRootUnitId);
  EXPECT_EQ(root.parentUnitId, kNoParentUnitId);
}

TEST_F(Vst3Test, MidiControllersMapToHiddenParameters) {
  const auto made = instance();
  std::set<ParamID> map_ids;
  for (const ParameterInfo& info : made->infos()) map_ids.insert(info.id);
  std::set<ParamID> midi_ids;
  // The list takes in both ends of the MIDI range, 0 and 127, and then after touch and pitch bend,
  // which VST3 numbers directly above it.
  const CtrlNumber controllers[] = {0,
                                    kCtrlModWheel,
                                    kCtrlBreath,
                                    kCtrlExpression,
                                    kCtrlSustainOnOff,
                                    kCtrlAllSoundsOff,
                                    kCtrlAllNotesOff,
                                    127,
                                    kAfterTouch,
                                    kPitchBend};
  const int32 total = made->controller->getParameterCount();
  for (const CtrlNumber controller : controllers) {
    SCOPED_TRACE(controller);
    // The first, a middle and the last channel are tried, and their ids go into one set. The size
    // check after the loop then shows whether channels share an id.
    for (const int16 channel : {int16{0}, int16{9}, int16{15}}) {
      ParamID id = 0;
      ASSERT_EQ(made->midi->getMidiControllerAssignment(0, channel, controller, id), kResultTrue);
      EXPECT_EQ(map_ids.count(id), 0U);
      midi_ids.insert(id);
    }
    // The mapped parameter is listed, hidden and read-only.
    bool listed = false;
    ParamID id = 0;
    made->midi->getMidiControllerAssignment(0, 0, controller, id);
    // Searches only the tail of the list, so a mapped id that sat among the ordinary parameters
    // would count as not listed.
    for (int32 i = total - k_midi_params; i < total; ++i) {
      ParameterInfo info{};
      made->controller->getParameterInfo(i, info);
      if (info.id != id) continue;
      listed = true;
      EXPECT_NE(info.flags & ParameterInfo::kIsHidden, 0);
      EXPECT_EQ(info.flags & ParameterInfo::kCanAutomate, 0);
    }
    EXPECT_TRUE(listed);
  }
  // Thirty lookups, ten controllers on three channels, have to leave ten ids. Ids that differed by
  // channel would make the set larger, and two controllers sharing an id would make it smaller.
  EXPECT_EQ(midi_ids.size(), std::size(controllers));
  ParamID id = 0;
  // One number past the last controller and one bus past the only event input are the nearest
  // invalid arguments.
  EXPECT_NE(made->midi->getMidiControllerAssignment(0, 0, kPitchBend + 1, id), kResultTrue);
  EXPECT_NE(made->midi->getMidiControllerAssignment(1, 0, kCtrlModWheel, id), kResultTrue);
}

TEST_F(Vst3Test, TextsReadBackToTheSameText) {
  const auto made = instance();
  for (const ParameterInfo& info : made->infos()) {
    SCOPED_TRACE(to_utf8(info.title));
    // A stepped parameter with up to 64 steps is tested at each of its values, since i / stepCount
    // is exactly step i. A continuous one is sampled at 41 evenly spaced points, both ends
    // included.
    const int points = info.stepCount > 0 ? std::min(info.stepCount, 64) : 40;
    for (int i = 0; i <= points; ++i) {
      const double value = static_cast<double>(i) / points;
      const std::optional<std::string> text = made->text(info.id, value);
      ASSERT_TRUE(text.has_value());
      const std::optional<double> parsed = made->parse(info.id, *text);
      ASSERT_TRUE(parsed.has_value()) << *text;
      // The texts are compared, not the numbers, because a text is rounded: the parsed value may
      // differ slightly from the original as long as it is shown the same way.
      const std::optional<std::string> again = made->text(info.id, *parsed);
      // A value just inside an off point at the end of the range shows rounded ("20 Hz" for
      // 20.4 Hz), and that text reads as the end itself, which shows "Off".
      const bool rounds_onto_off_point = again == "Off" && (*parsed == 0.0 || *parsed == 1.0);
      if (!rounds_onto_off_point) {
        EXPECT_EQ(again, text) << "from " << value;
      }
    }
  }
  const std::optional<ParameterInfo> rate = made->info_named("Vibrato Rate");
  ASSERT_TRUE(rate.has_value());
  // This range runs from 0.5 to 12 Hz, a width of 11.5, so 4.5 Hz lies at 4 / 11.5, about 0.348.
  // The checks below confirm the two ends.
  EXPECT_EQ(made->text(rate->id, (4.5 - 0.5) / 11.5), "4.5 Hz");
  EXPECT_FALSE(made->parse(rate->id, "fast").has_value());
  EXPECT_FALSE(made->text(rate->id, std::numeric_limits<double>::quiet_NaN()).has_value());
  EXPECT_NEAR(made->controller->normalizedParamToPlain(rate->id, 1.0), 12.0, 1e-6);
  EXPECT_NEAR(made->controller->plainParamToNormalized(rate->id, 0.5), 0.0, 1e-6);
}

// Hosts that keep normalised values in single precision hand the defaults back a hair off
// (105 Hz on Low Cut's skewed range comes back as 104.99999 Hz): the texts are the values' own,
// as the editor and CLAP show them.
TEST_F(Vst3Test, SinglePrecisionHostValuesReadAsTheValuesTheyCameFrom) {
  const auto made = instance();
  // Narrowing to float and widening again reproduces what a host with single precision storage
  // sends back.
  const auto single = [](double normalized) {
    return static_cast<double>(static_cast<float>(normalized));
  };
  for (const ParameterInfo& info : made->infos()) {
    if (info.stepCount != 0) continue;
    SCOPED_TRACE(to_utf8(info.title));
    EXPECT_EQ(made->text(info.id, single(info.defaultNormalizedValue)),
              made->text(info.id, info.defaultNormalizedValue));
  }
  struct Case {
    const char* name;
    double plain;
    const char* text;
  };
  const Case cases[] = {
      {"Low Cut", 105.0, "105 Hz"},   {"Low Cut", 250.5, "250.5 Hz"},
      {"Low Cut", 20.0, "20 Hz"},     {"Flute Corner", 150.0, "150 Hz"},
      {"Edge", 2.7, "2.7x"},          {"Round Filter Scale", 0.52, "0.52 x"},
      {"Delay Time", 0.3, "0.300 s"}, {"Filter Cutoff", 1000.0, "1.0 kHz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.text);
    const std::optional<ParameterInfo> info = made->info_named(c.name);
    ASSERT_TRUE(info.has_value());
    // Starts from the plain value, so each case passes through the parameter's own mapping before
    // precision is lost.
    const double normalized = made->controller->plainParamToNormalized(info->id, c.plain);
    EXPECT_EQ(made->text(info->id, single(normalized)), c.text);
  }
  // The text alone moves: the value such a host sets, and the state saves, is still the one its
  // number maps to.
  const std::optional<ParameterInfo> low_cut = made->info_named("Low Cut");
  ASSERT_TRUE(low_cut.has_value());
  const double host_value = single(low_cut->defaultNormalizedValue);
  ASSERT_EQ(made->controller->setParamNormalized(low_cut->id, host_value), kResultOk);
  const float mapped =
      static_cast<float>(made->controller->normalizedParamToPlain(low_cut->id, host_value));
  // Makes sure that the narrowed value really maps to something other than 105. Without that
  // difference the comparison with the saved state would prove nothing.
  EXPECT_NE(mapped, 105.0f);
  const nlohmann::json state = nlohmann::json::parse(made->save());
  EXPECT_EQ(state["params"]["low_cut"]["f32"].get<float>(), mapped);
}

TEST_F(Vst3Test, HostValuesApplyAndNonFiniteOnesAreIgnored) {
  const auto made = instance();
  const std::optional<ParameterInfo> rate = made->info_named("Vibrato Rate");
  ASSERT_TRUE(rate.has_value());
  EXPECT_EQ(made->controller->setParamNormalized(rate->id, 0.25), kResultOk);
  EXPECT_DOUBLE_EQ(made->controller->getParamNormalized(rate->id), 0.25);
  // The results of these two calls are left open. What counts is that neither NaN nor infinity
  // replaces the 0.25 set before.
  made->controller->setParamNormalized(rate->id, std::numeric_limits<double>::quiet_NaN());
  made->controller->setParamNormalized(rate->id, std::numeric_limits<double>::infinity());
  EXPECT_DOUBLE_EQ(made->controller->getParamNormalized(rate->id), 0.25);
}

// Moves each parameter off its default, so that one which is not saved or not restored shows up as
// a difference.
void move_every_parameter(const Vst3Instance& made) {
  for (const ParameterInfo& info : made.infos()) {
    // A stepped value has to land on a step: with 4 steps, 0.3 * 4 = 1.2 rounds to 1 and gives
    // 0.25. With one step it rounds to 0.
    double value = info.stepCount > 0 ? std::round(0.3 * info.stepCount) / info.stepCount : 0.3;
    // If the chosen value happens to be the default, another is taken. The rounded step is always
    // below 1.0, so the fallback of 1.0 surely differs from it.
    if (value == info.defaultNormalizedValue) value = info.stepCount > 0 ? 1.0 : 0.77;
    made.controller->setParamNormalized(info.id, value);
  }
}

TEST_F(Vst3Test, StateSavedByOneInstanceRestoresAnother) {
  const auto first = instance();
  move_every_parameter(*first);
  const std::string saved = first->save();
  const nlohmann::json json = nlohmann::json::parse(saved);
  EXPECT_EQ(json.at("version"), "0.1.0");
  EXPECT_TRUE(json.at("fields").is_object());
  // Only the parameter map is saved, never the MIDI controller parameters.
  EXPECT_EQ(json.at("params").size(), first->infos().size());

  const auto second = instance();
  // Shows that the second instance really differs before loading, so the match afterwards has to
  // come from the state.
  EXPECT_NE(second->values(), first->values());
  // Five bytes per read force the plug-in to gather the state from many short reads.
  ASSERT_TRUE(second->load(saved, 5));
  const std::vector<double> restored = second->values();
  const std::vector<double> expected = first->values();
  ASSERT_EQ(restored.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_NEAR(restored[i], expected[i], 1e-6) << i;
  // The controller side of the same object accepts the component state too.
  MemoryBStream stream(saved);
  EXPECT_EQ(second->controller->setComponentState(&stream), kResultOk);
  // Saving the restored instance has to give the identical text, which is stricter than the
  // tolerance used for the values above.
  EXPECT_EQ(second->save(), saved);
}

TEST_F(Vst3Test, BrokenStatesAreRefusedAndChangeNothing) {
  const auto source = instance();
  move_every_parameter(*source);
  const std::string good = source->save();
  // The broken inputs are empty text, text that is not JSON, a state cut at a third, a state
  // missing only its last byte, and two valid JSON objects that lack "params" or "fields".
  const std::string cases[] = {
      "",
      "not json at all",
      good.substr(0, good.size() / 3),
      good.substr(0, good.size() - 1),
      R"({"version":"0.1.0","fields":{}})",
      R"({"version":"0.1.0","params":{}})",
  };
  const auto target = instance();
  // The target still has its defaults while most of the broken texts come from a state with every
  // parameter moved, so even a partly applied state would change these values.
  const std::vector<double> before = target->values();
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.substr(0, 40));
    EXPECT_FALSE(target->load(text));
    EXPECT_EQ(target->values(), before);
  }
  // The text is complete here, so only the failing reads can be the reason for the refusal.
  MemoryBStream failing(good);
  failing.fail_reads();
  EXPECT_NE(target->component->setState(&failing), kResultOk);
  EXPECT_EQ(target->values(), before);
}

// A host stream that answers the read meeting its end with an error still hands over the whole
// state; a state cut short through such a stream is refused as any other.
TEST_F(Vst3Test, StateLoadsFromAStreamThatReportsItsEndAsAnError) {
  const auto source = instance();
  move_every_parameter(*source);
  const std::string saved = source->save();
  struct Case {
    const char* label;
    std::string text;
    int32 chunk;
    bool loads;
  };
  const Case cases[] = {
      {"in one read", saved, 1 << 20, true},
      {"in reads of 7 bytes", saved, 7, true},
      {"cut short, in one read", saved.substr(0, saved.size() - 1), 1 << 20, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto target = instance();
    const std::vector<double> before = target->values();
    MemoryBStream stream(c.text, c.chunk);
    stream.report_end_as_error();
    // One check serves both outcomes: the load has to succeed exactly when the case says so.
    EXPECT_EQ(target->component->setState(&stream) == kResultOk, c.loads);
    if (c.loads) {
      // Comparing inside EXPECT_TRUE keeps a failure from printing two whole states.
      EXPECT_TRUE(target->save() == saved);
    } else {
      EXPECT_EQ(target->values(), before);
    }
  }
}

TEST_F(Vst3Test, ProcessesBlocksOfAnySizeWithEventsWithoutAllocating) {
  const auto made = instance();
  ComponentHandler handler;
  ASSERT_EQ(made->controller->setComponentHandler(&handler), kResultOk);
  SpeakerArrangement stereo = SpeakerArr::kStereo;
  ASSERT_EQ(made->processor->setBusArrangements(nullptr, 0, &stereo, 1), kResultTrue);
  // The maximum block size of 4096 matches the largest block below. The bus layout and this setup
  // come before activation, and processing starts last.
  ProcessSetup setup{kRealtime, kSample32, 4096, 48000.0};
  ASSERT_EQ(made->processor->setupProcessing(setup), kResultOk);
  ASSERT_EQ(made->component->setActive(true), kResultOk);
  ASSERT_EQ(made->processor->setProcessing(true), kResultOk);
  EXPECT_NE(made->processor->getTailSamples(), 0U);

  const std::optional<ParameterInfo> rate = made->info_named("Vibrato Rate");
  ASSERT_TRUE(rate.has_value());
  ParamID mod_wheel = 0;
  ParamID bend = 0;
  ParamID pressure = 0;
  made->midi->getMidiControllerAssignment(0, 0, kCtrlModWheel, mod_wheel);
  made->midi->getMidiControllerAssignment(0, 0, kPitchBend, bend);
  made->midi->getMidiControllerAssignment(0, 0, kAfterTouch, pressure);

  Vst::ProcessContext context{};
  // The flags tell the plug-in which fields of the context hold valid data, so the tempo has to be
  // announced along with being set.
  context.state = Vst::ProcessContext::kTempoValid | Vst::ProcessContext::kPlaying;
  context.tempo = 140.0;
  context.sampleRate = 48000.0;

  bool notes_sent = false;
  // Blocks of 0 and 1 frames come both before any note and after notes have sounded, with a block
  // of the full maximum size between them.
  for (const int32 frames : {0, 1, 64, 4096, 0, 1}) {
    SCOPED_TRACE(frames);
    // Filled with a marker value, so a sample that process() leaves unwritten can be told from
    // silence.
    std::vector<float> left(static_cast<std::size_t>(frames), 7.0f);
    std::vector<float> right(static_cast<std::size_t>(frames), 7.0f);
    float* channels[2] = {left.data(), right.data()};
    AudioBusBuffers output{};
    output.numChannels = 2;
    output.channelBuffers32 = channels;
    EventList events;
    ParameterChanges changes;
    if (frames >= 64) {
      events.note_on(0, 60, 0.8f);
      events.note_on(2, 67, 0.0f);  // a note on at velocity 0 releases
      events.note_off(frames / 2, 60);
      events.note_on(frames + 20, 72, 1.0f);  // stamped past the end
      changes.add(mod_wheel, 3, 0.7);
      changes.add(bend, 4, 0.9);
      // The last valid offset of the block, the upper edge for a change inside it.
      changes.add(pressure, frames - 1, 0.4);
      // Two points for one parameter land in the same queue, in rising order of offset.
      changes.add(rate->id, 0, 0.6);
      changes.add(rate->id, 10, 0.8);
    } else {
      // Sent at offset 0 even when the block has no frames, so events also arrive in empty blocks.
      events.note_off(0, 72);
    }
    ProcessData data{};
    data.processMode = kRealtime;
    data.symbolicSampleSize = kSample32;
    data.numSamples = frames;
    data.numOutputs = 1;
    data.outputs = &output;
    data.inputEvents = &events;
    data.inputParameterChanges = &changes;
    data.processContext = &context;
    tresult result = kResultFalse;
    {
      // The buffers, events and changes are built before this scope, so the counter covers
      // process() alone and not the test's own allocations.
      const test_support::AllocationCounter counter;
      result = made->processor->process(data);
      EXPECT_EQ(counter.count(), 0U) << "allocations inside process";
    }
    EXPECT_EQ(result, kResultOk);
    // Silent until the first block with notes; that block sounds from its first note on.
    notes_sent = notes_sent || frames >= 64;
    for (int32 i = 0; i < frames; ++i) {
      const auto k = static_cast<std::size_t>(i);
      ASSERT_TRUE(std::isfinite(left[k]) && std::isfinite(right[k])) << i;
      ASSERT_NE(left[k], 7.0f) << "sample " << i << " not written";
      if (!notes_sent) {
        ASSERT_EQ(left[k], 0.0f) << i;
      }
    }
  }
  // The last point of a parameter's queue is its new value; MIDI parameters keep their last value.
  EXPECT_NEAR(made->controller->getParamNormalized(rate->id), 0.8, 1e-6);
  EXPECT_NEAR(made->controller->getParamNormalized(mod_wheel), 0.7, 1e-6);
  // Shutdown reverses the start: processing stops before the component is deactivated.
  made->processor->setProcessing(false);
  made->component->setActive(false);
  // The handler is declared after the instance and so destroyed before it. Clearing it here keeps
  // the plug-in from holding a dangling pointer while it terminates.
  made->controller->setComponentHandler(nullptr);
}

TEST_F(Vst3Test, DefaultSoundPlaysNote69At440Hz) {
  const auto made = instance();
  SpeakerArrangement stereo = SpeakerArr::kStereo;
  ASSERT_EQ(made->processor->setBusArrangements(nullptr, 0, &stereo, 1), kResultTrue);
  ProcessSetup setup{kRealtime, kSample32, 480, 48000.0};
  ASSERT_EQ(made->processor->setupProcessing(setup), kResultOk);
  ASSERT_EQ(made->component->setActive(true), kResultOk);
  ASSERT_EQ(made->processor->setProcessing(true), kResultOk);

  std::vector<float> played;
  std::vector<float> left(480), right(480);
  float* channels[2] = {left.data(), right.data()};
  // A hundred blocks of 480 frames make 48000 samples, one second at this rate, so the pitch is
  // also measured across block borders.
  for (int block = 0; block < 100; ++block) {
    AudioBusBuffers output{};
    output.numChannels = 2;
    output.channelBuffers32 = channels;
    EventList events;
    // The note is sent once and never released, so it sounds for the rest of the recording. No
    // context or parameter changes are passed, which leaves those pointers null in ProcessData.
    if (block == 0) events.note_on(10, 69, 1.0f);
    ProcessData data{};
    data.processMode = kRealtime;
    data.symbolicSampleSize = kSample32;
    data.numSamples = 480;
    data.numOutputs = 1;
    data.outputs = &output;
    data.inputEvents = &events;
    ASSERT_EQ(made->processor->process(data), kResultOk);
    played.insert(played.end(), left.begin(), left.end());
  }
  // Checked before the pitch, because a pitch measured on near silence would mean nothing.
  EXPECT_GT(rms(played), 0.01);
  // The tolerance of 0.02 Hz at 440 Hz is about 0.08 cents.
  EXPECT_NEAR(pitch_hz(played, 440.0, 48000.0), 440.0, 0.02);
  made->processor->setProcessing(false);
  made->component->setActive(false);
}

}  // namespace
}  // namespace integration
