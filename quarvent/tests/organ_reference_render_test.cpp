// A fixed phrase per model through all eight effects, compared with a render stored in
// reference/ beside this file: every 16th frame of both channels as little-endian 32-bit floats.
// Work on the render's speed must leave what it computes within 1e-6 of the stored sound.
// QUARVENT_WRITE_REFERENCE=1 writes the files anew from this build's render instead.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/note_events.hpp"
#include "support/organ_player.hpp"

namespace quarvent {
namespace {

using test_support::cc;
using test_support::note_off;
using test_support::note_on;
using test_support::Player;

constexpr std::size_t k_frames = 44100;  // one second at the plug-in's default rate
constexpr std::size_t k_stride = 16;
constexpr float k_tolerance = 1e-6f;

struct Case {
  const char* file;
  int model;
  // Type indices: delay Digital, PingPong, Tape, BBD; reverb Room, Hall, Plate; rotary speed
  // Stop, Slow, Fast.
  int delay_type;
  int reverb_type;
  int rotary_speed;
  int chorus_voices;
  int lowest;  // the manual's first key
};

void all_effects_on(sigwork::FxParams& fx, const Case& c) {
  for (plugkit::BoolParam* on : {&fx.filter.on, &fx.dist.on, &fx.chorus.on, &fx.flanger.on,
                                 &fx.delay.on, &fx.reverb.on, &fx.eq.on, &fx.rotary.on}) {
    on->set_value(true);
  }
  fx.filter.mix.set_value(0.5f);
  fx.dist.mix.set_value(0.6f);
  fx.dist.drive.set_value(0.7f);
  fx.chorus.mix.set_value(0.5f);
  fx.chorus.voices.set_value(c.chorus_voices);
  fx.flanger.mix.set_value(0.4f);
  fx.delay.mix.set_value(0.3f);
  fx.delay.time.set_value(0.05f);
  fx.delay.type.set_index(c.delay_type);
  fx.reverb.mix.set_value(0.3f);
  fx.reverb.type.set_index(c.reverb_type);
  fx.eq.mix.set_value(1.0f);
  fx.eq.mgain.set_value(6.0f);
  fx.rotary.mix.set_value(1.0f);
  fx.rotary.speed.set_index(c.rotary_speed);
}

// Chord, melody, a release into the tails, a mod wheel move and a key pressed once every other
// has come to rest, at odd sample times.
std::vector<plugkit::NoteEvent> phrase(int lowest) {
  return {note_on(0, lowest + 12),           note_on(37, lowest + 16, 0.7f),
          note_on(90, lowest + 19, 0.9f),    cc(4000, 1, 0.8f),
          note_on(9001, lowest + 31),        note_off(15000, lowest + 31),
          note_on(15500, lowest + 28, 0.5f), note_off(26000, lowest + 12),
          note_off(26000, lowest + 16),      note_off(26001, lowest + 19),
          note_off(30000, lowest + 28),      note_on(40000, lowest + 24)};
}

std::vector<float> strided_render(const Case& c) {
  Player run;
  run.params->model.set_index(c.model);
  all_effects_on(run.params->fx, c);
  const std::vector<float> left = run.render(k_frames, phrase(c.lowest));
  std::vector<float> out;
  for (std::size_t i = 0; i < k_frames; i += k_stride) {
    out.push_back(left[i]);
    out.push_back(run.last_right[i]);
  }
  return out;
}

std::string reference_path(const char* file) {
  return std::string(QUARVENT_REFERENCE_DIR) + "/" + file;
}

std::vector<float> read_reference(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  std::vector<float> out(bytes.size() / sizeof(float));
  std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
  return out;
}

TEST(OrganReferenceRender, AllEffectsPhraseMatchesTheStoredRender) {
  const Case cases[] = {
      {"continental_all_fx.f32", 0, 3, 1, 2, 4, 36},
      {"compact_all_fx.f32", 1, 2, 2, 1, 3, 48},
  };
  const char* write = std::getenv("QUARVENT_WRITE_REFERENCE");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::vector<float> render = strided_render(c);
    if (write != nullptr && std::string(write) == "1") {
      std::ofstream(reference_path(c.file), std::ios::binary)
          .write(reinterpret_cast<const char*>(render.data()),
                 static_cast<std::streamsize>(render.size() * sizeof(float)));
      continue;
    }
    const std::vector<float> reference = read_reference(reference_path(c.file));
    ASSERT_EQ(reference.size(), render.size());
    double energy = 0.0;
    std::size_t over = 0;
    float worst = 0.0f;
    for (std::size_t i = 0; i < render.size(); ++i) {
      ASSERT_TRUE(std::isfinite(render[i])) << "sample " << i;
      const float d = std::fabs(render[i] - reference[i]);
      if (d > k_tolerance) ++over;
      worst = std::max(worst, d);
      energy += static_cast<double>(reference[i]) * reference[i];
    }
    EXPECT_GT(energy, 1.0);  // the stored render sounds
    EXPECT_EQ(over, 0u) << "largest difference " << worst;
  }
}

}  // namespace
}  // namespace quarvent
