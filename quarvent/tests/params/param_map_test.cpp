/*
 * Checks how parameter ids and group paths are composed as blocks are nested, first on small
 * hand-made maps and then on the organ's full map. Each nesting step takes the entries of the
 * level inside it and rewrites their ids and groups, while the references keep pointing at the
 * same parameters.
 */
#include "quarvent/params/param_map.hpp"

#include <gtest/gtest.h>

#include <set>

#include "quarvent/params/organ_params.hpp"

namespace quarvent {
namespace {

TEST(ParamMapRules, ComposeFromTheInsideOut) {
  plugkit::BoolParam param("P", false);
  const BlockNesting chorus{"chorus_{}", "Chorus", "Chorus/{}"};
  const BlockNesting fx{"fx_{}", "Effects", "Effects/{}"};
  // An entry without a group takes the block's plain title, giving Chorus. Once it has one, the
  // next level uses the pattern with the placeholder, giving Effects/Chorus.
  const plugkit::ParamMap unit = prefix_entries({{"rate", param, ""}}, chorus);
  const plugkit::ParamMap nested = prefix_entries(unit, fx);
  ASSERT_EQ(nested.size(), 1u);
  EXPECT_EQ(unit[0].id, "chorus_rate");
  EXPECT_EQ(unit[0].group, "Chorus");
  EXPECT_EQ(nested[0].id, "fx_chorus_rate");
  EXPECT_EQ(nested[0].group, "Effects/Chorus");
  EXPECT_EQ(nested[0].param, plugkit::ParamRef(param));

  // The index goes to the end of the id, and the matrix prefix then goes in front: src, src_1,
  // mod_src_1.
  const plugkit::ParamMapEntry slot = name_nested_param_entry({"src", param, ""}, 1, "Mod slot {}");
  const plugkit::ParamMap in_matrix =
      prefix_entries({slot}, BlockNesting{"mod_{}", "Mod matrix", "Mod matrix/{}"});
  EXPECT_EQ(in_matrix[0].id, "mod_src_1");
  EXPECT_EQ(in_matrix[0].group, "Mod matrix/Mod slot 1");

  // An existing group stays innermost, below the numbered one.
  const plugkit::ParamMapEntry grouped =
      name_nested_param_entry({"x", param, "Inner"}, 12, "Pad {}");
  EXPECT_EQ(grouped.id, "x_12");
  EXPECT_EQ(grouped.group, "Pad 12/Inner");
}

TEST(ParamMapRules, ArraysNumberTheirElementsFromOne) {
  std::array<BoosterTabParams, 2> tabs{BoosterTabParams{plugkit::BoolParam("A", false)},
                                       BoosterTabParams{plugkit::BoolParam("B", true)}};
  // Entries come out element by element, not field by field, so both entries of the first tab
  // precede those of the second.
  const plugkit::ParamMap map =
      nested_array_param_entries(tabs, "Tabs {}", [](BoosterTabParams& e) {
        return plugkit::ParamMap{{"mtb", e.mtb, ""}, {"again", e.mtb, ""}};
      });
  ASSERT_EQ(map.size(), 4u);
  const char* ids[] = {"mtb_1", "again_1", "mtb_2", "again_2"};
  const char* groups[] = {"Tabs 1", "Tabs 1", "Tabs 2", "Tabs 2"};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(map[i].id, ids[i]);
    EXPECT_EQ(map[i].group, groups[i]);
  }
  // The callback must receive the array's own elements; a reference to a copy would not compare
  // equal here.
  EXPECT_EQ(map[2].param, plugkit::ParamRef(tabs[1].mtb));
}

TEST(ParamMap, DoesNotDependOnValues) {
  OrganParams params;
  const plugkit::ParamMap before = build_param_map(params);
  params.tuning.set_value(450.0f);
  params.model.set_index(1);
  const plugkit::ParamMap after = build_param_map(params);
  ASSERT_EQ(before.size(), after.size());
  std::set<std::string> ids;
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(before[i].id, after[i].id);
    EXPECT_EQ(before[i].group, after[i].group);
    EXPECT_EQ(before[i].param, after[i].param);
    // insert() reports false for an id already in the set, which names the duplicate in the
    // failure.
    EXPECT_TRUE(ids.insert(before[i].id).second) << "duplicate " << before[i].id;
  }
  EXPECT_EQ(plugkit::find_param_id_clash(before), std::nullopt);
}

}  // namespace
}  // namespace quarvent
