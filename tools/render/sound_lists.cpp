/*
 * Builds two plain-text tables, one row per preset or parameter, and lays both out with the same
 * column helper. Parameters are read from a freshly made set, so no plug-in has to be loaded.
 */
#include "sound_lists.hpp"

#include "param_text.hpp"

#include <plugkit/param_map.hpp>
#include <quarvent/params/organ_params.hpp>
#include <sigwork/presets/preset.hpp>

#include <algorithm>
#include <array>
#include <vector>

namespace render {
namespace {

// Lines of columns, each column but the last padded to its widest cell.
template <std::size_t Columns>
std::string aligned(const std::vector<std::array<std::string, Columns>>& rows) {
  std::array<std::size_t, Columns> widths{};
  for (const auto& row : rows) {
    for (std::size_t c = 0; c < Columns; ++c) widths[c] = std::max(widths[c], row[c].size());
  }
  std::string text;
  for (const auto& row : rows) {
    for (std::size_t c = 0; c + 1 < Columns; ++c) {
      text += row[c];
      // With a widest cell of 6, a cell of 2 gets 6 - 2 + 2 = 6 spaces, so even the widest is
      // followed by two. Widths count bytes.
      text.append(widths[c] - row[c].size() + 2, ' ');
    }
    // Left unpadded, so that lines do not end in spaces.
    text += row[Columns - 1];
    text += '\n';
  }
  return text;
}

}  // namespace

std::string preset_list() {
  std::vector<std::array<std::string, 2>> rows;
  for (std::size_t i = 0; i < sigwork::k_preset_count; ++i) {
    rows.push_back(
        {std::string(sigwork::k_preset_ids[i]), std::string(sigwork::k_preset_names[i])});
  }
  return aligned(rows);
}

std::string param_list() {
  quarvent::OrganParams params;
  std::vector<std::array<std::string, 3>> rows;
  for (const plugkit::ParamMapEntry& entry : params.param_map()) {
    // The preset parameter shows how to choose it with --preset, since --set refuses it.
    std::string takes = entry.id == k_preset_param ? "chosen with --preset ID, see --preset list"
                                                   : accepted_texts(entry.param) + "; e.g. " +
                                                         example_text(*entry.param.get());
    rows.push_back({entry.id, entry.param->name(), std::move(takes)});
  }
  return aligned(rows);
}

}  // namespace render
