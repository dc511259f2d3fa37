/*
 * Opens a file once and does every check and read on that descriptor, so the type, size and
 * identity belong to the file whose bytes are returned. The size reported by fstat only sets the
 * first buffer; the reads themselves decide how much there is, and the limit is tested again after
 * them.
 */
#include "input_file.hpp"

#include "folder_path.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace render {
namespace {

std::string kind_of(mode_t mode) {
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  return "a special file";
}

std::string too_large(std::size_t size_limit) {
  return "larger than the " + std::to_string(size_limit >> 20) + " MiB an input may hold";
}

}  // namespace

std::variant<InputFile, std::string> read_input_file(const std::string& path,
                                                     std::size_t size_limit) {
  // Non-blocking, so that opening a FIFO returns at once and is refused below.
  const Descriptor file(open_path(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (file.get() < 0) return std::string(std::strerror(errno));
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) return std::string(std::strerror(errno));
  if (S_ISDIR(status.st_mode)) return std::string(std::strerror(EISDIR));
  if (!S_ISREG(status.st_mode)) return kind_of(status.st_mode) + ", not a file";
  if (static_cast<std::uintmax_t>(status.st_size) > size_limit) return too_large(size_limit);

  InputFile input{std::string(), identity_of(status)};
  // One byte past the limit tells a file that grew while it was read.
  input.bytes.resize(std::min<std::size_t>(static_cast<std::size_t>(status.st_size), size_limit) +
                     1);
  std::size_t filled = 0;
  while (filled < input.bytes.size()) {
    const ssize_t count =
        ::read(file.get(), input.bytes.data() + filled, input.bytes.size() - filled);
    // A signal came before any byte was read, so the same read is tried again.
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return std::string(std::strerror(errno));
    if (count == 0) break;
    filled += static_cast<std::size_t>(count);
    // The file holds more than it reported. One that reports 0 bytes starts with a buffer of 1,
    // which grows to 2, 4, 8 and so on, up to one byte past the limit.
    if (filled == input.bytes.size() && filled <= size_limit) {
      input.bytes.resize(std::min(2 * filled, size_limit + 1));
    }
  }
  if (filled > size_limit) return too_large(size_limit);
  // Drops the spare byte and whatever a file that shrank did not fill.
  input.bytes.resize(filled);
  return input;
}

}  // namespace render
