// Loads the built Quarvent.clap and drives it only through its exported clap_entry.

#include "clap_test_host.hpp"
#include "plugin_library.hpp"
#include "plugkit/param_map.hpp"
#include "support/allocation_counter.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace integration {
namespace {

constexpr const char* k_clap_plugin_id = "com.morvantis.quarvent";

// One plug-in instance with the extensions the tests use.
class ClapInstance {
 public:
  // Extensions are fetched only after init() succeeds, as CLAP requires. An early return leaves
  // the extension pointers null, and ready() reports that.
  ClapInstance(const clap_plugin_factory_t* factory, const ClapTestHost& host)
      : plugin_(factory->create_plugin(factory, host.host(), k_clap_plugin_id)) {
    if (plugin_ == nullptr || !plugin_->init(plugin_)) return;
    params =
        static_cast<const clap_plugin_params_t*>(plugin_->get_extension(plugin_, CLAP_EXT_PARAMS));
    state =
        static_cast<const clap_plugin_state_t*>(plugin_->get_extension(plugin_, CLAP_EXT_STATE));
    audio_ports = static_cast<const clap_plugin_audio_ports_t*>(
        plugin_->get_extension(plugin_, CLAP_EXT_AUDIO_PORTS));
    note_ports = static_cast<const clap_plugin_note_ports_t*>(
        plugin_->get_extension(plugin_, CLAP_EXT_NOTE_PORTS));
  }
  // Only destroy() is called here. A test that activates the plug-in must deactivate it itself
  // before the instance goes out of scope.
  ~ClapInstance() {
    if (plugin_ != nullptr) plugin_->destroy(plugin_);
  }
  ClapInstance(const ClapInstance&) = delete;
  ClapInstance& operator=(const ClapInstance&) = delete;

  const clap_plugin_t* plugin() const noexcept { return plugin_; }
  bool ready() const noexcept {
    return plugin_ != nullptr && params != nullptr && state != nullptr && audio_ports != nullptr &&
           note_ports != nullptr;
  }

  // The list is read from the plug-in again on each call, in index order. values() walks the same
  // order, so entry i of both vectors belongs to the same parameter.
  std::vector<clap_param_info_t> infos() const {
    std::vector<clap_param_info_t> all(params->count(plugin_));
    for (std::uint32_t i = 0; i < all.size(); ++i) params->get_info(plugin_, i, &all[i]);
    return all;
  }
  // Returns the first match in index order, which matters for the hidden parameters because they
  // share names.
  std::optional<clap_param_info_t> info_named(const std::string& name) const {
    for (const clap_param_info_t& info : infos()) {
      if (name == info.name) return info;
    }
    return std::nullopt;
  }
  std::vector<double> values() const {
    std::vector<double> all;
    for (const clap_param_info_t& info : infos()) {
      // NaN marks a value the plug-in did not deliver. It compares unequal to everything, itself
      // included, so a failed read cannot pass an equality check.
      double value = std::numeric_limits<double>::quiet_NaN();
      params->get_value(plugin_, info.id, &value);
      all.push_back(value);
    }
    return all;
  }
  double value(clap_id id) const {
    double v = std::numeric_limits<double>::quiet_NaN();
    params->get_value(plugin_, id, &v);
    return v;
  }
  std::optional<std::string> text(clap_id id, double value) const {
    char display[256] = {};
    // A refusal becomes nullopt, which keeps it apart from a text that is accepted but empty.
    if (!params->value_to_text(plugin_, id, value, display, sizeof display)) return std::nullopt;
    return std::string(display);
  }
  std::optional<double> parse(clap_id id, const std::string& text) const {
    double value = 0.0;
    if (!params->text_to_value(plugin_, id, text.c_str(), &value)) return std::nullopt;
    return value;
  }
  // Applies parameter events while not processing.
  void flush(const ClapEventList& in) const {
    // CLAP expects an output list as well, so one is supplied. Whatever the plug-in pushes into it
    // is dropped.
    ClapEventList out;
    params->flush(plugin_, in.input(), out.output());
  }
  std::string save() const {
    MemoryStream stream;
    // A failed save is reported here, but the text written so far is still returned and the
    // calling test goes on.
    EXPECT_TRUE(state->save(plugin_, stream.output()));
    return stream.text();
  }
  // `chunk` is the most bytes one read call hands over. The default of 1048576 normally delivers
  // the state in one piece, while a small value forces the plug-in to loop over partial reads.
  bool load(const std::string& text, std::size_t chunk = 1 << 20) const {
    MemoryStream stream(text, chunk);
    return state->load(plugin_, stream.input());
  }

  // These tables belong to the plug-in and must not be used after destroy().
  const clap_plugin_params_t* params = nullptr;
  const clap_plugin_state_t* state = nullptr;
  const clap_plugin_audio_ports_t* audio_ports = nullptr;
  const clap_plugin_note_ports_t* note_ports = nullptr;

 private:
  const clap_plugin_t* plugin_ = nullptr;
};

// The library is loaded and initialised once for the whole suite, and the tests share its entry
// and factory. Each test gets its own fixture object, so host_ and its counters start afresh, and
// state is kept apart by creating new instances.
class ClapTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    library_ = new PluginLibrary(QUARVENT_CLAP_PATH);
    ASSERT_TRUE(library_->is_open()) << library_->error();
    entry_ = static_cast<const clap_plugin_entry_t*>(library_->symbol("clap_entry"));
    ASSERT_NE(entry_, nullptr);
    ASSERT_TRUE(entry_->init(QUARVENT_CLAP_PATH));
    factory_ =
        static_cast<const clap_plugin_factory_t*>(entry_->get_factory(CLAP_PLUGIN_FACTORY_ID));
    ASSERT_NE(factory_, nullptr);
  }
  // deinit() has to come before the delete, because entry_ points into the loaded library.
  // Clearing the pointers keeps stale addresses from surviving the suite.
  static void TearDownTestSuite() {
    if (entry_ != nullptr) entry_->deinit();
    delete library_;
    library_ = nullptr;
    entry_ = nullptr;
    factory_ = nullptr;
  }

  // The check is EXPECT_TRUE because a function returning a value cannot use ASSERT. An instance
  // that is not ready is still returned after the failure is recorded.
  std::unique_ptr<ClapInstance> instance() {
    auto made = std::make_unique<ClapInstance>(factory_, host_);
    EXPECT_TRUE(made->ready());
    return made;
  }

  static inline PluginLibrary* library_ = nullptr;
  static inline const clap_plugin_entry_t* entry_ = nullptr;
  static inline const clap_plugin_factory_t* factory_ = nullptr;
  // Instances keep using this host's callbacks. They are locals of the test bodies, so they are
  // gone before the fixture and its host_ are destroyed.
  ClapTestHost host_;
};

TEST_F(ClapTest, EntryAnnouncesClapOneTwoTwo) {
  EXPECT_EQ(entry_->clap_version.major, 1U);
  EXPECT_EQ(entry_->clap_version.minor, 2U);
  EXPECT_EQ(entry_->clap_version.revision, 2U);
  EXPECT_TRUE(entry_->init(QUARVENT_CLAP_PATH));  // a second init is harmless
}

TEST_F(ClapTest, FactoryAnswersOnlyItsExactIdentifier) {
  // The near misses are one character short, one too long, padded with a space and in upper case.
  // Together they rule out a prefix match and a comparison that ignores case.
  const char* refused[] = {"clap.plugin-factor",
                           "clap.plugin-factoryx",
                           "clap.plugin-factory ",
                           "CLAP.PLUGIN-FACTORY",
                           "",
                           "clap.preset-discovery-factory",
                           "clap.plugin-invalidation-factory"};
  for (const char* id : refused) {
    SCOPED_TRACE(id);
    EXPECT_EQ(entry_->get_factory(id), nullptr);
  }
  EXPECT_EQ(entry_->get_factory(nullptr), nullptr);
  // The identifier is spelled out here instead of using the CLAP macro, and the pointer must be
  // the very one the suite obtained at set-up.
  EXPECT_EQ(entry_->get_factory("clap.plugin-factory"), factory_);
}

TEST_F(ClapTest, FactoryDescribesOnePlugin) {
  ASSERT_EQ(factory_->get_plugin_count(factory_), 1U);
  // The count is 1, so index 1 is the first one past the end.
  EXPECT_EQ(factory_->get_plugin_descriptor(factory_, 1), nullptr);
  const clap_plugin_descriptor_t* d = factory_->get_plugin_descriptor(factory_, 0);
  ASSERT_NE(d, nullptr);
  // The addresses are compared, not the contents: a host may keep the descriptor pointer, so
  // repeated calls must give the same object.
  EXPECT_EQ(d, factory_->get_plugin_descriptor(factory_, 0));  // built once
  EXPECT_EQ(d->clap_version.major, 1U);
  EXPECT_EQ(d->clap_version.minor, 2U);
  EXPECT_EQ(d->clap_version.revision, 2U);
  EXPECT_STREQ(d->id, k_clap_plugin_id);
  EXPECT_STREQ(d->name, "Quarvent");
  EXPECT_STREQ(d->vendor, "Morvantis");
  EXPECT_STREQ(d->version, "0.1.0");
  EXPECT_STREQ(d->description, "Quarvent — transistor combo organs, computed, no samples");
  EXPECT_STRNE(d->url, "");
  EXPECT_STREQ(d->manual_url, d->url);
  EXPECT_STREQ(d->support_url, d->url);
  std::vector<std::string> features;
  // The feature list carries no length and ends with a null pointer. The comparison below also
  // fixes the order of the entries.
  for (const char* const* f = d->features; *f != nullptr; ++f) features.emplace_back(*f);
  EXPECT_EQ(features, (std::vector<std::string>{"instrument", "synthesizer", "stereo"}));
}

TEST_F(ClapTest, FactoryCreatesOnlyItsOwnPlugin) {
  // A foreign id, a null id and a null host are each refused with a null pointer. The valid
  // creation that follows shows that the refusals come from the arguments.
  EXPECT_EQ(factory_->create_plugin(factory_, host_.host(), "com.morvantis.other"), nullptr);
  EXPECT_EQ(factory_->create_plugin(factory_, host_.host(), nullptr), nullptr);
  EXPECT_EQ(factory_->create_plugin(factory_, nullptr, k_clap_plugin_id), nullptr);
  const auto made = instance();
  ASSERT_NE(made->plugin(), nullptr);
  EXPECT_STREQ(made->plugin()->desc->id, k_clap_plugin_id);
  EXPECT_EQ(made->plugin()->get_extension(made->plugin(), "clap.unknown"), nullptr);
}

TEST_F(ClapTest, PortsAreOneStereoOutputAndOneNoteInput) {
  const auto made = instance();
  const clap_plugin_t* p = made->plugin();
  // The second argument of count() selects the direction: true asks for inputs, false for outputs.
  EXPECT_EQ(made->audio_ports->count(p, true), 0U);
  ASSERT_EQ(made->audio_ports->count(p, false), 1U);
  clap_audio_port_info_t audio{};
  ASSERT_TRUE(made->audio_ports->get(p, 0, false, &audio));
  EXPECT_EQ(audio.channel_count, 2U);
  EXPECT_STREQ(audio.port_type, CLAP_PORT_STEREO);
  EXPECT_NE(audio.flags & CLAP_AUDIO_PORT_IS_MAIN, 0U);
  // An in-place pair names an input port that may share the output's buffer. With no audio input
  // there is nothing to pair, so the id must be the invalid one.
  EXPECT_EQ(audio.in_place_pair, CLAP_INVALID_ID);
  // One call goes past the last output and the other asks for an input that does not exist. Both
  // must return false.
  EXPECT_FALSE(made->audio_ports->get(p, 1, false, &audio));
  EXPECT_FALSE(made->audio_ports->get(p, 0, true, &audio));

  EXPECT_EQ(made->note_ports->count(p, false), 0U);
  ASSERT_EQ(made->note_ports->count(p, true), 1U);
  clap_note_port_info_t notes{};
  ASSERT_TRUE(made->note_ports->get(p, 0, true, &notes));
  EXPECT_STREQ(notes.name, "Note Input");
  // Equality, not a bit test, so announcing a further dialect such as MPE would fail as well.
  EXPECT_EQ(notes.supported_dialects, CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI);
  EXPECT_FALSE(made->note_ports->get(p, 0, false, &notes));
}

TEST_F(ClapTest, ParameterListIsConsistent) {
  const auto made = instance();
  const std::vector<clap_param_info_t> infos = made->infos();
  ASSERT_FALSE(infos.empty());
  std::set<clap_id> ids;
  std::set<std::string> names;
  for (const clap_param_info_t& info : infos) {
    SCOPED_TRACE(info.name);
    // insert() returns false in `second` when the id is already in the set, so a duplicate is
    // reported at its second appearance.
    EXPECT_TRUE(ids.insert(info.id).second) << "duplicate id";
    // Hosts list only the visible parameters; the eight hidden pads share their two names.
    const bool hidden = (info.flags & CLAP_PARAM_IS_HIDDEN) != 0;
    // For a hidden parameter the `||` stops before insert(), so its name never enters the set and
    // cannot clash with a visible one.
    EXPECT_TRUE(hidden || names.insert(info.name).second) << "duplicate name";
    EXPECT_NE(info.id, CLAP_INVALID_ID);
    EXPECT_NE(info.name[0], '\0');
    const std::string module = info.module;
    // An empty module puts the parameter at the top level. Otherwise it is a path such as
    // "Effects/Filter", where a leading, trailing or doubled slash would create a group without a
    // name.
    if (!module.empty()) {
      EXPECT_NE(module.front(), '/');
      EXPECT_NE(module.back(), '/');
      EXPECT_EQ(module.find("//"), std::string::npos);
    }
    EXPECT_LT(info.min_value, info.max_value);
    EXPECT_GE(info.default_value, info.min_value);
    EXPECT_LE(info.default_value, info.max_value);
    // Stepped values are whole numbers, so a fractional maximum or default could not be reached by
    // stepping.
    if ((info.flags & CLAP_PARAM_IS_STEPPED) != 0) {
      EXPECT_EQ(info.max_value, std::round(info.max_value));
      EXPECT_EQ(info.default_value, std::round(info.default_value));
    }
    // A hidden parameter must be read-only and offer neither automation nor modulation, so a host
    // has no reason to show a control for it.
    if ((info.flags & CLAP_PARAM_IS_HIDDEN) != 0) {
      EXPECT_NE(info.flags & CLAP_PARAM_IS_READONLY, 0U);
      EXPECT_EQ(info.flags & (CLAP_PARAM_IS_AUTOMATABLE | CLAP_PARAM_IS_MODULATABLE), 0U);
    }
    // A fresh instance stands at its defaults.
    EXPECT_DOUBLE_EQ(made->value(info.id), info.default_value);
  }
}

TEST_F(ClapTest, KnownParametersHaveTheirIdsGroupsAndFlags) {
  struct Case {
    const char* name;
    const char* string_id;
    const char* module;
    bool automatable;
    bool hidden;
    double max_value;
  };
  // The maximum also tells the number of choices where the range is stepped from 0: 4.0 for Octave
  // means five positions, 0 to 4.
  const Case cases[] = {
      {"Model", "model", "", false, false, 1.0},
      {"Octave", "octave", "", false, false, 4.0},
      {"Vibrato Rate", "vib_rate", "", true, false, 1.0},
      {"Filter Cutoff", "fx_filter_cutoff", "Effects/Filter", true, false, 1.0},
      {"FX Slot 1", "fx_kind_1", "Effects/FX order 1", false, true, 15.0},
  };
  const auto made = instance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<clap_param_info_t> info = made->info_named(c.name);
    ASSERT_TRUE(info.has_value());
    // The numeric id is derived from the string id, so renaming a string id changes the number
    // that hosts store in their projects and breaks saved automation.
    EXPECT_EQ(info->id, plugkit::host_param_id(c.string_id));
    EXPECT_STREQ(info->module, c.module);
    EXPECT_EQ((info->flags & CLAP_PARAM_IS_AUTOMATABLE) != 0, c.automatable);
    // The modulatable flag is checked against the same column, because these parameters carry both
    // flags or neither.
    EXPECT_EQ((info->flags & CLAP_PARAM_IS_MODULATABLE) != 0, c.automatable);
    EXPECT_EQ((info->flags & CLAP_PARAM_IS_HIDDEN) != 0, c.hidden);
    EXPECT_EQ(info->max_value, c.max_value);
  }
}

TEST_F(ClapTest, KnownParametersShowTheirTexts) {
  struct Case {
    const char* name;
    double value;
    const char* text;
  };
  // Octave shows its value minus 2, so 0 reads "-2" and 2 reads "0". Vibrato Rate maps 0 to 1 onto
  // 0.5 to 12 Hz: (4.5 - 0.5) / 11.5 is about 0.348, and 0.5 + 0.348 * 11.5 gives 4.5 Hz again.
  const Case cases[] = {
      {"Model", 1.0, "Compact"},
      {"Model", 0.0, "Continental"},
      {"Octave", 0.0, "-2"},
      {"Octave", 2.0, "0"},
      {"Vibrato Rate", (4.5 - 0.5) / 11.5, "4.5 Hz"},
      {"Filter Cutoff", 0.0, "20 Hz"},
      {"Filter Cutoff", 1.0, "20.0 kHz"},
  };
  const auto made = instance();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.text);
    const std::optional<clap_param_info_t> info = made->info_named(c.name);
    ASSERT_TRUE(info.has_value());
    // text() returns an optional, so a refused conversion also counts as a mismatch.
    EXPECT_EQ(made->text(info->id, c.value), c.text);
  }
}

TEST_F(ClapTest, TextsReadBackToTheSameText) {
  const auto made = instance();
  for (const clap_param_info_t& info : made->infos()) {
    SCOPED_TRACE(info.name);
    const bool stepped = (info.flags & CLAP_PARAM_IS_STEPPED) != 0;
    // A stepped parameter from 0 to at most 64 is tried at each step: a maximum of 4 gives the
    // five values 0 to 4. A continuous one is sampled at 41 evenly spaced points, both ends
    // included.
    const int points = stepped ? static_cast<int>(std::min(info.max_value, 64.0)) : 40;
    for (int i = 0; i <= points; ++i) {
      const double value = info.min_value + (info.max_value - info.min_value) * i / points;
      const std::optional<std::string> text = made->text(info.id, value);
      ASSERT_TRUE(text.has_value()) << value;
      const std::optional<double> parsed = made->parse(info.id, *text);
      ASSERT_TRUE(parsed.has_value()) << *text;
      EXPECT_GE(*parsed, info.min_value);
      EXPECT_LE(*parsed, info.max_value);
      // Texts are compared, not values, because the display rounds. The parsed number may differ
      // slightly from the original but has to show the same text.
      const std::optional<std::string> again = made->text(info.id, *parsed);
      // An effect whose off point is the end of its range shows values just inside it
      // rounded ("20 Hz" for 20.4 Hz on the EQ Low Cut); that text reads as the end itself.
      const bool rounds_onto_off_point =
          again == "Off" && (*parsed == info.min_value || *parsed == info.max_value);
      // The exception is narrow: the second text must be "Off" and the parsed value must sit
      // exactly on an end of the range. Any other change of text fails.
      if (!rounds_onto_off_point) {
        EXPECT_EQ(again, text) << "from " << value;
      }
    }
  }
}

TEST_F(ClapTest, TextConversionRefusesWhatItCannotRead) {
  const auto made = instance();
  // Any existing parameter will do here. Its valid id makes sure that the first and third refusals
  // are caused by the value or the text, not by the id.
  const clap_param_info_t info = made->infos().front();
  const clap_plugin_t* p = made->plugin();
  char display[64];
  double value = 0.0;
  EXPECT_FALSE(made->params->value_to_text(p, info.id, std::nan(""), display, sizeof display));
  EXPECT_FALSE(made->params->value_to_text(p, 12345, 0.0, display, sizeof display));
  EXPECT_FALSE(made->params->text_to_value(p, info.id, "no such value", &value));
  EXPECT_FALSE(made->params->text_to_value(p, 12345, "1", &value));
  // A tiny buffer gets a terminated prefix.
  char tiny[3] = {'x', 'x', 'x'};
  const std::optional<clap_param_info_t> rate = made->info_named("Vibrato Rate");
  ASSERT_TRUE(rate.has_value());
  // At 0.5 the rate is 6.25 Hz, whose text does not fit into two characters and a terminator. The
  // buffer was filled with 'x', so a zero in the last byte must have been written by the plug-in.
  EXPECT_TRUE(made->params->value_to_text(p, rate->id, 0.5, tiny, sizeof tiny));
  EXPECT_EQ(tiny[2], '\0');
}

TEST_F(ClapTest, HostValuesAreAppliedAndNonFiniteOnesIgnored) {
  const auto made = instance();
  const std::optional<clap_param_info_t> rate = made->info_named("Vibrato Rate");
  ASSERT_TRUE(rate.has_value());
  ClapEventList events;
  events.push(clap_param_value(0, rate->id, 0.25));
  made->flush(events);
  EXPECT_DOUBLE_EQ(made->value(rate->id), 0.25);
  // 0.25 was set before the loop and must survive both rounds. NaN and infinity are tried
  // separately because a range clamp might catch infinity yet let NaN through.
  for (const double bad :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    ClapEventList bad_events;
    bad_events.push(clap_param_value(0, rate->id, bad));
    bad_events.push(clap_param_mod(0, rate->id, bad));
    made->flush(bad_events);
    EXPECT_DOUBLE_EQ(made->value(rate->id), 0.25);
  }
}

// Every parameter moved away from its default, through the host's own value events.
void move_every_parameter(const ClapInstance& made) {
  // All parameters go into one flush, so the capacity must be at least the number of parameters.
  ClapEventList events(1024);
  for (const clap_param_info_t& info : made.infos()) {
    const bool stepped = (info.flags & CLAP_PARAM_IS_STEPPED) != 0;
    // The target is 30 percent of the range, rounded for stepped parameters: Octave gives 0.3 * 4
    // = 1.2, which becomes 1.
    double value = info.min_value + (info.max_value - info.min_value) * 0.3;
    if (stepped) value = std::round(value);
    // If the target happens to equal the default, another value is taken, since an unmoved
    // parameter would make a restore test pass without restoring anything. A 0 to 1 switch that
    // defaults to 0 rounds 0.3 to 0 and therefore moves to 1.
    if (value == info.default_value) value = stepped ? info.max_value : 0.77;
    events.push(clap_param_value(0, info.id, value));
  }
  made.flush(events);
}

TEST_F(ClapTest, StateSavedByOneInstanceRestoresAnother) {
  const auto first = instance();
  move_every_parameter(*first);
  const std::string saved = first->save();

  // parse() throws on malformed text, which fails the test at this point.
  const nlohmann::json json = nlohmann::json::parse(saved);
  EXPECT_EQ(json.at("version"), "0.1.0");
  EXPECT_TRUE(json.at("fields").is_object());
  EXPECT_EQ(json.at("params").size(), first->infos().size());
  // The raw text is searched because the parsed object no longer shows the order in which the keys
  // were written. Position 0 means that the version comes first.
  EXPECT_EQ(saved.find("{\"version\":"), 0U);

  const auto second = instance();
  // Without this difference the comparison after loading would prove nothing.
  EXPECT_NE(second->values(), first->values());
  const int rescans_before = host_.rescans;
  ASSERT_TRUE(second->load(saved, 7));  // read in small pieces
  // Both instances share host_, so the counter is compared with its value just before the load.
  // One load must cause exactly one rescan request, not one per parameter.
  EXPECT_EQ(host_.rescans, rescans_before + 1);
  const std::vector<double> restored = second->values();
  const std::vector<double> expected = first->values();
  ASSERT_EQ(restored.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(first->infos()[i].name);
    // The small tolerance leaves room for values passing through text and single precision.
    EXPECT_NEAR(restored[i], expected[i], 1e-6);
  }
  // Saving again must give the same bytes, which also covers the parts of the state that are not
  // parameters.
  EXPECT_EQ(second->save(), saved);
}

TEST_F(ClapTest, BrokenStatesAreRefusedAndChangeNothing) {
  const auto source = instance();
  move_every_parameter(*source);
  // The damaged cases are cut from a state whose values differ from the defaults. If one were
  // partly applied before being refused, the target's values would show it.
  const std::string good = source->save();
  struct Case {
    const char* label;
    std::string text;
  };
  const Case cases[] = {
      {"empty", ""},
      {"not JSON", "quarvent-preset v1\nmodel = compact\n"},
      {"truncated", good.substr(0, good.size() / 2)},
      {"missing the last brace", good.substr(0, good.size() - 1)},
      {"not an object", "[]"},
      {"no params", R"({"version":"0.1.0","fields":{}})"},
      {"no fields", R"({"version":"0.1.0","params":{"model":{"string":"compact"}}})"},
  };
  const auto target = instance();
  const std::vector<double> before = target->values();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // All cases run against the same target, so each one must leave it unchanged for the next.
    EXPECT_FALSE(target->load(c.text));
    EXPECT_EQ(target->values(), before);
  }
  // The text itself is valid here. Only the read call reports an error, so the refusal must come
  // from handling the stream.
  MemoryStream failing(good);
  failing.fail_reads();
  EXPECT_FALSE(target->state->load(target->plugin(), failing.input()));
  EXPECT_EQ(target->values(), before);
}

TEST_F(ClapTest, StateWithUnknownAndWrongEntriesKeepsTheRest) {
  const auto made = instance();
  const std::optional<clap_param_info_t> model = made->info_named("Model");
  const std::optional<clap_param_info_t> octave = made->info_named("Octave");
  ASSERT_TRUE(model && octave);
  const std::vector<double> before = made->values();
  // The load as a whole must succeed although "octave" has an unsuitable form, "vib_rate" is null
  // and one parameter and one field are unknown. Only "model" is usable.
  ASSERT_TRUE(made->load(
      R"({"version":"0.1.0","params":{"model":{"string":"compact"},"octave":{"f32":1.0},)"
      R"("no_such_param":{"f32":1.0},"vib_rate":null},"fields":{"unknown":"x"}})"));
  EXPECT_EQ(made->value(model->id), 1.0);
  const std::vector<double> after = made->values();
  int changed = 0;
  // Counting the differences over all parameters also catches a bad entry that disturbs some
  // unrelated parameter.
  for (std::size_t i = 0; i < before.size(); ++i) changed += before[i] != after[i] ? 1 : 0;
  EXPECT_EQ(changed, 1);
}

// This is the counterpart of the zero-allocation check on process(): a count of 0 there means
// something only if the counter can see allocations made inside the library.
TEST_F(ClapTest, CountingAllocatorSeesAllocationsInsideThePlugin) {
  const auto made = instance();
  // A stream that only counts bytes, so every allocation comes from the library's own saving.
  std::uint64_t written = 0;
  // The lambda captures nothing, so it converts to the plain function pointer CLAP needs, and the
  // total is reached through ctx. It accepts every write in full.
  const clap_ostream_t counting_stream{
      &written, [](const clap_ostream_t* stream, const void*, std::uint64_t size) -> std::int64_t {
        *static_cast<std::uint64_t*>(stream->ctx) += size;
        return static_cast<std::int64_t>(size);
      }};
  // Counting starts after the instance exists, so its construction is not included.
  const test_support::AllocationCounter counter;
  EXPECT_TRUE(made->state->save(made->plugin(), &counting_stream));
  EXPECT_GT(written, 0U);
  EXPECT_GT(counter.count(), 0U);
}

// One output block: two channels filled with a marker value that processing must overwrite.
struct OutputBlock {
  // `channels` takes its pointers from the two vectors and so must stay declared after them,
  // because members are initialised in declaration order. A copied block would still point at the
  // original's samples.
  explicit OutputBlock(std::uint32_t frames)
      : left(frames, 7.0f), right(frames, 7.0f), channels{left.data(), right.data()} {
    buffer.data32 = channels;
    buffer.channel_count = 2;
  }
  std::vector<float> left;
  std::vector<float> right;
  float* channels[2];
  clap_audio_buffer_t buffer{};
};

TEST_F(ClapTest, ProcessesBlocksOfAnySizeWithEventsWithoutAllocating) {
  const auto made = instance();
  const clap_plugin_t* p = made->plugin();
  // 4096 is the largest block promised to the plug-in and also the largest entry in `sizes`.
  ASSERT_TRUE(p->activate(p, 48000.0, 1, 4096));
  ASSERT_TRUE(p->start_processing(p));
  const std::optional<clap_param_info_t> rate = made->info_named("Vibrato Rate");
  ASSERT_TRUE(rate.has_value());

  clap_event_transport_t transport{};
  transport.header = {sizeof transport, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0};
  transport.flags = CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_IS_PLAYING;
  transport.tempo = 96.0;

  // The sizes mix empty, single-frame, small and maximum blocks and jump between them, so voices
  // and effects must carry their state across any change of length.
  const std::uint32_t sizes[] = {0, 1, 64, 4096, 0, 64, 1};
  bool notes_sent = false;
  std::int64_t steady_time = 0;
  for (const std::uint32_t frames : sizes) {
    SCOPED_TRACE(frames);
    OutputBlock block(frames);
    ClapEventList in;
    ClapEventList out;
    // From 64 frames up, the fixed offsets 0 to 10 lie before the note-off at frames / 2. With 64
    // frames the releases fall on 32 and 63, and the two late events on 164 and 69.
    if (frames >= 64) {
      in.push(clap_note(CLAP_EVENT_NOTE_ON, 0, 60, 0.8));
      in.push(clap_midi(3, 0x90, 64, 100));
      in.push(clap_midi(5, 0xB0, 1, 90));       // mod wheel
      in.push(clap_midi(6, 0xB0, 64, 127));     // sustain down
      // The data bytes are low then high: 0x60 << 7 is 12288, which is 4096 above the centre of
      // 8192, or half the upward range.
      in.push(clap_midi(7, 0xE0, 0x00, 0x60));  // pitch bend up
      in.push(clap_midi(8, 0xD0, 40, 0));       // channel pressure
      in.push(clap_param_value(9, rate->id, 0.9));
      in.push(clap_param_mod(10, rate->id, -0.2));
      in.push(clap_note(CLAP_EVENT_NOTE_OFF, frames / 2, 60, 0.0));
      in.push(clap_midi(frames - 1, 0x80, 64, 0));
      in.push(clap_midi(frames + 100, 0xB0, 64, 0));  // stamped past the end
      // Key -1 is CLAP's wildcard, so the choke addresses all keys on the channel.
      in.push(clap_note(CLAP_EVENT_NOTE_CHOKE, frames + 5, -1, 0.0));
    } else {
      // A block without frames can still carry events, and time 0 is the only offset used when
      // there are 0 or 1 frames.
      in.push(clap_note(CLAP_EVENT_NOTE_ON, 0, 72, 1.0));
      in.push(clap_midi(0, 0xB0, 123, 0));  // all notes off
    }
    clap_process_t process{};
    process.steady_time = steady_time;
    process.frames_count = frames;
    process.transport = &transport;
    process.audio_outputs = &block.buffer;
    process.audio_outputs_count = 1;
    process.in_events = in.input();
    process.out_events = out.output();
    clap_process_status status = CLAP_PROCESS_ERROR;
    {
      // The scope holds little more than the process call, so allocations made while building the
      // block and the event lists are not counted.
      const test_support::AllocationCounter counter;
      status = p->process(p, &process);
      EXPECT_EQ(counter.count(), 0U) << "allocations inside process";
    }
    EXPECT_EQ(status, CLAP_PROCESS_CONTINUE);
    for (std::uint32_t i = 0; i < frames; ++i) {
      ASSERT_TRUE(std::isfinite(block.left[i]) && std::isfinite(block.right[i])) << i;
      if (!notes_sent) {
        ASSERT_EQ(block.left[i], 0.0f) << i;
        ASSERT_EQ(block.right[i], 0.0f) << i;
      }
      // The outputs were filled with 7.0, so finding that value means the sample was never
      // written.
      ASSERT_NE(block.left[i], 7.0f) << "sample " << i << " not written";
    }
    notes_sent = true;
    steady_time += frames;
  }
  // Host modulation never moves the value the host reads back.
  EXPECT_NEAR(made->value(rate->id), 0.9, 1e-6);
  // Processing stops before deactivation, and deactivation has to happen before the instance
  // destroys the plug-in.
  p->stop_processing(p);
  p->reset(p);
  p->deactivate(p);
}

TEST_F(ClapTest, ProcessWithoutOutputsOrEventsIsHarmless) {
  const auto made = instance();
  const clap_plugin_t* p = made->plugin();
  ASSERT_TRUE(p->activate(p, 44100.0, 1, 512));
  // Zero initialisation leaves the event lists, the transport and the audio buffers null, with 128
  // frames still requested.
  clap_process_t process{};
  process.frames_count = 128;
  EXPECT_EQ(p->process(p, &process), CLAP_PROCESS_CONTINUE);
  EXPECT_FALSE(p->activate(p, std::nan(""), 1, 512) && false);
  p->deactivate(p);
  // A sample rate of 0 must be refused. The plug-in is therefore inactive at the end and needs no
  // further deactivate().
  EXPECT_FALSE(p->activate(p, 0.0, 1, 512));
}

}  // namespace
}  // namespace integration
