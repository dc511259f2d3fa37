#pragma once
// Reads a file the user named (a MIDI file, a saved state) whole, after
// refusing a directory, a device, a FIFO or a file past a size limit, so that
// no input can block the tool or grow its memory without end. Main thread.

#include "file_identity.hpp"

#include <cstddef>
#include <string>
#include <variant>

namespace render {

// The plug-in's own bound on a saved state; far above any MIDI file.
inline constexpr std::size_t k_input_size_limit = std::size_t{64} << 20;

struct InputFile {
  std::string bytes;
  FileIdentity identity;
};

// The file's bytes, or the reason it cannot be used (without the path),
// e.g. "No such file or directory" or "Is a directory".
std::variant<InputFile, std::string> read_input_file(const std::string& path,
                                                     std::size_t size_limit = k_input_size_limit);

}  // namespace render
