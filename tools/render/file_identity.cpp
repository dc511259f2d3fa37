#include "file_identity.hpp"

#include "folder_path.hpp"

namespace render {

FileIdentity identity_of(const struct stat& status) {
  return FileIdentity{status.st_dev, status.st_ino};
}

std::optional<FileIdentity> identity_of(const std::string& path) {
  // O_PATH opens even a FIFO without waiting for a writer, and reads nothing.
  const Descriptor file(open_path(path, O_PATH | O_CLOEXEC));
  struct stat status {};
  if (file.get() < 0 || ::fstat(file.get(), &status) != 0) return std::nullopt;
  return identity_of(status);
}

}  // namespace render
