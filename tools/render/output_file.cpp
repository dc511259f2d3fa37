#include "output_file.hpp"

#include "interrupt_cleanup.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

namespace render {
namespace {

namespace fs = std::filesystem;

std::string cannot_write(const std::string& path, const std::string& reason) {
  return "cannot write " + path + ": " + reason;
}

std::string cannot_write(const std::string& path, int error) {
  return cannot_write(path, std::strerror(error));
}

// A WAV's header gives the data's size, rewritten when the last sample is in.
std::string cannot_rewind(const std::string& path, const char* kind) {
  return cannot_write(
      path, std::string(kind) + " cannot be rewound to finish a WAV's header; write to a file");
}

// Where a symbolic link that leads nowhere would have its target created, as
// cp does; the path itself when it is no link. Fails with ELOOP after 40 links.
std::variant<fs::path, int> dangling_link_target(const fs::path& path) {
  fs::path current = path;
  for (int links = 0; links < 40; ++links) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(current, error))) return current;
    const fs::path target = fs::read_symlink(current, error);
    if (error) return error.value();
    current = target.is_absolute() ? target : current.parent_path() / target;
  }
  return ELOOP;
}

mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

std::variant<OutputFile, std::string> OutputFile::open(const std::string& path,
                                                       std::span<const NamedInput> inputs) {
  if (path.empty()) return cannot_write("\"\"", ENOENT);
  struct stat status {};
  fs::path target;
  mode_t mode = new_file_mode();
  if (::stat(path.c_str(), &status) == 0) {
    for (const NamedInput& input : inputs) {
      if (input.identity == identity_of(status)) {
        return "the output " + path + " is the same file as " + input.description +
               "; choose another output";
      }
    }
    if (S_ISDIR(status.st_mode)) return cannot_write(path, EISDIR);
    if (S_ISFIFO(status.st_mode)) return cannot_rewind(path, "a FIFO or pipe");
    if (S_ISSOCK(status.st_mode)) return cannot_rewind(path, "a socket");
    if (S_ISBLK(status.st_mode)) return cannot_write(path, "a block device; write to a file");
    if (S_ISCHR(status.st_mode)) {
      const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
      if (fd < 0) return cannot_write(path, errno);
      if (::lseek(fd, 0, SEEK_SET) != 0) {
        ::close(fd);
        return cannot_rewind(path, "a terminal or a device that");
      }
      return OutputFile(path, fd, std::string(), std::string());
    }
    // Replacing a file needs leave to write it, as cp asks, not only its folder.
    if (::access(path.c_str(), W_OK) != 0) return cannot_write(path, errno);
    std::error_code error;
    target = fs::canonical(path, error);
    if (error) return cannot_write(path, error.value());
    mode = status.st_mode & 0777;
  } else if (errno == ENOENT) {
    auto resolved = dangling_link_target(path);
    if (const int* error = std::get_if<int>(&resolved)) return cannot_write(path, *error);
    target = std::get<fs::path>(resolved);
  } else {
    return cannot_write(path, errno);
  }
  if (!target.has_filename()) return cannot_write(path, EISDIR);

  std::string pattern = target.string() + ".partial-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return cannot_write(path, errno);
  if (::fchmod(fd, mode) != 0) {
    const int error = errno;
    ::close(fd);
    ::unlink(name.data());
    return cannot_write(path, error);
  }
  remove_on_interrupt(name.data());
  return OutputFile(path, fd, target.string(), name.data());
}

OutputFile::OutputFile(std::string path, int fd, std::string target, std::string temporary)
    : path_(std::move(path)),
      fd_(fd),
      target_(std::move(target)),
      temporary_(std::move(temporary)) {}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : path_(std::move(other.path_)),
      fd_(std::exchange(other.fd_, -1)),
      target_(std::move(other.target_)),
      temporary_(std::exchange(other.temporary_, std::string())) {}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  if (this != &other) {
    discard();
    path_ = std::move(other.path_);
    fd_ = std::exchange(other.fd_, -1);
    target_ = std::move(other.target_);
    temporary_ = std::exchange(other.temporary_, std::string());
  }
  return *this;
}

OutputFile::~OutputFile() {
  discard();
}

void OutputFile::discard() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (temporary_.empty()) return;
  ::unlink(temporary_.c_str());
  forget_on_interrupt();
  temporary_.clear();
}

std::optional<std::string> OutputFile::commit() {
  if (temporary_.empty()) {
    const int result = ::close(std::exchange(fd_, -1));
    if (result != 0) return cannot_write(path_, errno);
    return std::nullopt;
  }
  // Flushed before the rename, so that a crash leaves the old file or the new one.
  if (::fsync(fd_) != 0 || ::close(std::exchange(fd_, -1)) != 0) return cannot_write(path_, errno);
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) return cannot_write(path_, errno);
  forget_on_interrupt();
  temporary_.clear();
  return std::nullopt;
}

}  // namespace render
