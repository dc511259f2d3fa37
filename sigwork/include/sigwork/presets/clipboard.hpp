#pragma once
// The system clipboard as the preset copy and paste see it: one plain text, written
// whole and read whole. The editor supplies the platform's service. Editor thread.

#include "sigwork/presets/text_result.hpp"

#include <string>
#include <string_view>

namespace sigwork {

class Clipboard {
 public:
  virtual ~Clipboard() = default;

  // The clipboard's text; on failure (also when it holds no text) the service's
  // description of it.
  virtual TextResult<std::string> read_text() = 0;
  // Replaces the clipboard's content by `text`; on failure the service's description.
  virtual TextResult<Done> write_text(std::string_view text) = 0;
};

// The clipboard's text, or "clipboard read failed: {description}".
TextResult<std::string> clipboard_read_text(Clipboard& clipboard);

// Success, or "clipboard write failed: {description}".
TextResult<Done> clipboard_write_text(Clipboard& clipboard, std::string_view text);

}  // namespace sigwork
