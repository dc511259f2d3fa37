// Host conformance, VST3 only: state transitions and process modes in every allowed order, bus
// arrangement requests, parameter flushes without audio buffers, silence flags, units (and the
// host's selection of one) and the MIDI controller mapping.

#include "conformance_fixture.hpp"
#include "vst3_driver.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <vector>

namespace integration {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

// Makes the concrete Vst3Driver rather than a PluginDriver, because these tests call the plug-in's
// own interfaces, such as processor, units and midi_mapping, directly.
class ConformanceVst3 : public ::testing::Test {
 protected:
  // Runs after the test body has ended and its local drivers are gone, so calls made while a
  // driver is torn down are checked too.
  void TearDown() override {
    for (const std::string& violation : recorder_.violations()) ADD_FAILURE() << violation;
  }
  std::unique_ptr<Vst3Driver> make() { return std::make_unique<Vst3Driver>(recorder_, audio_); }

  ThreadRecorder recorder_;
  // Built from recorder_, so it has to stay declared after it; members are destroyed in reverse
  // order, which ends the audio thread's object first.
  AudioThread audio_{recorder_};
};

TEST_F(ConformanceVst3, StateTransitionsAndProcessModesInEveryAllowedOrder) {
  // Each case is a list of these steps, carried out in order by the switch below. A new order
  // needs only a new list.
  enum class Step { setup, activate, deactivate, start, stop, block, prefetch, realtime };
  struct Case {
    const char* label;
    std::vector<Step> steps;
  };
  using S = Step;
  const Case cases[] = {
      {"plain", {S::setup, S::activate, S::start, S::block, S::stop, S::deactivate}},
      {"setProcessing(false) without a block",
       {S::setup, S::activate, S::start, S::stop, S::start, S::block, S::stop, S::deactivate}},
      {"active without processing",
       {S::setup, S::activate, S::deactivate, S::activate, S::start, S::block, S::stop,
        S::deactivate}},
      {"setupProcessing twice, then another rate",
       {S::setup, S::setup, S::activate, S::start, S::block, S::stop, S::deactivate, S::setup,
        S::activate, S::start, S::block, S::stop, S::deactivate}},
      {"process modes switch while processing",
       {S::setup, S::activate, S::start, S::block, S::prefetch, S::block, S::realtime, S::block,
        S::stop, S::deactivate}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case gets an instance of its own, so no state left by one order can help or harm the
    // next.
    const auto driver = make();
    double rate = 44100.0;
    ProcessSetup setup{kRealtime, kSample32, 256, rate};
    for (const Step step : c.steps) {
      switch (step) {
        case S::setup:
          ASSERT_EQ(driver->processor->setupProcessing(setup), kResultOk);
          // Prepares the next call instead of the one just made. The first setup uses 44100 and
          // 256 samples, a second one 88200 and 128. The activate step reads the rate after this
          // change, so in the plain case it gets 88200.
          rate *= 2.0;
          setup.sampleRate = rate;
          setup.maxSamplesPerBlock = 128;
          break;
        case S::activate:
          ASSERT_TRUE(driver->activate(setup.sampleRate, 1, 256));
          break;
        case S::deactivate:
          driver->deactivate();
          break;
        case S::start:
          ASSERT_TRUE(driver->start_processing());
          break;
        case S::stop:
          driver->stop_processing();
          break;
        case S::prefetch:
          // Realtime and prefetch alternate in the audio thread without a new setup.
          driver->process_mode = kPrefetch;
          break;
        case S::realtime:
          driver->process_mode = kRealtime;
          break;
        case S::block:
          // 1024 frames in blocks of 128 make eight process calls, each below the maximum of 256
          // given to activate.
          render(*driver, 1024, chord_at(0), 128);
          break;
      }
    }
  }
}

TEST_F(ConformanceVst3, OnlyStereoIsAcceptedAndProcessingGoesOnWithWhatTheHostGives) {
  const auto driver = make();
  // A variable is needed because setBusArrangements takes pointers to non-const arrangements. For
  // the same reason the loop below copies the vectors of each const case.
  SpeakerArrangement stereo = SpeakerArr::kStereo;
  EXPECT_EQ(driver->processor->setBusArrangements(nullptr, 0, &stereo, 1), kResultTrue);
  struct Case {
    const char* label;
    std::vector<SpeakerArrangement> inputs;
    std::vector<SpeakerArrangement> outputs;
  };
  const Case cases[] = {
      {"mono", {}, {SpeakerArr::kMono}},
      {"5.1", {}, {SpeakerArr::k51}},
      {"no channels", {}, {SpeakerArr::kEmpty}},
      {"two outputs", {}, {SpeakerArr::kStereo, SpeakerArr::kStereo}},
      {"an input", {SpeakerArr::kStereo}, {SpeakerArr::kStereo}},
      {"no output", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<SpeakerArrangement> inputs = c.inputs;
    std::vector<SpeakerArrangement> outputs = c.outputs;
    // The answer kResultFalse means the request was refused. The three queries after it then check
    // that the refusal left the stereo output bus as it was.
    EXPECT_EQ(
        driver->processor->setBusArrangements(inputs.data(), static_cast<int32>(inputs.size()),
                                              outputs.data(), static_cast<int32>(outputs.size())),
        kResultFalse);
    // Starts at zero, which is not the stereo arrangement, so the check passes only if the call
    // really writes its result.
    SpeakerArrangement current = 0;
    EXPECT_EQ(driver->processor->getBusArrangement(kOutput, 0, current), kResultOk);
    EXPECT_EQ(current, SpeakerArr::kStereo);
    BusInfo bus{};
    EXPECT_EQ(driver->component->getBusInfo(kAudio, kOutput, 0, bus), kResultOk);
    EXPECT_EQ(bus.channelCount, 2);
  }
  // The host then processes with one channel: it receives the left channel.
  driver->set_output_channels(1);
  ASSERT_TRUE(driver->activate(48000.0, 1, 256));
  ASSERT_TRUE(driver->start_processing());
  render(*driver, 4096, chord_at(0), 256);
}

TEST_F(ConformanceVst3, ParameterFlushesWithoutAudioBuffersApplyTheValues) {
  const auto driver = make();
  ASSERT_TRUE(driver->activate(48000.0, 1, 256));
  ASSERT_TRUE(driver->start_processing());
  const std::vector<ParamInfo> infos = driver->params();
  ASSERT_FALSE(infos.empty());
  struct Case {
    const char* label;
    bool outputs;
  };
  const Case cases[] = {{"no output buses", false}, {"an output bus with no samples", true}};
  // The cases use 0.25 and then 0.75. Even a parameter with a single step changes between them,
  // from 0 to 1, so the second case cannot pass on values left by the first.
  double fraction = 0.25;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ParameterChanges changes;
    EventList events;
    for (const ParamInfo& info : infos) {
      if (!info.hidden) changes.add(info.id, 0, fraction);
    }
    // Zero samples make this a pure parameter flush: the changes have to take effect although
    // there is no audio to render.
    const BlockReport report = driver->process_data(0, c.outputs, &events, &changes, nullptr);
    EXPECT_TRUE(report.status_ok);
    EXPECT_TRUE(report.flags_cleared);
    for (const ParamInfo& info : infos) {
      if (info.hidden) continue;
      // A stepped parameter lands on its nearest step. With 2 steps, 0.25 * 2 = 0.5 rounds away
      // from zero to 1, so 0.5 is expected; with 4 steps it stays at 0.25.
      const double expected =
          info.steps > 0 ? std::round(fraction * info.steps) / info.steps : fraction;
      EXPECT_NEAR(driver->value(info.id), expected, 1e-6) << info.name;
    }
    fraction += 0.5;
  }
  // A bus whose channel pointers are missing, no event lists, no context: nothing breaks.
  AudioBusBuffers bus{};
  bus.numChannels = 2;
  // All flags are set beforehand, as a host may leave them, while the bus claims two channels
  // without giving buffers for them.
  bus.silenceFlags = ~uint64{0};
  ProcessData data{};
  data.numSamples = 64;
  data.numOutputs = 1;
  data.outputs = &bus;
  // Starts as a failure, so the check cannot pass unless the task really ran and stored the answer
  // of process.
  tresult result = kResultFalse;
  auto task = [&] { result = driver->processor->process(data); };
  audio_.run(task);
  EXPECT_EQ(result, kResultOk);
  // Every block with samples leaves the silence flags clear, even when it is silent.
  const BlockReport silent = driver->process(256, {}, nullptr);
  EXPECT_TRUE(sound_block(*driver, silent));
}

TEST_F(ConformanceVst3, UnitsAndMidiMappingDescribeTheParameters) {
  const auto driver = make();
  std::map<UnitID, UnitID> parents;
  for (int32 i = 0; i < driver->units->getUnitCount(); ++i) {
    UnitInfo unit{};
    ASSERT_EQ(driver->units->getUnitInfo(i, unit), kResultOk);
    // emplace reports false when the id is already present, which is how a unit listed twice is
    // found.
    EXPECT_TRUE(parents.emplace(unit.id, unit.parentUnitId).second) << "duplicate unit";
  }
  // Has to come before the lookup on the next line, because operator[] would add a missing root
  // unit with a parent of zero and so change the map.
  ASSERT_EQ(parents.count(kRootUnitId), 1U);
  EXPECT_EQ(parents[kRootUnitId], kNoParentUnitId);
  for (const auto& [unit, parent] : parents) {
    if (unit == kRootUnitId) continue;
    // Parents are checked only once all units are collected, so a unit may be listed ahead of its
    // parent.
    EXPECT_EQ(parents.count(parent), 1U) << "unit " << unit << " has no listed parent";
    EXPECT_NE(parent, unit);
  }
  std::set<ParamID> listed;
  const int32 count = driver->controller->getParameterCount();
  for (int32 i = 0; i < count; ++i) {
    ParameterInfo info{};
    ASSERT_EQ(driver->controller->getParameterInfo(i, info), kResultOk);
    EXPECT_TRUE(listed.insert(info.id).second) << "duplicate parameter id";
    EXPECT_EQ(parents.count(info.unitId), 1U) << "parameter in an unlisted unit";
  }
  std::set<ParamID> mapped;
  for (int16 channel = 0; channel < 16; ++channel) {
    // Runs past the 128 ordinary controllers to channel aftertouch (128) and pitch bend (129), and
    // each of them must have a parameter on every channel.
    for (CtrlNumber cc = 0; cc <= kPitchBend; ++cc) {
      ParamID id = 0;
      ASSERT_EQ(driver->midi_mapping->getMidiControllerAssignment(0, channel, cc, id), kResultTrue);
      EXPECT_EQ(listed.count(id), 1U) << "controller " << cc << " maps to an unlisted parameter";
      mapped.insert(id);
    }
  }
  // 16 channels with 130 controllers make 2080 queries, yet only 130 different ids may come back:
  // further channels add no parameters of their own.
  EXPECT_EQ(mapped.size(), static_cast<std::size_t>(kPitchBend + 1));
  for (const ParamInfo& info : driver->params()) {
    // The controller parameters are listed by the controller but must not appear among those the
    // driver returns, so tests that walk through params() leave them alone.
    EXPECT_EQ(mapped.count(info.id), 0U) << info.name << " is also a controller";
  }
}

TEST_F(ConformanceVst3, KeepsTheUnitTheHostSelects) {
  const auto driver = make();
  IUnitInfo& units = *driver->units;
  EXPECT_EQ(units.getSelectedUnit(), kRootUnitId);
  std::vector<UnitID> ids;
  for (int32 i = 0; i < units.getUnitCount(); ++i) {
    UnitInfo unit{};
    ASSERT_EQ(units.getUnitInfo(i, unit), kResultOk);
    ids.push_back(unit.id);
  }
  // At least three units are needed for the backward walk and for a middle unit that is not the
  // first.
  ASSERT_GT(ids.size(), 2U);
  // Backwards, so that no unit is selected by still being the previous one or the first.
  for (auto id = ids.rbegin(); id != ids.rend(); ++id) {
    SCOPED_TRACE(*id);
    EXPECT_EQ(units.selectUnit(*id), kResultOk);
    EXPECT_EQ(units.getSelectedUnit(), *id);
  }
  // The walk ended on the first unit. Its index here is at least 1, so this selects another one,
  // and a refused call that fell back to the first unit would be noticed.
  const UnitID kept = ids[ids.size() / 2];
  ASSERT_EQ(units.selectUnit(kept), kResultOk);
  // The ids need not be listed in rising order, so the largest is searched for; one more than it
  // is sure to be unlisted.
  const UnitID highest = *std::max_element(ids.begin(), ids.end());
  struct Case {
    const char* label;
    UnitID id;
  };
  const Case cases[] = {
      {"no parent", kNoParentUnitId},
      {"one past the last", highest + 1},
      {"lowest", std::numeric_limits<UnitID>::min()},
      {"highest", std::numeric_limits<UnitID>::max()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(units.selectUnit(c.id), kInvalidArgument);
    // A refused id must leave the earlier selection in place, neither cleared nor replaced.
    EXPECT_EQ(units.getSelectedUnit(), kept);
  }
}

}  // namespace
}  // namespace integration
