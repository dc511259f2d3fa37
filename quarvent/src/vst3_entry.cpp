// The exported VST3 entry points of the plug-in library.
// Called by VST3 hosts on their main thread.

#include "plugkit/vst3_entry_point.hpp"
#include "quarvent/plugin_identity.hpp"

#include <pluginterfaces/base/ipluginbase.h>

extern "C" {

SMTG_EXPORT_SYMBOL Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory() {
  return static_cast<Steinberg::IPluginFactory*>(
      plugkit::vst3_create_factory(quarvent::plugin_definition()));
}

SMTG_EXPORT_SYMBOL bool InitDll() {
  return plugkit::vst3_module_init();
}

SMTG_EXPORT_SYMBOL bool ExitDll() {
  return true;
}

SMTG_EXPORT_SYMBOL bool ModuleEntry(void*) {
  return plugkit::vst3_module_init();
}

SMTG_EXPORT_SYMBOL bool ModuleExit() {
  return true;
}
}
