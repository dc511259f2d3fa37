// Turns one three-byte MIDI channel message into the framework's NoteEvent.
// Pure function; audio thread.
#pragma once

#include "plugkit/note_event.hpp"

#include <cstdint>
#include <optional>

namespace plugkit {

// Note on (velocity 0 becomes note off), note off, controller, channel pressure and pitch bend;
// nullopt for every other message.
std::optional<NoteEvent> decode_midi(const std::uint8_t (&data)[3], std::uint32_t timing) noexcept;

}  // namespace plugkit
