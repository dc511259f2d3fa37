/*
 * Passes reads and writes on to a Clipboard, returning successes unchanged and putting the name of
 * the failed operation in front of an error's own text.
 */
#include "sigwork/presets/clipboard.hpp"

namespace sigwork {

TextResult<std::string> clipboard_read_text(Clipboard& clipboard) {
  auto text = clipboard.read_text();
  if (!text.ok()) return TextResult<std::string>::failure("clipboard read failed: " + text.error());
  return text;
}

TextResult<Done> clipboard_write_text(Clipboard& clipboard, std::string_view text) {
  auto written = clipboard.write_text(text);
  if (!written.ok()) return TextResult<Done>::failure("clipboard write failed: " + written.error());
  return written;
}

}  // namespace sigwork
