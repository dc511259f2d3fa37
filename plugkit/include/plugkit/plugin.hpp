// The interface a plug-in object implements for the framework's CLAP and VST3 wrappers.
// Threads per method below; the wrappers never call two methods of one instance at once.
#pragma once

#include "plugkit/audio_buffer.hpp"
#include "plugkit/editor.hpp"
#include "plugkit/params.hpp"
#include "plugkit/process_context.hpp"

#include <memory>

namespace plugkit {

class Plugin {
 public:
  virtual ~Plugin() = default;

  // The parameter set; the wrapper asks once, right after construction, and builds the
  // parameter map from it. Main thread.
  virtual std::shared_ptr<Params> params() = 0;
  // The editor, or null when the plug-in has none. Asked once after params(). Main thread.
  virtual std::unique_ptr<Editor> editor() { return nullptr; }

  // Prepares for processing at the host's sample rate; false refuses activation. Main thread,
  // while not processing; may allocate.
  virtual bool initialize(const BufferConfig& config) = 0;
  // Returns the audio state to silence. Audio or main thread, between blocks; no allocation.
  virtual void reset() noexcept = 0;
  // Renders one block into `buffer`, taking its events from `context`. Audio thread: no
  // allocation, no waiting lock, no logging.
  virtual ProcessStatus process(const AudioBuffer& buffer, ProcessContext& context) noexcept = 0;
};

}  // namespace plugkit
