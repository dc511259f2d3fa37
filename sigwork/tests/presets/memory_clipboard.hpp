#pragma once
// A clipboard held in memory for the tests, which can be told to fail. Test thread.

#include "sigwork/presets/clipboard.hpp"

#include <optional>
#include <string>

namespace sigwork::testing {

class MemoryClipboard : public Clipboard {
 public:
  TextResult<std::string> read_text() override {
    if (failure) return TextResult<std::string>::failure(*failure);
    if (!text) return TextResult<std::string>::failure("no text on the clipboard");
    return TextResult<std::string>::success(*text);
  }
  TextResult<Done> write_text(std::string_view written) override {
    if (failure) return TextResult<Done>::failure(*failure);
    text = std::string(written);
    return TextResult<Done>::success({});
  }

  std::optional<std::string> text;
  std::optional<std::string> failure;  // the description every call fails with
};

}  // namespace sigwork::testing
