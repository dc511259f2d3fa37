// The VST3 plug-in factory: the class's identity and instance creation.
// Host main thread; reference counted.
#pragma once

#include "plugkit/plugin_definition.hpp"

#include <pluginterfaces/base/ipluginbase.h>

#include <atomic>

namespace plugkit {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

// Lives on the heap and is owned through its reference count; copying is deleted because a copy
// would duplicate that count.
class Vst3Factory final : public Steinberg::IPluginFactory2 {
 public:
  explicit Vst3Factory(const PluginDefinition& definition) noexcept : definition_(definition) {}
  Vst3Factory(const Vst3Factory&) = delete;
  Vst3Factory& operator=(const Vst3Factory&) = delete;

  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 PLUGIN_API addRef() override;
  Steinberg::uint32 PLUGIN_API release() override;

  Steinberg::tresult PLUGIN_API getFactoryInfo(Steinberg::PFactoryInfo* info) override;
  // The class info calls accept index 0 only; a second class would need changes there and in
  // createInstance too.
  Steinberg::int32 PLUGIN_API countClasses() override { return 1; }
  Steinberg::tresult PLUGIN_API getClassInfo(Steinberg::int32 index,
                                             Steinberg::PClassInfo* info) override;
  Steinberg::tresult PLUGIN_API getClassInfo2(Steinberg::int32 index,
                                              Steinberg::PClassInfo2* info) override;
  Steinberg::tresult PLUGIN_API createInstance(Steinberg::FIDString class_id,
                                               Steinberg::FIDString iid, void** obj) override;

 private:
  // Private, so that outside code cannot delete the factory or place it on the stack: release is
  // the way it ends.
  ~Vst3Factory() = default;

  // Starts at 1, the reference that belongs to whoever created the factory.
  std::atomic<Steinberg::uint32> refs_{1};
  // Held by reference, not copied: the definition must outlive the factory.
  const PluginDefinition& definition_;
};

#pragma GCC diagnostic pop

}  // namespace plugkit
