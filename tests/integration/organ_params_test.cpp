// Loads private copies of the built Quarvent.clap through clap_entry and checks the
// parameter list, value texts, saved state and field reports of the real plug-in.

#include "clap_test_host.hpp"
#include "plugin_library.hpp"
#include "plugkit/param_map.hpp"
#include "support/organ_param_table.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace integration {
namespace {

using quarvent::test_support::k_organ_param_rows;
using quarvent::test_support::ParamRow;

constexpr const char* k_plugin_id = "com.morvantis.quarvent";
// Picks the report lines out of the log and also forms part of the record text that the trace test
// expects.
constexpr std::string_view k_field_report = "Unknown serialized field name: ";

// A copy of the binary under its own name, so that it gets its own logger, set up from
// the environment at clap_entry init.
class PrivateClapBinary {
 public:
  // The directory name holds the process id, so test processes running at the same time do not
  // share files. The name given here is used for the directory, the binary and the log, so two
  // copies alive in one process need different names.
  PrivateClapBinary(const std::string& name, const char* log_level)
      : dir_(std::filesystem::temp_directory_path() /
             ("quarvent-" + name + "-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(dir_);
    path_ = (dir_ / (name + ".clap")).string();
    log_path_ = (dir_ / (name + ".log")).string();
    std::filesystem::copy_file(QUARVENT_CLAP_PATH, path_,
                               std::filesystem::copy_options::overwrite_existing);
    ::setenv("QUARVENT_LOG", log_path_.c_str(), 1);
    ::setenv("QUARVENT_LOG_LEVEL", log_level, 1);
    // Both log variables must be set before this point, since the copy reads them during init
    // below. They stay set afterwards, and the next copy made in this process overwrites them.
    library_ = std::make_unique<PluginLibrary>(path_);
    // A failed load or init leaves the constructor early with factory_ still null, which is how a
    // caller can tell.
    if (!library_->is_open()) return;
    entry_ = static_cast<const clap_plugin_entry_t*>(library_->symbol("clap_entry"));
    if (entry_ == nullptr || !entry_->init(path_.c_str())) return;
    factory_ =
        static_cast<const clap_plugin_factory_t*>(entry_->get_factory(CLAP_PLUGIN_FACTORY_ID));
  }
  ~PrivateClapBinary() {
    // entry_ points into the loaded library, so deinit has to run before the unload.
    if (entry_ != nullptr) entry_->deinit();
    library_.reset();  // unloading joins the copy's log writer
    // The overload with an error code does not throw, so a directory that cannot be removed does
    // not end the test run from a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  const clap_plugin_factory_t* factory() const noexcept { return factory_; }
  // The log file's lines that report a field, waiting up to `patience` for `expected`.
  std::vector<std::string> field_reports(std::size_t expected,
                                         std::chrono::milliseconds patience) const {
    const auto until = std::chrono::steady_clock::now() + patience;
    std::vector<std::string> lines;
    // Another thread writes the log, so the file is read again from its start on each pass, at
    // least once, with a pause of 10 ms. Clearing the list first keeps a line from being counted
    // twice. When time runs out, the lines found so far are returned, and the caller has to check
    // their number.
    do {
      lines.clear();
      std::ifstream in(log_path_);
      for (std::string line; std::getline(in, line);) {
        if (line.find(k_field_report) != std::string::npos) lines.push_back(line);
      }
      // With an expected count of 0 this exit is never taken, so the full patience passes before
      // an empty result is returned. That gives a late, unwanted line time to appear.
      if (lines.size() >= expected && expected > 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < until);
    return lines;
  }

 private:
  std::filesystem::path dir_;
  std::string path_;
  std::string log_path_;
  std::unique_ptr<PluginLibrary> library_;
  const clap_plugin_entry_t* entry_ = nullptr;
  const clap_plugin_factory_t* factory_ = nullptr;
};

// Owns one plug-in from creation to destroy, hence no copying. It must be gone before its binary
// is unloaded and before its host is destroyed; the tests get this by declaring it after the
// binary and by keeping the host in the fixture.
class Instance {
 public:
  Instance(const clap_plugin_factory_t* factory, const ClapTestHost& host)
      : plugin_(factory->create_plugin(factory, host.host(), k_plugin_id)) {
    // CLAP allows extension queries only once init is done. If init fails, both extension pointers
    // stay null and ready() is false, while plugin_ stays set so that the destructor still
    // destroys it.
    if (plugin_ == nullptr || !plugin_->init(plugin_)) return;
    params_ =
        static_cast<const clap_plugin_params_t*>(plugin_->get_extension(plugin_, CLAP_EXT_PARAMS));
    state_ =
        static_cast<const clap_plugin_state_t*>(plugin_->get_extension(plugin_, CLAP_EXT_STATE));
  }
  ~Instance() {
    if (plugin_ != nullptr) plugin_->destroy(plugin_);
  }
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  bool ready() const noexcept { return params_ != nullptr && state_ != nullptr; }
  std::vector<clap_param_info_t> infos() const {
    // The entries start zeroed, and get_info's result is not checked; an entry it leaves untouched
    // would show up as a mismatch in the test.
    std::vector<clap_param_info_t> all(params_->count(plugin_));
    for (std::uint32_t i = 0; i < all.size(); ++i) params_->get_info(plugin_, i, &all[i]);
    return all;
  }
  // Takes the value in host units, 0..1 for floats and the index for stepped parameters. An empty
  // result means that the plug-in refused the conversion, which differs from an empty text.
  std::optional<std::string> text(std::string_view id, double value) const {
    char display[256] = {};
    if (!params_->value_to_text(plugin_, plugkit::host_param_id(id), value, display,
                                sizeof display)) {
      return std::nullopt;
    }
    return std::string(display);
  }
  std::optional<double> parse(std::string_view id, const std::string& text) const {
    double value = 0.0;
    if (!params_->text_to_value(plugin_, plugkit::host_param_id(id), text.c_str(), &value)) {
      return std::nullopt;
    }
    return value;
  }
  std::string save() const {
    MemoryStream stream;
    // A non-fatal check, because gtest's ASSERT macros need a function that returns void. A failed
    // save therefore still returns whatever was written.
    EXPECT_TRUE(state_->save(plugin_, stream.output()));
    return stream.text();
  }
  bool load(const std::string& text) const {
    MemoryStream stream(text);
    return state_->load(plugin_, stream.input());
  }

 private:
  const clap_plugin_t* plugin_ = nullptr;
  const clap_plugin_params_t* params_ = nullptr;
  const clap_plugin_state_t* state_ = nullptr;
};

// Maps a plain default to the host's 0..1 range: the position within min..max, raised to the skew.
// A default of 25 in 0..100 with skew 0.5 gives 0.25 to the power 0.5, which is 0.5.
double normalized_default(const ParamRow& row) {
  return std::pow((row.default_plain - row.min) / (row.max - row.min), row.skew);
}

// The tests share one loaded binary that logs at trace level, while each test has its own host and
// makes its own instances. Parameter values therefore do not carry over between tests, but the log
// does.
class OrganClapTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { binary_ = new PrivateClapBinary("QuarventTrace", "trace"); }
  static void TearDownTestSuite() {
    delete binary_;
    binary_ = nullptr;
  }

  std::unique_ptr<Instance> instance(const PrivateClapBinary& binary) {
    EXPECT_NE(binary.factory(), nullptr);
    auto made = std::make_unique<Instance>(binary.factory(), host_);
    EXPECT_TRUE(made->ready());
    return made;
  }

  static inline PrivateClapBinary* binary_ = nullptr;
  ClapTestHost host_;
};

TEST_F(OrganClapTest, HostsSeeEveryParameterInMapOrder) {
  const auto made = instance(*binary_);
  const std::vector<clap_param_info_t> infos = made->infos();
  // Fatal, because the loop below uses one index for both the host's list and the table.
  ASSERT_EQ(infos.size(), 146u);
  for (std::size_t i = 0; i < infos.size(); ++i) {
    const ParamRow& row = k_organ_param_rows[i];
    const clap_param_info_t& info = infos[i];
    SCOPED_TRACE(row.id);
    EXPECT_EQ(info.id, plugkit::host_param_id(row.id));
    EXPECT_STREQ(info.name, row.name);
    EXPECT_STREQ(info.module, row.group);
    // Automation and modulation go together: a row that is not Automatable must show neither flag.
    const bool automatable = row.host == ParamRow::Host::Automatable;
    EXPECT_EQ((info.flags & CLAP_PARAM_IS_AUTOMATABLE) != 0, automatable);
    EXPECT_EQ((info.flags & CLAP_PARAM_IS_MODULATABLE) != 0, automatable);
    EXPECT_EQ((info.flags & CLAP_PARAM_IS_HIDDEN) != 0, row.host == ParamRow::Host::Hidden);
    EXPECT_EQ(info.min_value, 0.0);
    if (row.kind == ParamRow::Kind::Float) {
      EXPECT_EQ(info.flags & CLAP_PARAM_IS_STEPPED, 0u);
      EXPECT_EQ(info.max_value, 1.0);
      // Floats pass through pow, so they are compared with a tolerance. Stepped values below are
      // whole numbers and must match exactly.
      EXPECT_NEAR(info.default_value, normalized_default(row), 1e-6);
    } else {
      EXPECT_NE(info.flags & CLAP_PARAM_IS_STEPPED, 0u);
      // Stepped parameters are shifted so that the host counts from 0. An octave of -2 is host
      // value 0, and an octave of 2 is host value 4.
      EXPECT_EQ(info.max_value, row.max - row.min);
      EXPECT_EQ(info.default_value, row.default_plain - row.min);
    }
  }
}

TEST_F(OrganClapTest, ValueTexts) {
  struct Case {
    const char* id;
    double plain;  // the plain value for floats, the index for stepped parameters
    const char* text;
  };
  // Many rows sit on an edge of the formatting. A cutoff of 999.4 rounds to 999 Hz, but 999.6
  // would round to 1000 and so moves to kHz. Gain is a linear factor: 20 * log10(0.0630957) is -24
  // dB. A bias of -0.001 rounds to zero and must lose its minus sign.
  const Case cases[] = {
      {"low_cut", 19.9, "Off"},
      {"low_cut", 100.0, "100 Hz"},
      {"oct_tone", 0.04, "Off"},
      {"oct_tone", 4.0, "4.0x"},
      {"gain", 0.0630957, "-24.00 dB"},
      {"gain", 0.001, "-60.00 dB"},
      {"gain", 3.9810717, "12.00 dB"},
      {"flute_hz", 2030.0, "2030 Hz"},
      {"vib_depth", 6.8, "6.8 ct"},
      {"c_sharp_shift", 1.25, "1.25 x"},
      {"octave", 0, "-2"},
      {"octave", 4, "2"},
      {"model", 1, "Compact"},
      {"bass_level", 1, "Mf"},
      {"preset", 17, "Surf"},
      {"tab_2", 1, "On"},
      {"fx_chorus_tone", 20000.0, "Off"},
      {"fx_chorus_tone", 19999.0, "20.0 kHz"},
      {"fx_eq_lcut", 20.0, "Off"},
      {"fx_eq_hcut", 20000.0, "Off"},
      {"fx_filter_cutoff", 999.4, "999 Hz"},
      {"fx_filter_cutoff", 999.6, "1.0 kHz"},
      {"fx_reverb_pre", 0.0126, "13 ms"},
      {"fx_dist_bias", -0.001, "0.00"},
      {"fx_dist_pres", 6.0, "6.00 dB"},
      {"fx_delay_time", 0.5, "0.500 s"},
      {"fx_chorus_phase", 90.0, "90.00°"},
      {"fx_delay_type", 1, "Ping-Pong"},
      {"fx_delay_type", 3, "BBD"},
      {"fx_chorus_shape", 1, "Triangle"},
      {"fx_chorus_sync", 0, "Hz"},
      {"fx_delay_sync", 5, "1/4"},
      {"mod_via_1", 0, "\u2014"},
      {"mod_via_1", 1, "Env 1"},
      {"mod_dst_2", 3, "FxFilterCutoff"},
      {"mod_amt_1", -0.5, "-0.50"},
  };
  const auto made = instance(*binary_);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " " + c.text);
    const ParamRow* row = nullptr;
    for (const ParamRow& r : k_organ_param_rows) {
      if (std::string_view(r.id) == c.id) row = &r;
    }
    ASSERT_NE(row, nullptr);
    // Float cases are written as plain values for reading, so they go through the same skew
    // formula as normalized_default(). Stepped cases already hold the index.
    const double value = row->kind == ParamRow::Kind::Float
                             ? std::pow((c.plain - row->min) / (row->max - row->min), row->skew)
                             : c.plain;
    // The result is an optional, so a refused conversion fails the comparison instead of passing
    // as empty text.
    EXPECT_EQ(made->text(c.id, value), c.text);
  }
}

TEST_F(OrganClapTest, TextsTypedByThePlayer) {
  struct Case {
    const char* id;
    const char* text;
    double value;  // host value: normalised for floats, the index for stepped ones
  };
  // Typed text is looser than displayed text: case, the unit, the space before it and the hyphen
  // in Ping-Pong may differ or be left out. "Off" lies at opposite ends for the two filters here,
  // at 1.0 for fx_chorus_tone and at 0.0 for low_cut.
  const Case cases[] = {
      {"gain", "-inf", 0.0},
      {"gain", "12", 1.0},
      {"fx_chorus_tone", "OFF", 1.0},
      {"fx_reverb_pre", "40ms", 0.16},
      {"fx_delay_type", "pingpong", 1.0},
      {"low_cut", "off", 0.0},
  };
  const auto made = instance(*binary_);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " " + c.text);
    const std::optional<double> value = made->parse(c.id, c.text);
    ASSERT_TRUE(value.has_value());
    EXPECT_NEAR(*value, c.value, 1e-6);
  }
}

// The enumeration ids that a fresh instance saves.
const std::map<std::string, std::string> k_default_enum_ids = {
    {"preset", "init"},           {"model", "continental"},   {"bass_level", "f"},
    {"fx_filter_mode", "lp"},     {"fx_dist_shape", "soft"},  {"fx_chorus_sync", "off"},
    {"fx_chorus_shape", "sine"},  {"fx_flanger_sync", "off"}, {"fx_flanger_shape", "sine"},
    {"fx_delay_type", "digital"}, {"fx_delay_sync", "off"},   {"fx_reverb_type", "room"},
    {"fx_rotary_speed", "slow"},  {"mod_src_1", "ped_l"},     {"mod_dst_1", "fx_rotary_speed"},
    {"mod_via_1", "none"},        {"mod_src_2", "mw"},        {"mod_dst_2", "none"},
    {"mod_via_2", "none"},
};

TEST_F(OrganClapTest, SavedStateIsTheDefaultSoundInKeyOrder) {
  using Json = nlohmann::ordered_json;
  // An ordered_json object keeps insertion order and compares it too, so filling it from the
  // sorted map makes the check below cover the key order as well as the values.
  Json params = Json::object();
  std::map<std::string, Json> sorted;
  for (const ParamRow& row : k_organ_param_rows) {
    switch (row.kind) {
      case ParamRow::Kind::Float:
        // The state writes a float's shortest decimal form, which the table's literals are.
        sorted[row.id] = {{"f32", row.default_plain}};
        break;
      case ParamRow::Kind::Int:
        sorted[row.id] = {{"i32", static_cast<int>(row.default_plain)}};
        break;
      case ParamRow::Kind::Bool:
        sorted[row.id] = {{"bool", row.default_plain != 0.0}};
        break;
      case ParamRow::Kind::Enum:
        // at() throws for an id that is not in the map, so a new enumeration parameter fails this
        // test until its default is added above.
        sorted[row.id] = {{"string", k_default_enum_ids.at(row.id)}};
        break;
    }
  }
  for (auto& [id, value] : sorted) params[id] = value;
  const Json expected = {{"version", "0.1.0"}, {"params", params}, {"fields", Json::object()}};

  const auto made = instance(*binary_);
  const std::string saved = made->save();
  // Parsing first makes this comparison independent of white space. The round trip below compares
  // the raw text.
  EXPECT_EQ(Json::parse(saved), expected);
  // Restoring the saved text into another instance saves the same text again.
  const auto other = instance(*binary_);
  ASSERT_TRUE(other->load(saved));
  EXPECT_EQ(other->save(), saved);
}

// Builds a state with no parameter values, only fields. Plain nlohmann::json sorts object keys, so
// the fields reach the plug-in in key order, not in the order the caller wrote them.
std::string state_with_fields(const nlohmann::json& fields) {
  return nlohmann::json{
      {"version", "0.1.0"}, {"params", nlohmann::json::object()}, {"fields", fields}}
      .dump();
}

TEST_F(OrganClapTest, UnknownFieldsAreTracedAndIgnored) {
  const auto made = instance(*binary_);
  const std::string before = made->save();
  ASSERT_TRUE(made->load(state_with_fields({{"abc", "1"}, {"fx_dist_tone_2", "x"}})));
  // The shared log is never cleared, so the count of nine holds only while no other test loads
  // unknown fields into this binary.
  const std::vector<std::string> reports =
      binary_->field_reports(9, std::chrono::milliseconds(3000));
  // In log order, as target and field name. The first field gives one report. The second gives
  // eight, because shorter parts of its name are reported too, and the fx target sees names
  // without their "fx_" prefix.
  const char* expected[][2] = {
      {"quarvent::params", "abc"},          {"quarvent::params", "fx_dist_tone_2"},
      {"quarvent::params", "fx_dist_tone"}, {"quarvent::params", "fx_dist_tone"},
      {"quarvent::params", "fx_dist_tone"}, {"sigwork::params::fx", "dist_tone_2"},
      {"sigwork::params::fx", "tone_2"},    {"sigwork::params::fx", "dist_tone"},
      {"sigwork::params::fx", "dist_tone"},
  };
  ASSERT_EQ(reports.size(), std::size(expected));
  for (std::size_t i = 0; i < reports.size(); ++i) {
    SCOPED_TRACE(reports[i]);
    const std::string record = std::string("TRACE ") + expected[i][0] + ": " +
                               std::string(k_field_report) + expected[i][1] +
                               " (this may not be accurate when using nested param structs)";
    // Only the end of the line is compared, so whatever the logger writes before the level does
    // not matter.
    EXPECT_TRUE(reports[i].ends_with(record)) << "expected " << record;
  }
  // The load succeeds in spite of the unknown fields, and the saved text must be the same as
  // before it.
  EXPECT_EQ(made->save(), before);
}

TEST_F(OrganClapTest, FieldsAreNotReportedWhenTraceIsOff) {
  // Needs a copy of its own, since the shared binary took its trace level when it was initialised.
  // Declared before the instance, so that the plug-in is destroyed before its library is unloaded.
  const PrivateClapBinary quiet("QuarventQuiet", "debug");
  const auto made = instance(quiet);
  ASSERT_TRUE(made->load(state_with_fields({{"abc", "1"}, {"mod_src_2", "x"}})));
  EXPECT_TRUE(quiet.field_reports(0, std::chrono::milliseconds(200)).empty());
}

}  // namespace
}  // namespace integration
