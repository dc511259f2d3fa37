// One instance of the built plug-in in one format, loaded with untrusted saved states through
// the host's stream: a refused state changes no parameter, an accepted one nests no deeper than
// the state's three levels and leaves every parameter finite and within its range. Fuzz thread (the
// instance's main thread; the thread rules of these calls are the conformance suite's).
#pragma once

#include "audio_thread.hpp"
#include "plugin_driver.hpp"
#include "thread_recorder.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace fuzz {

class StateLoadCheck {
 public:
  explicit StateLoadCheck(integration::Format format);

  // Loads `bytes` as a state and aborts with a report on the first fault; then brings the
  // instance back to its default state, so that every input meets the same instance.
  void run(std::span<const std::uint8_t> bytes);

 private:
  std::string target_;
  integration::ThreadRecorder recorder_;
  integration::AudioThread audio_{recorder_};
  std::unique_ptr<integration::PluginDriver> driver_;
  std::vector<integration::ParamInfo> infos_;
  std::string defaults_;
};

}  // namespace fuzz
