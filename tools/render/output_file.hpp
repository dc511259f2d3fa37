#pragma once
// The file a render writes, opened before the first sample so that an
// unusable output fails at once. A new or existing regular file is written to
// a temporary beside it (through any symbolic link, which is kept) and renamed
// over it only when the render succeeds (removed when it fails or is
// interrupted); a seekable character device such as
// /dev/null is written straight into. Main thread.

#include "file_identity.hpp"

#include <optional>
#include <span>
#include <string>
#include <variant>

namespace render {

class OutputFile {
 public:
  // Opens `path` for writing, or returns a one-line reason naming it: the same
  // file as one of `inputs`, a directory, a FIFO or another output that
  // cannot be rewound, or the system's reason (No such file or directory, ...).
  static std::variant<OutputFile, std::string> open(const std::string& path,
                                                    std::span<const NamedInput> inputs);

  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&& other) noexcept;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // Removes the temporary unless commit() succeeded.
  ~OutputFile();

  int descriptor() const { return fd_; }
  const std::string& path() const { return path_; }
  // The file being written under its own name, for reading it back; empty
  // when writing straight into a device.
  const std::string& temporary_path() const { return temporary_; }

  // Flushes the file and moves it into place; on failure returns the reason.
  std::optional<std::string> commit();

 private:
  OutputFile(std::string path, int fd, std::string target, std::string temporary);
  void discard() noexcept;

  std::string path_;  // as the user named it, for messages
  int fd_ = -1;
  std::string target_;     // the file the temporary replaces
  std::string temporary_;  // empty when writing straight into a device
};

}  // namespace render
