// UTF-8 ↔ UTF-16 for the VST3 string fields.
// Pure functions; any thread (the converting reader allocates, the copy does not).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace plugkit {

// Writes `text` as UTF-16 into `destination` (capacity units, terminated, truncated at a whole
// character). Invalid UTF-8 bytes become U+FFFD.
void copy_utf16(char16_t* destination, std::size_t capacity, std::string_view text) noexcept;
// Reads a terminated UTF-16 text of at most `capacity` units as UTF-8; unpaired surrogates
// become U+FFFD.
std::string utf8_from_utf16(const char16_t* text, std::size_t capacity);

}  // namespace plugkit
