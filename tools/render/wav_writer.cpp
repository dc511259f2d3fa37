#include "wav_writer.hpp"

#include <sndfile.h>

#include <cstdio>
#include <filesystem>

namespace render {

std::optional<std::string> write_wav(const std::string& path, const std::vector<float>& left,
                                     const std::vector<float>& right, int sample_rate,
                                     SampleFormat format) {
  const std::string temporary = path + ".partial";
  SF_INFO info{};
  info.samplerate = sample_rate;
  info.channels = 2;
  info.format =
      SF_FORMAT_WAV | (format == SampleFormat::Float32 ? SF_FORMAT_FLOAT : SF_FORMAT_PCM_24);
  SNDFILE* file = sf_open(temporary.c_str(), SFM_WRITE, &info);
  if (file == nullptr) return "cannot write " + path + ": " + sf_strerror(nullptr);
  // PCM output clips at full scale instead of wrapping around.
  sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);

  std::vector<float> frames(2 * 4096);
  bool ok = true;
  for (std::size_t start = 0; start < left.size() && ok; start += 4096) {
    const std::size_t count = std::min<std::size_t>(4096, left.size() - start);
    for (std::size_t i = 0; i < count; ++i) {
      frames[2 * i] = left[start + i];
      frames[2 * i + 1] = right[start + i];
    }
    ok = sf_writef_float(file, frames.data(), static_cast<sf_count_t>(count)) ==
         static_cast<sf_count_t>(count);
  }
  const std::string error = ok ? "" : sf_strerror(file);
  ok = sf_close(file) == 0 && ok;
  std::error_code ec;
  if (ok) std::filesystem::rename(temporary, path, ec);
  if (!ok || ec) {
    std::filesystem::remove(temporary, ec);
    return "cannot write " + path + (error.empty() ? "" : ": " + error);
  }
  return std::nullopt;
}

}  // namespace render
