// A plug-in's identity and ports as both host standards present them before an instance exists.
// Constant data, built once; read on any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace plugkit {

struct PluginInfo {
  std::string name;
  std::string vendor;
  std::string url;
  std::string email;
  std::string version;

  // CLAP
  // The CLAP version the descriptor and entry announce (major, minor, revision).
  std::array<std::uint32_t, 3> clap_version{1, 2, 2};
  std::string clap_id;
  std::string clap_description;
  std::string clap_manual_url;
  std::string clap_support_url;
  std::vector<std::string> clap_features;

  // VST3
  std::array<std::uint8_t, 16> vst3_class_id{};
  // Joined by '|' for the host, as in "Instrument|Synth".
  std::vector<std::string> vst3_subcategories;
  std::string vst3_category;
  std::string vst3_sdk_version;

  // Ports: main audio input and output channel counts (0 = no such port), one note input.
  std::uint32_t audio_input_channels = 0;
  std::uint32_t audio_output_channels = 2;
  // Empty: no note input. The port accepts CLAP notes and MIDI (with controllers).
  std::string note_input_name;
};

}  // namespace plugkit
