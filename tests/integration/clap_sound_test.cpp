// Plays the built Quarvent.clap through its exported clap_entry and measures what it sounds.

#include "clap_test_host.hpp"
#include "plugin_library.hpp"
#include "signal_measure.hpp"

#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace integration {
namespace {

constexpr double k_rate = 48000.0;
// At 48 kHz a block of 480 frames lasts 10 ms. The same value is the maximum block size given to
// activate(), so process() must not be asked for more frames than this.
constexpr std::uint32_t k_block = 480;

// One activated instance of the default sound, played block by block.
class ClapPlayer {
 public:
  // Each step returns early when it fails, which leaves ready_ false. The pointers set so far tell
  // the destructor how much there is to undo.
  ClapPlayer() : library_(QUARVENT_CLAP_PATH) {
    if (!library_.is_open()) return;
    entry_ = static_cast<const clap_plugin_entry_t*>(library_.symbol("clap_entry"));
    if (entry_ == nullptr || !entry_->init(QUARVENT_CLAP_PATH)) return;
    const auto* factory =
        static_cast<const clap_plugin_factory_t*>(entry_->get_factory(CLAP_PLUGIN_FACTORY_ID));
    plugin_ = factory->create_plugin(factory, host_.host(), "com.morvantis.quarvent");
    // The short-circuit chain keeps the order CLAP demands: init, then activate, then
    // start_processing.
    if (plugin_ == nullptr || !plugin_->init(plugin_) ||
        !plugin_->activate(plugin_, k_rate, 1, k_block) || !plugin_->start_processing(plugin_)) {
      return;
    }
    ready_ = true;
  }
  ~ClapPlayer() {
    // Teardown runs in reverse order of setup. library_ is a member, so it outlives this body and
    // the plug-in's code is still loaded for the calls made here.
    if (plugin_ != nullptr) {
      if (ready_) {
        plugin_->stop_processing(plugin_);
        plugin_->deactivate(plugin_);
      }
      plugin_->destroy(plugin_);
    }
    if (entry_ != nullptr) entry_->deinit();
  }
  ClapPlayer(const ClapPlayer&) = delete;
  ClapPlayer& operator=(const ClapPlayer&) = delete;

  bool ready() const noexcept { return ready_; }

  // `frames` samples of the left channel; the events go into the first block.
  std::vector<float> play(std::size_t frames, const ClapEventList& first_events = ClapEventList()) {
    std::vector<float> out;
    ClapEventList none;
    std::vector<float> left(k_block), right(k_block);
    float* channels[2] = {left.data(), right.data()};
    clap_audio_buffer_t buffer{};
    buffer.data32 = channels;
    buffer.channel_count = 2;
    // Whole blocks are rendered, so the result is rounded up: 4800 frames take 10 blocks, while
    // 500 would return 960 samples.
    for (std::size_t done = 0; done < frames; done += k_block) {
      ClapEventList output;
      clap_process_t process{};
      process.steady_time = static_cast<std::int64_t>(done);
      process.frames_count = k_block;
      process.audio_outputs = &buffer;
      process.audio_outputs_count = 1;
      // Event times count from the start of their block, so sending the list again would repeat
      // the notes every 10 ms.
      process.in_events = done == 0 ? first_events.input() : none.input();
      process.out_events = output.output();
      // ASSERT_EQ cannot be used here, because it returns void from a function that returns a
      // vector.
      EXPECT_EQ(plugin_->process(plugin_, &process), CLAP_PROCESS_CONTINUE);
      out.insert(out.end(), left.begin(), left.end());
    }
    return out;
  }

 private:
  PluginLibrary library_;
  ClapTestHost host_;
  const clap_plugin_entry_t* entry_ = nullptr;
  const clap_plugin_t* plugin_ = nullptr;
  bool ready_ = false;
};

TEST(ClapSound, DefaultSoundPlaysNote69At440Hz) {
  ClapPlayer player;
  ASSERT_TRUE(player.ready());
  EXPECT_EQ(rms(player.play(4800)), 0.0);  // silent before any note
  ClapEventList notes;
  notes.push(clap_note(CLAP_EVENT_NOTE_ON, 10, 69, 1.0));
  const std::vector<float> out = player.play(48000, notes);
  EXPECT_GT(rms(out), 0.01);
  // A tolerance of 0.02 Hz at 440 Hz is about 0.08 cents.
  EXPECT_NEAR(pitch_hz(out, 440.0, k_rate), 440.0, 0.02);
}

TEST(ClapSound, ExpressionSwellsDownFortyDecibels) {
  ClapPlayer player;
  ASSERT_TRUE(player.ready());
  ClapEventList notes;
  notes.push(clap_note(CLAP_EVENT_NOTE_ON, 0, 57, 1.0));
  // The first half second is thrown away so that the start of the note does not enter the
  // reference level.
  player.play(24000, notes);
  const double open = rms(player.play(24000));
  ClapEventList swell;
  swell.push(clap_midi(0, 0xB0, 11, 0));
  player.play(48000, swell);  // the room reverb's tail of the louder sound dies away
  // Minus 40 dB is an amplitude ratio of 0.01, and 0.2 dB allows about 2 percent around it.
  EXPECT_NEAR(20.0 * std::log10(rms(player.play(24000)) / open), -40.0, 0.2);
}

TEST(ClapSound, ProcessLeavesTheHostsFloatingPointModeAsItWas) {
  ClapPlayer player;
  ASSERT_TRUE(player.ready());
  const unsigned int saved = _mm_getcsr();
  // The default mode, then flush-to-zero with denormals-are-zero already set by the host.
  for (const unsigned int mode : {0x1F80u, 0x9FC0u}) {
    SCOPED_TRACE(mode);
    _mm_setcsr(mode);
    ClapEventList notes;
    notes.push(clap_note(CLAP_EVENT_NOTE_ON, 0, 60, 1.0));
    player.play(4800, notes);
    // The whole register is compared, including the sticky exception flags, which are clear in
    // both modes.
    EXPECT_EQ(_mm_getcsr(), mode);
  }
  _mm_setcsr(saved);
}

}  // namespace
}  // namespace integration
