/*
 * Splits, joins and opens paths, passing the system less than PATH_MAX bytes of path at a time. A
 * short path goes straight to open(2); for a longer one open_path splits off the last name, has
 * open_folder walk the rest, and opens the name relative to the folder reached.
 */
#include "folder_path.hpp"

#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace render {

SplitPath split_path(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {std::string(), std::string(path)};
  const std::string_view folder = path.substr(0, slash);
  // A slash at index 0 leaves nothing before it, and an empty folder would mean the working
  // folder.
  return {folder.empty() ? std::string("/") : std::string(folder),
          std::string(path.substr(slash + 1))};
}

std::string joined_path(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

std::variant<Descriptor, int> open_folder(int base, std::string_view path) {
  constexpr int k_folder_flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
  Descriptor folder(
      ::openat(base, path.empty() || path.front() != '/' ? "." : "/", k_folder_flags));
  if (folder.get() < 0) return errno;
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  while (!path.empty()) {
    // The longest piece that ends at a folder's end and the system takes in one call.
    std::size_t length = path.size();
    if (length >= PATH_MAX) {
      // The slash found is at index PATH_MAX - 1 at most, so the piece before it still has room
      // for its terminating null.
      length = path.rfind('/', PATH_MAX - 1);
      if (length == std::string_view::npos || length == 0) return ENAMETOOLONG;
    }
    const std::string piece(path.substr(0, length));
    Descriptor next(::openat(folder.get(), piece.c_str(), k_folder_flags));
    if (next.get() < 0) return errno;
    folder = std::move(next);
    path.remove_prefix(length);
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  }
  return folder;
}

int open_path(const std::string& path, int flags) {
  if (path.size() < PATH_MAX) return ::open(path.c_str(), flags);
  const SplitPath split = split_path(path);
  auto folder = open_folder(AT_FDCWD, split.folder);
  if (const int* error = std::get_if<int>(&folder)) {
    // Handed back through errno, so that callers see one convention for short and long paths.
    errno = *error;
    return -1;
  }
  return ::openat(std::get<Descriptor>(folder).get(), split.name.c_str(), flags);
}

}  // namespace render
