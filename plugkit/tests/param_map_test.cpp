/*
 * Pins how parameters are identified and referred to: text ids hash to stable 31-bit numbers, a
 * map is searched for ids that clash, group paths are split into names, and a ParamRef keeps the
 * kind and address of its parameter. Since a ref points at the parameter instead of copying it,
 * the parameters must outlive the maps and refs made from them.
 */
#include "plugkit/param_map.hpp"

#include <gtest/gtest.h>

namespace {

using plugkit::FloatParam;
using plugkit::FloatRange;
using plugkit::ParamMap;

TEST(HostParamId, IsStableAndFitsThirtyOneBits) {
  // Hosts store these numbers in projects: they must never change.
  EXPECT_EQ(plugkit::host_param_id("gain"), 458499838U);
  EXPECT_EQ(plugkit::host_param_id("fx_filter_cutoff"), 1365846063U);
  for (const char* id : {"", "a", "preset", "mod_src_1", "fx_kind_8"}) {
    SCOPED_TRACE(id);
    EXPECT_LT(plugkit::host_param_id(id), 0x80000000U);
  }
  EXPECT_NE(plugkit::host_param_id("slider_1"), plugkit::host_param_id("slider_2"));
}

TEST(ParamIdClash, FindsEqualIdsAndEqualHostIds) {
  FloatParam a("A", 0.0f, FloatRange::linear(0.0f, 1.0f));
  FloatParam b("B", 0.0f, FloatRange::linear(0.0f, 1.0f));
  const ParamMap distinct = {{"gain", a, ""}, {"click", b, ""}};
  EXPECT_FALSE(plugkit::find_param_id_clash(distinct).has_value());

  // The map keeps both "gain" entries, and the one between them shows that clashing entries need
  // not be neighbours.
  const ParamMap duplicate = {{"gain", a, ""}, {"click", b, ""}, {"gain", b, ""}};
  const auto dup = plugkit::find_param_id_clash(duplicate);
  ASSERT_TRUE(dup.has_value());
  EXPECT_EQ(dup->first, "gain");
  EXPECT_EQ(dup->second, "gain");

  // Two different texts with the same 31-bit hash.
  ASSERT_EQ(plugkit::host_param_id("n_tofqtq"), plugkit::host_param_id("ourvehtx"));
  // The texts differ, so only comparing the hashes can find this clash; the assertion above fails
  // first if the pair no longer collides.
  const ParamMap hashed = {{"n_tofqtq", a, ""}, {"ourvehtx", b, ""}};
  const auto clash = plugkit::find_param_id_clash(hashed);
  ASSERT_TRUE(clash.has_value());
  EXPECT_EQ(clash->first, "n_tofqtq");
  EXPECT_EQ(clash->second, "ourvehtx");
}

TEST(SplitGroupPath, SplitsAtSlashes) {
  using Parts = std::vector<std::string>;
  EXPECT_EQ(plugkit::split_group_path(""), Parts{});
  EXPECT_EQ(plugkit::split_group_path("Effects/Filter"), (Parts{"Effects", "Filter"}));
  EXPECT_EQ(plugkit::split_group_path("Mod matrix/Mod slot 2"),
            (Parts{"Mod matrix", "Mod slot 2"}));
  // Empty pieces are dropped, so leading, doubled and trailing slashes add no groups.
  EXPECT_EQ(plugkit::split_group_path("/a//b/"), (Parts{"a", "b"}));
}

TEST(ParamRef, KnowsKindAndCastsOnlyToIt) {
  FloatParam f("F", 0.0f, FloatRange::linear(0.0f, 1.0f));
  plugkit::EnumParam e("E", 0, {{"x", "x"}, {"y", "y"}});
  const plugkit::ParamRef fr = f;
  const plugkit::ParamRef er = e;
  EXPECT_EQ(fr.kind(), plugkit::ParamKind::float_param);
  EXPECT_EQ(er.kind(), plugkit::ParamKind::enum_param);
  // A cast to the right kind gives the original object's address and any other cast gives null, so
  // callers can test the pointer instead of the kind.
  EXPECT_EQ(fr.as_float(), &f);
  EXPECT_EQ(fr.as_enum(), nullptr);
  EXPECT_EQ(er.as_enum(), &e);
  EXPECT_EQ(er.as_int(), nullptr);
  EXPECT_EQ(er->name(), "E");
  EXPECT_TRUE(plugkit::ParamRef().is_null());
  EXPECT_EQ(fr, plugkit::ParamRef(f));
}

}  // namespace
