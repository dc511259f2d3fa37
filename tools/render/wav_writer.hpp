#pragma once
// Streams a stereo render into a WAV file block by block, so that memory
// stays flat whatever its length. The file is RF64 when the render would pass
// the WAV size limit (4 GiB) and a plain WAV otherwise. Main thread.

#include "output_file.hpp"

#include <sndfile.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>

namespace render {

enum class SampleFormat { Pcm24, Float32 };

class WavWriter {
 public:
  // Writes the header into `output` at once, so that a full disk shows before
  // the render starts; `frames` is the render's length, which picks the format.
  static std::variant<WavWriter, std::string> open(OutputFile output, int sample_rate,
                                                   SampleFormat format, std::uint64_t frames);

  // Appends interleaved left/right frames; PCM clips at full scale.
  std::optional<std::string> write(std::span<const float> interleaved);
  // Completes the header, checks that the file reads back with every frame
  // written, and moves it into place. Without this call the output is removed.
  std::optional<std::string> finish();

 private:
  struct SndfileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
  };

  WavWriter(OutputFile output, SNDFILE* file);

  OutputFile output_;  // declared first: outlives the open file
  std::unique_ptr<SNDFILE, SndfileCloser> file_;
  std::uint64_t frames_ = 0;
};

}  // namespace render
