// The GuiContext the wrappers hand to an editor: applies each edit at once and queues it for the
// host. Editor (UI) thread produces; the wrapper consumes on its flush/process or UI thread.
#pragma once

#include "param_table.hpp"
#include "plugkit/gui_context.hpp"
#include "spsc_queue.hpp"

#include <cstdint>
#include <functional>
#include <optional>

namespace plugkit {

struct ParamGesture {
  enum class Kind : std::uint8_t { begin, set, end };
  Kind kind = Kind::set;
  std::uint32_t host_id = 0;
  // Unmodulated normalised value after the edit (set only).
  double normalized = 0.0;
};

class HostGuiContext final : public GuiContext {
 public:
  static constexpr std::size_t capacity = 1024;

  // `notify` runs on the editor thread after each queued gesture (CLAP: request_flush; VST3:
  // drain to the component handler). It may be empty.
  HostGuiContext(const ParamTable& table, std::function<void()> notify);

  void begin_set_parameter(ParamRef param) override;
  void set_parameter_normalized(ParamRef param, double normalized) override;
  void end_set_parameter(ParamRef param) override;

  // Consumer side: the oldest queued gesture.
  std::optional<ParamGesture> next_gesture() noexcept { return queue_.try_pop(); }

 private:
  void push(const ParamGesture& gesture);

  const ParamTable& table_;
  std::function<void()> notify_;
  SpscQueue<ParamGesture, capacity> queue_;
};

}  // namespace plugkit
