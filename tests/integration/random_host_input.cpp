/*
 * Draws events, parameter values and transports from one random engine, mixing ordinary input with
 * values at and past the limits. Each draw advances that shared engine, so adding, removing or
 * reordering one changes what the same seed generates after it. The event builders pick times in
 * random order and pass their list through sort_by_time before returning it.
 */
#include "random_host_input.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace integration {

std::uint32_t RandomHostInput::uniform(std::uint32_t lo, std::uint32_t hi) {
  return std::uniform_int_distribution<std::uint32_t>(lo, hi)(rng_);
}

bool RandomHostInput::chance(double p) {
  return std::bernoulli_distribution(p)(rng_);
}

std::vector<HostEvent> RandomHostInput::notes_and_midi(std::uint32_t frames) {
  std::vector<HostEvent> events;
  const std::uint32_t count = uniform(0, 6);
  // An empty block has no last frame; without the test, 0 - 1 would wrap to 4294967295.
  const std::uint32_t last = frames == 0 ? 0 : frames - 1;
  for (std::uint32_t n = 0; n < count; ++n) {
    // Now and then an event stamped past the end of the block.
    const std::uint32_t time = chance(0.05) ? frames + uniform(0, 64) : uniform(0, last);
    // The conditional's type is unsigned because uniform returns uint32_t; the cast to 16 bits
    // turns the wrapped value back into -1.
    const auto key = static_cast<std::int16_t>(chance(0.05) ? -1 : uniform(0, 127));
    const auto channel = static_cast<std::int16_t>(chance(0.05) ? -1 : uniform(0, 15));
    const auto status_channel = static_cast<std::uint8_t>(uniform(0, 15));
    const auto d1 = static_cast<std::uint8_t>(uniform(0, 127));
    const auto d2 = static_cast<std::uint8_t>(uniform(0, 127));
    HostEvent e;
    switch (uniform(0, 11)) {
      case 0:
      case 1:
        e = note_on(time, key, uniform(0, 1000) / 1000.0, channel);
        break;
      case 2:
      case 3:
        e = note_off(time, key, channel);
        break;
      case 4:
        e = note_on(time, key, 0.0, channel);
        e.kind = HostEvent::Kind::note_choke;
        break;
      case 5:  // note on or off as MIDI bytes
        // With status_channel 3 this gives 0x93 or 0x83. A note on may carry d2 = 0, which MIDI
        // reads as a note off.
        e = midi(time, static_cast<std::uint8_t>((chance(0.5) ? 0x90 : 0x80) | status_channel), d1,
                 d2);
        break;
      case 6:  // controllers: wheel, breath, expression, sustain, all sound/notes off, any
      {
        const std::uint8_t controllers[] = {1, 2, 11, 64, 64, 120, 123, d1};
        e = midi(time, static_cast<std::uint8_t>(0xB0 | status_channel), controllers[uniform(0, 7)],
                 d2);
        break;
      }
      case 7:  // pressure, bend, poly pressure, program change
      {
        // Program change (0xC0) and channel pressure (0xD0) take one data byte in MIDI, so d2 is
        // surplus there.
        const std::uint8_t kinds[] = {0xA0, 0xC0, 0xD0, 0xE0};
        e = midi(time, static_cast<std::uint8_t>(kinds[uniform(0, 3)] | status_channel), d1, d2);
        break;
      }
      case 8:  // running status: data bytes without a status byte
        // d1 stays below 0x80, so the first byte can't be taken for a status.
        e = midi(time, d1, d2, 0);
        break;
      case 9:  // system and unknown status bytes: F1..FF, with stray data
      {
        const auto status = static_cast<std::uint8_t>(uniform(0xF1, 0xFF));
        e = midi(time, status, static_cast<std::uint8_t>(uniform(0, 255)),
                 static_cast<std::uint8_t>(uniform(0, 255)));
        break;
      }
      case 10:  // a malformed short message: a status byte where a data byte belongs
        e = midi(time, static_cast<std::uint8_t>(uniform(0x80, 0xEF)),
                 static_cast<std::uint8_t>(uniform(0x80, 0xFF)),
                 static_cast<std::uint8_t>(uniform(0, 255)));
        break;
      default:
        e.kind = HostEvent::Kind::sysex;
        e.time = time;
        break;
    }
    events.push_back(e);
  }
  sort_by_time(events);
  return events;
}

double RandomHostInput::param_value(const ParamInfo& param) {
  const double span = param.max_value - param.min_value;
  switch (uniform(0, 9)) {
    case 0:
      return param.min_value;
    case 1:
      return param.max_value;
    case 2:
      // From 0.1 to 10 spans below the minimum: for a range of 0 to 1, a draw of 25 gives -2.5.
      return param.min_value - span * uniform(1, 100) / 10.0;
    case 3:
      return param.max_value + span * uniform(1, 100) / 10.0;
    case 4: {
      const double odd[] = {
          std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
          -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::max(),
          -std::numeric_limits<double>::max(),      std::numeric_limits<double>::denorm_min()};
      return odd[uniform(0, 5)];
    }
    default: {
      // Evenly spaced points with both bounds included: for a range of 0 to 10, a draw of 262144
      // gives 2.5, which a stepped parameter rounds to 3.
      const double v = param.min_value + span * uniform(0, 1 << 20) / double(1 << 20);
      return param.steps > 0 ? std::round(v) : v;
    }
  }
}

std::vector<HostEvent> RandomHostInput::param_values(const std::vector<ParamInfo>& params,
                                                     std::uint32_t frames, std::uint32_t count) {
  std::vector<HostEvent> events;
  // On an empty list size() - 1 would wrap, and the index would run past the end.
  if (params.empty()) return events;
  for (std::uint32_t n = 0; n < count; ++n) {
    const ParamInfo& param = params[uniform(0, static_cast<std::uint32_t>(params.size() - 1))];
    // The qualified name picks the free function that builds an event; the member param_value
    // would otherwise hide it.
    events.push_back(integration::param_value(uniform(0, frames == 0 ? 0 : frames - 1), param.id,
                                              param_value(param)));
  }
  sort_by_time(events);
  return events;
}

TransportInfo RandomHostInput::transport() {
  TransportInfo t;
  switch (uniform(0, 5)) {
    case 0:
      t.tempo = 0.0;
      break;
    case 1:
      t.tempo = -static_cast<double>(uniform(1, 999));
      break;
    case 2: {
      const double odd[] = {std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity(), 1e-300, 1e300};
      t.tempo = odd[uniform(0, 3)];
      break;
    }
    default:
      t.tempo = uniform(1000, 999000) / 1000.0;
      break;
  }
  // Drawn apart from the tempo, so the flag can be true beside a NaN tempo and false beside an
  // ordinary one.
  t.has_tempo = !chance(0.1);
  t.playing = chance(0.7);
  t.looping = chance(0.2);
  // Positions jump anywhere, backwards included.
  t.song_beats = (static_cast<double>(uniform(0, 1 << 20)) - (1 << 18)) / 64.0;
  // Floor also holds before zero: beat -5 lies in the bar starting at -8, number -2. Bars count
  // four beats whatever time signature is drawn below.
  t.bar_start_beats = std::floor(t.song_beats / 4.0) * 4.0;
  t.bar_number = static_cast<std::int32_t>(t.bar_start_beats / 4.0);
  t.song_seconds = t.song_beats * 0.5;
  t.numerator = static_cast<std::uint16_t>(uniform(0, 17));
  t.denominator = static_cast<std::uint16_t>(1U << uniform(0, 5));
  return t;
}

// The comparison must stay strict: with <=, equal times would break the ordering std::stable_sort
// requires.
void sort_by_time(std::vector<HostEvent>& events) {
  std::stable_sort(events.begin(), events.end(),
                   [](const HostEvent& a, const HostEvent& b) { return a.time < b.time; });
}

}  // namespace integration
