// The shared fixture of the host conformance suites: a recorder, a host audio thread, plug-in
// instances of the format under test, and the checks every processed block must pass.
// Test thread (the host's main thread).
#pragma once

#include "audio_thread.hpp"
#include "plugin_driver.hpp"
#include "thread_recorder.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace integration {

// Finite, never subnormal; status and constant/silence flags as the format requires; nothing
// allocated on the audio thread.
::testing::AssertionResult sound_block(const PluginDriver& driver, const BlockReport& report);

// Sum of squares over every output channel of the last block.
double block_energy(const PluginDriver& driver);

// Every effect unit switched off (the ones the plug-in has), through host value events.
void switch_effects_off(PluginDriver& driver);

// An event at an absolute sample of a rendering.
struct TimedEvent {
  std::uint64_t at = 0;
  HostEvent event;
};

struct Rendering {
  std::vector<float> left;
  std::vector<float> right;
  // Sum of squares of both channels over samples from..to.
  double energy(std::size_t from, std::size_t to) const;
};

// Renders `total` samples in blocks of the sizes `next_block` hands out (clamped to the driver's
// maximum), each event in the block that holds its sample; every block must be sound.
Rendering render(PluginDriver& driver, std::uint64_t total, const std::vector<TimedEvent>& script,
                 const std::function<std::uint32_t()>& next_block,
                 const TransportInfo* transport = nullptr);
Rendering render(PluginDriver& driver, std::uint64_t total, const std::vector<TimedEvent>& script,
                 std::uint32_t block = 256, const TransportInfo* transport = nullptr);

// A four-note chord pressed at `at`, as note events.
std::vector<TimedEvent> chord_at(std::uint64_t at, double velocity = 0.9);

// Silence long after the release: the tail holds no more than a millionth of the playing energy
// per sample (and nothing at all when nothing played).
::testing::AssertionResult silent_tail(double playing_energy, std::size_t playing_samples,
                                       double tail_energy, std::size_t tail_samples);

class ConformanceTest : public ::testing::TestWithParam<Format> {
 protected:
  // Fails the test when any call broke its thread or order rule.
  void TearDown() override;

  // A new instance of the format under test, created on the main thread.
  std::unique_ptr<PluginDriver> make() const;
  // A new instance, activated at `rate` for blocks up to `max_frames` and processing.
  std::unique_ptr<PluginDriver> make_running(double rate = 48000.0,
                                             std::uint32_t max_frames = 512) const;

  Format format() const { return GetParam(); }

  mutable ThreadRecorder recorder_;
  mutable AudioThread audio_{recorder_};
};

std::string format_label(const ::testing::TestParamInfo<Format>& info);

}  // namespace integration
