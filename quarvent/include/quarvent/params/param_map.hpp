#pragma once
// The flat parameter map of the parameter set (ids, references, group paths) and the
// two rules that flatten its nested blocks. Main thread, once per instance.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "plugkit/param_map.hpp"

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

// Every parameter of the set in map order. Reads no value.
plugkit::ParamMap build_param_map(OrganParams& params);

}  // namespace quarvent
