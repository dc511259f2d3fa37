#pragma once
// The file a render writes, opened before the first sample so that an
// unusable output fails at once. A new or existing regular file is written to
// a temporary beside it (through any symbolic link, which is kept) and renamed
// over it only when the render succeeds (removed when it fails or is
// interrupted); a seekable character device such as
// /dev/null is written straight into. Both are opened relative to their
// folder's descriptor, so a path of any length works. Main thread.

#include "file_identity.hpp"
#include "folder_path.hpp"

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

  int descriptor() const { return fd_.get(); }
  // The path as the user named it, shown for messages.
  const std::string& path() const { return path_; }
  // False when writing straight into a device.
  bool has_temporary() const { return !temporary_.empty(); }
  // The temporary opened afresh for reading it back: a descriptor, or -1 with errno set.
  int open_temporary_for_reading() const;

  // Flushes the file and moves it into place; on failure returns the reason.
  // When only the move fails, the finished file is kept under its temporary
  // name, which the reason gives.
  std::optional<std::string> commit();

 private:
  OutputFile(std::string path, Descriptor fd, Descriptor folder, std::string folder_path,
             std::string name, std::string temporary);
  void discard() noexcept;

  std::string path_;  // shown for messages
  Descriptor fd_;
  Descriptor folder_;        // where the file and its temporary are
  std::string folder_path_;  // that folder as the user can find it, for messages
  std::string name_;         // the file the temporary replaces, in folder_
  std::string temporary_;    // its name in folder_; empty when writing straight into a device
};

}  // namespace render
