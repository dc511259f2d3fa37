// Runs the quarvent-render binary against the built Quarvent.clap and checks
// its WAV output and its answers to bad input.

#include "midi_bytes.hpp"
#include "tool_run.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using tool_run::Finished;
using tool_run::Wav;

class RenderTool : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("quarvent-render-test-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The tool with the built plug-in, run in the test's folder.
  Finished render(std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin(), {"--plugin", QUARVENT_CLAP_PATH});
    return tool_run::run(arguments, dir_);
  }

  fs::path write_file(const std::string& name, const midi_bytes::Bytes& bytes) const {
    const fs::path path = dir_ / name;
    midi_bytes::save(path, bytes);
    return path;
  }

  // A two-track file, 480 ticks a quarter: 60 BPM on the first, a chord and a note on the
  // second, one beat each.
  fs::path write_song() {
    return write_file(
        "song.mid",
        midi_bytes::file(1, 2, 480,
                         {midi_bytes::track({0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40}),
                          midi_bytes::track({0x00, 0x90, 57,   100,  0x00, 0x90, 60,   100,  0x00,
                                             0x90, 64,   100,  0x83, 0x60, 0x80, 57,   0x00, 0x00,
                                             0x80, 60,   0x00, 0x00, 0x80, 64,   0x00, 0x00, 0x90,
                                             69,   110,  0x83, 0x60, 0x80, 69,   0x00})}));
  }

  fs::path dir_;
};

TEST_F(RenderTool, RendersAMidiFileToAFiniteStereoWav) {
  const fs::path out = dir_ / "out.wav";
  const Finished result = render({write_song().string(), out.string(), "--tail", "0.5"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("dBFS"), std::string::npos) << result.out;
  const std::optional<Wav> wav = tool_run::read_wav(out);
  ASSERT_TRUE(wav);
  EXPECT_EQ(wav->sample_rate, 48000);
  EXPECT_EQ(wav->channels, 2);
  // Two beats at the file's 60 BPM plus the half-second tail.
  EXPECT_NEAR(wav->samples.size() / 2.0, 2.5 * 48000, 1.0);
  for (float sample : wav->samples) ASSERT_TRUE(std::isfinite(sample));
}

TEST_F(RenderTool, DemoPhrasePlaysForEachModel) {
  for (const char* model : {"continental", "compact"}) {
    SCOPED_TRACE(model);
    const fs::path out = dir_ / (std::string(model) + ".wav");
    const Finished result = render({"--model", model, out.string()});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<float> samples = tool_run::read_samples(out);
    ASSERT_GT(samples.size(), 2u * 48000u * 8u);
    float peak = 0.0f;
    for (float sample : samples) {
      ASSERT_TRUE(std::isfinite(sample));
      peak = std::max(peak, std::fabs(sample));
    }
    EXPECT_LT(peak, 4.0f);  // +12 dBFS
  }
}

TEST_F(RenderTool, AppliesAFactoryPreset) {
  const fs::path out = dir_ / "out.wav";
  const Finished result = render({"--preset", "cont_garage", write_song().string(), out.string()});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(fs::exists(out));
}

TEST_F(RenderTool, HonoursRateBlockSizeAndFloatFormat) {
  const fs::path out = dir_ / "out.wav";
  const Finished result = render({"--rate", "44100", "--block", "37", "--float", "--tail", "0.25",
                                  write_song().string(), out.string()});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::optional<Wav> wav = tool_run::read_wav(out);
  ASSERT_TRUE(wav);
  EXPECT_EQ(wav->sample_rate, 44100);
  EXPECT_NEAR(wav->samples.size() / 2.0, 2.25 * 44100, 1.0);
}

TEST_F(RenderTool, HelpPrintsTheUsageOnStandardOutputAndRendersNothing) {
  const std::string out = (dir_ / "out.wav").string();
  const std::vector<std::string> cases[] = {
      {"--help"}, {"-h"}, {"--preset", "cont_garage", "-h", out}, {"--tail", "forever", "--help"}};
  for (const std::vector<std::string>& arguments : cases) {
    SCOPED_TRACE(arguments.front());
    const Finished result = render(arguments);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out.rfind("usage: quarvent-render", 0), 0u) << result.out;
    EXPECT_NE(result.out.find("--preset ID"), std::string::npos) << result.out;
    EXPECT_FALSE(fs::exists(out));
  }
}

TEST_F(RenderTool, BadInputGivesOneMessageAndNoFile) {
  std::ofstream(dir_ / "broken.mid") << "not a midi file";
  std::ofstream(dir_ / "broken.json") << "{\"version\": ";
  const std::string song = write_song().string();
  struct Case {
    std::vector<std::string> arguments;  // the output file follows them
    std::string expected;                // part of the message
  };
  const Case cases[] = {
      {{(dir_ / "missing.mid").string()}, "missing.mid"},
      {{(dir_ / "broken.mid").string()}, "broken.mid"},
      {{"--state", (dir_ / "nowhere.json").string(), song}, "nowhere.json"},
      {{"--state", (dir_ / "broken.json").string(), song}, "broken.json"},
      {{"--set", "no_such_param=1", song}, "no_such_param"},
      {{"--set", "tuning=loud", song}, "loud"},
      {{"--tail", "forever", song}, "forever"},
      {{"--preset", "cont_nowhere", song}, "--preset list"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    const fs::path out = dir_ / "out.wav";
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back(out.string());
    const Finished result = render(arguments);
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_NE(result.err.find(c.expected), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(out));
    EXPECT_FALSE(fs::exists(dir_ / "out.wav.partial"));
  }
}

// Files the tool reads whatever clock or SysEx they hold: each renders for its notes' length
// and the tail, with sound in it.
TEST_F(RenderTool, RendersSmpteTimedFilesAndSysExEscapes) {
  struct Case {
    const char* label;
    midi_bytes::Bytes file;
    double seconds;  // the last event's time
  };
  const Case cases[] = {
      // 25 frames of 40 ticks a second: the note ends at tick 1000.
      {"SMPTE time",
       midi_bytes::file(0, 1, 0xE728,
                        {midi_bytes::track({0x00, 0x90, 60, 100, 0x87, 0x68, 0x80, 60, 0x00})}),
       1.0},
      {"SysEx escape",
       midi_bytes::file(0, 1, 96,
                        {midi_bytes::track({0x00, 0xF7, 0x02, 0x7F, 0x7F, 0x00, 0x90, 60, 100, 0x81,
                                            0x40, 0x80, 60, 0x00})}),
       1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const fs::path out = dir_ / "out.wav";
    const Finished result =
        render({write_file("in.mid", c.file).string(), out.string(), "--tail", "0.5"});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<float> samples = tool_run::read_samples(out);
    EXPECT_NEAR(samples.size() / 2.0, (c.seconds + 0.5) * 48000, 1.0);
    float peak = 0.0f;
    for (float sample : samples) peak = std::max(peak, std::fabs(sample));
    EXPECT_GT(peak, 0.01f);
    fs::remove(out);
  }
}

// A song lasts to the latest end-of-track event of any track, through the tempo changes before
// it, and the tail follows: a last bar of rests plays, and tracks that end apart render to the
// later end.
TEST_F(RenderTool, RendersToTheLatestEndOfTrackThenTheTail) {
  // At 96 ticks a quarter and 120 BPM, 192 ticks a second; a note of half a second.
  const midi_bytes::Bytes note = {0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0x00};
  // 60 BPM, 1,000,000 microseconds a quarter, a second from the track's start.
  const midi_bytes::Bytes tempo_60_at_1_s = {0x81, 0x40, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40};
  struct Case {
    const char* label;
    midi_bytes::Bytes file;
    const char* tail;
    double seconds;  // the render's length
  };
  const Case cases[] = {
      {"end of track at the last note", midi_bytes::file(0, 1, 96, {midi_bytes::track(note)}), "0",
       0.5},
      {"rests to the end of track", midi_bytes::file(0, 1, 96, {midi_bytes::track(note, 960)}), "0",
       5.5},
      {"rests, then the tail", midi_bytes::file(0, 1, 96, {midi_bytes::track(note, 960)}), "1.5",
       7.0},
      {"tracks that end apart",
       midi_bytes::file(1, 2, 96, {midi_bytes::track(note, 192), midi_bytes::track(note, 576)}),
       "0", 3.5},
      {"a tempo event after the last note",
       midi_bytes::file(1, 2, 96, {midi_bytes::track(note), midi_bytes::track(tempo_60_at_1_s)}),
       "0", 1.0},
      // 192 ticks at 60 BPM: two seconds after the change, not one.
      {"a tempo change before the end",
       midi_bytes::file(1, 2, 96,
                        {midi_bytes::track(note), midi_bytes::track(tempo_60_at_1_s, 192)}),
       "0", 3.0},
      // 25 frames of 40 ticks: 1000 ticks a second.
      {"SMPTE time", midi_bytes::file(0, 1, 0xE728, {midi_bytes::track(note, 1904)}), "0", 2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const fs::path out = dir_ / "out.wav";
    const Finished result =
        render({write_file("in.mid", c.file).string(), out.string(), "--tail", c.tail});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::optional<Wav> wav = tool_run::read_wav_header(out);
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->frames, std::llround(c.seconds * 48000));
    fs::remove(out);
  }
}

// A header that names more or fewer tracks than the file holds is refused, in one line that
// says so, and nothing is written.
TEST_F(RenderTool, RefusesAFileWhoseHeaderMiscountsItsTracks) {
  const midi_bytes::Bytes note_track = midi_bytes::track({0x00, 0x90, 60, 100});
  struct Case {
    const char* label;
    midi_bytes::Bytes file;
    const char* reason;
  };
  const Case cases[] = {
      {"one named, none held", midi_bytes::file(0, 1, 96, {}),
       "names 1 track but the file holds 0"},
      {"five named, one held", midi_bytes::file(1, 5, 96, {note_track}),
       "names 5 tracks but the file holds 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const fs::path in = write_file("lying.mid", c.file);
    const fs::path out = dir_ / "out.wav";
    const Finished result = render({in.string(), out.string()});
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("lying.mid"), std::string::npos) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_FALSE(fs::exists(out));
  }
}

// A state the plug-in refuses is named with the reason in one line: no second line from the
// plug-in's log.
TEST_F(RenderTool, RefusedStateGivesItsReasonInOneLine) {
  struct Case {
    const char* label;
    std::string text;
    const char* reason;
  };
  const Case cases[] = {
      {"cut short", "{\"params\": ", "state is not valid JSON"},
      {"an array", "[1, 2]", "state is not a JSON object"},
      {"no fields", "{\"params\": {}}", "state has no \"fields\" object"},
      {"nested arrays", std::string(100000, '[') + std::string(100000, ']'),
       "state nests deeper than 3 levels"},
  };
  const std::string song = write_song().string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const fs::path state = dir_ / "refused.json";
    std::ofstream(state) << c.text;
    const fs::path out = dir_ / "out.wav";
    const Finished result = render({"--state", state.string(), song, out.string()});
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_NE(result.err.find("refused.json: " + std::string(c.reason)), std::string::npos)
        << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_FALSE(fs::exists(out));
  }
}

}  // namespace
