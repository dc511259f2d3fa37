#include "wav_writer.hpp"

#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

namespace render {
namespace {

std::string cannot_write(const OutputFile& output, const std::string& reason) {
  return "cannot write " + output.path() + ": " + reason;
}

// libsndfile's text in the tool's words: "System error : File too large." reads "File too large".
std::string in_own_words(std::string_view library_text) {
  constexpr std::string_view k_system = "System error : ";
  if (library_text.starts_with(k_system)) library_text.remove_prefix(k_system.size());
  if (library_text.ends_with('.')) library_text.remove_suffix(1);
  return std::string(library_text);
}

// Room for the header's chunks (format, fact, peak) within a plain WAV's 32-bit sizes.
constexpr std::uint64_t k_header_allowance = 64 * 1024;

// RF64 only past the limit: libsndfile's RF64 shrunk back to WAV would carry
// the extensible format header, which not every reader takes.
int container_for(SampleFormat format, std::uint64_t frames) {
  const std::uint64_t bytes = frames * 2 * (format == SampleFormat::Float32 ? 4 : 3);
  return bytes + k_header_allowance > 0xFFFFFFFFu ? SF_FORMAT_RF64 : SF_FORMAT_WAV;
}

// The frames a finished file reads back with, or the reason it cannot be read.
// Through a descriptor, which the library takes for a path of any length.
std::variant<std::uint64_t, std::string> frames_in(const OutputFile& output) {
  const int fd = output.open_temporary_for_reading();
  if (fd < 0) return std::string(std::strerror(errno));
  SF_INFO info{};
  SNDFILE* file = sf_open_fd(fd, SFM_READ, &info, SF_TRUE);
  if (file == nullptr) return in_own_words(sf_strerror(nullptr));
  sf_close(file);
  return static_cast<std::uint64_t>(info.frames);
}

}  // namespace

std::variant<WavWriter, std::string> WavWriter::open(OutputFile output, int sample_rate,
                                                     SampleFormat format, std::uint64_t frames) {
  SF_INFO info{};
  info.samplerate = sample_rate;
  info.channels = 2;
  info.format = container_for(format, frames) |
                (format == SampleFormat::Float32 ? SF_FORMAT_FLOAT : SF_FORMAT_PCM_24);
  SNDFILE* file = sf_open_fd(output.descriptor(), SFM_WRITE, &info, SF_FALSE);
  if (file == nullptr) return cannot_write(output, in_own_words(sf_strerror(nullptr)));
  WavWriter writer(std::move(output), file);
  sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  if (sf_command(file, SFC_UPDATE_HEADER_NOW, nullptr, 0) != 0 ||
      sf_error(file) != SF_ERR_NO_ERROR) {
    return cannot_write(writer.output_, in_own_words(sf_strerror(file)));
  }
  return writer;
}

WavWriter::WavWriter(OutputFile output, SNDFILE* file) : output_(std::move(output)), file_(file) {}

std::optional<std::string> WavWriter::write(std::span<const float> interleaved) {
  const auto frames = static_cast<sf_count_t>(interleaved.size() / 2);
  if (sf_writef_float(file_.get(), interleaved.data(), frames) != frames) {
    return cannot_write(output_, in_own_words(sf_strerror(file_.get())));
  }
  frames_ += static_cast<std::uint64_t>(frames);
  return std::nullopt;
}

std::optional<std::string> WavWriter::finish() {
  const int closed = sf_close(file_.release());
  if (closed != 0) return cannot_write(output_, in_own_words(sf_error_number(closed)));
  if (output_.has_temporary()) {
    auto frames = frames_in(output_);
    if (const auto* error = std::get_if<std::string>(&frames)) {
      return cannot_write(output_, "the file does not read back: " + *error);
    }
    if (std::get<std::uint64_t>(frames) != frames_) {
      return cannot_write(output_, "the file reads back as " +
                                       std::to_string(std::get<std::uint64_t>(frames)) +
                                       " frames of " + std::to_string(frames_));
    }
  }
  return output_.commit();
}

}  // namespace render
