#pragma once
// A name the user gave (a file, a path) as a one-line message prints it. Main thread.

#include <string>
#include <string_view>

namespace render {

// The name as it is; or, when it holds a control character (which would split the line or act
// on the terminal), in double quotes with C's escapes: "a\nb.wav", "\x1b[31m.wav", with a quote
// and a backslash as \" and \\ (C1 controls as \u0080 to \u009f).
std::string shown_name(std::string_view name);

// A value the user typed, in single quotes ('500ms'); or as shown_name() gives it when it holds
// a control character.
std::string quoted_value(std::string_view text);

}  // namespace render
