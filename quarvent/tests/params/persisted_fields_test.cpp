/*
 * Checks what happens to saved fields that no parameter block recognises, and the layout of the
 * saved state. A log observer collects the reports made while fields are read, and the tests
 * compare their targets, keys and order. Further tests cover the key filter that nested blocks
 * rely on and the JSON text that is written for a whole parameter set.
 */
#include "quarvent/params/persisted_fields.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

#include "plugkit/log.hpp"
#include "plugkit/state.hpp"
#include "quarvent/params/organ_params.hpp"

namespace quarvent {
namespace {

using Record = std::pair<std::string, std::string>;  // target, reported key

constexpr std::string_view k_prefix = "Unknown serialized field name: ";
constexpr std::string_view k_suffix = " (this may not be accurate when using nested param structs)";

// Captures every log record while alive, at the given most detailed level.
class LogCapture {
 public:
  // Level and observer are global to the log, so only one capture can be active at a time. The
  // observer holds this object's address.
  explicit LogCapture(plugkit::LogLevel level) {
    plugkit::set_log_level(level);
    plugkit::set_log_observer(
        [this](plugkit::LogLevel record_level, std::string_view target, std::string_view message) {
          EXPECT_EQ(record_level, plugkit::LogLevel::trace);
          std::string key(message);
          if (key.starts_with(k_prefix) && key.ends_with(k_suffix)) {
            key = key.substr(k_prefix.size(), key.size() - k_prefix.size() - k_suffix.size());
          } else {
            // The whole message is still recorded as the key, so the comparison of records fails
            // as well.
            ADD_FAILURE() << "unexpected message " << message;
          }
          records.emplace_back(std::string(target), key);
        });
  }
  // Removes the observer before records is destroyed, as a later message would otherwise write
  // into a dead object. The level goes to info whatever it was before.
  ~LogCapture() {
    plugkit::set_log_observer({});
    plugkit::set_log_level(plugkit::LogLevel::info);
  }

  std::vector<Record> records;
};

// The values are all alike because only the keys decide what is reported.
plugkit::FieldMap fields_of(std::initializer_list<const char*> keys) {
  plugkit::FieldMap fields;
  for (const char* key : keys) fields.emplace(key, "value");
  return fields;
}

const std::string root = "quarvent::params";
const std::string fx = "sigwork::params::fx";
const std::string mod = "sigwork::params::matrix";

TEST(PersistedFields, UnknownKeysAreReportedByEveryLevelTheyReach) {
  struct Case {
    const char* name;
    plugkit::FieldMap fields;
    std::vector<Record> records;
  };
  // A key is reported at the root and again, shortened, by each nested level whose prefix or
  // suffix it matches. slider_1 gives slider three times because the slider, tab and mtb arrays
  // all have an element 1. fx_kind_8 lies beyond those arrays, the longest having 7 elements, so
  // only the effects level shortens it. Keys are visited in sorted order, which puts b before x_9.
  const Case cases[] = {
      {"empty", {}, {}},
      {"one plain key", fields_of({"abc"}), {{root, "abc"}}},
      {"an array suffix",
       fields_of({"slider_1"}),
       {{root, "slider_1"}, {root, "slider"}, {root, "slider"}, {root, "slider"}}},
      {"the bare effects prefix", fields_of({"fx_"}), {{root, "fx_"}, {fx, ""}}},
      {"a modulation slot key",
       fields_of({"mod_src_2"}),
       {{root, "mod_src_2"},
        {root, "mod_src"},
        {root, "mod_src"},
        {root, "mod_src"},
        {mod, "src_2"},
        {mod, "src"}}},
      {"an effect unit key in slot 2",
       fields_of({"fx_dist_tone_2"}),
       {{root, "fx_dist_tone_2"},
        {root, "fx_dist_tone"},
        {root, "fx_dist_tone"},
        {root, "fx_dist_tone"},
        {fx, "dist_tone_2"},
        {fx, "tone_2"},
        {fx, "dist_tone"},
        {fx, "dist_tone"}}},
      {"keys beyond the arrays reach only the root",
       fields_of({"x_9", "b"}),
       {{root, "b"}, {root, "x_9"}}},
      {"element 8 of the effects arrays",
       fields_of({"fx_kind_8"}),
       {{root, "fx_kind_8"}, {fx, "kind_8"}, {fx, "kind"}, {fx, "kind"}}},
  };
  OrganParams params;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case, so records starts empty and holds that case's reports alone.
    LogCapture capture(plugkit::LogLevel::trace);
    params.deserialize_fields(c.fields);
    EXPECT_EQ(capture.records, c.records);
  }
}

TEST(PersistedFields, NothingIsWrittenWhenTraceIsOff) {
  OrganParams params;
  // Debug is one step less detailed than trace, the level of these reports, so keys that are
  // reported in the test above must now give nothing.
  LogCapture capture(plugkit::LogLevel::debug);
  params.deserialize_fields(fields_of({"abc", "fx_dist_tone_2", "mod_src_2"}));
  EXPECT_TRUE(capture.records.empty());
}

// Keys without the affix are dropped, and the rest lose it. A key that consists of the prefix
// alone stays, as an empty key.
TEST(PersistedFields, KeyFilterStripsPrefixesAndSuffixes) {
  const plugkit::FieldMap fields = {{"fx_a", "1"}, {"fx_", "2"}, {"a_1", "3"}, {"b", "4"}};
  EXPECT_EQ(nested_field_key_filter(fields, "fx_", KeyAffix::prefix),
            (plugkit::FieldMap{{"", "2"}, {"a", "1"}}));
  EXPECT_EQ(nested_field_key_filter(fields, "_1", KeyAffix::suffix),
            (plugkit::FieldMap{{"a", "3"}}));
}

TEST(SavedState, IsTheVersionTheParamsInKeyOrderAndNoFields) {
  OrganParams params;
  // Appears in the samples below as pingpong: a choice is stored by its string id, not by its
  // index.
  params.fx.delay.type.set_index(1);
  const plugkit::ParamMap map = params.param_map();
  const std::string text = plugkit::write_state("0.1.0", map, params);
  // The ordered variant keeps members as they stand in the text. Plain nlohmann::json would sort
  // them and hide a wrong order.
  const auto state = nlohmann::ordered_json::parse(text);
  ASSERT_TRUE(state.is_object());
  std::vector<std::string> members;
  for (const auto& [key, value] : state.items()) members.push_back(key);
  EXPECT_EQ(members, (std::vector<std::string>{"version", "params", "fields"}));
  EXPECT_EQ(state["version"], "0.1.0");
  EXPECT_EQ(state["fields"], nlohmann::ordered_json::object());

  const auto& stored = state["params"];
  ASSERT_EQ(stored.size(), map.size());
  std::string previous;
  for (const auto& [key, value] : stored.items()) {
    // Strictly less, so a repeated key fails as well as a misplaced one.
    EXPECT_LT(previous, key) << "params out of order";
    previous = key;
  }
  // Each value is wrapped in an object whose single member names its type: string, i32, bool or
  // f32.
  const std::pair<const char*, nlohmann::ordered_json> samples[] = {
      {"preset", {{"string", "init"}}},
      {"model", {{"string", "continental"}}},
      {"bass_level", {{"string", "f"}}},
      {"fx_delay_type", {{"string", "pingpong"}}},
      {"mod_dst_1", {{"string", "fx_rotary_speed"}}},
      {"mod_via_2", {{"string", "none"}}},
      {"mod_src_1", {{"string", "ped_l"}}},
      {"octave", {{"i32", 0}}},
      {"fx_kind_3", {{"i32", 7}}},
      {"tab_2", {{"bool", true}}},
      {"pedal_hold", {{"bool", false}}},
      {"slider_2", {{"f32", 8.0}}},
      {"tuning", {{"f32", 440.0}}},
  };
  for (const auto& [id, expected] : samples) {
    SCOPED_TRACE(id);
    EXPECT_EQ(stored[id], expected);
  }
}

}  // namespace
}  // namespace quarvent
