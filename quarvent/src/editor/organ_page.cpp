/*
 * Builds the organ page afresh from the current parameter values and turns those values into the
 * status texts and tone curves shown beside the controls. organ_page_view picks one of two layouts
 * by the model index, then joins the model panel, the bottom row under it and the Tone panel on
 * the right. Knobs, tabs and segmented controls go through param_control, which turns their
 * parameter messages into editor messages. Panels of fixed-size controls get a width computed from
 * the UI scale, and the others fill what is left. The status functions depend only on their
 * arguments.
 */
#include "editor/organ_page.hpp"

#include "editor/organ_page_panels.hpp"
#include "editor/tone_curve_data.hpp"

#include <faceplate/theme.hpp>
#include <faceplate/ui_scale.hpp>
#include <faceplate/view_helpers.hpp>
#include <faceplate/widgets/knob.hpp>
#include <faceplate/widgets/lamp_tab.hpp>
#include <faceplate/widgets/segmented.hpp>
#include <faceplate/widgets/tone_curves.hpp>
#include <guikit/container.hpp>
#include <guikit/flex.hpp>
#include <guikit/label.hpp>
#include <guikit/space.hpp>

#include <algorithm>
#include <cmath>

namespace quarvent::editor {

namespace {

namespace theme = faceplate::theme;
using faceplate::scaled;
using faceplate::scaled_12;
using faceplate::scaled_6;
using faceplate::scaled_8;
using guikit::AnyElement;
using guikit::Element;
using guikit::Length;

// Widths at UiScale 1 of the panels that hold controls of fixed size: the Tone panel's five
// Continental knobs, the Vibrato's tab and two knobs and the Output's three knobs.
constexpr float k_tone_panel_width = 260.0f;
constexpr float k_vibrato_width = 184.0f;
constexpr float k_output_width = 176.0f;
// Given to the bottom row unscaled, unlike the spacings that pass through scaled(). The model
// panel above takes the rest of the height.
constexpr float k_bottom_row_height = 112.0f;
constexpr float k_panel_padding = 8.0f;  // a titled panel's body padding at scale 1
// Gaps at UiScale 1 between the controls of the Vibrato (Continental knobs, Compact tabs)
// and the Output panels.
constexpr float k_vibrato_knob_gap = 10.0f;
constexpr float k_vibrato_tab_gap = 6.0f;
constexpr float k_output_gap = 6.0f;
// Indices into the five booster tabs: 0 to 2 are the footages that compact_status lists, 3 is All
// and 4 is MTB On.
constexpr std::size_t k_mtb_on = 4;
constexpr std::size_t k_all_booster = 3;

// The faceplate widgets emit ParamMessage, while the page needs one message type throughout, so
// each message is wrapped on its way out.
template <class W>
Element<EditorMessage> param_control(W widget) {
  return Element<faceplate::ParamMessage>(std::move(widget)).map(wrap_param_message);
}

Element<EditorMessage> page_knob(plugkit::FloatParam& param, std::string_view label,
                                 bool disabled = false) {
  faceplate::Knob knob;
  knob.param = param;
  knob.diameter = 36.0f;
  knob.label = label;
  knob.label_font = guikit::Font::geist();
  knob.text_size = 11.0f;
  knob.accent = theme::ACCENT;
  knob.disabled = disabled;
  return param_control(std::move(knob));
}

Element<EditorMessage> lamp_tab(plugkit::BoolParam& param, std::string_view caption,
                                guikit::Color color, bool disabled = false) {
  return param_control(faceplate::LampTab(param, std::string(caption), color).disabled(disabled));
}

Element<EditorMessage> segmented(plugkit::ParamRef param,
                                 std::vector<faceplate::SegmentLabel> labels, Length width) {
  return param_control(faceplate::Segmented(param, std::move(labels))
                           .width(width)
                           .text_size(11.0f)
                           .label_font(guikit::Font::geist())
                           .accent(theme::ACCENT));
}

guikit::Label hint_text(std::string text) {
  return guikit::text(std::move(text))
      .text_size(11)
      .line_height(guikit::LineHeight::relative_to_size(1.3f))
      .color(theme::TEXT_DIM);
}

Element<EditorMessage> panel(std::string_view title, AnyElement content) {
  return faceplate::titled_panel(title, AnyElement{}, std::move(content))
      .width(Length::fill())
      .height(Length::fill());
}

// A panel in a container of fixed width, or of the row's free width.
Element<EditorMessage> sized_panel(std::string_view title, AnyElement content, Length width) {
  return guikit::container(panel(title, std::move(content))).width(width).height(Length::fill());
}

// The width of a panel of fixed controls at the current UiScale: its width at scale 1 grown
// by as much as its body's padding on both sides and the gaps between its controls grow,
// since the controls keep their size. (Held at the scale-1 width, the larger gaps would
// push the last control out of the panel.)
float fixed_panel_width(float width, float gap = 0.0f, int gaps = 0) {
  // Example, if scaled() multiplies by 1.5: the Vibrato's 184 with two gaps of 10 becomes 184 + 2
  // * (12 - 8) + 2 * (15 - 10) = 202. At scale 1 both added terms are zero.
  return width + 2.0f * (scaled(k_panel_padding) - k_panel_padding) +
         static_cast<float>(gaps) * (scaled(gap) - gap);
}

// True for a value above 0; 0, negative values and NaN give false. The raw value is tested, not
// the rounded digit, so 0.3 passes although footage_digit shows it as 0.
bool is_down(float slider) {
  return slider > 0.0f;
}

// The values are read here for the status line only; the strips bind to the parameters themselves.
// The portions 2 and 1 match the four footage sliders against the two tone sliders, so a change to
// either index range calls for new portions.
Element<EditorMessage> continental_panel(OrganParams& p) {
  std::array<float, 6> sliders{};
  for (std::size_t i = 0; i < sliders.size(); ++i) sliders[i] = p.slider[i].slider.value();
  const OrganStatus status = continental_status(sliders);
  auto strips =
      guikit::row(
          faceplate::portion_width_box(
              2, faceplate::section_column("Footage",
                                           footage_strip_row(p, 0, 4, faceplate::CAP_IVORY))),
          faceplate::portion_width_box(
              1, faceplate::section_column("Tone", footage_strip_row(p, 4, 6, faceplate::CAP_RED))))
          .spacing(scaled(28));
  auto content =
      guikit::column(
          labelled_value(status.value, guikit::Font::mono(guikit::Weight::Medium), 16, status.label,
                         status.warning),
          guikit::container(std::move(strips)).width(Length::fill()).height(Length::fill()))
          .spacing(scaled_12());
  return model_switch_panel(p, "Sliders", std::move(content));
}

Element<EditorMessage> compact_panel(OrganParams& p) {
  std::array<bool, 7> tabs{};
  for (std::size_t i = 0; i < tabs.size(); ++i) tabs[i] = p.tab[i].tab.value();
  std::array<bool, 5> booster{};
  for (std::size_t i = 0; i < booster.size(); ++i) booster[i] = p.mtb[i].mtb.value();
  const OrganStatus status = compact_status(tabs, booster);
  // While this is set the voice tabs are drawn disabled, but their parameters are not written, so
  // the selection is still there when MTB On is released.
  const bool mtb_on = booster[k_mtb_on];

  guikit::Flex heading =
      guikit::row(guikit::container(faceplate::section_heading("Voice tabs")).width(Length::fill()))
          .align_items(guikit::Alignment::Center);
  // push is called on an rvalue yet changes the row in place: its result is dropped and heading is
  // used again below. The other push calls here work the same way.
  if (mtb_on) std::move(heading).push(hint_text("resting while MTB On is down"));
  guikit::Flex voice_tabs = guikit::Flex::row().spacing(scaled_6());
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    std::move(voice_tabs)
        .push(lamp_tab(p.tab[i].tab, k_tab_labels[i], faceplate::CAP_IVORY, mtb_on));
  }
  guikit::Flex booster_tabs = guikit::Flex::row().spacing(scaled_6());
  for (std::size_t i = 0; i < booster.size(); ++i) {
    std::move(booster_tabs)
        .push(lamp_tab(p.mtb[i].mtb, k_booster_labels[i], faceplate::BOOSTER_GREEN));
  }
  auto lower =
      guikit::row(faceplate::portion_width_box(
                      5, faceplate::section_column("Multi-Tone Booster", std::move(booster_tabs))),
                  faceplate::portion_width_box(
                      2, faceplate::section_column(
                             "Manual bass", guikit::column(segmented(p.bass_level, {"p", "mf", "f"},
                                                                     Length::fixed(150)))
                                                .spacing(scaled_8()))))
          .spacing(scaled(20));
  auto content =
      guikit::column(labelled_value(status.value, guikit::Font::geist(guikit::Weight::Medium), 14,
                                    status.label, status.warning),
                     guikit::column(std::move(heading), std::move(voice_tabs)).spacing(scaled_12()),
                     std::move(lower))
          .spacing(scaled_12());
  return model_switch_panel(p, "Voices", std::move(content));
}

Element<EditorMessage> continental_tone(OrganParams& p) {
  // Both curves take the same low cut, and each takes its level from its own slider, 4 for ~ and 5
  // for M, so the curves depend on the model panel's sliders as well as on the knobs below.
  const float low_cut = p.low_cut.value();
  std::vector<faceplate::ToneCurve> curves;
  curves.push_back({continental_tone_curve(p.flute_hz.value(), low_cut,
                                           flute_level_db(p.slider[4].slider.value())),
                    "~ flute", theme::ACCENT});
  curves.push_back(
      {treble_shelf_curve(p.reed_tilt.value(), low_cut, reed_level_db(p.slider[5].slider.value())),
       "M reed", faceplate::CAP_RED});
  return panel("Tone",
               guikit::column(faceplate::ToneCurves(std::move(curves)),
                              faceplate::row_of_five(
                                  page_knob(p.flute_hz, "Flute"), page_knob(p.reed_tilt, "Reed"),
                                  page_knob(p.oct_tone, "Edge"), page_knob(p.pulse, "Width"),
                                  page_knob(p.low_cut, "Low cut")))
                   .spacing(scaled_8()));
}

// Each set of curves is given a single parameter value: Round for the filter rows, Sharp for the
// voices. Width and Booster are not passed to either.
Element<EditorMessage> compact_tone(OrganParams& p) {
  return panel("Tone", guikit::column(
                           faceplate::section_heading("Filter rows"),
                           faceplate::ToneCurves(per_key_tone_curves(p.c_round.value())),
                           faceplate::section_heading("Sharp voices"),
                           faceplate::ToneCurves(voice_tone_curves(p.c_sharp_shift.value())),
                           faceplate::row_of_four(
                               page_knob(p.c_round, "Round"), page_knob(p.c_sharp_shift, "Sharp"),
                               page_knob(p.c_pulse, "Width"), page_knob(p.c_mtb_sharp, "Booster")),
                           // On one line the hint is wider than the panel's 244 inner
                           // columns and its end would be cut off.
                           hint_text("The mod wheel is the knee lever:\nit adds to Booster."))
                           .spacing(scaled_8()));
}

Element<EditorMessage> vibrato_panel(OrganParams& p, bool is_compact) {
  // Disables the controls beside the On tab. The tab itself stays enabled, since it is the way to
  // switch the vibrato back on.
  const bool off = !p.vib_on.value();
  guikit::Flex row = guikit::row(lamp_tab(p.vib_on, "On", faceplate::CAP_IVORY));
  if (is_compact) {
    std::move(row).push(lamp_tab(p.vib_fast, "Fast", faceplate::CAP_IVORY, off));
    std::move(row).push(lamp_tab(p.vib_heavy, "Heavy", faceplate::CAP_IVORY, off));
  } else {
    std::move(row).push(page_knob(p.vib_rate, "Speed", off));
    std::move(row).push(page_knob(p.vib_depth, "Depth", off));
  }
  // Both layouts hold three controls, hence the two gaps. The Compact's real gaps are smaller, 6
  // against 10, so its tabs fit within the growth reserved for the knobs.
  return sized_panel("Vibrato",
                     guikit::column(std::move(row).spacing(
                         scaled(is_compact ? k_vibrato_tab_gap : k_vibrato_knob_gap))),
                     // Both layouts take the width of the Continental's larger gaps, so
                     // the Octave panel beside it keeps its width when the model changes.
                     Length::fixed(fixed_panel_width(k_vibrato_width, k_vibrato_knob_gap, 2)));
}

// The one panel of the bottom row without a fixed width: it takes what the Vibrato and Output
// panels leave, and its five segments fill it.
Element<EditorMessage> octave_panel(OrganParams& p) {
  return panel("Octave", guikit::column(segmented(p.octave, {"\u22122", "\u22121", "0", "+1", "+2"},
                                                  Length::fill())));
}

// Three knobs have two gaps between them, the count given to fixed_panel_width. Another knob needs
// both that count and k_output_width raised, or it will not fit.
Element<EditorMessage> output_panel(OrganParams& p) {
  return sized_panel(
      "Output",
      guikit::column(guikit::row(page_knob(p.tuning, "Tuning"), page_knob(p.click, "Click"),
                                 page_knob(p.gain, "Gain"))
                         .spacing(scaled(k_output_gap))),
      Length::fixed(fixed_panel_width(k_output_width, k_output_gap, 2)));
}

}  // namespace

char footage_digit(float slider) {
  // NaN has to be caught first: it fails the comparisons inside std::clamp and would come back
  // unchanged, and converting it to int is undefined.
  if (std::isnan(slider)) return '0';
  // 2.5 rounds to 3, -1 clamps to 0 and 9.4 rounds to 9 and clamps to 8. With the range held to
  // 0..8 the sum below is a single digit character.
  const float level = std::clamp(std::round(slider), 0.0f, 8.0f);
  return static_cast<char>('0' + static_cast<int>(level));
}

OrganStatus continental_status(const std::array<float, 6>& sliders) {
  std::string value;
  for (std::size_t i = 0; i < sliders.size(); ++i) {
    // The dot replaces the space between the footages and the ~ and M pair. For example {8, 6, 0,
    // 2.5, 4, 0} gives "8 6 0 3 · 4 0".
    if (i == 4) {
      value += " \u00B7 ";
    } else if (i > 0) {
      value += ' ';
    }
    value += footage_digit(sliders[i]);
  }
  // Only ~ and M decide the warning; four footages at 8 with both of these at 0 still warn.
  if (!is_down(sliders[4]) && !is_down(sliders[5])) {
    return {std::move(value), "~ and M are both down: nothing sounds.", true};
  }
  // The label is a string_view, so it is given string literals, which outlive the status. A view
  // of a local string would dangle once this returns.
  return {std::move(value), "16' 8' 4' IV \u00B7 ~ M", false};
}

OrganStatus compact_status(const std::array<bool, 7>& tabs, const std::array<bool, 5>& booster) {
  // MTB On is tested first because it overrides the voice tabs: in this branch their states are
  // not looked at, and the warning depends on the booster footages alone.
  if (booster[k_mtb_on]) {
    std::string names;
    // Stops before All, which is not a footage: with MTB On and All down but none of the first
    // three, names stays empty and the warning is returned.
    for (std::size_t i = 0; i < 3; ++i) {
      if (!booster[i]) continue;
      names += names.empty() ? "" : " ";
      names += k_booster_labels[i];
    }
    if (names.empty()) {
      return {"Booster, no footage", "MTB On with no 16', 8' or 4' tab: the treble is silent.",
              true};
    }
    // If the labels at 0 and 2 were A and C, those two tabs together with All would give "Booster
    // A C · All".
    std::string value = "Booster " + names;
    if (booster[k_all_booster]) value += " \u00B7 All";
    return {std::move(value), "MTB On: the Booster replaces the voice tabs.", false};
  }
  std::string value;
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    if (!tabs[i]) continue;
    if (!value.empty()) value += " \u00B7 ";
    // A tab label can hold a line break for its caption. The status has one line, so the break
    // becomes a plus sign: a label "X\nY" reads "X + Y". The dot above separates different tabs.
    for (char c : k_tab_labels[i]) {
      if (c == '\n') {
        value += " + ";
      } else {
        value += c;
      }
    }
  }
  if (value.empty()) {
    return {"No voice tabs down", "No tab is down: the treble is silent.", true};
  }
  return {std::move(value), "Voice tabs, at the footages their names give.", false};
}

guikit::Element<EditorMessage> organ_page_view(OrganParams& params) {
  // Read once, so that the model panel, the Vibrato and the Tone panel built in one view belong to
  // the same model.
  const bool is_compact = params.model.index() == 1;
  auto bottom_row =
      guikit::row(vibrato_panel(params, is_compact), octave_panel(params), output_panel(params))
          .spacing(3)
          .height(Length::fixed(k_bottom_row_height));
  auto left = guikit::column(is_compact ? compact_panel(params) : continental_panel(params),
                             std::move(bottom_row))
                  .spacing(3)
                  .width(Length::fill())
                  .height(Length::fill());
  // No gap count is passed, so only the body padding's growth widens this panel: if scaled()
  // doubles its input, 260 + 2 * (16 - 8) = 276.
  auto tone = guikit::container(is_compact ? compact_tone(params) : continental_tone(params))
                  .width(Length::fixed(fixed_panel_width(k_tone_panel_width)))
                  .height(Length::fill());
  return guikit::row(std::move(left), std::move(tone)).spacing(3).height(Length::fill());
}

}  // namespace quarvent::editor
