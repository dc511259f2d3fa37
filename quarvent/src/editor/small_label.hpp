#pragma once
// The bubble of the editor's hints: a short text on a card. Editor (UI) thread.

#include <guikit/container.hpp>

#include <string>

namespace quarvent::editor {

guikit::Container small_label(const std::string& text);

}  // namespace quarvent::editor
