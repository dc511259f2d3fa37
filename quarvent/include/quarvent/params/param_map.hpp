#pragma once
// The flat parameter map of the parameter set (ids, references, group paths) and the
// two rules that flatten its nested blocks. Main thread, once per instance.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "plugkit/param_map.hpp"
#include "sigwork/params/fx/fx_params.hpp"
#include "sigwork/params/matrix/mod_matrix_params.hpp"

namespace quarvent {

class OrganParams;

// The template with its first "{}" replaced by the argument.
std::string apply_template(std::string_view text_template, std::string_view argument);

// How a block sits in its parent: ids through id_template ("fx_{}"); entries without a
// group take group ("Effects"), the others nested_group_template ("Effects/{}").
struct BlockNesting {
  std::string_view id_template;
  std::string_view group;
  std::string_view nested_group_template;
};

// The prefix rule over a block's own entries.
plugkit::ParamMap prefix_entries(plugkit::ParamMap entries, const BlockNesting& nesting);

// The array rule for one entry of element n (from 1): id "{id}_{n}", group the
// array's group_template for n, or "{that}/{group}" when the entry has a group.
plugkit::ParamMapEntry name_nested_param_entry(plugkit::ParamMapEntry entry, std::size_t n,
                                               std::string_view group_template);

// The array rule over every element, element 1 first; element_map(element) gives an
// element's own entries.
template <class Element, std::size_t N, class ElementMap>
plugkit::ParamMap nested_array_param_entries(std::array<Element, N>& elements,
                                             std::string_view group_template,
                                             ElementMap&& element_map) {
  plugkit::ParamMap out;
  for (std::size_t i = 0; i < N; ++i) {
    for (plugkit::ParamMapEntry& entry : element_map(elements[i])) {
      out.push_back(name_nested_param_entry(std::move(entry), i + 1, group_template));
    }
  }
  return out;
}

// Where the effects block, its units and the modulation block sit in their parents.
inline constexpr BlockNesting k_fx_nesting{"fx_{}", "Effects", "Effects/{}"};
inline constexpr BlockNesting k_mod_nesting{"mod_{}", "Mod matrix", "Mod matrix/{}"};
inline constexpr BlockNesting k_filter_nesting{"filter_{}", "Filter", "Filter/{}"};
inline constexpr BlockNesting k_distortion_nesting{"dist_{}", "Distortion", "Distortion/{}"};
inline constexpr BlockNesting k_chorus_nesting{"chorus_{}", "Chorus", "Chorus/{}"};
inline constexpr BlockNesting k_flanger_nesting{"flanger_{}", "Flanger", "Flanger/{}"};
inline constexpr BlockNesting k_delay_nesting{"delay_{}", "Delay", "Delay/{}"};
inline constexpr BlockNesting k_reverb_nesting{"reverb_{}", "Reverb", "Reverb/{}"};
inline constexpr BlockNesting k_eq_nesting{"eq_{}", "EQ", "EQ/{}"};
inline constexpr BlockNesting k_rotary_nesting{"rotary_{}", "Rotary", "Rotary/{}"};

// One block's own entries: local ids, empty groups, in host order.
plugkit::ParamMap build_filter_param_map(sigwork::FilterParams& p);
plugkit::ParamMap build_distortion_param_map(sigwork::DistortionParams& p);
plugkit::ParamMap build_chorus_param_map(sigwork::ChorusParams& p);
plugkit::ParamMap build_flanger_param_map(sigwork::FlangerParams& p);
plugkit::ParamMap build_delay_param_map(sigwork::DelayParams& p);
plugkit::ParamMap build_reverb_param_map(sigwork::ReverbParams& p);
plugkit::ParamMap build_eq_param_map(sigwork::EqParams& p);
plugkit::ParamMap build_rotary_param_map(sigwork::RotaryParams& p);
plugkit::ParamMap build_mod_slot_param_map(sigwork::ModSlotParams& p);
plugkit::ParamMap build_xy_param_map(sigwork::FxPadParams& p);

// The effects block with ids local to it ("filter_on", "kind_1", "x_1") and groups
// relative to "Effects" ("Filter", "FX order 1").
plugkit::ParamMap build_fx_param_map(sigwork::FxParams& fx);

// Every parameter of the set in map order. Reads no value.
plugkit::ParamMap build_param_map(OrganParams& params);

}  // namespace quarvent
