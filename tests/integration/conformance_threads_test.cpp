// Host conformance, threads: the host records the thread of every call it makes and of every
// callback the plug-in makes into it (main or audio); a whole session of either format breaks
// no thread or order rule, and the audio thread may move between OS threads.

#include "clap_driver.hpp"
#include "conformance_fixture.hpp"
#include "random_host_input.hpp"

#include <gtest/gtest.h>

namespace integration {
namespace {

constexpr double k_threads_rate = 44100.0;

// One session through every kind of call a host makes, in an order the contracts allow.
void run_session(PluginDriver& driver, std::uint32_t seed) {
  RandomHostInput random(seed);
  const std::vector<ParamInfo> infos = driver.params();
  std::vector<HostEvent> values;
  for (const ParamInfo& info : infos) {
    driver.text(info.id, info.default_value);
    values.push_back(param_value(0, info.id, random.param_value(info)));
  }
  driver.flush(values);  // inactive: on the main thread
  const std::optional<std::string> saved = driver.save();
  ASSERT_TRUE(saved.has_value());
  ASSERT_TRUE(driver.load(*saved, 11));
  ASSERT_TRUE(driver.activate(k_threads_rate, 1, 512));
  driver.flush(values);  // active, not processing
  driver.reset();
  ASSERT_TRUE(driver.start_processing());
  for (int block = 0; block < 50; ++block) {
    const std::uint32_t frames = random.uniform(1, 512);
    std::vector<HostEvent> events = random.notes_and_midi(frames);
    const std::vector<HostEvent> more = random.param_values(infos, frames, 2);
    events.insert(events.end(), more.begin(), more.end());
    sort_by_time(events);
    const TransportInfo transport = random.transport();
    ASSERT_TRUE(sound_block(driver, driver.process(frames, events, &transport)));
    if (block == 20) driver.flush(values);  // processing: a flush without audio
    if (block == 30) {
      ASSERT_TRUE(driver.load(*saved, 1 << 20));
    }
  }
  driver.reset();
  driver.stop_processing();
  driver.deactivate();
  ASSERT_TRUE(driver.activate(k_threads_rate * 2, 64, 64));
  ASSERT_TRUE(driver.start_processing());
  render(driver, 1000, chord_at(3), 64);
}

using ConformanceThreads = ConformanceTest;

TEST_P(ConformanceThreads, AWholeSessionKeepsEveryCallOnItsThread) {
  {
    const auto driver = make();
    run_session(*driver, 41);
  }
  EXPECT_GT(recorder_.count("plugin.process"), 50U);
  EXPECT_TRUE(recorder_.violations().empty());
}

TEST_P(ConformanceThreads, TheAudioThreadMayMoveBetweenOsThreads) {
  const auto single = make_running(k_threads_rate, 128);
  std::vector<TimedEvent> script = chord_at(0);
  script.push_back({3000, note_off(0, 60)});
  const Rendering reference = render(*single, 6000, script, 128);

  AudioThread second(recorder_);
  const auto moving = make_running(k_threads_rate, 128);
  int block = 0;
  const Rendering alternating = render(*moving, 6000, script, [&]() -> std::uint32_t {
    moving->move_audio_thread(++block % 2 == 0 ? second : audio_);
    return 128;
  });
  EXPECT_EQ(alternating.left, reference.left);
  EXPECT_EQ(alternating.right, reference.right);
}

INSTANTIATE_TEST_SUITE_P(Formats, ConformanceThreads, ::testing::Values(Format::clap, Format::vst3),
                         format_label);

TEST(ConformanceClapThreads, TheHostOffersThreadCheckAndSeesNoCallbackOnAWrongThread) {
  ThreadRecorder recorder;
  AudioThread audio(recorder);
  {
    ClapDriver driver(recorder, audio);
    const clap_host_t* host = driver.host().host();
    const auto* check = static_cast<const clap_host_thread_check_t*>(
        host->get_extension(host, CLAP_EXT_THREAD_CHECK));
    ASSERT_NE(check, nullptr);
    EXPECT_TRUE(check->is_main_thread(host));
    EXPECT_FALSE(check->is_audio_thread(host));
    bool audio_seen = false;
    bool main_seen = true;
    auto probe = [&] {
      audio_seen = check->is_audio_thread(host);
      main_seen = check->is_main_thread(host);
    };
    audio.run(probe);
    EXPECT_TRUE(audio_seen);
    EXPECT_FALSE(main_seen);
    run_session(driver, 43);
    // Loading a state tells the host to rescan the values, on the main thread.
    EXPECT_GE(driver.host().rescans.load(), 1);
  }
  EXPECT_GE(recorder.count("host.params.rescan"), 1U);
  for (const std::string& violation : recorder.violations()) ADD_FAILURE() << violation;
}

}  // namespace
}  // namespace integration
