// The plug-in's identity and ports, shared by the CLAP and VST3 entry points.
// Constants; read on any thread.
#pragma once

#include "plugkit/plugin_definition.hpp"
#include "plugkit/plugin_info.hpp"

#include <string_view>

namespace quarvent {

inline constexpr std::string_view NAME = "Quarvent";
inline constexpr std::string_view VENDOR = "Morvantis";
inline constexpr std::string_view VERSION = "0.1.0";
inline constexpr std::string_view URL = "https://morvantis.com/quarvent";
inline constexpr std::string_view EMAIL = "support@morvantis.com";
inline constexpr std::string_view CLAP_ID = "com.morvantis.quarvent";
inline constexpr std::string_view CLAP_DESCRIPTION =
    "Quarvent — transistor combo organs, computed, no samples";
inline constexpr std::string_view CLAP_MANUAL_URL = URL;
inline constexpr std::string_view CLAP_SUPPORT_URL = URL;
inline constexpr std::string_view NOTE_INPUT_NAME = "Note Input";

// Identity, ports and texts as one record for the host wrappers.
const plugkit::PluginInfo& plugin_info() noexcept;
// The identity with the factory of the plug-in object.
const plugkit::PluginDefinition& plugin_definition() noexcept;

}  // namespace quarvent
