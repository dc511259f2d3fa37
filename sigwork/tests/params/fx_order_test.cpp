/*
 * Checks how slot values become an effect chain that holds each of the eight kinds once. A slot
 * value v from 1 to 8 selects kind v - 1; other values and repeats are skipped, and the kinds
 * still absent follow in ascending numeric order.
 */
#include "sigwork/params/fx/fx_order.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace sigwork {
namespace {

using K = EffectKind;

TEST(FxOrder, SlotValuesNormaliseToEightDistinctKinds) {
  // In the first row 3 gives Chorus and the first 1 gives Filter; the second 3, the 0, the 9 and
  // the later 1s add nothing, so the other six kinds are appended. The smallest int is included
  // because subtracting 1 before a range check would overflow.
  const struct Case {
    const char* what;
    std::vector<std::int32_t> slots;
    FxOrder order;
  } cases[] = {
      {"duplicates keep their first slot, out-of-range values are skipped",
       {3, 3, 0, 9, 1, 1, 1, 1},
       {K::Chorus, K::Filter, K::Distortion, K::Flanger, K::Delay, K::Reverb, K::Eq, K::Rotary}},
      {"default slot values",
       {1, 2, 7, 3, 4, 5, 8, 6},
       {K::Filter, K::Distortion, K::Eq, K::Chorus, K::Flanger, K::Delay, K::Rotary, K::Reverb}},
      {"every slot at 0",
       {0, 0, 0, 0, 0, 0, 0, 0},
       {K::Filter, K::Distortion, K::Chorus, K::Flanger, K::Delay, K::Reverb, K::Eq, K::Rotary}},
      {"empty input",
       {},
       {K::Filter, K::Distortion, K::Chorus, K::Flanger, K::Delay, K::Reverb, K::Eq, K::Rotary}},
      {"reversed",
       {8, 7, 6, 5, 4, 3, 2, 1},
       {K::Rotary, K::Eq, K::Reverb, K::Delay, K::Flanger, K::Chorus, K::Distortion, K::Filter}},
      {"negative and large values",
       {-1, 15, 8, -2147483647 - 1, 2147483647},
       {K::Rotary, K::Filter, K::Distortion, K::Chorus, K::Flanger, K::Delay, K::Reverb, K::Eq}},
      {"more than eight values",
       {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1},
       {K::Distortion, K::Filter, K::Chorus, K::Flanger, K::Delay, K::Reverb, K::Eq, K::Rotary}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(normalize_fx_order(c.slots), c.order);
  }
}

// These bytes are kind values, one below the slot values: Eq is byte 6 here but slot value 7.
TEST(FxOrder, DefaultOrderIsStoredAsSlotBytes) {
  const std::uint8_t bytes[] = {0, 1, 6, 2, 3, 4, 7, 5};
  for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(to_byte(k_default_fx_order[i]), bytes[i]);
}

}  // namespace
}  // namespace sigwork
