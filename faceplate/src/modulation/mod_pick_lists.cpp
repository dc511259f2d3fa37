/*
 * Builds the pick lists that choose a modulation source or target. Both public functions hand an
 * enum parameter and a byte-to-name function to one shared template, which pairs each offered id
 * with a ready-made parameter message. Picking an entry therefore needs no lookup from the label
 * back to the id.
 */
#include "faceplate/modulation/mod_pick_lists.hpp"

#include "faceplate/modulation/mod_sources.hpp"
#include "faceplate/pick_list_styles.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace faceplate {

namespace {

std::string destination_name(std::uint8_t id) {
  return std::string(sigwork::display_name(static_cast<sigwork::ModDestination>(id)));
}

template <class Name>
guikit::PickList enum_pick_list(std::span<const std::uint8_t> options, std::uint8_t selected,
                                float width, guikit::Color accent, float left_inset,
                                plugkit::EnumParam& param, Name name) {
  std::vector<std::string> labels;
  std::vector<std::any> messages;
  for (const std::uint8_t value : options) {
    labels.push_back(name(value));
    messages.emplace_back(
        ParamMessage::set_once(param, static_cast<float>(param.preview_normalized(value))));
  }
  // Labels and messages share the order of options, so one position serves both. With options {4,
  // 7, 9} and selected 7 the index is 1.
  const auto at = std::find(options.begin(), options.end(), selected);
  std::optional<std::size_t> index;
  if (at != options.end()) index = static_cast<std::size_t>(at - options.begin());
  guikit::PickList list =
      styled_pick_list(std::move(labels), index, std::move(messages), width, accent, left_inset);
  // A current value that is not among the options has no index, so the list is given its name
  // directly and gains no entry for it.
  if (index) return list;
  return std::move(list).selected_label(name(selected));
}

}  // namespace

guikit::Element<ParamMessage> source_pick_list(std::span<const std::uint8_t> options,
                                               std::uint8_t selected, float width,
                                               guikit::Color accent, float left_inset,
                                               plugkit::EnumParam& src) {
  return enum_pick_list(options, selected, width, accent, left_inset, src,
                        [](std::uint8_t s) { return std::string(mod_source_name(s)); });
}

guikit::Element<ParamMessage> target_pick_list(std::span<const std::uint8_t> options,
                                               std::uint8_t selected, float width,
                                               guikit::Color accent, sigwork::ModSlotParams& slot) {
  return enum_pick_list(options, selected, width, accent, 0.0f, slot.dst, destination_name);
}

}  // namespace faceplate
