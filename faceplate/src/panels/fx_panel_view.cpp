/*
 * Builds the panel for one effect: a graph and an XY pad side by side, with a row of controls
 * beneath. fx_panel_view passes the same effect kind to all three builders; the graph and control
 * builders switch on it and treat a kind without its own case as the filter. Where a graph value
 * has a modulation slot, its live value is shown if there is one, otherwise the stored value.
 * Edits travel as parameter messages through calls, and nothing here writes a parameter. The
 * numbers copied into a graph are those at the time of the call.
 */
#include "faceplate/panels/fx_panel_view.hpp"

#include "faceplate/fx_rack/fx_unit.hpp"
#include "faceplate/panels/rate_control.hpp"
#include "faceplate/panels/segmented_selector.hpp"
#include "faceplate/panels/type_selector.hpp"
#include "faceplate/panels/xy_axis_row.hpp"
#include "faceplate/ui_scale.hpp"
#include "faceplate/widgets/chorus_voices.hpp"
#include "faceplate/widgets/delay_taps.hpp"
#include "faceplate/widgets/distortion_graph.hpp"
#include "faceplate/widgets/eq_curve.hpp"
#include "faceplate/widgets/filter_curve.hpp"
#include "faceplate/widgets/flanger_comb.hpp"
#include "faceplate/widgets/reverb_echo.hpp"
#include "faceplate/widgets/rotary_mics.hpp"
#include "faceplate/widgets/segmented.hpp"
#include "faceplate/widgets/tone_curves.hpp"
#include "faceplate/widgets/xy_pad.hpp"

#include <guikit/container.hpp>
#include <guikit/flex.hpp>
#include <guikit/space.hpp>
#include <sigwork/dsp/tempo_sync.hpp>

#include <vector>

namespace faceplate {

namespace {

using guikit::AnyElement;
using guikit::Length;

// The second voice and channel colour of the modulation graphs, #22C9DC.
constexpr guikit::Color k_cyan{0.133f, 0.788f, 0.863f, 1.0f};

AnyElement segmented(const PanelCallables& calls, plugkit::ParamRef param,
                     std::vector<SegmentLabel> labels, float width) {
  auto control = Segmented(param, std::move(labels))
                     .label_font(guikit::Font::geist())
                     .text_size(11)
                     .accent(theme::ACCENT)
                     .width(Length::fixed(width));
  return wrap_params(guikit::Container(std::move(control)).padding({6, 0, 6, 0}), calls.on_param);
}

// Works for any view type with width, height and into_element. Wrapping here lets a graph's drag
// handles report through the same on_param as knobs without a slot.
template <class View>
AnyElement graph(View view, const PanelCallables& calls) {
  view.width = Length::fill();
  view.height = Length::fill();
  return wrap_params(std::move(view).into_element(), calls.on_param);
}

// The slot numbers given to shown_value must equal those given to the same parameters in controls,
// or graph and knob would follow different modulation: drive is slot 3 and chorus depth slot 7 in
// both. Parameters read with value() show no modulation. The handle pointers lead into fx, which
// has to outlive them. Only the rotary case uses rotor.
AnyElement graph_view(std::uint8_t kind, sigwork::FxParams& fx, guikit::Color accent,
                      const PanelCallables& calls, std::optional<std::pair<float, float>> rotor) {
  switch (static_cast<sigwork::EffectKind>(kind)) {
    case sigwork::EffectKind::Distortion: {
      const sigwork::DistortionParams& d = fx.dist;
      DistortionGraph v;
      v.drive = shown_value(calls, d.drive, 3);
      v.tone = shown_value(calls, d.tone, 4);
      v.mix = shown_value(calls, d.mix, 5);
      v.bias = d.bias.value();
      v.low_cut = d.lcut.value();
      v.presence = d.pres.value();
      v.crossover = d.xover.value();
      v.keep = d.keep.value();
      // An index outside 0 to 2 becomes 0, so the graph never receives another shape number.
      v.shape = shown_option(d.shape.index(), 3);
      v.color = accent;
      return graph(std::move(v), calls);
    }
    case sigwork::EffectKind::Chorus: {
      sigwork::ChorusParams& c = fx.chorus;
      ChorusVoices v;
      v.rate = display_rate_hz(calls, c.rate, c.sync, 6);
      v.depth = shown_value(calls, c.depth, 7);
      v.delay = c.delay.value();
      v.spread = c.spread.value();
      // The parameter counts in degrees and the graph takes a fraction of a turn: 90 becomes 0.25.
      v.phase = c.phase.value() / 360.0f;
      v.tone = c.tone.value();
      v.drift = c.drift.value();
      v.voices = static_cast<std::uint8_t>(c.voices.value());
      v.triangle = c.shape.index() == 1;
      v.color_a = accent;
      v.color_b = k_cyan;
      return graph(std::move(v), calls);
    }
    case sigwork::EffectKind::Flanger: {
      sigwork::FlangerParams& f = fx.flanger;
      FlangerComb v;
      v.rate = display_rate_hz(calls, f.rate, f.sync, 9);
      v.depth = shown_value(calls, f.depth, 10);
      v.delay = f.delay.value();
      v.feedback = shown_value(calls, f.fb, 11);
      v.mix = shown_value(calls, f.mix, 12);
      v.phase = f.phase.value() / 360.0f;
      v.damp = f.damp.value();
      v.triangle = f.shape.index() == 1;
      v.left_color = accent;
      v.right_color = k_cyan;
      return graph(std::move(v), calls);
    }
    case sigwork::EffectKind::Delay: {
      sigwork::DelayParams& d = fx.delay;
      const std::optional<float> synced = d.synced_time(k_display_bpm);
      DelayTaps v;
      // While synced the time follows the tempo, so the echo handle does not drag.
      if (!synced) {
        v.time_param = &d.time;
        v.feedback_param = &d.fb;
      }
      // The cut handles do not depend on the tempo and are set in both modes.
      v.low_cut_param = &d.lcut;
      v.high_cut_param = &d.hcut;
      v.color = accent;
      // A synced time wins over live modulation; only a free time asks slot 13 for a live value.
      v.time = synced ? *synced : shown_value(calls, d.time, 13);
      v.feedback = shown_value(calls, d.fb, 14);
      return graph(std::move(v), calls);
    }
    case sigwork::EffectKind::Reverb: {
      sigwork::ReverbParams& r = fx.reverb;
      ReverbEcho v;
      v.predelay_param = &r.pre;
      v.color_a = accent;
      v.color_b = k_cyan;
      v.size = shown_value(calls, r.size, 16);
      v.damp = shown_value(calls, r.damp, 17);
      v.stereo_width = r.width.value();
      v.predelay = r.pre.value();
      v.type = shown_option(r.type.index(), 3);
      return graph(std::move(v), calls);
    }
    case sigwork::EffectKind::Eq:
      return graph(EqCurve(fx.eq, accent), calls);
    case sigwork::EffectKind::Rotary: {
      sigwork::RotaryParams& r = fx.rotary;
      RotaryMics v;
      v.distance_param = &r.dist;
      v.spread_param = &r.spread;
      v.color = accent;
      v.distance = r.dist.value();
      v.spread = r.spread.value();
      // Handed on unchanged, so an empty optional from the caller stays empty in the view.
      v.rotor_phases = rotor;
      return graph(std::move(v), calls);
    }
    // Takes the filter and any kind without a case above, so an unexpected byte still yields a
    // graph. controls has the same default, and the two must agree or the knobs would not belong
    // to the graph.
    default: {
      sigwork::FilterParams& f = fx.filter;
      FilterCurve v;
      v.cutoff_param = &f.cutoff;
      v.resonance_param = &f.res;
      v.color = accent;
      v.cutoff = shown_value(calls, f.cutoff, 0);
      v.resonance = shown_value(calls, f.res, 1);
      v.mode = shown_option(f.mode.index(), 4);
      return graph(std::move(v), calls);
    }
  }
}

std::vector<SegmentLabel> texts(std::initializer_list<const char*> labels) {
  return {labels.begin(), labels.end()};
}

std::vector<AnyElement> controls(std::uint8_t kind, sigwork::FxParams& fx, guikit::Color accent,
                                 const PanelCallables& calls) {
  // Slot 255 means no modulation: panel_knob_element then wraps the knob for plain edits only.
  const auto knob = [&calls](plugkit::FloatParam& p, std::string_view label,
                             std::uint8_t slot = 255) {
    return panel_knob_element(calls, p, label, slot);
  };
  std::vector<AnyElement> out;
  const auto add = [&out](AnyElement e) { out.push_back(std::move(e)); };
  switch (static_cast<sigwork::EffectKind>(kind)) {
    case sigwork::EffectKind::Distortion: {
      sigwork::DistortionParams& d = fx.dist;
      add(knob(d.drive, "Drive", 3));
      add(knob(d.tone, "Tone", 4));
      add(segmented(calls, d.shape, texts({"Soft", "Hard", "Fold"}), 150));
      add(knob(d.bias, "Bias"));
      add(knob(d.lcut, "Low cut"));
      add(knob(d.pres, "Presence"));
      add(knob(d.xover, "Crossover"));
      add(knob(d.keep, "Low keep"));
      break;
    }
    case sigwork::EffectKind::Chorus: {
      sigwork::ChorusParams& c = fx.chorus;
      // One item holds both the knob and its sync toggle, so controls_row spaces them as a unit.
      add(rate_control(calls, c.rate, c.sync, "Rate", 6));
      add(knob(c.depth, "Depth", 7));
      add(knob(c.delay, "Time"));
      add(segmented(calls, c.voices, texts({"1", "2", "3", "4"}), 96));
      add(knob(c.spread, "Spread"));
      add(segmented_selector(calls, c.shape));
      add(knob(c.phase, "Phase"));
      add(knob(c.tone, "Tone"));
      add(knob(c.drift, "Drift"));
      break;
    }
    case sigwork::EffectKind::Flanger: {
      sigwork::FlangerParams& f = fx.flanger;
      add(rate_control(calls, f.rate, f.sync, "Rate", 9));
      add(knob(f.depth, "Depth", 10));
      add(knob(f.delay, "Time"));
      add(knob(f.fb, "Feedback", 11));
      add(segmented_selector(calls, f.shape));
      add(knob(f.phase, "Phase"));
      add(knob(f.damp, "Damp"));
      break;
    }
    case sigwork::EffectKind::Delay: {
      sigwork::DelayParams& d = fx.delay;
      add(type_selector(calls, d.type, sigwork::EnumTexts<sigwork::DelayType>::names, accent));
      add(rate_control(calls, d.time, d.sync, "Time", 13));
      add(knob(d.fb, "Feedback", 14));
      add(knob(d.lcut, "Low Cut"));
      add(knob(d.hcut, "High Cut"));
      break;
    }
    case sigwork::EffectKind::Reverb: {
      sigwork::ReverbParams& r = fx.reverb;
      add(type_selector(calls, r.type, sigwork::EnumTexts<sigwork::ReverbType>::names, accent));
      add(knob(r.size, "Size", 16));
      add(knob(r.damp, "Damping", 17));
      add(knob(r.width, "Width"));
      add(knob(r.pre, "Pre-delay"));
      break;
    }
    case sigwork::EffectKind::Eq: {
      sigwork::EqParams& e = fx.eq;
      add(knob(e.lcut, "Low cut"));
      add(knob(e.lfreq, "Low"));
      // Among the equaliser's knobs only the three gains and the mid frequency have modulation
      // slots.
      add(knob(e.lgain, "Low gain", 19));
      add(knob(e.mfreq, "Mid", 20));
      add(knob(e.mgain, "Mid gain", 21));
      add(knob(e.mq, "Q"));
      add(knob(e.hfreq, "High"));
      add(knob(e.hgain, "High gain", 22));
      add(knob(e.hcut, "High cut"));
      break;
    }
    case sigwork::EffectKind::Rotary: {
      sigwork::RotaryParams& r = fx.rotary;
      add(segmented(calls, r.speed, texts({"Stop", "Slow", "Fast"}), 150));
      add(segmented(calls, r.brake, texts({"Run", "Brake"}), 110));
      add(knob(r.dist, "Distance"));
      add(knob(r.spread, "Spread"));
      // Built step by step because bipolar has to be set before the knob becomes an element, and
      // panel_knob_element returns a finished element.
      Knob balance = panel_knob(r.bal, "Balance");
      balance.bipolar = true;
      add(wrap_params(std::move(balance), calls.on_param));
      break;
    }
    default: {
      sigwork::FilterParams& f = fx.filter;
      add(segmented(calls, f.mode, texts({"LP", "HP", "BP", "Notch"}), 180));
      add(knob(f.cutoff, "Cutoff", 0));
      add(knob(f.res, "Resonance", 1));
      break;
    }
  }
  return out;
}

// The controls spread over the width: end gaps half the inner ones.
AnyElement controls_row(std::vector<AnyElement> items) {
  guikit::Flex row = guikit::Flex::row();
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Three items give the portions 1, 2, 2 and 1, so 300 pixels of spare width split into 50,
    // 100, 100 and 50. The row's own spacing stays 0, since a fixed gap would add to these. An
    // empty list leaves a single spacer.
    const std::uint16_t gap = i == 0 ? 1 : 2;
    std::move(row).push(guikit::Space::with_width(Length::fill_portion(gap)));
    std::move(row).push(std::move(items[i]));
  }
  std::move(row).push(guikit::Space::with_width(Length::fill_portion(1)));
  return std::move(row).spacing(0).width(Length::fill()).align_items(guikit::Alignment::Start);
}

// knobs must be the list that knobs_for gives for the same kind: pad_axes returns positions in it,
// and they are used as indices without a range check.
AnyElement pad_column(std::uint8_t kind, sigwork::FxParams& fx, guikit::Color accent,
                      const PanelCallables& calls, const std::vector<sigwork::FxKnob>& knobs) {
  const auto [x, y] = fx.pad_axes(kind);
  // Unlike shown_value, this hands on the live value as it comes, without preview_plain. The
  // result is empty when the knob has no slot or the slot has no live value.
  const auto live = [&calls](const sigwork::FxKnob& k) -> std::optional<float> {
    if (k.mod_slot == 255) return std::nullopt;
    return calls.live_value(k.mod_slot);
  };
  XyPad pad;
  pad.shown_x = live(knobs[x]);
  pad.shown_y = live(knobs[y]);
  pad.x_param = knobs[x].param;
  pad.y_param = knobs[y].param;
  pad.x_label = std::string(knobs[x].label);
  pad.y_label = std::string(knobs[y].label);
  // The pad's wheel is where the mix is edited; the control row has no knob for it.
  pad.wheel_param = fx_unit(fx, kind).mix;
  pad.color = accent;

  // Keeps the index inside pads: a kind at or above the count uses entry 0.
  const std::size_t k = kind < sigwork::k_effect_kind_count ? kind : 0;
  sigwork::FxPadParams& axes = fx.pads[k];
  const AxisRowContext context{knobs, &calls, accent};
  // Each axis row gets its own knob index first and the other axis's second, so the order is y, x
  // above the pad and x, y below it.
  return FillColumn(xy_axis_row(context, axes.y, y, x, "Y"),
                    wrap_params(std::move(pad).into_element(), calls.on_param),
                    xy_axis_row(context, axes.x, x, y, "X"), scaled_6(), 240.0f);
}

}  // namespace

// A live slot value is taken as normalized, so preview_plain converts it to the parameter's own
// units. With slot 255, or with no live value at present, the stored value is returned.
float shown_value(const PanelCallables& calls, const plugkit::FloatParam& param,
                  std::uint8_t slot) {
  if (slot != 255) {
    if (const std::optional<float> live = calls.live_value(slot)) return param.preview_plain(*live);
  }
  return param.value();
}

// A synced rate is worked out for k_display_bpm, and the modulation slot is not consulted. If the
// index counts as synced but synced_rate_hz has no answer, the free rate is shown instead.
float display_rate_hz(const PanelCallables& calls, const plugkit::FloatParam& rate,
                      const plugkit::EnumParam& sync, std::uint8_t slot) {
  if (is_synced(sync.index())) {
    if (const std::optional<float> hz =
            sigwork::synced_rate_hz(static_cast<std::uint8_t>(sync.index()), k_display_bpm))
      return *hz;
  }
  return shown_value(calls, rate, slot);
}

AnyElement fx_panel_view(std::uint8_t kind, sigwork::FxParams& fx, guikit::Color accent,
                         const PanelCallables& calls,
                         std::optional<std::pair<float, float>> rotor) {
  // Fetched once, so the pad and both axis rows index the same list.
  const std::vector<sigwork::FxKnob> knobs = fx.knobs_for(kind);
  auto top = guikit::row(guikit::Container(graph_view(kind, fx, accent, calls, rotor))
                             .width(Length::fill())
                             .height(Length::fill()),
                         pad_column(kind, fx, accent, calls, knobs))
                 .spacing(scaled_12())
                 .width(Length::fill())
                 .height(Length::fill());
  // The control row sets no height of its own, while the graph and pad above it ask to fill.
  return guikit::column(std::move(top), controls_row(controls(kind, fx, accent, calls)))
      .spacing(scaled_12())
      .width(Length::fill())
      .height(Length::fill());
}

}  // namespace faceplate
