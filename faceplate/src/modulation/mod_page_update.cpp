/*
 * Handles the messages of the modulation page: dragging or clicking sources onto targets,
 * hovering, and editing route slots. mod_page_update() changes the page state directly, but
 * returns parameter changes as an action for the caller to apply, either a forwarded message or a
 * list of writes. The routes are read again from the slots when a message needs them, so the state
 * holds no copy that could go stale. Both ways of connecting, by drag and by click, go through
 * connect_mod_route().
 */
#include "faceplate/modulation/mod_page_update.hpp"

#include <cmath>
#include <string>

namespace faceplate {

namespace {

// Joins the lambdas into one callable with an overload for each message type, so std::visit fails
// to compile if a type is left without a handler.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

bool is_slot_index(std::uint64_t i) {
  return i < sigwork::k_mod_slot_count;
}

// An empty optional becomes an action without writes, which is how a refused connection reaches
// the caller.
ModPageAction writes_action(std::optional<std::vector<sigwork::ParamWrite>> writes) {
  ModPageAction action;
  if (writes) action.writes = std::move(*writes);
  return action;
}

}  // namespace

// Returns the writes for a new route, or nothing if the pair exists or the slots are full; both
// refusals leave a visible sign in the state instead.
std::optional<std::vector<sigwork::ParamWrite>> connect_mod_route(ModPageState& state,
                                                                  std::uint8_t source,
                                                                  std::uint8_t target,
                                                                  ModSlots slots,
                                                                  guikit::Instant now) {
  const ModRoutes routes = read_mod_routes(slots);
  // This comes before the search for a free slot, so a repeated connection neither takes a second
  // slot nor reports that the slots are full. The existing target lights up until the time set
  // here.
  for (const sigwork::ModRoute& r : routes) {
    if (sigwork::to_byte(r.source) == source && sigwork::to_byte(r.target) == target) {
      state.highlight_target = target;
      state.highlight_expires = now + k_mod_highlight_time;
      return std::nullopt;
    }
  }
  if (const std::optional<std::size_t> free = first_free_slot(routes)) {
    // A successful connection removes an earlier notice, which would no longer be true.
    state.notice.reset();
    return mod_slot_writes(slots[*free], source, target, 0.5f);
  }
  state.notice =
      "All " + std::to_string(sigwork::k_mod_slot_count) + " slots are in use: clear one first";
  state.notice_expires = now + k_mod_notice_time;
  state.notice_is_error = true;
  state.notice_offers_mod_page = state.offer_mod_page;
  return std::nullopt;
}

ModPageAction mod_page_update(ModPageState& state, const ModPageMessage& message, ModSlots slots,
                              guikit::Instant now) {
  namespace m = mod_page;
  return std::visit(
      Overloaded{
          [&](const m::Param& p) {
            return ModPageAction{p.message, {}};
          },
          [&](const m::CursorMoved& p) {
            state.cursor = {p.x, p.y};
            return ModPageAction{};
          },
          [&](const m::MouseReleased&) {
            const std::uint8_t source = state.dragging;
            // The source is copied and the drag ended before anything else, so each path below
            // leaves no drag behind.
            state.dragging = k_no_mod_source;
            if (source == k_no_mod_source) return ModPageAction{};
            if (state.hovered_target != 255)
              return writes_action(
                  connect_mod_route(state, source, state.hovered_target, slots, now));
            // A release away from any target counts as a click if the pointer hardly moved. From
            // (10, 10) to (13, 14) the travel is 5, and that is compared with
            // k_mod_click_distance. A click on the selected source deselects it.
            const float travel = std::hypot(state.cursor.x - state.drag_start.x,
                                            state.cursor.y - state.drag_start.y);
            if (travel <= k_mod_click_distance)
              state.selected = state.selected == source ? k_no_mod_source : source;
            return ModPageAction{};
          },
          [&](const m::CancelDrag&) {
            state.dragging = k_no_mod_source;
            return ModPageAction{};
          },
          [&](const m::Escape&) {
            // One press undoes one step: during a drag it ends the drag and keeps the selection,
            // and the next press clears the selection.
            if (state.dragging != k_no_mod_source)
              state.dragging = k_no_mod_source;
            else
              state.selected = k_no_mod_source;
            return ModPageAction{};
          },
          [&](const m::GrabSource& p) {
            state.dragging = p.source;
            // The start is the last position stored by CursorMoved, so those messages have to
            // arrive outside a drag as well.
            state.drag_start = state.cursor;
            return ModPageAction{};
          },
          [&](const m::HoverSource& p) {
            state.hovered_source = p.source;
            return ModPageAction{};
          },
          [&](const m::UnhoverSource& p) {
            // Clears the hover only if it still belongs to this source, since the next source may
            // have reported its enter first.
            if (state.hovered_source == p.source) state.hovered_source = k_no_mod_source;
            return ModPageAction{};
          },
          [&](const m::HoverTarget& p) {
            state.hovered_target = p.target;
            return ModPageAction{};
          },
          [&](const m::UnhoverTarget& p) {
            if (state.hovered_target == p.target) state.hovered_target = 255;
            return ModPageAction{};
          },
          [&](const m::ClickTarget& p) {
            const std::uint8_t source = state.selected;
            if (source == k_no_mod_source) return ModPageAction{};
            std::vector<sigwork::ParamWrite> pair =
                collect_pair_routes(slots, read_mod_routes(slots), source, p.target);
            // No collected writes means that the pair is not connected yet, so the click connects
            // it.
            if (pair.empty())
              return writes_action(connect_mod_route(state, source, p.target, slots, now));
            // The protected pair stays connected: a click on it does nothing.
            if (state.protected_pair == std::pair{source, p.target}) return ModPageAction{};
            return ModPageAction{std::nullopt, std::move(pair)};
          },
          [&](const m::Hover& p) {
            // An index out of range is ignored, so the stored slot can be used with the routes.
            // Unhover needs no such check because it just compares.
            if (is_slot_index(p.slot)) state.hovered_slot = p.slot;
            return ModPageAction{};
          },
          [&](const m::Unhover& p) {
            if (state.hovered_slot == p.slot) state.hovered_slot.reset();
            return ModPageAction{};
          },
          [&](const m::AddRoute&) {
            const ModRoutes routes = read_mod_routes(slots);
            const std::vector<std::uint8_t> sources = offered_mod_sources(state);
            const auto pair = first_free_mod_pair(sources, routes);
            const std::optional<std::size_t> free = first_free_slot(routes);
            // Needs both an unused pair and a free slot; if either is missing, nothing happens and
            // no notice appears.
            if (!pair || !free) return ModPageAction{};
            // The amount starts at 0, unlike the 0.5 of a drag or click, so the added route has no
            // effect until its amount is changed.
            return ModPageAction{std::nullopt,
                                 mod_slot_writes(slots[*free], pair->first, pair->second, 0.0f)};
          },
          [&](const m::ClearSlot& p) {
            // The index comes from the message and is used on slots directly, so it must be
            // checked first.
            if (!is_slot_index(p.slot)) return ModPageAction{};
            return ModPageAction{std::nullopt, {mod_slot_off_write(slots[p.slot])}};
          },
          [&](const m::DismissNotice&) {
            state.notice.reset();
            return ModPageAction{};
          },
      },
      message);
}

}  // namespace faceplate
