// Host conformance, audio and transport: every buffer layout, sample size and channel count,
// every sample rate and block size, every allowed order of the life cycle and any transport
// give finite, never subnormal output with consistent flags, the same sound where they should.

#include "conformance_fixture.hpp"
#include "random_host_input.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace integration {
namespace {

constexpr double k_rate = 48000.0;
// At 48 kHz this is 0.2 s. The last event of phrase() falls on sample 7000, so 2600 samples follow
// it.
constexpr std::uint64_t k_length = 9600;

// Events stand in ascending order because render() walks the script with a single cursor. Apart
// from the chord at 0, they fall inside 64- and 128-sample blocks, not on their borders: sample
// 700 is offset 60 of the 128-sample block that starts at 640.
std::vector<TimedEvent> phrase() {
  std::vector<TimedEvent> script = chord_at(0);
  script.push_back({700, note_off(0, 64)});
  script.push_back({1300, note_on(0, 72, 0.5)});
  script.push_back({2201, midi(0, 0xB0, 1, 90)});
  // The data bytes form a 14-bit pitch bend, low seven bits first: 0x50 * 128 + 0 = 10240, which
  // is 2048 above the centre of 8192. It comes one sample after the modulation wheel, so a block
  // border can fall between the two.
  script.push_back({2202, midi(0, 0xE0, 0, 0x50)});
  script.push_back({5003, note_off(0, 48)});
  // Controller 123 is All Notes Off in MIDI. Keys 60, 67 and 72 are still held here, since the
  // script has released only 64 and 48.
  script.push_back({7000, midi(0, 0xB0, 123, 0)});
  return script;
}

::testing::AssertionResult same_sound(const Rendering& a, const Rendering& b, bool left_only) {
  if (a.left.size() != b.left.size()) return ::testing::AssertionFailure() << "lengths differ";
  for (std::size_t i = 0; i < a.left.size(); ++i) {
    // The limit is an absolute 1e-6 per sample, not relative to the level. With left_only the
    // right channel is left out, because render() fills it with zeros when the driver has no
    // second channel.
    if (std::abs(a.left[i] - b.left[i]) > 1e-6f ||
        (!left_only && std::abs(a.right[i] - b.right[i]) > 1e-6f)) {
      return ::testing::AssertionFailure()
             << "first difference at sample " << i << ": " << a.left[i] << " / " << b.left[i];
    }
  }
  return ::testing::AssertionSuccess();
}

using ConformanceAudio = ConformanceTest;

TEST_P(ConformanceAudio, EveryBufferLayoutSampleSizeAndChannelCountGivesTheSameSound) {
  const auto reference_driver = make_running(k_rate, 512);
  const Rendering reference = render(*reference_driver, k_length, phrase(), 128);
  struct Case {
    const char* label;
    BufferLayout layout;
    std::uint32_t channels;
    bool wide;
  };
  const Case cases[] = {
      {"contiguous channels", BufferLayout::contiguous, 2, false},
      {"buffers reused unchanged", BufferLayout::reused, 2, false},
      {"one channel takes the left", BufferLayout::separate, 1, false},
      {"six channels, the first two written", BufferLayout::separate, 6, false},
      {"64-bit buffers", BufferLayout::separate, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto driver = make();
    if (c.wide && !driver->offers_64bit()) continue;  // the host then gives 32-bit buffers only
    // Channels, layout and sample size are set before activate(), so make_running() cannot be used
    // here: it returns a driver that is already processing.
    driver->set_output_channels(c.channels);
    driver->set_layout(c.layout);
    driver->use_64bit(c.wide);
    ASSERT_TRUE(driver->activate(k_rate, 1, 512));
    ASSERT_TRUE(driver->start_processing());
    EXPECT_TRUE(same_sound(render(*driver, k_length, phrase(), 128), reference, c.channels == 1));
  }
}

TEST_P(ConformanceAudio, EverySampleRateFrom1kHzTo768kHzActivates) {
  const double rates[] = {1000.0,  8000.0,  11025.0,  22050.0,  44100.0,  48000.0,
                          88200.0, 96000.0, 176400.0, 192000.0, 384000.0, 768000.0};
  for (const double rate : rates) {
    SCOPED_TRACE(rate);
    const auto driver = make();
    ASSERT_TRUE(driver->activate(rate, 1, 1024));
    ASSERT_TRUE(driver->start_processing());
    // The result is dropped because render() itself checks every block. The length grows with the
    // rate: 1000 Hz gives 20 + 1000 = 1020 samples in one block, 768 kHz gives 15360 + 1000 =
    // 16360 in sixteen. Events past the end are not sent.
    render(*driver, static_cast<std::uint64_t>(rate * 0.02) + 1000, phrase(), 1024);
  }
}

TEST_P(ConformanceAudio, AnyMaximumBlockSizeAndRandomBlocksWithinGiveTheSameSound) {
  const auto reference_driver = make_running(k_rate, 64);
  const Rendering reference = render(*reference_driver, k_length, phrase(), 64);
  const std::uint32_t maxima[] = {1, 2, 3, 17, 64, 511, 4096, 16384};
  RandomHostInput random(7);
  for (const std::uint32_t max_frames : maxima) {
    SCOPED_TRACE(max_frames);
    const auto driver = make_running(k_rate, max_frames);
    // With a maximum of 1 the 9600 samples take 9600 calls. With 16384 a drawn size can exceed
    // what is left, and render() cuts it down to that.
    const Rendering random_blocks =
        render(*driver, k_length, phrase(), [&] { return random.uniform(1, max_frames); });
    EXPECT_TRUE(same_sound(random_blocks, reference, false));
  }
}

TEST_P(ConformanceAudio, LifeCycleInEveryAllowedOrderKeepsTheOutputSound) {
  const auto driver = make();
  RandomHostInput random(11);
  const double rates[] = {22050.0, 44100.0, 48000.0, 96000.0};
  std::size_t blocks = 0;
  // Each step makes one move that the current state allows. A processing driver is stopped before
  // it can be deactivated, while reset() is tried both when processing and when merely active.
  for (int step = 0; step < 400; ++step) {
    SCOPED_TRACE(step);
    const std::uint32_t move = random.uniform(0, 3);
    if (!driver->is_active()) {
      ASSERT_TRUE(driver->activate(rates[random.uniform(0, 3)], 1, random.uniform(1, 2048)));
    } else if (!driver->is_processing()) {
      switch (move) {
        case 0:
          driver->deactivate();
          break;
        case 1:
          driver->reset();
          break;
        default:
          ASSERT_TRUE(driver->start_processing());
          break;
      }
    } else {
      switch (move) {
        case 0:
          driver->stop_processing();
          break;
        case 1:
          driver->reset();
          break;
        default: {
          const std::uint32_t frames = random.uniform(1, driver->max_frames());
          const std::vector<HostEvent> events = random.notes_and_midi(frames);
          ASSERT_TRUE(sound_block(*driver, driver->process(frames, events, nullptr)));
          ++blocks;
          break;
        }
      }
    }
  }
  // Without this floor, a walk that hardly reached process() would pass with almost nothing
  // checked.
  EXPECT_GT(blocks, 50U);
}

TEST_P(ConformanceAudio, NoTransportOrAnyTransportKeepsTheOutputSound) {
  TransportInfo at_120;
  const auto none_driver = make_running(k_rate, 256);
  const Rendering without = render(*none_driver, k_length, phrase(), 256, nullptr);
  const auto fixed_driver = make_running(k_rate, 256);
  // Without a transport the plug-in follows 120 BPM.
  EXPECT_TRUE(same_sound(render(*fixed_driver, k_length, phrase(), 256, &at_120), without, false));

  struct Case {
    const char* label;
    double tempo;
    bool has_tempo;
  };
  const Case cases[] = {
      {"1 BPM", 1.0, true},           {"999 BPM", 999.0, true},    {"zero", 0.0, true},
      {"negative", -120.0, true},     {"not a number", NAN, true}, {"infinite", INFINITY, true},
      {"tempo not valid", 0.0, false}};
  // These renderings are not compared with a reference; the check is the one render() makes on
  // every block.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TransportInfo transport;
    transport.tempo = c.tempo;
    transport.has_tempo = c.has_tempo;
    const auto driver = make_running(k_rate, 256);
    render(*driver, k_length, phrase(), 256, &transport);
  }
  // A transport that changes every block: tempo, play state, loops and position jumps.
  RandomHostInput random(5);
  // One driver lives through all 400 blocks, so state kept from one transport meets the next.
  const auto driver = make_running(k_rate, 256);
  for (int block = 0; block < 400; ++block) {
    const TransportInfo transport = random.transport();
    const std::uint32_t frames = random.uniform(1, 256);
    const std::vector<HostEvent> events = random.notes_and_midi(frames);
    ASSERT_TRUE(sound_block(*driver, driver->process(frames, events, &transport))) << block;
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, ConformanceAudio, ::testing::Values(Format::clap, Format::vst3),
                         format_label);

}  // namespace
}  // namespace integration
