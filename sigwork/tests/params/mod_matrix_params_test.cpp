/*
 * Pins the modulation slots' default routes, names, saved ids and amount scaling. Each test builds
 * its own matrix, reads or sets single parameters by index, and compares route(), which gathers a
 * slot's six parameters into one ModRoute.
 */
#include "sigwork/params/matrix/mod_matrix_params.hpp"

#include <gtest/gtest.h>

namespace sigwork {
namespace {

TEST(ModMatrixParams, SlotsStartWithTheirDefaultRoutes) {
  const ModMatrixParams matrix;
  const ModSlotParams& first = matrix.slots[0];
  // ModRoute lists amount, destination, via and source, then the flip and bypass flags. The first
  // slot starts with a complete route at full amount.
  EXPECT_EQ(first.route(), (ModRoute{1.0f, ModDestination::FxRotarySpeed, ModVia::None,
                                     ModSource::PedalLatch, false, false}));
  EXPECT_EQ(first.src.index(), 12);
  EXPECT_EQ(first.dst.index(), 1);
  const ModSlotParams& second = matrix.slots[1];
  // The second slot has a source and an amount ready, but its destination is None.
  EXPECT_EQ(second.route(), (ModRoute{0.5f, ModDestination::None, ModVia::None, ModSource::ModWheel,
                                      false, false}));
  EXPECT_EQ(second.src.variant_name(second.src.index()), "Mod wheel");
  EXPECT_EQ(second.dst.variant_name(second.dst.index()), "None");
}

TEST(ModMatrixParams, ParametersAreNamedBySlot) {
  const ModMatrixParams matrix;
  for (int n = 1; n <= 2; ++n) {
    SCOPED_TRACE(n);
    const ModSlotParams& slot = matrix.slots[static_cast<std::size_t>(n - 1)];
    const std::string prefix = "Mod " + std::to_string(n) + " ";
    EXPECT_EQ(slot.src.name(), prefix + "Src");
    EXPECT_EQ(slot.dst.name(), prefix + "Dst");
    EXPECT_EQ(slot.amt.name(), prefix + "Amt");
    EXPECT_EQ(slot.via.name(), prefix + "Via");
    EXPECT_EQ(slot.flip.name(), prefix + "Flip");
    EXPECT_EQ(slot.byp.name(), prefix + "Bypass");
    // Via has one variant more than src because its index 0 is "none". The same source therefore
    // sits one higher in via: the last is 12 in src and 13 in via.
    EXPECT_EQ(slot.src.variant_count(), 13);
    EXPECT_EQ(slot.dst.variant_count(), 26);
    EXPECT_EQ(slot.via.variant_count(), 14);
    EXPECT_TRUE(slot.amt.is_automatable());
  }
}

TEST(ModMatrixParams, VariantsShowHostNamesAndStoreIds) {
  const ModMatrixParams matrix;
  const ModSlotParams& slot = matrix.slots[0];
  EXPECT_EQ(slot.dst.normalized_value_to_string(slot.dst.preview_normalized(3), false),
            "FxFilterCutoff");
  EXPECT_EQ(slot.dst.variant_id(3), "fx_filter_cutoff");
  EXPECT_EQ(slot.dst.variant_id(4), "fx_filter_resonance");
  // The empty choice is shown as a dash but saved as the plain word "none".
  EXPECT_EQ(slot.via.variant_name(0), "\u2014");
  EXPECT_EQ(slot.via.variant_id(0), "none");
  EXPECT_EQ(slot.via.variant_id(13), "ped_l");
  EXPECT_EQ(slot.src.variant_id(5), "key");
}

TEST(ModMatrixParams, AmountIsSignedWithTwoDecimalsAndSmoothed) {
  const ModMatrixParams matrix;
  const plugkit::FloatParam& amt = matrix.slots[1].amt;
  EXPECT_EQ(amt.range().min(), -1.0f);
  EXPECT_EQ(amt.range().max(), 1.0f);
  // The range is symmetric, so no modulation sits at the middle: (0 + 1) / 2 = 0.5.
  EXPECT_FLOAT_EQ(amt.preview_normalized(0.0f), 0.5f);
  EXPECT_EQ(amt.normalized_value_to_string(amt.preview_normalized(-0.25f), false), "-0.25");
  // Rounding to two decimals gives zero, and the minus sign is dropped with it.
  EXPECT_EQ(amt.normalized_value_to_string(amt.preview_normalized(-0.001f), false), "0.00");
  EXPECT_EQ(amt.smoother().style().kind, plugkit::SmoothingStyle::Kind::linear);
  EXPECT_EQ(amt.smoother().style().ms, 20.0f);
}

TEST(ModMatrixParams, RouteReflectsTheCurrentValues) {
  ModMatrixParams matrix;
  ModSlotParams& slot = matrix.slots[1];
  slot.src.set_index(2);
  // 25 is the last of the 26 destinations.
  slot.dst.set_index(25);
  slot.amt.set_value(-0.75f);
  slot.via.set_index(1);
  slot.flip.set_value(true);
  slot.byp.set_value(true);
  EXPECT_EQ(slot.route(), (ModRoute{-0.75f, ModDestination::FxEqHighGain, ModVia::Env1,
                                    ModSource::Lfo1, true, true}));
}

}  // namespace
}  // namespace sigwork
