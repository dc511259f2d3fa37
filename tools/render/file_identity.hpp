#pragma once
// A file as the file system knows it (device and inode), so that two spellings
// of one path, links and hard links compare equal. Main thread.

#include <sys/stat.h>

#include <optional>
#include <string>

namespace render {

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;

  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

FileIdentity identity_of(const struct stat& status);

// The identity of the file `path` names, through links; nullopt when it does not exist.
std::optional<FileIdentity> identity_of(const std::string& path);

// An input the user named, for refusing an output that would overwrite it.
struct NamedInput {
  std::string description;  // e.g. "the MIDI file song.mid"
  FileIdentity identity;
};

}  // namespace render
