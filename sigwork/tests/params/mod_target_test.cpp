/*
 * Checks how destination numbers map to effect target slots and back, and how a modulation amount
 * is worded for each kind of unit.
 */
#include "sigwork/params/matrix/mod_target.hpp"

#include <gtest/gtest.h>

namespace sigwork {
namespace {

TEST(ModTarget, DestinationsAndSlotsConvertBothWays) {
  for (int d = 0; d < 256; ++d) {
    SCOPED_TRACE(d);
    const auto destination = static_cast<std::uint8_t>(d);
    const std::uint8_t slot = fx_mod_target_index(destination);
    // Destinations 3 to 25 become slots 0 to 22 by subtracting 3. Everything else gives 255, which
    // converts back to 255, so a missing target stays missing.
    if (d >= 3 && d <= 25) {
      EXPECT_EQ(slot, d - 3);
      EXPECT_EQ(mod_target_from_slot(slot), d);
    } else {
      EXPECT_EQ(slot, 255);
    }
  }
  EXPECT_EQ(mod_target_from_slot(22), 25);
  EXPECT_EQ(mod_target_from_slot(23), 255);
  EXPECT_EQ(mod_target_from_slot(255), 255);
}

TEST(ModTarget, AmountTextFollowsTheUnitKind) {
  // Kind 1 spans 12 semitones: 0.0625 is 75 cents, and from one semitone up the text switches to
  // "st". Kind 2 spans 4 octaves. Kind 3 shows 0.5 / amount, so 0.8 gives 62.5%; below 0.5 that
  // would exceed 100%, hence "never". Kinds 0 and 7 show two signed decimals.
  const struct Case {
    int kind;
    float amount;
    const char* text;
  } cases[] = {
      {1, 0.0625f, "+75 ct"}, {1, 0.05f, "+60.000004 ct"}, {1, -0.0625f, "-75 ct"},
      {1, 0.25f, "+3.0 st"},  {1, -1.0f, "-12.0 st"},      {1, 1.0f / 12.0f, "+1.0 st"},
      {1, 0.0f, "+0 ct"},     {2, -0.5f, "-2.0 oct"},      {2, 0.25f, "+1.0 oct"},
      {3, 0.8f, "at 62.5%"},  {3, 0.5f, "at 100%"},        {3, 1.0f, "at 50%"},
      {3, 0.25f, "never"},    {3, -1.0f, "never"},         {3, 0.0f, "never"},
      {0, 0.5f, "+0.50"},     {0, -0.004f, "+0.00"},       {0, -0.006f, "-0.01"},
      {7, -1.0f, "-1.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.amount);
    EXPECT_EQ(fmt_mod_amount(static_cast<std::uint8_t>(c.kind), c.amount), c.text);
  }
}

}  // namespace
}  // namespace sigwork
