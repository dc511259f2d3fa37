#pragma once
// The page the editor shows under its header, and where a window starts. Editor (UI)
// thread.

#include <cstdint>

namespace quarvent::editor {

// 0 the organ page ("Organ" tab), 1 the FX page ("FX" tab); any other value also
// shows the FX page, with no tab selected.
using EditorPage = std::uint64_t;

inline constexpr EditorPage k_organ_page = 0;
inline constexpr EditorPage k_fx_page = 1;

// SYNTH_PAGE as an unsigned decimal number with an optional leading "+" and nothing
// else (no blanks, no sign "-"), up to 2^64 - 1; unset or anything else: the organ page.
EditorPage start_page_from_env();

}  // namespace quarvent::editor
