// Runs the quarvent-render binary against the built Quarvent.clap and checks
// its WAV output and its answers to bad input.

#include "midi_bytes.hpp"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct RunResult {
  int status = -1;
  std::string output;  // standard output, with standard error unless it was dropped
};

enum class Stderr { kept, dropped };

RunResult run_render(const std::string& arguments, Stderr stderr_output = Stderr::kept) {
  const std::string command = std::string(QUARVENT_RENDER_PATH) + " --plugin " +
                              QUARVENT_CLAP_PATH + " " + arguments +
                              (stderr_output == Stderr::kept ? " 2>&1" : " 2>/dev/null");
  RunResult result;
  std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(command.c_str(), "r"), pclose);
  std::array<char, 512> buffer{};
  while (fgets(buffer.data(), buffer.size(), pipe.get()) != nullptr) result.output += buffer.data();
  const int raw = pclose(pipe.release());
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return result;
}

struct Wav {
  int sample_rate = 0;
  int channels = 0;
  std::vector<float> samples;  // interleaved
};

Wav read_wav(const fs::path& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  Wav wav;
  if (file == nullptr) return wav;
  wav.sample_rate = info.samplerate;
  wav.channels = info.channels;
  wav.samples.resize(static_cast<std::size_t>(info.frames * info.channels));
  sf_readf_float(file, wav.samples.data(), info.frames);
  sf_close(file);
  return wav;
}

class RenderTool : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("quarvent-render-test-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path write_file(const std::string& name, const midi_bytes::Bytes& bytes) {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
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
  const RunResult result = run_render(write_song().string() + " " + out.string() + " --tail 0.5");
  ASSERT_EQ(result.status, 0) << result.output;
  EXPECT_NE(result.output.find("dBFS"), std::string::npos) << result.output;
  const Wav wav = read_wav(out);
  EXPECT_EQ(wav.sample_rate, 48000);
  EXPECT_EQ(wav.channels, 2);
  // Two beats at the file's 60 BPM plus the half-second tail.
  EXPECT_NEAR(wav.samples.size() / 2.0, 2.5 * 48000, 1.0);
  for (float sample : wav.samples) ASSERT_TRUE(std::isfinite(sample));
}

TEST_F(RenderTool, DemoPhrasePlaysForEachModel) {
  for (const char* model : {"continental", "compact"}) {
    SCOPED_TRACE(model);
    const fs::path out = dir_ / (std::string(model) + ".wav");
    const RunResult result = run_render(std::string("--model ") + model + " " + out.string());
    ASSERT_EQ(result.status, 0) << result.output;
    const Wav wav = read_wav(out);
    ASSERT_GT(wav.samples.size(), 2u * 48000u * 8u);
    float peak = 0.0f;
    for (float sample : wav.samples) {
      ASSERT_TRUE(std::isfinite(sample));
      peak = std::max(peak, std::fabs(sample));
    }
    EXPECT_LT(peak, 4.0f);  // +12 dBFS
  }
}

TEST_F(RenderTool, AppliesAFactoryPreset) {
  const fs::path out = dir_ / "out.wav";
  const RunResult result =
      run_render("--preset cont_garage " + write_song().string() + " " + out.string());
  ASSERT_EQ(result.status, 0) << result.output;
  EXPECT_TRUE(fs::exists(out));
}

TEST_F(RenderTool, HonoursRateBlockSizeAndFloatFormat) {
  const fs::path out = dir_ / "out.wav";
  const RunResult result = run_render("--rate 44100 --block 37 --float --tail 0.25 " +
                                      write_song().string() + " " + out.string());
  ASSERT_EQ(result.status, 0) << result.output;
  const Wav wav = read_wav(out);
  EXPECT_EQ(wav.sample_rate, 44100);
  EXPECT_NEAR(wav.samples.size() / 2.0, 2.25 * 44100, 1.0);
}

TEST_F(RenderTool, HelpPrintsTheUsageOnStandardOutputAndRendersNothing) {
  const std::string out = (dir_ / "out.wav").string();
  const std::string cases[] = {"--help", "-h", "--preset cont_garage -h " + out,
                               "--tail forever --help"};
  for (const std::string& arguments : cases) {
    SCOPED_TRACE(arguments);
    const RunResult result = run_render(arguments, Stderr::dropped);
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output.rfind("usage: quarvent-render", 0), 0u) << result.output;
    EXPECT_NE(result.output.find("--preset ID"), std::string::npos) << result.output;
    EXPECT_FALSE(fs::exists(out));
  }
}

TEST_F(RenderTool, BadInputGivesOneMessageAndNoFile) {
  std::ofstream(dir_ / "broken.mid") << "not a midi file";
  std::ofstream(dir_ / "broken.json") << "{\"version\": ";
  const std::string song = write_song().string();
  struct Case {
    std::string arguments;
    std::string expected;  // part of the message
  };
  const Case cases[] = {
      {(dir_ / "missing.mid").string(), "missing.mid"},
      {(dir_ / "broken.mid").string(), "broken.mid"},
      {"--state " + (dir_ / "nowhere.json").string() + " " + song, "nowhere.json"},
      {"--state " + (dir_ / "broken.json").string() + " " + song, "broken.json"},
      {"--set no_such_param=1 " + song, "no_such_param"},
      {"--set tuning=loud " + song, "loud"},
      {"--tail forever " + song, "forever"},
      {"--preset cont_nowhere " + song, "--preset list"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const fs::path out = dir_ / "out.wav";
    const RunResult result = run_render(c.arguments + " " + out.string());
    EXPECT_EQ(result.status, 2) << result.output;
    EXPECT_NE(result.output.find(c.expected), std::string::npos) << result.output;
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
    const RunResult result =
        run_render(write_file("in.mid", c.file).string() + " " + out.string() + " --tail 0.5");
    ASSERT_EQ(result.status, 0) << result.output;
    const Wav wav = read_wav(out);
    EXPECT_NEAR(wav.samples.size() / 2.0, (c.seconds + 0.5) * 48000, 1.0);
    float peak = 0.0f;
    for (float sample : wav.samples) peak = std::max(peak, std::fabs(sample));
    EXPECT_GT(peak, 0.01f);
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
    const RunResult result = run_render(in.string() + " " + out.string());
    EXPECT_EQ(result.status, 2) << result.output;
    EXPECT_NE(result.output.find(c.reason), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("lying.mid"), std::string::npos) << result.output;
    EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 1) << result.output;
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
    const RunResult result =
        run_render("--state " + state.string() + " " + song + " " + out.string());
    EXPECT_EQ(result.status, 2) << result.output;
    EXPECT_NE(result.output.find("refused.json: " + std::string(c.reason)), std::string::npos)
        << result.output;
    EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 1) << result.output;
    EXPECT_FALSE(fs::exists(out));
  }
}

}  // namespace
