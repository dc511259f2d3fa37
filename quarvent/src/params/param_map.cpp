/*
 * Flattens the nested parameter structs into one ordered list of entries, each with an id, a
 * reference to the live parameter and a group path. The small builders give short local ids and
 * empty groups; the ids and groups are then completed from the inside outwards, first by unit or
 * array element and then by the enclosing effects or modulation block. Short ids such as "on" and
 * "mix" recur in several units, so they become distinct only after that wrapping. Entries refer to
 * the structs passed in, which must outlive the map.
 */
#include "quarvent/params/param_map.hpp"

#include <utility>

#include "quarvent/params/organ_params.hpp"

namespace quarvent {

namespace {

// Takes the entries by value and moves them out, keeping their order; an empty list adds nothing.
void append(plugkit::ParamMap& map, plugkit::ParamMap entries) {
  for (plugkit::ParamMapEntry& entry : entries) map.push_back(std::move(entry));
}

}  // namespace

// Replaces only the first "{}": "FX order {}" with "3" gives "FX order 3". A template without the
// marker is returned unchanged and the argument is dropped.
std::string apply_template(std::string_view text_template, std::string_view argument) {
  const std::size_t at = text_template.find("{}");
  if (at == std::string_view::npos) return std::string(text_template);
  std::string out(text_template.substr(0, at));
  out += argument;
  out += text_template.substr(at + 2);
  return out;
}

// Adds one level of nesting to entries that may already be nested. For example, an id template
// "fx_{}" would turn "filter_on" into "fx_filter_on". Calls therefore have to run from the
// innermost level outwards, since each one wraps the result of the one before.
plugkit::ParamMap prefix_entries(plugkit::ParamMap entries, const BlockNesting& nesting) {
  for (plugkit::ParamMapEntry& entry : entries) {
    entry.id = apply_template(nesting.id_template, entry.id);
    // An entry without a group joins the block's own group. One that already has a group keeps it
    // as the inner part, placed into the nested template, so the deeper path is not lost.
    entry.group = entry.group.empty() ? std::string(nesting.group)
                                      : apply_template(nesting.nested_group_template, entry.group);
  }
  return entries;
}

// Marks an entry as belonging to array element n. With n = 2 and the template "Continental sliders
// {}", the id "slider" becomes "slider_2" and an empty group becomes "Continental sliders 2". The
// underscore and number match the suffix that deserialize_array_fields looks for.
plugkit::ParamMapEntry name_nested_param_entry(plugkit::ParamMapEntry entry, std::size_t n,
                                               std::string_view group_template) {
  const std::string number = std::to_string(n);
  entry.id += '_';
  entry.id += number;
  std::string group = apply_template(group_template, number);
  // The old group is read here before it is overwritten below; it becomes the inner part after a
  // slash, and an empty one adds no trailing slash.
  if (!entry.group.empty()) group += '/' + entry.group;
  entry.group = std::move(group);
  return entry;
}

// The ids are literals independent of the member names, so renaming a member leaves its id alone,
// while editing a string changes the id. The same holds for the builders that follow.
plugkit::ParamMap build_filter_param_map(sigwork::FilterParams& p) {
  return {{"on", p.on, ""},
          {"mode", p.mode, ""},
          {"cutoff", p.cutoff, ""},
          {"res", p.res, ""},
          {"mix", p.mix, ""}};
}

plugkit::ParamMap build_distortion_param_map(sigwork::DistortionParams& p) {
  return {{"on", p.on, ""},     {"drive", p.drive, ""}, {"tone", p.tone, ""},
          {"mix", p.mix, ""},   {"shape", p.shape, ""}, {"bias", p.bias, ""},
          {"lcut", p.lcut, ""}, {"pres", p.pres, ""},   {"xover", p.xover, ""},
          {"keep", p.keep, ""}};
}

plugkit::ParamMap build_chorus_param_map(sigwork::ChorusParams& p) {
  return {{"on", p.on, ""},         {"rate", p.rate, ""},     {"sync", p.sync, ""},
          {"depth", p.depth, ""},   {"delay", p.delay, ""},   {"mix", p.mix, ""},
          {"voices", p.voices, ""}, {"spread", p.spread, ""}, {"shape", p.shape, ""},
          {"phase", p.phase, ""},   {"tone", p.tone, ""},     {"drift", p.drift, ""}};
}

plugkit::ParamMap build_flanger_param_map(sigwork::FlangerParams& p) {
  return {{"on", p.on, ""},       {"rate", p.rate, ""},   {"sync", p.sync, ""},
          {"depth", p.depth, ""}, {"delay", p.delay, ""}, {"fb", p.fb, ""},
          {"mix", p.mix, ""},     {"shape", p.shape, ""}, {"phase", p.phase, ""},
          {"damp", p.damp, ""}};
}

plugkit::ParamMap build_delay_param_map(sigwork::DelayParams& p) {
  return {{"on", p.on, ""}, {"type", p.type, ""}, {"sync", p.sync, ""}, {"time", p.time, ""},
          {"fb", p.fb, ""}, {"lcut", p.lcut, ""}, {"hcut", p.hcut, ""}, {"mix", p.mix, ""}};
}

plugkit::ParamMap build_reverb_param_map(sigwork::ReverbParams& p) {
  return {{"on", p.on, ""},       {"type", p.type, ""}, {"size", p.size, ""}, {"damp", p.damp, ""},
          {"width", p.width, ""}, {"mix", p.mix, ""},   {"pre", p.pre, ""}};
}

plugkit::ParamMap build_eq_param_map(sigwork::EqParams& p) {
  return {{"on", p.on, ""},       {"lcut", p.lcut, ""},   {"lfreq", p.lfreq, ""},
          {"lgain", p.lgain, ""}, {"mfreq", p.mfreq, ""}, {"mgain", p.mgain, ""},
          {"mq", p.mq, ""},       {"hfreq", p.hfreq, ""}, {"hgain", p.hgain, ""},
          {"hcut", p.hcut, ""},   {"mix", p.mix, ""}};
}

plugkit::ParamMap build_rotary_param_map(sigwork::RotaryParams& p) {
  return {{"on", p.on, ""},     {"speed", p.speed, ""},   {"brake", p.brake, ""},
          {"dist", p.dist, ""}, {"spread", p.spread, ""}, {"bal", p.bal, ""},
          {"mix", p.mix, ""}};
}

// Describes one slot only; the slot number and the enclosing modulation block are added by
// build_param_map.
plugkit::ParamMap build_mod_slot_param_map(sigwork::ModSlotParams& p) {
  return {{"src", p.src, ""}, {"dst", p.dst, ""},   {"amt", p.amt, ""},
          {"via", p.via, ""}, {"flip", p.flip, ""}, {"byp", p.byp, ""}};
}

// Passed by name as the element builder for the pads, so it has to keep taking one pad and
// returning its entries.
plugkit::ParamMap build_xy_param_map(sigwork::FxPadParams& p) {
  return {{"x", p.x, ""}, {"y", p.y, ""}};
}

// Each unit is wrapped in its own nesting before joining the list, because "on" and "mix" from
// different units would otherwise collide. The result is still relative to the effects block;
// build_param_map adds the outer level.
plugkit::ParamMap build_fx_param_map(sigwork::FxParams& fx) {
  plugkit::ParamMap map;
  append(map, prefix_entries(build_filter_param_map(fx.filter), k_filter_nesting));
  append(map, prefix_entries(build_distortion_param_map(fx.dist), k_distortion_nesting));
  append(map, prefix_entries(build_chorus_param_map(fx.chorus), k_chorus_nesting));
  append(map, prefix_entries(build_flanger_param_map(fx.flanger), k_flanger_nesting));
  append(map, prefix_entries(build_delay_param_map(fx.delay), k_delay_nesting));
  append(map, prefix_entries(build_reverb_param_map(fx.reverb), k_reverb_nesting));
  append(map, prefix_entries(build_eq_param_map(fx.eq), k_eq_nesting));
  append(map, prefix_entries(build_rotary_param_map(fx.rotary), k_rotary_nesting));
  // The slots and pads get their number as the innermost step and need no unit nesting, since
  // "kind", "x" and "y" are used by no other effects builder.
  append(map, nested_array_param_entries(fx.slots, "FX order {}", [](sigwork::FxSlotParams& e) {
           return plugkit::ParamMap{{"kind", e.kind, ""}};
         }));
  append(map, nested_array_param_entries(fx.pads, "FX pad {}", build_xy_param_map));
  return map;
}

// Lists the complete set in a fixed order: preset and model, the slider and tab arrays, the single
// parameters, effects, modulation slots, and last the pedal option. A new parameter has to be
// added here as well as in OrganParams; the constructor's loop over this map would otherwise not
// attach it to the change counter.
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
  // ParamRef gives the switches, choices, integers and floats one common type, which lets a single
  // loop add them all with an empty group.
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
  // The second wrapping of the effects entries: their unit prefixes are already in place, so this
  // one ends up at the front of the id.
  append(map, prefix_entries(build_fx_param_map(p.fx), k_fx_nesting));
  // The slots are numbered first and the whole list is wrapped afterwards, so the slot group is
  // nested inside the modulation group and the number stays at the end of the id.
  append(map, prefix_entries(
                  nested_array_param_entries(p.mod.slots, "Mod slot {}", build_mod_slot_param_map),
                  k_mod_nesting));
  map.push_back({"pedal_hold", p.pedal_hold, ""});
  return map;
}

}  // namespace quarvent
