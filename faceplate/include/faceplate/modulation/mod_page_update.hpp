#pragma once
// How the modulation page applies its messages: drags and clicks of sources onto targets,
// hover, the slots-full notice and the highlight, and the parameter changes that follow.
// The editor applies the action it returns. Editor (UI) thread.

#include "faceplate/modulation/mod_page_message.hpp"
#include "faceplate/modulation/mod_page_state.hpp"
#include "faceplate/modulation/mod_routes.hpp"

#include <guikit/event.hpp>

#include <chrono>
#include <optional>
#include <vector>

namespace faceplate {

// How long a connect that found its route already there outlines the target, and how long
// the slots-full notice shows.
inline constexpr std::chrono::milliseconds k_mod_highlight_time{3000};
inline constexpr std::chrono::milliseconds k_mod_notice_time{4000};
// A chip press released within this many pixels of where it began is a click.
inline constexpr float k_mod_click_distance = 4.0f;

// What the editor sends after a message: a knob gesture, or a list of writes, or nothing.
struct ModPageAction {
  std::optional<ParamMessage> param;
  std::vector<sigwork::ParamWrite> writes;
};

// Routes `source` onto `target` in the first free slot at amount 0.5. An existing route of
// the pair writes nothing and outlines the target; with both slots in use the page shows
// the slots-full notice and nothing is written.
std::optional<std::vector<sigwork::ParamWrite>> connect_mod_route(ModPageState& state,
                                                                  std::uint8_t source,
                                                                  std::uint8_t target,
                                                                  ModSlots slots,
                                                                  guikit::Instant now);

ModPageAction mod_page_update(ModPageState& state, const ModPageMessage& message, ModSlots slots,
                              guikit::Instant now);

}  // namespace faceplate
