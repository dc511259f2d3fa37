#pragma once
// The header's short status text ("Copied", "Paste failed", ...) and when it goes.
// Editor (UI) thread.

#include <guikit/event.hpp>

#include <optional>
#include <string_view>

namespace faceplate {

struct StatusLine {
  std::string_view text;  // a static text
  bool is_error = false;
  std::optional<guikit::Instant> expires;  // none: hidden
};

}  // namespace faceplate
