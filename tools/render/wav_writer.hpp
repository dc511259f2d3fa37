#pragma once
// Writes a rendered stereo signal to a WAV file through a temporary file that
// is renamed into place, so a failed render never leaves a partial file.

#include <optional>
#include <string>
#include <vector>

namespace render {

enum class SampleFormat { Pcm24, Float32 };

std::optional<std::string> write_wav(const std::string& path, const std::vector<float>& left,
                                     const std::vector<float>& right, int sample_rate,
                                     SampleFormat format);

}  // namespace render
