#include "score.hpp"

#include "midi_file.hpp"

#include <algorithm>
#include <cmath>

namespace render {
namespace {

constexpr double k_default_bpm = 120.0;  // a file's tempo until its first change

// Held below 2^62 samples, so that whatever a file's delta times add up to, its length stays a
// number the render can refuse as too long.
std::uint64_t to_sample(double seconds, double sample_rate) {
  constexpr double k_latest = 0x1p62;
  return static_cast<std::uint64_t>(std::llround(std::clamp(seconds * sample_rate, 0.0, k_latest)));
}

TimedEvent midi_event(std::uint64_t sample, std::uint8_t status, std::uint8_t data1,
                      std::uint8_t data2) {
  TimedEvent event;
  event.sample = sample;
  event.midi[0] = status;
  event.midi[1] = data1;
  event.midi[2] = data2;
  return event;
}

void sort_events(Score& score) {
  std::stable_sort(score.events.begin(), score.events.end(),
                   [](const TimedEvent& a, const TimedEvent& b) { return a.sample < b.sample; });
}

}  // namespace

double Score::tempo_at(std::uint64_t sample, std::size_t& next_change) const {
  while (next_change < tempo_map.size() && tempo_map[next_change].sample <= sample) ++next_change;
  return next_change == 0 ? k_default_bpm : tempo_map[next_change - 1].bpm;
}

std::variant<Score, std::string> read_midi_bytes(std::span<const std::uint8_t> bytes,
                                                 double sample_rate) {
  std::variant<MidiFileContent, std::string> content = read_midi_file_content(bytes);
  if (std::string* error = std::get_if<std::string>(&content)) return std::move(*error);
  const MidiFileContent& file = std::get<MidiFileContent>(content);
  Score score;
  score.tempo_map.reserve(file.tempos.size());
  for (const MidiFileTempo& tempo : file.tempos) {
    score.tempo_map.push_back({to_sample(tempo.seconds, sample_rate), tempo.bpm});
  }
  score.events.reserve(file.events.size());
  for (const MidiFileEvent& event : file.events) {
    score.events.push_back(midi_event(to_sample(event.seconds, sample_rate), event.bytes[0],
                                      event.bytes[1], event.bytes[2]));
  }
  sort_events(score);
  score.length = to_sample(file.end_seconds, sample_rate);
  return score;
}

Score demo_phrase(DemoModel model, double sample_rate) {
  // 100 BPM, four bars. The Continental's manual spans C2..C7 (36..96); the
  // Compact's starts at C3 (48), so its chords sit an octave higher, and the
  // bass line (36..45) plays its manual bass.
  constexpr double k_bpm = 100.0;
  const double beat = 60.0 / k_bpm;
  const int shift = model == DemoModel::Compact ? 12 : 0;
  Score score;
  score.tempo_map.push_back({0, k_bpm});
  auto at = [&](double beats) { return to_sample(beats * beat, sample_rate); };
  auto note = [&](double start, double length, int key, int velocity) {
    score.events.push_back(midi_event(at(start), 0x90, static_cast<std::uint8_t>(key),
                                      static_cast<std::uint8_t>(velocity)));
    score.events.push_back(midi_event(at(start + length), 0x80, static_cast<std::uint8_t>(key), 0));
  };
  auto control = [&](double time, int cc, int value) {
    score.events.push_back(midi_event(at(time), 0xB0, static_cast<std::uint8_t>(cc),
                                      static_cast<std::uint8_t>(value)));
  };

  // Chords: Am, F, C, G, one bar each.
  const int chords[4][3] = {{57, 60, 64}, {53, 57, 60}, {55, 60, 64}, {55, 59, 62}};
  for (int bar = 0; bar < 4; ++bar) {
    for (int key : chords[bar]) note(bar * 4.0, 3.9, key + shift, 90);
  }
  // Melody over the chords.
  const int melody[16] = {69, 72, 76, 74, 72, 69, 72, 77, 76, 72, 67, 72, 74, 71, 67, 74};
  for (int i = 0; i < 16; ++i) note(i * 1.0, i % 4 == 3 ? 0.9 : 0.45, melody[i] + 12, 100);
  const int bass[4] = {45, 41, 36, 43};
  for (int bar = 0; bar < 4; ++bar) note(bar * 4.0, 1.8, bass[bar], 100);

  // Sustain pedal over the last bar, mod wheel up and back, an expression swell.
  control(12.0, 64, 127);
  control(16.0, 64, 0);
  for (int step = 0; step <= 16; ++step) {
    control(4.0 + step * 0.25, 1, step * 127 / 16);
    control(8.0 + step * 0.25, 1, 127 - step * 127 / 16);
    control(step * 0.25, 11, 64 + step * 63 / 16);
  }
  sort_events(score);
  score.length = score.events.back().sample;
  return score;
}

}  // namespace render
