#include "output_file.hpp"

#include "interrupt_cleanup.hpp"
#include "shown_name.hpp"

#include <limits.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

namespace render {
namespace {

std::string cannot_write(const std::string& shown_path, const std::string& reason) {
  return "cannot write " + shown_path + ": " + reason;
}

std::string cannot_write(const std::string& shown_path, int error) {
  return cannot_write(shown_path, std::strerror(error));
}

// A WAV's header gives the data's size, rewritten when the last sample is in.
std::string cannot_rewind(const std::string& shown_path, const char* kind) {
  return cannot_write(
      shown_path,
      std::string(kind) + " cannot be rewound to finish a WAV's header; write to a file");
}

// Where the output goes: a name in an open folder that is no symbolic link,
// though it may not exist yet.
struct Place {
  Descriptor folder;
  std::string folder_path;  // as the user can find it
  std::string name;
};

// The place `path` names, its last name not yet followed. Fails with EISDIR
// for a name that ends in a slash.
std::variant<Place, int> place_named(const std::string& path) {
  SplitPath split = split_path(path);
  if (split.name.empty()) return EISDIR;
  auto folder = open_folder(AT_FDCWD, split.folder);
  if (const int* error = std::get_if<int>(&folder)) return *error;
  return Place{std::move(std::get<Descriptor>(folder)), std::move(split.folder),
               std::move(split.name)};
}

// Where a regular file or a name that does not exist yet is replaced: through
// the symbolic links of its last name, to where a link that leads nowhere
// would have its target created, as cp does. Fails with ELOOP after 40 links.
std::variant<Place, int> through_links(Place place) {
  for (int links = 0;; ++links) {
    struct stat status {};
    if (::fstatat(place.folder.get(), place.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) return place;
      return errno;
    }
    if (!S_ISLNK(status.st_mode)) return place;
    if (links == 40) return ELOOP;
    std::string target(PATH_MAX, '\0');
    const ssize_t length =
        ::readlinkat(place.folder.get(), place.name.c_str(), target.data(), target.size());
    if (length < 0) return errno;
    if (length == 0) return ENOENT;
    if (static_cast<std::size_t>(length) == target.size()) return ENAMETOOLONG;
    target.resize(static_cast<std::size_t>(length));
    SplitPath split = split_path(target);
    if (split.name.empty()) return EISDIR;
    const bool absolute = target.front() == '/';
    auto folder = open_folder(absolute ? AT_FDCWD : place.folder.get(), split.folder);
    if (const int* error = std::get_if<int>(&folder)) return *error;
    place.folder = std::move(std::get<Descriptor>(folder));
    place.folder_path = absolute ? split.folder : joined_path(place.folder_path, split.folder);
    place.name = std::move(split.name);
  }
}

mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

constexpr std::string_view k_partial = ".partial-";
constexpr std::size_t k_random_letters = 6;

// The temporary's name is the output's, shortened when the suffix would take
// it past the system's limit (cut at a character's start, so that it stays
// readable), then ".partial-" and random letters.
std::string temporary_stem(const std::string& name) {
  const std::size_t room = NAME_MAX - k_partial.size() - k_random_letters;
  if (name.size() <= room) return name;
  std::size_t cut = room;
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  return name.substr(0, cut);
}

// Creates a new temporary in `folder` as mkstemp does, relative to the folder.
std::variant<std::pair<Descriptor, std::string>, int> create_temporary(int folder,
                                                                       const std::string& name) {
  constexpr std::string_view k_letters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  const std::string stem = temporary_stem(name) + std::string(k_partial);
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[k_random_letters];
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
      return errno;
    }
    std::string temporary = stem;
    for (const unsigned char byte : random) temporary += k_letters[byte % k_letters.size()];
    Descriptor fd(::openat(folder, temporary.c_str(),
                           O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600));
    if (fd.get() >= 0) return std::pair(std::move(fd), std::move(temporary));
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

}  // namespace

std::variant<OutputFile, std::string> OutputFile::open(const std::string& path,
                                                       std::span<const NamedInput> inputs) {
  const std::string shown = shown_name(path);
  if (path.empty()) return cannot_write("\"\"", ENOENT);
  auto named = place_named(path);
  if (const int* error = std::get_if<int>(&named)) return cannot_write(shown, *error);
  const int folder = std::get<Place>(named).folder.get();
  const char* name = std::get<Place>(named).name.c_str();

  struct stat status {};
  mode_t mode = new_file_mode();
  if (::fstatat(folder, name, &status, 0) == 0) {
    for (const NamedInput& input : inputs) {
      if (input.identity == identity_of(status)) {
        return "the output " + shown + " is the same file as " + input.description +
               "; choose another output";
      }
    }
    if (S_ISDIR(status.st_mode)) return cannot_write(shown, EISDIR);
    if (S_ISFIFO(status.st_mode)) return cannot_rewind(shown, "a FIFO or pipe");
    if (S_ISSOCK(status.st_mode)) return cannot_rewind(shown, "a socket");
    if (S_ISBLK(status.st_mode)) return cannot_write(shown, "a block device; write to a file");
    if (S_ISCHR(status.st_mode)) {
      Descriptor fd(::openat(folder, name, O_WRONLY | O_CLOEXEC | O_NOCTTY));
      if (fd.get() < 0) return cannot_write(shown, errno);
      if (::lseek(fd.get(), 0, SEEK_SET) != 0) {
        return cannot_rewind(shown, "a terminal or a device that");
      }
      return OutputFile(shown, std::move(fd), Descriptor(), std::string(), std::string(),
                        std::string());
    }
    // Replacing a file needs leave to write it, as cp asks, not only its folder.
    if (::faccessat(folder, name, W_OK, 0) != 0) return cannot_write(shown, errno);
    mode = status.st_mode & 0777;
  } else if (errno != ENOENT) {
    return cannot_write(shown, errno);
  }

  // Resolved only now: a device or a pipe may be a link whose text is no path (/dev/stdout).
  auto found = through_links(std::move(std::get<Place>(named)));
  if (const int* error = std::get_if<int>(&found)) return cannot_write(shown, *error);
  Place& place = std::get<Place>(found);
  const InterruptsHeld held;
  auto created = create_temporary(place.folder.get(), place.name);
  if (const int* error = std::get_if<int>(&created)) return cannot_write(shown, *error);
  auto& [fd, temporary] = std::get<std::pair<Descriptor, std::string>>(created);
  if (::fchmod(fd.get(), mode) != 0) {
    const int error = errno;
    ::unlinkat(place.folder.get(), temporary.c_str(), 0);
    return cannot_write(shown, error);
  }
  remove_on_interrupt(place.folder.get(), temporary);
  return OutputFile(shown, std::move(fd), std::move(place.folder), std::move(place.folder_path),
                    std::move(place.name), std::move(temporary));
}

OutputFile::OutputFile(std::string path, Descriptor fd, Descriptor folder, std::string folder_path,
                       std::string name, std::string temporary)
    : path_(std::move(path)),
      fd_(std::move(fd)),
      folder_(std::move(folder)),
      folder_path_(std::move(folder_path)),
      name_(std::move(name)),
      temporary_(std::move(temporary)) {}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : path_(std::move(other.path_)),
      fd_(std::move(other.fd_)),
      folder_(std::move(other.folder_)),
      folder_path_(std::move(other.folder_path_)),
      name_(std::move(other.name_)),
      temporary_(std::exchange(other.temporary_, std::string())) {}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  if (this != &other) {
    discard();
    path_ = std::move(other.path_);
    fd_ = std::move(other.fd_);
    folder_ = std::move(other.folder_);
    folder_path_ = std::move(other.folder_path_);
    name_ = std::move(other.name_);
    temporary_ = std::exchange(other.temporary_, std::string());
  }
  return *this;
}

OutputFile::~OutputFile() {
  discard();
}

void OutputFile::discard() noexcept {
  fd_.close();
  if (temporary_.empty()) return;
  ::unlinkat(folder_.get(), temporary_.c_str(), 0);
  forget_on_interrupt();
  temporary_.clear();
}

int OutputFile::open_temporary_for_reading() const {
  return ::openat(folder_.get(), temporary_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
}

std::optional<std::string> OutputFile::commit() {
  if (temporary_.empty()) {
    if (fd_.close() != 0) return cannot_write(path_, errno);
    return std::nullopt;
  }
  // Flushed before the rename, so that a crash leaves the old file or the new one.
  if (::fsync(fd_.get()) != 0 || fd_.close() != 0) return cannot_write(path_, errno);
  if (::renameat(folder_.get(), temporary_.c_str(), folder_.get(), name_.c_str()) != 0) {
    const int error = errno;
    // The render is whole and read back: kept where the user can find it, if it is still there.
    struct stat status {};
    if (::fstatat(folder_.get(), temporary_.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      return cannot_write(path_, error);
    }
    const std::string kept = shown_name(joined_path(folder_path_, temporary_));
    forget_on_interrupt();
    temporary_.clear();
    return "cannot move the finished render into place as " + path_ + ": " + std::strerror(error) +
           "; it is kept as " + kept;
  }
  forget_on_interrupt();
  temporary_.clear();
  return std::nullopt;
}

}  // namespace render
