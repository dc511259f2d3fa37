// Host-facing flags of a parameter (automation, visibility).
// Plain constants, read on any thread.
#pragma once

#include <cstdint>

namespace plugkit {

enum class ParamFlags : std::uint32_t {
  none = 0,
  // The host may neither automate nor modulate the parameter; it stays visible.
  non_automatable = 1U << 0,
  // The host does not list the parameter (CLAP: hidden and read-only); implies non_automatable.
  hidden = 1U << 1,
};

constexpr ParamFlags operator|(ParamFlags a, ParamFlags b) noexcept {
  return static_cast<ParamFlags>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}

constexpr bool has_flag(ParamFlags set, ParamFlags flag) noexcept {
  return (static_cast<std::uint32_t>(set) & static_cast<std::uint32_t>(flag)) != 0;
}

}  // namespace plugkit
