// The shared fixture of the host conformance suites: a recorder, a host audio thread, plug-in
// instances of the format under test, and the checks every processed block must pass.
// Test thread (the host's main thread).
#pragma once

#include "audio_thread.hpp"
#include "plugin_driver.hpp"
#include "thread_recorder.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>

namespace integration {

// Finite, never subnormal; status and constant/silence flags as the format requires; nothing
// allocated on the audio thread.
::testing::AssertionResult sound_block(const PluginDriver& driver, const BlockReport& report);

// Sum of squares over every output channel of the last block.
double block_energy(const PluginDriver& driver);

// Every effect unit switched off (the ones the plug-in has), through host value events.
void switch_effects_off(PluginDriver& driver);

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
