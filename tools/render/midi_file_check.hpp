#pragma once
// The structure of Standard MIDI File bytes checked before the MIDI library reads them: it
// trusts lengths and status bytes, reading past the data or aborting on what a damaged or
// hostile file holds. Main thread.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace render {

// What is wrong with the file's chunks and track events, or nothing. A file passes when it
// opens with a header chunk of at least six bytes, is a sequence of whole chunks, and every
// track chunk is a sequence of whole events ending with the end-of-track event: delta times
// of at most four bytes, channel messages with 7-bit data (running status only after a
// channel message), meta events (types 0..127) and F0 SysEx messages with their lengths
// inside the chunk. F7 escapes and system messages are refused: no organ part needs them.
std::optional<std::string> midi_file_fault(std::span<const std::uint8_t> bytes);

}  // namespace render
