#pragma once
// The window's clipboard service as the preset copy and paste see it. Editor (UI) thread.

#include <guikit/platform.hpp>
#include <sigwork/presets/clipboard.hpp>

namespace quarvent::editor {

class PlatformClipboard final : public sigwork::Clipboard {
 public:
  // `clipboard` may be null (no clipboard service): every call then fails.
  explicit PlatformClipboard(guikit::Clipboard* clipboard) : clipboard_(clipboard) {}

  sigwork::TextResult<std::string> read_text() override;
  sigwork::TextResult<sigwork::Done> write_text(std::string_view text) override;

 private:
  guikit::Clipboard* clipboard_;
};

}  // namespace quarvent::editor
