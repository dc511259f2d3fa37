#pragma once
// Paths of any length. The system takes at most PATH_MAX (4,096) bytes of path in one call, and
// a longer one is legal, so a path is walked a piece at a time through its folders and its file
// opened relative to the last one. Main thread.

#include "descriptor.hpp"

#include <fcntl.h>

#include <string>
#include <string_view>
#include <variant>

namespace render {

// A path cut before its last name: "a/b/c.wav" is {"a/b", "c.wav"}, "c.wav" is {"", "c.wav"},
// "/c.wav" is {"/", "c.wav"} and "a/" is {"a", ""}.
struct SplitPath {
  std::string folder;  // empty for the working folder
  std::string name;
};
SplitPath split_path(std::string_view path);

// `folder` joined with `name` as a user would write it: the name alone when the folder is empty.
std::string joined_path(const std::string& folder, const std::string& name);

// The folder `path` names, opened for use as the base of *at() calls, relative to `base` unless
// it is absolute (an empty path is `base` itself); or the errno why not.
std::variant<Descriptor, int> open_folder(int base, std::string_view path);

// open(2) of a path of any length: a descriptor, or -1 with errno set.
int open_path(const std::string& path, int flags);

}  // namespace render
