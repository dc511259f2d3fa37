#pragma once
// The texts of every parameter enumeration: host names, saved-state ids and,
// where the preset text stores the type, its words. Constant data; any thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace sigwork {

// Specialised once per enumeration with two (or three) arrays of the same
// length, in member order: `names` (what the host shows), `ids` (what the
// saved state stores) and, for the types the preset text writes, `words`.
template <typename E>
struct EnumTexts;

template <typename E>
concept TextEnum = requires {
  EnumTexts<E>::names;
  EnumTexts<E>::ids;
};

template <typename E>
concept WordEnum = TextEnum<E> && requires {
  EnumTexts<E>::words;
};

template <TextEnum E>
constexpr std::size_t enum_count() noexcept {
  return EnumTexts<E>::names.size();
}

template <typename E>
constexpr std::uint8_t to_byte(E member) noexcept {
  return static_cast<std::uint8_t>(member);
}

// The member with this index; an index outside the type reads as its first member.
template <TextEnum E>
constexpr E enum_from_index(int index) noexcept {
  if (index < 0 || static_cast<std::size_t>(index) >= enum_count<E>()) return E{};
  return static_cast<E>(index);
}

namespace detail {

template <std::size_t N>
constexpr std::string_view text_at(const std::array<std::string_view, N>& texts,
                                   std::size_t index) noexcept {
  return index < N ? texts[index] : std::string_view{};
}

template <typename E, std::size_t N>
constexpr std::optional<E> find_text(const std::array<std::string_view, N>& texts,
                                     std::string_view text) noexcept {
  for (std::size_t i = 0; i < N; ++i) {
    if (texts[i] == text) return static_cast<E>(i);
  }
  return std::nullopt;
}

}  // namespace detail

// Texts of one member; a value outside the type gives an empty text.
template <TextEnum E>
constexpr std::string_view enum_name(E member) noexcept {
  return detail::text_at(EnumTexts<E>::names, to_byte(member));
}

template <TextEnum E>
constexpr std::string_view enum_id(E member) noexcept {
  return detail::text_at(EnumTexts<E>::ids, to_byte(member));
}

template <WordEnum E>
constexpr std::string_view enum_word(E member) noexcept {
  return detail::text_at(EnumTexts<E>::words, to_byte(member));
}

// Exact, case-sensitive lookups; nothing when no member has that text.
template <TextEnum E>
constexpr std::optional<E> enum_from_id(std::string_view id) noexcept {
  return detail::find_text<E>(EnumTexts<E>::ids, id);
}

template <WordEnum E>
constexpr std::optional<E> enum_from_word(std::string_view word) noexcept {
  return detail::find_text<E>(EnumTexts<E>::words, word);
}

}  // namespace sigwork
