/*
 * Adapts the window's guikit clipboard to the interface the preset code uses, turning each guikit
 * result into a TextResult. The text of a guikit error is passed on unchanged, so the caller can
 * show it.
 */
#include "editor/platform_clipboard.hpp"

#include <string>

namespace quarvent::editor {

namespace {

constexpr const char* k_no_service = "no clipboard service";

}  // namespace

sigwork::TextResult<std::string> PlatformClipboard::read_text() {
  if (clipboard_ == nullptr) return sigwork::TextResult<std::string>::failure(k_no_service);
  guikit::Result<std::string> text = clipboard_->read_text();
  if (!text.ok()) return sigwork::TextResult<std::string>::failure(text.error());
  return sigwork::TextResult<std::string>::success(std::move(text.value()));
}

sigwork::TextResult<sigwork::Done> PlatformClipboard::write_text(std::string_view text) {
  if (clipboard_ == nullptr) return sigwork::TextResult<sigwork::Done>::failure(k_no_service);
  // The clipboard is handed a std::string, so the viewed characters are copied into one first.
  const guikit::Result<guikit::Done> written = clipboard_->write_text(std::string(text));
  if (!written.ok()) return sigwork::TextResult<sigwork::Done>::failure(written.error());
  return sigwork::TextResult<sigwork::Done>::success({});
}

}  // namespace quarvent::editor
