#pragma once
// The organ's own enumerations: the model and the Compact manual bass level,
// with their host names, saved-state ids and preset-text words. Any thread.

#include "sigwork/params/enum_texts.hpp"

namespace sigwork {

enum class OrganModel : std::uint8_t { Continental = 0, Compact = 1 };

enum class BassLevel : std::uint8_t { P = 0, Mf = 1, F = 2 };

template <>
struct EnumTexts<OrganModel> {
  static constexpr std::array<std::string_view, 2> names{"Continental", "Compact"};
  static constexpr std::array<std::string_view, 2> ids{"continental", "compact"};
  static constexpr std::array<std::string_view, 2> words{"Continental", "Compact"};
};

template <>
struct EnumTexts<BassLevel> {
  static constexpr std::array<std::string_view, 3> names{"P", "Mf", "F"};
  static constexpr std::array<std::string_view, 3> ids{"p", "mf", "f"};
  static constexpr std::array<std::string_view, 3> words{"P", "Mf", "F"};
};

// The preset-text words of the two types.
constexpr std::string_view fmt_organ_model(OrganModel model) noexcept {
  return enum_word(model);
}
constexpr std::string_view fmt_bass_level(BassLevel level) noexcept {
  return enum_word(level);
}

}  // namespace sigwork
