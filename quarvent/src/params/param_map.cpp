#include "quarvent/params/param_map.hpp"

#include <utility>

#include "quarvent/params/organ_params.hpp"

namespace quarvent {

namespace {

void append(plugkit::ParamMap& map, plugkit::ParamMap entries) {
  for (plugkit::ParamMapEntry& entry : entries) map.push_back(std::move(entry));
}

}  // namespace

std::string apply_template(std::string_view text_template, std::string_view argument) {
  const std::size_t at = text_template.find("{}");
  if (at == std::string_view::npos) return std::string(text_template);
  std::string out(text_template.substr(0, at));
  out += argument;
  out += text_template.substr(at + 2);
  return out;
}

plugkit::ParamMap prefix_entries(plugkit::ParamMap entries, const BlockNesting& nesting) {
  for (plugkit::ParamMapEntry& entry : entries) {
    entry.id = apply_template(nesting.id_template, entry.id);
    entry.group = entry.group.empty() ? std::string(nesting.group)
                                      : apply_template(nesting.nested_group_template, entry.group);
  }
  return entries;
}

plugkit::ParamMapEntry name_nested_param_entry(plugkit::ParamMapEntry entry, std::size_t n,
                                               std::string_view group_template) {
  const std::string number = std::to_string(n);
  entry.id += '_';
  entry.id += number;
  std::string group = apply_template(group_template, number);
  if (!entry.group.empty()) group += '/' + entry.group;
  entry.group = std::move(group);
  return entry;
}

plugkit::ParamMap build_param_map(OrganParams& p) {
  plugkit::ParamMap map;
  map.push_back({"preset", p.preset, ""});
  map.push_back({"model", p.model, ""});
  append(map, nested_array_param_entries(p.slider, "Continental sliders {}",
                                         [](ContinentalSliderParams& e) {
                                           return plugkit::ParamMap{{"slider", e.slider, ""}};
                                         }));
  append(map, nested_array_param_entries(p.tab, "Compact voice tabs {}", [](CompactTabParams& e) {
           return plugkit::ParamMap{{"tab", e.tab, ""}};
         }));
  append(map, nested_array_param_entries(p.mtb, "Compact booster tabs {}", [](BoosterTabParams& e) {
           return plugkit::ParamMap{{"mtb", e.mtb, ""}};
         }));
  const std::pair<const char*, plugkit::ParamRef> top[] = {
      {"bass_level", p.bass_level},
      {"vib_fast", p.vib_fast},
      {"vib_heavy", p.vib_heavy},
      {"vib_on", p.vib_on},
      {"vib_rate", p.vib_rate},
      {"vib_depth", p.vib_depth},
      {"flute_hz", p.flute_hz},
      {"reed_tilt", p.reed_tilt},
      {"oct_tone", p.oct_tone},
      {"pulse", p.pulse},
      {"low_cut", p.low_cut},
      {"c_round", p.c_round},
      {"c_sharp_shift", p.c_sharp_shift},
      {"c_pulse", p.c_pulse},
      {"c_mtb_sharp", p.c_mtb_sharp},
      {"octave", p.octave},
      {"tuning", p.tuning},
      {"click", p.click},
      {"gain", p.gain},
  };
  for (const auto& [id, ref] : top) map.push_back({id, ref, ""});
  map.push_back({"pedal_hold", p.pedal_hold, ""});
  return map;
}

}  // namespace quarvent
