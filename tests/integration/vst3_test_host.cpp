/*
 * Plays the host's side of the VST3 interfaces in memory, so that tests can feed a plug-in and
 * inspect what it gives back. A test fills the parameter changes and events before a process call,
 * and the plug-in then reads them by count and index. State travels through a byte stream whose
 * switches imitate short reads, failing reads and an end reported as an error. Two converters
 * carry text between the UTF-16 of VST3 and the UTF-8 of the tests.
 */
#include "vst3_test_host.hpp"

#include <algorithm>
#include <cstring>

namespace integration {

using namespace Steinberg;

// With 12 bytes and a chunk of 5, reads return 5, 5, 2 and then 0 bytes. If the end counts as an
// error, the read that delivers the last 2 bytes already returns kResultFalse, although its data
// and count are valid.
tresult PLUGIN_API MemoryBStream::read(void* buffer, int32 size, int32* read) {
  if (fail_) return kResultFalse;
  // A negative size counts as 0. The subtraction cannot wrap, because reads and seeks keep
  // position_ within the text.
  const std::size_t n =
      std::min<std::size_t>({static_cast<std::size_t>(std::max(size, 0)),
                             static_cast<std::size_t>(chunk_), text_.size() - position_});
  std::memcpy(buffer, text_.data() + position_, n);
  position_ += n;
  if (read != nullptr) *read = static_cast<int32>(n);
  return end_is_error_ && position_ == text_.size() ? kResultFalse : kResultOk;
}

// Always appends, wherever position_ stands, and does not move it. One call takes at most chunk_
// bytes, so the caller has to look at the written count.
tresult PLUGIN_API MemoryBStream::write(void* buffer, int32 size, int32* written) {
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(size, 0)),
                                              static_cast<std::size_t>(chunk_));
  text_.append(static_cast<const char*>(buffer), n);
  if (written != nullptr) *written = static_cast<int32>(n);
  return kResultOk;
}

tresult PLUGIN_API MemoryBStream::seek(int64 pos, int32 mode, int64* result) {
  const int64 base = mode == kIBSeekSet   ? 0
                     : mode == kIBSeekCur ? static_cast<int64>(position_)
                                          : static_cast<int64>(text_.size());
  // Targets outside the text are clamped: in 10 bytes, -4 from the end gives 6 and +3 from the end
  // gives 10.
  const int64 target = std::clamp<int64>(base + pos, 0, static_cast<int64>(text_.size()));
  position_ = static_cast<std::size_t>(target);
  if (result != nullptr) *result = target;
  return kResultOk;
}

tresult PLUGIN_API MemoryBStream::tell(int64* pos) {
  if (pos != nullptr) *pos = static_cast<int64>(position_);
  return kResultOk;
}

tresult PLUGIN_API ParamValueQueue::getPoint(int32 index, int32& offset, Vst::ParamValue& value) {
  if (index < 0 || index >= getPointCount()) return kInvalidArgument;
  offset = points_[static_cast<std::size_t>(index)].first;
  value = points_[static_cast<std::size_t>(index)].second;
  return kResultOk;
}

// Points stay in the order of the calls and are not sorted, so callers add them by rising offset,
// as VST3 expects.
tresult PLUGIN_API ParamValueQueue::addPoint(int32 offset, Vst::ParamValue value, int32& index) {
  index = getPointCount();
  points_.emplace_back(offset, value);
  return kResultOk;
}

Vst::IParamValueQueue* PLUGIN_API ParameterChanges::getParameterData(int32 index) {
  if (index < 0 || index >= getParameterCount()) return nullptr;
  return &queues_[static_cast<std::size_t>(index)];
}

// Keeps one queue per parameter id: a known id returns its existing queue, a new one is appended.
// The list keeps ownership of the queue.
Vst::IParamValueQueue* PLUGIN_API ParameterChanges::addParameterData(const Vst::ParamID& id,
                                                                     int32& index) {
  for (std::size_t i = 0; i < queues_.size(); ++i) {
    if (queues_[i].getParameterId() == id) {
      index = static_cast<int32>(i);
      return &queues_[i];
    }
  }
  index = getParameterCount();
  queues_.emplace_back(id);
  return &queues_.back();
}

// Adding 0.6 at offset 0 and 0.8 at offset 10 for the same id makes one queue with two points.
void ParameterChanges::add(Vst::ParamID id, int32 offset, double value) {
  int32 index = 0;
  int32 point = 0;
  addParameterData(id, index)->addPoint(offset, value, point);
}

tresult PLUGIN_API EventList::getEvent(int32 index, Vst::Event& e) {
  if (index < 0 || index >= getEventCount()) return kInvalidArgument;
  e = events_[static_cast<std::size_t>(index)];
  return kResultOk;
}

tresult PLUGIN_API EventList::addEvent(Vst::Event& e) {
  events_.push_back(e);
  return kResultOk;
}

void EventList::note_on(int32 offset, int16 pitch, float velocity) {
  Vst::Event e{};
  e.sampleOffset = offset;
  e.type = Vst::Event::kNoteOnEvent;
  e.noteOn.pitch = pitch;
  e.noteOn.velocity = velocity;
  // A note id of -1 means that no id is given, so the matching note off is found by its pitch. The
  // zeroed event puts the note on bus 0 and channel 0.
  e.noteOn.noteId = -1;
  addEvent(e);
}

void EventList::note_off(int32 offset, int16 pitch) {
  Vst::Event e{};
  e.sampleOffset = offset;
  e.type = Vst::Event::kNoteOffEvent;
  e.noteOff.pitch = pitch;
  e.noteOff.noteId = -1;
  addEvent(e);
}

// Needs zero-terminated text. Each 16-bit unit becomes one to three bytes: 0xB0, the degree sign,
// gives 0xC2 0xB0.
std::string to_utf8(const Vst::TChar* text) {
  std::string out;
  for (; *text != 0; ++text) {
    const char32_t cp = static_cast<char32_t>(*text);
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

std::u16string to_utf16(const std::string& text) {
  std::u16string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out += static_cast<char16_t>(c);
      i += 1;
    } else if ((c & 0xE0) == 0xC0 && i + 1 < text.size()) {
      // Masking with 0x3F drops the marker bits and any sign extension of char: 0xC2 0xB0 gives (2
      // << 6) | 0x30 = 0xB0.
      out += static_cast<char16_t>(((c & 0x1F) << 6) | (text[i + 1] & 0x3F));
      i += 2;
    } else if (i + 2 < text.size()) {
      out += static_cast<char16_t>(((c & 0x0F) << 12) | ((text[i + 1] & 0x3F) << 6) |
                                   (text[i + 2] & 0x3F));
      i += 3;
    } else {
      // A sequence cut off at the end of the text stops the conversion, and what was converted so
      // far is returned.
      break;
    }
  }
  return out;
}

}  // namespace integration
