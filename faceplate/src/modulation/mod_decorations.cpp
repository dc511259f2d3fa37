/*
 * Works out what a knob shows about modulation: the range its routes can reach, the live position,
 * what assigning a source would write, the outlines and the tooltip. knob_target() first resolves
 * the knob to a destination, a parameter and the routes aimed at it; the other helpers read that
 * result together with the page state. Nothing is written to a parameter here: the knob receives
 * prepared writes and pointers. The word slot has two meanings: the slot argument identifies the
 * knob, while mod.slots holds the routes.
 */
#include "faceplate/modulation/mod_decorations.hpp"

#include "faceplate/container_styles.hpp"
#include "faceplate/modulation/mod_sources.hpp"
#include "faceplate/theme.hpp"
#include "faceplate/ui_scale.hpp"

#include <guikit/container.hpp>
#include <guikit/flex.hpp>
#include <guikit/label.hpp>
#include <guikit/mouse_area.hpp>
#include <guikit/space.hpp>
#include <guikit/tooltip.hpp>

#include <algorithm>
#include <array>
#include <string>

namespace faceplate {

namespace {

using guikit::Length;

// The same value that mod_page_update() tests for when it asks whether a target is hovered.
constexpr std::uint8_t k_no_target = 255;

std::uint8_t source_of(const sigwork::ModRoute& r) {
  return sigwork::to_byte(r.source);
}
std::uint8_t target_of(const sigwork::ModRoute& r) {
  return sigwork::to_byte(r.target);
}

// The knob's destination, its parameter and the routes that aim at it.
struct KnobTarget {
  std::uint8_t destination = k_no_target;
  const plugkit::FloatParam* param = nullptr;
  // A snapshot of the route slots in index order, so an index into it is also an index into
  // mod.slots.
  ModRoutes routes;
  // These entries number their slot from 1, so subtract 1 before indexing mod.slots.
  std::vector<SlotRoute> aimed;  // in slot order
};

std::optional<KnobTarget> knob_target(const ModDecorations& mod, std::uint8_t slot) {
  const std::uint8_t d = sigwork::mod_target_from_slot(slot);
  const plugkit::FloatParam* param = mod.fx->mod_param(slot);
  // A knob without a destination or without a parameter has no target, and callers then leave it
  // undecorated.
  if (d == sigwork::k_no_mod_slot || param == nullptr) return std::nullopt;
  KnobTarget t{d, param, read_mod_routes(mod.slots), {}};
  const std::array<std::uint8_t, 1> targets{d};
  t.aimed = collect_target_routes(t.routes, targets);
  return t;
}

// The normalised position of the slot's parameter at its base moved by `offset`.
float moved_position(const ModDecorations& mod, std::uint8_t slot, const KnobTarget& t,
                     float offset) {
  // The offset is added to the unmodulated value, so modulation already acting on the parameter is
  // not counted twice.
  const float plain = mod.fx->modulated_value(slot, t.param->unmodulated_value(), offset);
  return static_cast<float>(t.param->preview_normalized(plain));
}

std::optional<KnobModRange> mod_range(const ModDecorations& mod, std::uint8_t slot,
                                      const KnobTarget& t) {
  const ModPageState& page = *mod.page;
  // Routes add up, so the ends are summed separately. Ranges of -0.2 to 0.2 and 0 to 0.5 together
  // give -0.2 to 0.7. The sums become knob positions only afterwards, in one step each.
  float lo_sum = 0.0f, hi_sum = 0.0f;
  bool any = false;
  for (const sigwork::ModRoute& r : collect_selected_source_routes(t.routes, page)) {
    if (target_of(r) != t.destination) continue;
    const auto [lo, hi] = mod_route_range(r);
    lo_sum += lo;
    hi_sum += hi;
    any = true;
  }
  // Zero sums alone would not tell a knob without a matching route from one whose amounts are
  // zero.
  if (!any) return std::nullopt;
  KnobModRange range;
  range.lo = moved_position(mod, slot, t, lo_sum);
  range.hi = moved_position(mod, slot, t, hi_sum);
  for (const SlotRoute& r : t.aimed) {
    if (page.selected != k_no_mod_source && r.source != page.selected) continue;
    const guikit::Color c = mod_source_color(r.source);
    // Two routes from the same source give one colour, and the colours keep slot order.
    if (std::find(range.colors.begin(), range.colors.end(), c) == range.colors.end())
      range.colors.push_back(c);
  }
  return range;
}

// Prepares the writes for the selected source, so that the knob can act without knowing the
// routes. The result is empty when no source is selected, or when the pair is not connected and no
// slot is free.
std::optional<KnobAssign> assign(const ModDecorations& mod, const KnobTarget& t) {
  const ModPageState& page = *mod.page;
  const std::uint8_t s = page.selected;
  if (s == k_no_mod_source) return std::nullopt;
  const std::uint8_t d = t.destination;
  for (std::size_t i = 0; i < t.routes.size(); ++i) {
    if (source_of(t.routes[i]) != s || target_of(t.routes[i]) != d) continue;
    KnobAssign a;
    // A click on a connected knob turns the route off, except for the protected pair, which gets
    // no click writes. Its amount can still be changed.
    if (page.protected_pair != std::pair{s, d}) a.click_writes = {mod_slot_off_write(mod.slots[i])};
    a.amount_param = &mod.slots[i].amt;
    return a;
  }
  const std::optional<std::size_t> free = first_free_slot(t.routes);
  if (!free) return std::nullopt;
  sigwork::ModSlotParams& slot = mod.slots[*free];
  // Both sets of writes fill the same free slot and differ just in the starting amount, 0 or 0.5.
  // The amount pointer refers to that slot too, though it holds no route until one set is applied.
  return KnobAssign{mod_slot_writes(slot, s, d, 0.0f), mod_slot_writes(slot, s, d, 0.5f),
                    &slot.amt};
}

// Four things outline a knob: its route is hovered in the list, it is highlighted for a limited
// time, a source is dragged over it, or a hovered source already feeds it.
bool outlined(const ModDecorations& mod, const KnobTarget& t) {
  const ModPageState& page = *mod.page;
  const std::uint8_t d = t.destination;
  // The stored index is checked against the routes before it is used.
  if (page.hovered_slot && *page.hovered_slot < t.routes.size() &&
      target_of(t.routes[*page.hovered_slot]) == d)
    return true;
  if (page.highlight_target == d && page.highlight_expires && mod.now < *page.highlight_expires)
    return true;
  if (page.dragging != k_no_mod_source && page.hovered_target == d) return true;
  // Stops here so that the none value is not compared with the sources of the routes.
  if (page.hovered_source == k_no_mod_source) return false;
  return std::any_of(t.routes.begin(), t.routes.end(), [&](const sigwork::ModRoute& r) {
    return source_of(r) == page.hovered_source && target_of(r) == d;
  });
}

guikit::Label tip_text(std::string text, guikit::Color color) {
  return guikit::text(std::move(text)).text_size(11).color(color);
}

// One line per route aimed at the knob, then the ring's hint; in a card.
guikit::AnyElement route_list(const KnobTarget& t) {
  guikit::Flex column = guikit::Flex::column().spacing(scaled_4());
  for (const SlotRoute& r : t.aimed) {
    auto badge = guikit::Container(guikit::row(color_stripe(mod_source_color(r.source), 3),
                                               source_badge(r.source, theme::TEXT_MUTED))
                                       .spacing(scaled_4())
                                       .height(Length::fill())
                                       .align_items(guikit::Alignment::Center))
                     .height(Length::fixed(16))
                     .padding({0, 4, 0, 0})
                     .clip(true)
                     .style(shade_style());
    const std::string names =
        std::string(mod_source_name(r.source)) + " \u2192 " +
        std::string(sigwork::display_name(static_cast<sigwork::ModDestination>(r.target)));
    std::move(column).push(
        guikit::row(
            std::move(badge), tip_text(names, theme::TEXT),
            tip_text(sigwork::fmt_mod_amount(0, r.amount), theme::TEXT).font(guikit::Font::mono()),
            tip_text("slot " + std::to_string(r.slot), theme::TEXT_DIM))
            .spacing(scaled_8())
            .align_items(guikit::Alignment::Center));
  }
  // Needs at least one route, which decorated_mod_knob() checks before it builds the list. The
  // first route is also the one decorate_mod_knob() gives to the ring, so the hint names the
  // amount that a drag changes.
  std::move(column).push(
      tip_text("Drag the ring: " + std::string(mod_source_name(t.aimed.front().source)) + " amount",
               theme::TEXT_DIM));
  return guikit::Container(std::move(column)).padding({6, 8, 6, 8}).style(card_style());
}

}  // namespace

void decorate_mod_knob(const ModDecorations& mod, std::uint8_t slot, Knob& knob) {
  // The fields are cleared first, so a reused knob keeps no old marks when the slot has no target.
  knob.mod_range.reset();
  knob.assign.reset();
  knob.live_value.reset();
  knob.ring_param = nullptr;
  knob.dashed_outline.reset();
  knob.outline = false;
  const std::optional<KnobTarget> t = knob_target(mod, slot);
  if (!t) return;
  const ModPageState& page = *mod.page;
  knob.mod_range = mod_range(mod, slot, *t);
  knob.assign = assign(mod, *t);
  // A dragged source sets the outline colour ahead of the selected one. With only a selection, the
  // outline appears just where assign() found something to offer.
  if (page.dragging != k_no_mod_source)
    knob.dashed_outline = mod_source_color(page.dragging);
  else if (knob.assign)
    knob.dashed_outline = mod_source_color(page.selected);
  // The ring edits the first route's amount only while no source is selected; otherwise the amount
  // comes from knob.assign.
  if (page.selected == k_no_mod_source && !t->aimed.empty())
    knob.ring_param = &mod.slots[t->aimed.front().slot - 1].amt;
  knob.live_value = mod_live_value(mod, slot);
  knob.outline = outlined(mod, *t);
}

guikit::Element<ModPageMessage> decorated_mod_knob(const ModDecorations& mod, std::uint8_t slot,
                                                   Knob knob) {
  decorate_mod_knob(mod, slot, knob);
  const std::optional<KnobTarget> t = knob_target(mod, slot);
  // A knob without a target reports 255 on hover, which the page state reads as no target.
  const std::uint8_t d = t ? t->destination : k_no_target;
  const ModPageState& page = *mod.page;
  // The tip is left out while a source is selected or dragged, when the knob is a place to connect
  // to.
  const bool tip = t && page.selected == k_no_mod_source && page.dragging == k_no_mod_source &&
                   !t->aimed.empty();
  auto content = guikit::Element<ParamMessage>(std::move(knob)).map([](ParamMessage m) {
    return ModPageMessage{mod_page::Param{m}};
  });
  // Without a tip an empty bubble of zero size is used, so the knob sits at the same depth in the
  // element tree either way.
  guikit::AnyElement bubble =
      tip ? route_list(*t) : guikit::Space(Length::fixed(0), Length::fixed(0));
  auto with_tip =
      guikit::Tooltip(std::move(content), std::move(bubble), guikit::Tooltip::Position::Top).gap(4);
  return guikit::MouseArea(std::move(with_tip))
      .on_enter(ModPageMessage{mod_page::HoverTarget{d}})
      .on_exit(ModPageMessage{mod_page::UnhoverTarget{d}});
}

// Empty without live offsets, without a target or without a route to it, so an unmodulated knob
// shows no live mark.
std::optional<float> mod_live_value(const ModDecorations& mod, std::uint8_t slot) {
  if (!mod.page->mod_offsets) return std::nullopt;
  const std::optional<KnobTarget> t = knob_target(mod, slot);
  if (!t || t->aimed.empty()) return std::nullopt;
  const LiveModOffsets& offsets = *mod.page->mod_offsets;
  // A destination beyond the table counts as offset 0, which gives the base position. The relaxed
  // load is enough because just this one value is needed.
  const float o = t->destination < offsets.size()
                      ? offsets[t->destination].load(std::memory_order_relaxed)
                      : 0.0f;
  return moved_position(mod, slot, *t, o);
}

}  // namespace faceplate
