// Host-side VST3 objects for tests: a memory stream, parameter changes, an event list and a
// component handler. Test thread only; lists do not allocate once reserved.
#pragma once

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <string>
#include <utility>
#include <vector>

namespace integration {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

// Objects owned by the test: reference counting is a formality.
template <typename Interface>
class TestOwned : public Interface {
 public:
  // Writes null and answers kNoInterface for every id, even that of the interface the object
  // implements, so plug-in code has to use the pointer it was handed. `obj` is written
  // unconditionally and must not be null.
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** obj) override {
    *obj = nullptr;
    return Steinberg::kNoInterface;
  }
  // The constant 1 means no count is kept.
  Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
  // Never reaches zero and never deletes, so an object may live on the stack or as a member; the
  // test must keep it alive for as long as the plug-in holds a pointer to it.
  Steinberg::uint32 PLUGIN_API release() override { return 1; }
};

// An in-memory stream whose contents a test can supply beforehand or inspect afterwards. It stores
// a single position, with no separate ones for reading and writing.
class MemoryBStream final : public TestOwned<Steinberg::IBStream> {
 public:
  // The text is taken by value and moved in, so the stream holds its own string and the caller's
  // may go away. With no arguments it starts empty, with a chunk of 1 << 20 = 1048576.
  explicit MemoryBStream(std::string text = {}, Steinberg::int32 chunk = 1 << 20)
      : text_(std::move(text)), chunk_(chunk) {}

  Steinberg::tresult PLUGIN_API read(void* buffer, Steinberg::int32 size,
                                     Steinberg::int32* read) override;
  Steinberg::tresult PLUGIN_API write(void* buffer, Steinberg::int32 size,
                                      Steinberg::int32* written) override;
  Steinberg::tresult PLUGIN_API seek(Steinberg::int64 pos, Steinberg::int32 mode,
                                     Steinberg::int64* result) override;
  Steinberg::tresult PLUGIN_API tell(Steinberg::int64* pos) override;

  // Hands out a reference, not a copy: it is valid only while the stream lives and shows later
  // changes to the text.
  const std::string& text() const noexcept { return text_; }
  // There is no matching call to switch this off; a test that needs working reads again should
  // build a new stream.
  void fail_reads() noexcept { fail_ = true; }
  // A read that meets the end answers kResultFalse with the bytes it had, as some hosts' file
  // streams do.
  void report_end_as_error() noexcept { end_is_error_ = true; }

 private:
  std::string text_;
  std::size_t position_ = 0;
  Steinberg::int32 chunk_ = 0;
  bool fail_ = false;
  bool end_is_error_ = false;
};

class ParamValueQueue final : public TestOwned<Steinberg::Vst::IParamValueQueue> {
 public:
  // Room for 64 points is taken up front, so adding the 65th is the first that can allocate. A
  // copy of the queue is not bound to keep that spare capacity.
  explicit ParamValueQueue(Steinberg::Vst::ParamID id = 0) : id_(id) { points_.reserve(64); }

  Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id_; }
  Steinberg::int32 PLUGIN_API getPointCount() override {
    return static_cast<Steinberg::int32>(points_.size());
  }
  Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& offset,
                                         Steinberg::Vst::ParamValue& value) override;
  Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32 offset, Steinberg::Vst::ParamValue value,
                                         Steinberg::int32& index) override;

 private:
  Steinberg::Vst::ParamID id_;
  // Pairs of sample offset and value, in that order.
  std::vector<std::pair<Steinberg::int32, Steinberg::Vst::ParamValue>> points_;
};

class ParameterChanges final : public TestOwned<Steinberg::Vst::IParameterChanges> {
 public:
  // The reserve also keeps addresses stable: the queues are stored by value, so growing past 64
  // parameters would move them and leave earlier queue pointers dangling.
  ParameterChanges() { queues_.reserve(64); }

  Steinberg::int32 PLUGIN_API getParameterCount() override {
    return static_cast<Steinberg::int32>(queues_.size());
  }
  Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) override;
  Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID& id,
                                                                Steinberg::int32& index) override;
  // Adds one point to the queue of `id`.
  void add(Steinberg::Vst::ParamID id, Steinberg::int32 offset, double value);

 private:
  // One element per queue, held by value; a pointer to an element lasts only until the vector
  // reallocates or is destroyed.
  std::vector<ParamValueQueue> queues_;
};

class EventList final : public TestOwned<Steinberg::Vst::IEventList> {
 public:
  // The first 64 events fit without allocating.
  EventList() { events_.reserve(64); }

  Steinberg::int32 PLUGIN_API getEventCount() override {
    return static_cast<Steinberg::int32>(events_.size());
  }
  Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32 index, Steinberg::Vst::Event& e) override;
  Steinberg::tresult PLUGIN_API addEvent(Steinberg::Vst::Event& e) override;

  void note_on(Steinberg::int32 offset, Steinberg::int16 pitch, float velocity);
  void note_off(Steinberg::int32 offset, Steinberg::int16 pitch);

 private:
  // Events are stored by value, but an Event that refers to outside data, such as a data event's
  // bytes, copies only the pointer, so that data must outlive the list's use.
  std::vector<Steinberg::Vst::Event> events_;
};

// Accepts every edit and restart request and drops its arguments. A controller under test
// therefore sees a willing host, but a test cannot learn from this object which edits were made.
class ComponentHandler final : public TestOwned<Steinberg::Vst::IComponentHandler> {
 public:
  Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID) override {
    return Steinberg::kResultOk;
  }
  Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID,
                                            Steinberg::Vst::ParamValue) override {
    return Steinberg::kResultOk;
  }
  Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID) override {
    return Steinberg::kResultOk;
  }
  // The restart flags are ignored: kResultOk here does not mean that anything was restarted.
  Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32) override {
    return Steinberg::kResultOk;
  }
};

#pragma GCC diagnostic pop

// A UTF-16 field as UTF-8 (the tests only meet the Basic Multilingual Plane).
std::string to_utf8(const Steinberg::Vst::TChar* text);
// UTF-8 text as a terminated UTF-16 field.
std::u16string to_utf16(const std::string& text);

}  // namespace integration
