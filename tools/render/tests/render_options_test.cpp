// Runs the quarvent-render binary on whole command lines: what it refuses and how it says so,
// the lists it prints, and that the sound it is given plays from the first sample.

#include "midi_bytes.hpp"
#include "tool_run.hpp"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using tool_run::Finished;
using tool_run::read_samples;

// Splits at newlines, and a final newline adds no empty entry: "a\nb\n" gives two lines and ""
// gives none. Blank lines in between do count, so the size checks below also catch stray empty
// lines in the tool's output.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// Largest magnitude among the leading values. The count is in single floats, not stereo frames,
// and is clamped to the size, so a short or empty render gives a smaller window or 0 instead of
// reading past the end.
float peak_of(const std::vector<float>& samples, std::size_t count) {
  float peak = 0.0f;
  for (std::size_t i = 0; i < std::min(count, samples.size()); ++i) {
    peak = std::max(peak, std::fabs(samples[i]));
  }
  return peak;
}

// Gives each test a directory of its own that holds song.mid. The tool is started in that
// directory, so the bare file names in the argument lists, and any files it leaves behind, resolve
// there.
class RenderCommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps concurrent runs of the binary apart, and the test name does the same
    // for tests within one run.
    dir_ = fs::temp_directory_path() /
           ("quarvent-render-options-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    // Format 0 at 480 ticks a beat (120 BPM): A4 and C5 held for one beat.
    midi_bytes::save(
        dir_ / "song.mid",
        midi_bytes::file(0, 1, 480,
                         {midi_bytes::track({0x00, 0x90, 69, 100, 0x00, 0x90, 72, 100, 0x83, 0x60,
                                             0x80, 69, 0, 0x00, 0x80, 72, 0})}));
  }
  // Runs even when an ASSERT has ended the test early, so a failed test leaves no directory
  // behind.
  void TearDown() override { fs::remove_all(dir_); }

  Finished render(std::vector<std::string> args) const {
    // The plug-in goes in front so that the test's own arguments keep their places at the end: a
    // trailing "--tail" still lacks its value, and "--" cannot turn --plugin into a file name. The
    // vector is taken by value, so the caller's list stays as it was.
    args.insert(args.begin(), {"--plugin", QUARVENT_CLAP_PATH});
    return tool_run::run(args, dir_);
  }

  std::string write_state(const std::string& name, const std::string& params) const {
    // The params text is spliced in as the members of a JSON object, so it carries its own quotes
    // and commas. The temporary stream is closed at the end of this statement, so the file is
    // complete before the tool is started. Writing the same name again replaces the earlier state.
    std::ofstream(dir_ / name) << R"({"version":"0.1.0","params":{)" << params
                               << R"(},"fields":{}})";
    // The bare name is returned because the tool runs in dir_. It is also what the clash message
    // is expected to show, as in "the state continental.json".
    return name;
  }

  fs::path dir_;
};

TEST_F(RenderCommandLine, RefusesWhatItCannotPlayInOneLineAndWritesNothing) {
  // Names a model explicitly, so that it can clash with --model compact. A state without a model
  // would not, as the slider_3 case further down shows.
  const std::string continental =
      write_state("continental.json", R"("model":{"string":"continental"})");
  struct Case {
    std::vector<std::string> args;
    std::string message;  // part of the one line on standard error
    bool points_to_help;  // a command-line mistake: "see --help" ends the line
  };
  // Mistakes in the form of the command line come first and end with the help hint. Values, ids
  // and clashes follow without it. Both kinds exit with status 2.
  const Case cases[] = {
      {{"song.mid", "-x"}, "unknown option -x", true},
      {{"-v", "out.wav"}, "unknown option -v", true},
      {{"-", "out.wav"}, "unknown option -", true},
      {{"--rate", "44100.5", "out.wav"},
       "--rate: cannot read '44100.5'; give a whole number",
       true},
      {{"--rate", "100", "out.wav"}, "--rate: 100 Hz is outside 1000 to 768000 Hz", true},
      {{"--tail", "700", "out.wav"}, "--tail: 700 s is outside 0 to 600 s", true},
      {{"--tail", "forever", "out.wav"}, "--tail: cannot read 'forever'", true},
      {{"--block", "64.5", "out.wav"}, "--block: cannot read '64.5'", true},
      {{"--block", "0", "out.wav"}, "--block: 0 samples is outside 1 to 16384", true},
      {{"--preset", "init", "--preset", "cont_garage", "out.wav"}, "--preset is given twice", true},
      {{"--state", continental, "--state", continental, "out.wav"}, "--state is given twice", true},
      {{"--model", "compact", "--model", "compact", "out.wav"}, "--model is given twice", true},
      {{"--preset", "cont_garage", "--state", continental, "out.wav"},
       "--preset and --state each give a whole sound",
       true},
      {{"--set", "gain=-6", "--set", "gain=-3", "out.wav"}, "--set gain is given twice", true},
      {{"--set", "tuning", "out.wav"}, "--set takes ID=TEXT", true},
      {{"--model", "hammond", "out.wav"}, "choose continental or compact", true},
      {{"out.wav", "--tail"}, "--tail needs a value", true},
      {{"song.mid", "song.mid", "out.wav"}, "too many file names (3)", true},
      {{"--float"}, "no output file given", true},
      {{"--set", "tuning=9999", "out.wav"}, "tuning: 9999 Hz is outside 415.0 to 466.0 Hz", false},
      {{"--set", "slider_2=9", "out.wav"}, "slider_2: 9 is outside 0.0 to 8.0", false},
      {{"--set", "octave=7", "out.wav"}, "octave: 7 is outside -2 to 2", false},
      {{"--set", "gain=-inf", "out.wav"}, "gain: -inf dB is outside -60.00 to 12.00 dB", false},
      // A number typed alone is shown in the unit the parameter reads it in, whether the unit is
      // the parameter's own or written by its texts, and a text with a unit is shown as typed.
      {{"--set", "fx_filter_cutoff=19", "out.wav"},
       "fx_filter_cutoff: 19 Hz is outside 20 Hz to 20.0 kHz",
       false},
      {{"--set", "fx_eq_hfreq=20000", "out.wav"},
       "fx_eq_hfreq: 20000 Hz is outside 1.0 kHz to 16.0 kHz",
       false},
      {{"--set", "fx_filter_cutoff=25k", "out.wav"}, "fx_filter_cutoff: 25k is outside", false},
      {{"--set", "low_cut=500", "out.wav"}, "low_cut: 500 Hz is outside Off to 400 Hz", false},
      {{"--set", "oct_tone=70", "out.wav"}, "oct_tone: 70x is outside Off to 64.0x", false},
      {{"--set", "fx_reverb_pre=300", "out.wav"},
       "fx_reverb_pre: 300 ms is outside 0 to 250 ms",
       false},
      {{"--set", "gain=50%", "out.wav"},
       "gain: cannot read '50%'; give a value such as 0.00 dB",
       false},
      {{"--set", "fx_delay_time=500ms", "out.wav"}, "such as 0.300 s", false},
      {{"--set", "mod_src_1=mod_wheel", "out.wav"}, "choose one of Env 1, Env 2,", false},
      {{"--set", "vib_on=maybe", "out.wav"},
       "vib_on: cannot read 'maybe'; choose one of Off, On",
       false},
      {{"--set", "preset=cont_garage", "out.wav"},
       "chosen with --preset, e.g. --preset cont_garage",
       false},
      {{"--set", "no_such_param=1", "out.wav"},
       "unknown parameter no_such_param (--set list",
       false},
      {{"--preset", "cont_nowhere", "out.wav"},
       "unknown preset cont_nowhere (--preset list",
       false},
      {{"--model", "compact", "--preset", "cont_garage", "out.wav"},
       "--model compact clashes with preset cont_garage, which plays the Continental",
       false},
      {{"--model", "compact", "--state", continental, "out.wav"},
       "--model compact clashes with the state continental.json",
       false},
      {{"--model", "continental", "--set", "model=compact", "song.mid", "out.wav"},
       "--model continental clashes with --set model, which plays the Compact",
       false},
  };
  for (const Case& c : cases) {
    std::string command;
    for (const std::string& arg : c.args) command += arg + " ";
    SCOPED_TRACE(command);
    const Finished run = render(c.args);
    // Status 2 stands for refused input. A plug-in that loads and then fails gives 1, as the last
    // test checks.
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    const std::vector<std::string> lines = lines_of(run.err);
    // Has to be an ASSERT, since the checks below read lines[0].
    ASSERT_EQ(lines.size(), 1u) << run.err;
    // rfind with position 0 can match only at the very start, so this is a starts-with test.
    EXPECT_EQ(lines[0].rfind("quarvent-render: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(c.message), std::string::npos) << lines[0];
    // Compared as a bool, so the hint must be absent where points_to_help is false, not merely
    // present where it is true.
    EXPECT_EQ(lines[0].ends_with(" (see --help)"), c.points_to_help) << lines[0];
    // Besides the output and its partial file, this looks for "-x" and "-v": a mistyped option
    // taken for a file name would have left one of those.
    for (const char* left : {"out.wav", "-x", "-v", "out.wav.partial"}) {
      EXPECT_FALSE(fs::exists(dir_ / left)) << left;
    }
  }
}

TEST_F(RenderCommandLine, TextsAtTheEdgesOfARangeAndInOtherSpellingsAreAccepted) {
  // The first list gives bare numbers at range ends: 415 is the bottom of 415.0 to 466.0 Hz, 12
  // the top for gain, 8 the top for slider_2 and -2 the bottom for octave. The others vary the
  // spelling: units with and without a space, "1k", and choices in a different letter case.
  const std::vector<std::string> cases[] = {
      {"tuning=415", "gain=12", "slider_2=8", "octave=-2"},
      {"tuning=466 Hz", "gain=-60", "fx_filter_cutoff=1k", "fx_delay_time=0.5 s"},
      {"gain=-6dB", "mod_src_1=Mod wheel", "vib_on=on", "low_cut=off"},
  };
  for (const std::vector<std::string>& settings : cases) {
    std::vector<std::string> args{"--tail", "0", "song.mid", "out.wav"};
    // Inserting at the front reverses the order of the settings. That is harmless here because no
    // id occurs twice within a list, which the tool would refuse.
    for (const std::string& setting : settings) args.insert(args.begin(), {"--set", setting});
    SCOPED_TRACE(settings.front());
    const Finished run = render(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(read_samples(dir_ / "out.wav").empty());
  }
}

TEST_F(RenderCommandLine, DoubleDashEndsTheOptions) {
  // Without "--" a leading dash makes an argument an option, and "-out.wav" would be refused as
  // "-x" is in the first test.
  const Finished run = render({"--tail", "0", "--", "song.mid", "-out.wav"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(read_samples(dir_ / "-out.wav").empty());
}

TEST_F(RenderCommandLine, PresetListPrintsEachPresetOnALineAndEachOnePlays) {
  const Finished run = render({"--preset", "list"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::vector<std::string> lines = lines_of(run.out);
  // Adding or removing a preset means changing this number and the one in the test of both lists.
  // It is an ASSERT because lines[0] is read next.
  ASSERT_EQ(lines.size(), 51u) << run.out;
  // Only the two ends of the line are compared, which leaves the width of the padding between id
  // and name free.
  EXPECT_EQ(lines[0].substr(0, 4), "init");
  EXPECT_EQ(lines[0].substr(lines[0].size() - 4), "Init");
  EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                         [](const std::string& line) {
                           // The space after the id keeps a longer id with the same beginning from
                           // matching.
                           return line.rfind("cont_doors_riff ", 0) == 0 &&
                                  line.ends_with(" Doors Riff");
                         }),
            lines.end());
  for (const std::string& line : lines) {
    // If a line held no space, find would give npos and the id would be the whole line. The size
    // check below would then fail, since it asks for at least three characters beyond the id.
    const std::string id = line.substr(0, line.find(' '));
    SCOPED_TRACE(id);
    EXPECT_GT(line.size(), id.size() + 2);  // a name follows the id
    const Finished played = render({"--preset", id, "--tail", "0", "song.mid", "out.wav"});
    EXPECT_EQ(played.status, 0) << played.err;
  }
}

TEST_F(RenderCommandLine, ListsWriteNoFileWhateverElseIsGiven) {
  const Finished run = render({"--set", "list", "--preset", "list", "song.mid", "out.wav"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Asking for one list does not suppress the other: 51 presets and 146 parameters make 197 lines.
  EXPECT_EQ(lines_of(run.out).size(), 51u + 146u);
  EXPECT_FALSE(fs::exists(dir_ / "out.wav"));
}

// Every line gives the id, the name, what the parameter takes and an example: the example, and
// each end of a range or the last choice, are then accepted by --set.
TEST_F(RenderCommandLine, SetListNamesEveryParameterWithTextsThatSetAccepts) {
  const Finished run = render({"--set", "list"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = lines_of(run.out);
  ASSERT_EQ(lines.size(), 146u) << run.out;
  std::vector<std::string> examples;
  std::vector<std::string> first_ends;
  std::vector<std::string> last_ends;
  for (const std::string& line : lines) {
    const std::string id = line.substr(0, line.find(' '));
    // The preset is a parameter too, but --set refuses it and points to --preset. Its line
    // therefore has to name that option, and it adds nothing to the settings tried below.
    if (id == "preset") {
      EXPECT_NE(line.find("--preset list"), std::string::npos) << line;
      continue;
    }
    // Searched from the end, so that the last "; e.g. " on the line counts. The marker is 7
    // characters long, hence the + 7 that skips it.
    const std::size_t example_at = line.rfind("; e.g. ");
    ASSERT_NE(example_at, std::string::npos) << line;
    examples.push_back(id + "=" + line.substr(example_at + 7));
    // Columns are padded with spaces; a name holds no two in a row.
    const std::size_t name_at = line.find_first_not_of(' ', id.size());
    // For "tuning  Tuning  415.0 to 466.0 Hz; e.g. 440.0 Hz" the name starts at 8, the next double
    // space is at 14 and this column starts at 16. Searching for two spaces lets names such as
    // "Mod wheel" keep their single ones.
    const std::size_t takes_at = line.find_first_not_of(' ', line.find("  ", name_at));
    const std::string takes = line.substr(takes_at, example_at - takes_at);
    // " to " marks a range. "415.0 to 466.0 Hz" splits into "415.0" and "466.0 Hz", so the lower
    // end may be tried without its unit and the upper end with it.
    const std::size_t to = takes.find(" to ");
    if (to != std::string::npos) {
      first_ends.push_back(id + "=" + takes.substr(0, to));
      last_ends.push_back(id + "=" + takes.substr(to + 4));
    } else {
      // No range means a list of choices, and the text after the last comma is taken: "Slow, Fast"
      // gives "Fast".
      last_ends.push_back(id + "=" + takes.substr(takes.rfind(", ") + 2));
    }
  }
  // Fixed samples, so that the list is checked against known texts and not only against itself.
  // The name and the range of tuning are separate rows because the padding between them is not
  // pinned down.
  const struct {
    const char* id;
    std::string line_part;
  } known[] = {
      {"tuning", "Tuning"},
      {"tuning", "415.0 to 466.0 Hz; e.g. 440.0 Hz"},
      {"gain", "-60.00 to 12.00 dB; e.g. 0.00 dB"},
      {"fx_rotary_speed", "Slow, Fast"},
      {"mod_src_1", "Mod wheel"},
  };
  for (const auto& k : known) {
    SCOPED_TRACE(k.line_part);
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [&](const std::string& line) {
                             return line.rfind(std::string(k.id) + " ", 0) == 0 &&
                                    line.find(k.line_part) != std::string::npos;
                           }),
              lines.end());
  }
  // Each group goes into a single render, with one setting per listed parameter, so the tool must
  // accept them all together. If one is refused, the printed error tells which.
  for (const std::vector<std::string>* settings : {&examples, &first_ends, &last_ends}) {
    std::vector<std::string> args{"--float", "--tail", "0", "song.mid", "out.wav"};
    for (const std::string& setting : *settings) args.insert(args.begin(), {"--set", setting});
    SCOPED_TRACE(settings->front());
    const Finished set = render(args);
    EXPECT_EQ(set.status, 0) << set.err;
  }
}

// A sound given by --set and the same sound given by a saved state: the same samples, from the
// first one on (a value sent while playing would glide in over tens of milliseconds).
TEST_F(RenderCommandLine, SoundFromSetIsTheSoundFromAStateFromTheFirstSample) {
  struct Case {
    std::vector<std::string> settings;
    std::string state_params;
    std::vector<std::string> both;  // options given to both renders
  };
  // The texts are in the units a user types, while a state holds the stored value. Gain is the
  // case where they differ: -11.2 dB is 10^(-11.2 / 20), about 0.27542 as a linear factor. The
  // type key follows the parameter: f32, i32, bool or string.
  const Case cases[] = {
      {{"gain=-11.2"}, R"("gain":{"f32":0.2754228711128235})", {}},
      {{"tuning=442", "click=0", "fx_reverb_mix=0.5"},
       R"("tuning":{"f32":442.0},"click":{"f32":0.0},"fx_reverb_mix":{"f32":0.5})",
       {}},
      {{"model=compact", "tab_1=on", "octave=1"},
       R"("model":{"string":"compact"},"tab_1":{"bool":true},"octave":{"i32":1})",
       {}},
      // A state that names no model keeps --model's.
      {{"slider_3=8"}, R"("slider_3":{"f32":8.0})", {"--model", "compact"}},
  };
  // The baseline without settings. It shows later that each case really altered the sound.
  const Finished plain = render({"--float", "--tail", "0.25", "song.mid", "plain.wav"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  const std::vector<float> untouched = read_samples(dir_ / "plain.wav");
  // Counts floats, not frames: 240 stereo frames are 480 interleaved values, and 240 frames last 5
  // ms at 48000 frames a second.
  constexpr std::size_t k_first_5ms = 2 * 240;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings.front());
    std::vector<std::string> args{"--float", "--tail", "0.25", "song.mid", "set.wav"};
    for (const std::string& setting : c.settings) args.insert(args.begin(), {"--set", setting});
    // The shared options go to both renders. In the slider_3 case the two can agree only if
    // loading the state leaves the model at compact.
    args.insert(args.begin(), c.both.begin(), c.both.end());
    const Finished set = render(args);
    ASSERT_EQ(set.status, 0) << set.err;
    const std::string state = write_state("state.json", c.state_params);
    std::vector<std::string> state_args{"--float", "--tail",   "0.25",     "--state",
                                        state,     "song.mid", "state.wav"};
    state_args.insert(state_args.begin(), c.both.begin(), c.both.end());
    const Finished restored = render(state_args);
    ASSERT_EQ(restored.status, 0) << restored.err;

    const std::vector<float> from_set = read_samples(dir_ / "set.wav");
    const std::vector<float> from_state = read_samples(dir_ / "state.wav");
    // Settings must not change the length of the render, only its content.
    ASSERT_EQ(from_set.size(), untouched.size());
    // Needed before the comparison below: std::mismatch with three iterators reads as many values
    // from the second range as the first one holds, and would run past a shorter one.
    ASSERT_EQ(from_set.size(), from_state.size());
    // Exact equality with no tolerance. A value that glided in on one side only would show up as
    // an early first difference.
    const auto differ = std::mismatch(from_set.begin(), from_set.end(), from_state.begin());
    EXPECT_EQ(differ.first, from_set.end())
        << "first differs at sample " << (differ.first - from_set.begin()) / 2;
    // The sound changed the start of the render, so the comparison above means something.
    EXPECT_NE(peak_of(from_set, k_first_5ms), peak_of(untouched, k_first_5ms));
  }
}

TEST_F(RenderCommandLine, ModelChoosesTheOrganForAMidiFileToo) {
  const Finished model =
      render({"--float", "--tail", "0", "--model", "compact", "song.mid", "model.wav"});
  const Finished set =
      render({"--float", "--tail", "0", "--set", "model=compact", "song.mid", "set.wav"});
  const Finished plain = render({"--float", "--tail", "0", "song.mid", "plain.wav"});
  ASSERT_EQ(model.status, 0) << model.err;
  ASSERT_EQ(set.status, 0) << set.err;
  ASSERT_EQ(plain.status, 0) << plain.err;
  // The two ways of choosing the model must agree in length and in each sample. The difference
  // from the plain render shows that compact is not simply the default.
  const std::vector<float> compact = read_samples(dir_ / "model.wav");
  EXPECT_EQ(compact, read_samples(dir_ / "set.wav"));
  EXPECT_NE(compact, read_samples(dir_ / "plain.wav"));
}

TEST_F(RenderCommandLine, PluginNamedWithoutASlashIsTheFileInTheWorkingDirectory) {
  // The tests from here on call tool_run::run directly, because render() would add a --plugin of
  // its own.
  fs::copy_file(QUARVENT_CLAP_PATH, dir_ / "organ.clap");
  // dlopen searches the library path for a name without a slash and does not look in the working
  // directory by itself, so this passes only if the tool turns the name into a path first.
  const Finished local =
      tool_run::run({"--plugin", "organ.clap", "--tail", "0", "song.mid", "out.wav"}, dir_);
  EXPECT_EQ(local.status, 0) << local.err;
  // A bare library name is not looked up on the library path either.
  const Finished library = tool_run::run({"--plugin", "libc.so.6", "song.mid", "other.wav"}, dir_);
  // The system loader would find libc.so.6 by its bare name. Being refused as a missing file shows
  // that only the working directory was considered.
  EXPECT_EQ(library.status, 2);
  EXPECT_EQ(library.err,
            "quarvent-render: cannot load plug-in libc.so.6: cannot open shared object file: No "
            "such file or directory\n");
  EXPECT_FALSE(fs::exists(dir_ / "other.wav"));
}

// The loader's reason after the plug-in's name, which its text would repeat. A file that cannot be
// loaded is refused as any other input is.
TEST_F(RenderCommandLine, PluginThatCannotLoadIsNamedOnceWithTheReason) {
  fs::create_directory(dir_ / "folder.clap");
  std::ofstream(dir_ / "empty.clap");
  // The length matters: 100 bytes are more than an ELF header takes, so the loader gets as far as
  // checking the content. The empty file above stops earlier, with "file too short".
  std::ofstream(dir_ / "text.clap") << std::string(100, 'x');
  // Absolute paths are mixed with bare names in the cases, as the loader's own text would repeat
  // the path it was given.
  const std::string d = dir_.string() + "/";
  struct Case {
    // Serves both as the argument and as the name expected in the message, so the tool must echo
    // it as typed: "folder.clap", not "./folder.clap".
    std::string plugin;
    std::string reason;
  };
  const Case cases[] = {
      {"/tmp", "cannot read file data: Is a directory"},
      {"folder.clap", "cannot read file data: Is a directory"},  // loaded as ./folder.clap
      {d + "missing.clap", "cannot open shared object file: No such file or directory"},
      {d + "empty.clap", "file too short"},
      {"text.clap", "invalid ELF header"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plugin);
    const Finished result = tool_run::run({"--plugin", c.plugin, "song.mid", "out.wav"}, dir_);
    EXPECT_EQ(result.status, 2);
    // The whole of standard error is compared, final newline included, so a second mention of the
    // path or an extra line fails.
    EXPECT_EQ(result.err,
              "quarvent-render: cannot load plug-in " + c.plugin + ": " + c.reason + "\n");
    EXPECT_FALSE(fs::exists(dir_ / "out.wav"));
  }
}

// A library without a CLAP entry is no plug-in, refused as an input is; a plug-in that loads and
// then fails, its entry refusing or holding no plug-in, is a failure.
TEST_F(RenderCommandLine, PluginThatIsNoneIsRefusedAndOneThatFailsIsAFailure) {
  Dl_info library{};
  // Asks the loader which file puts came from. That gives a real shared library that loads but has
  // no clap_entry, without fixing its path here. dladdr returns 0 on failure, and dli_fname is
  // used in the cases below.
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&std::puts), &library), 0);
  const std::string stand_in = QUARVENT_STAND_IN_PATH;
  struct Case {
    std::string plugin;
    const char* mode;  // QUARVENT_STAND_IN
    int status;
    std::string message;
  };
  const Case cases[] = {
      {library.dli_fname, "", 2, std::string("no clap_entry in ") + library.dli_fname},
      {stand_in, "refuse", 1, "clap_entry init failed for " + stand_in},
      {stand_in, "empty", 1, "no plug-in factory in " + stand_in},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    tool_run::Launch launch;
    launch.environment = {std::string("QUARVENT_STAND_IN=") + c.mode};
    const Finished result =
        tool_run::run({"--plugin", c.plugin, "song.mid", "out.wav"}, dir_, launch);
    // Kept apart from the status check, so that a process ended by a signal is not mistaken for
    // one that reported its failure.
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.err, "quarvent-render: " + c.message + "\n");
    // Counts the directory's entries instead of looking for given names, so a leftover file under
    // any name is caught.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1)
        << "only song.mid";
  }
}

}  // namespace
