#pragma once
// The GUI context of the tests that apply parameter gestures (presets, editor widgets).
// Test thread.

#include <plugkit/gui_context.hpp>

#include <cmath>
#include <vector>

namespace sigwork::testing {

// Applies each gesture at once, as the framework's context does, and records it.
class RecordingGuiContext : public plugkit::GuiContext {
 public:
  enum class Call { begin, set, end };
  struct Entry {
    Call call;
    plugkit::Param* param;
    double value;
  };

  void begin_set_parameter(plugkit::ParamRef param) override {
    calls.push_back({Call::begin, param.get(), 0.0});
  }
  void set_parameter_normalized(plugkit::ParamRef param, double normalized) override {
    calls.push_back({Call::set, param.get(), normalized});
    if (std::isfinite(normalized)) param->set_normalized_value(normalized);
  }
  void end_set_parameter(plugkit::ParamRef param) override {
    calls.push_back({Call::end, param.get(), 0.0});
  }

  std::vector<Entry> calls;
};

}  // namespace sigwork::testing
