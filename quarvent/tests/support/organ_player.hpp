#pragma once
// The real plug-in object played block by block from a script of host events, counting what
// its process calls allocate. Test thread only.

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "quarvent/organ_plugin.hpp"
#include "support/allocation_counter.hpp"

namespace test_support {

using plugkit::NoteEvent;

// The real plug-in object, played block by block with events at absolute sample times.
struct Player {
  Player() { params = plugin.editor_shared().params; }

  void effects_off() {
    sigwork::FxParams& fx = params->fx;
    for (plugkit::BoolParam* on : {&fx.filter.on, &fx.dist.on, &fx.chorus.on, &fx.flanger.on,
                                   &fx.delay.on, &fx.reverb.on, &fx.eq.on, &fx.rotary.on}) {
      on->set_value(false);
    }
  }
  void continental(std::initializer_list<std::pair<int, float>> sliders) {
    params->model.set_index(0);
    for (auto& s : params->slider) s.slider.set_value(0.0f);
    for (const auto& [index, level] : sliders) params->slider[index].slider.set_value(level);
  }
  void compact(std::initializer_list<int> tabs) {
    params->model.set_index(1);
    for (auto& t : params->tab) t.tab.set_value(false);
    for (auto& m : params->mtb) m.mtb.set_value(false);
    for (const int tab : tabs) params->tab[tab - 1].tab.set_value(true);
  }

  // Renders `frames` samples in blocks of `block_size`; events are stamped with absolute
  // sample times counted from the start of this call.
  std::vector<float> render(std::size_t frames, std::vector<NoteEvent> host_events = {},
                            std::uint32_t block_size = 512) {
    std::vector<float> left(frames), right(frames);
    std::size_t next_event = 0;
    for (std::size_t start = 0; start < frames; start += block_size) {
      const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(block_size, frames - start));
      while (next_event < host_events.size() && host_events[next_event].timing < start + n) {
        NoteEvent e = host_events[next_event++];
        e.timing -= static_cast<std::uint32_t>(start);
        events.try_push(e);
      }
      events.begin_block(n);
      float* channels[2] = {left.data() + start, right.data() + start};
      const plugkit::AudioBuffer buffer{channels, 2, n};
      plugkit::ProcessContext context(events, transport);
      {
        const test_support::AllocationCounter counter;
        plugin.process(buffer, context);
        process_allocations += counter.count();
      }
      events.end_block();
    }
    last_right = right;
    return left;
  }

  quarvent::OrganPlugin plugin;
  std::shared_ptr<quarvent::OrganParams> params;
  plugkit::EventQueue events{256};
  plugkit::Transport transport;
  std::vector<float> last_right;
  std::size_t process_allocations = 0;  // inside process calls, all renders so far
};

}  // namespace test_support
