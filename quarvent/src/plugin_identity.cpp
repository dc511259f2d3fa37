/*
 * Supplies the fixed description of the plug-in that hosts read, and ties it to the function that
 * creates instances. Both accessors build their object on first use and return the same one
 * afterwards.
 */
#include "quarvent/plugin_identity.hpp"

#include "quarvent/create_plugin.hpp"

namespace quarvent {

namespace {

// Hosts find a plug-in in saved projects by its CLAP id or VST3 class id, so changing either makes
// existing projects lose it.
plugkit::PluginInfo make_info() {
  plugkit::PluginInfo info;
  info.name = NAME;
  info.vendor = VENDOR;
  info.url = URL;
  info.email = EMAIL;
  info.version = VERSION;
  info.clap_version = {1, 2, 2};
  info.clap_id = CLAP_ID;
  info.clap_description = CLAP_DESCRIPTION;
  info.clap_manual_url = CLAP_MANUAL_URL;
  info.clap_support_url = CLAP_SUPPORT_URL;
  info.clap_features = {"instrument", "synthesizer", "stereo"};
  // "QuarventMorvanti" in ASCII.
  info.vst3_class_id = {0x51, 0x75, 0x61, 0x72, 0x76, 0x65, 0x6E, 0x74,
                        0x4D, 0x6F, 0x72, 0x76, 0x61, 0x6E, 0x74, 0x69};
  info.vst3_subcategories = {"Instrument", "Synth"};
  // VST3 hosts recognise an audio processor by exactly this category text.
  info.vst3_category = "Audio Module Class";
  info.vst3_sdk_version = "VST 3.6.14";
  info.audio_input_channels = 0;
  info.audio_output_channels = 2;
  info.note_input_name = NOTE_INPUT_NAME;
  return info;
}

}  // namespace

const plugkit::PluginInfo& plugin_info() noexcept {
  // Initialisation of a local static is thread-safe, and the returned reference stays valid until
  // the program ends.
  static const plugkit::PluginInfo info = make_info();
  return info;
}

const plugkit::PluginDefinition& plugin_definition() noexcept {
  // Stores the two functions without calling them, so no plug-in instance is made here.
  static const plugkit::PluginDefinition definition{&plugin_info, &create_plugin};
  return definition;
}

}  // namespace quarvent
