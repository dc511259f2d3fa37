// The span a route adds to its target, by source polarity, flip, via source and amount.
#include "faceplate/modulation/mod_routes.hpp"

#include <gtest/gtest.h>

namespace faceplate {
namespace {

using sigwork::ModRoute;
using sigwork::ModSource;
using sigwork::ModVia;

// A route spans 0 to its amount when source and via are both unipolar, and minus to plus the
// amount when either is bipolar. Flip exchanges the polarity of the source before that choice, and
// bypass reduces the span to nothing.
TEST(ModRouteRange, SpansFollowPolarityFlipViaAndAmount) {
  struct Case {
    const char* name;
    ModRoute route;
    float lo, hi;
  };
  // Takes the source before the via and leaves out the destination, which is the same for each
  // case; ModRoute itself wants the via before the source.
  const auto r = [](float amount, ModSource s, ModVia via = ModVia::None, bool flip = false,
                    bool bypass = false) {
    return ModRoute{amount, sigwork::ModDestination::FxFilterCutoff, via, s, flip, bypass};
  };
  // At amount 0.5, Mod wheel gives 0 to 0.5, and LFO 2 as its via widens that to -0.5 to 0.5. A
  // unipolar via leaves the span of LFO 1 as it was. With amount -1 the unipolar span runs
  // downwards, so its ends come back as -1 and 0, lower one first.
  const Case cases[] = {
      {"bipolar LFO 1", r(0.5f, ModSource::Lfo1), -0.5f, 0.5f},
      {"unipolar Mod wheel", r(0.5f, ModSource::ModWheel), 0.0f, 0.5f},
      {"Mod wheel flipped swings both ways", r(0.5f, ModSource::ModWheel, ModVia::None, true),
       -0.5f, 0.5f},
      {"LFO 1 flipped swings one way", r(0.5f, ModSource::Lfo1, ModVia::None, true), 0.0f, 0.5f},
      {"Mod wheel via LFO 2", r(0.5f, ModSource::ModWheel, ModVia::Lfo2), -0.5f, 0.5f},
      {"via a unipolar source", r(0.5f, ModSource::Lfo1, ModVia::Velocity), -0.5f, 0.5f},
      {"flip does not act on the via source", r(0.5f, ModSource::Velocity, ModVia::Pedal, true),
       -0.5f, 0.5f},
      {"negative amount keeps min below max", r(-1.0f, ModSource::Velocity), -1.0f, 0.0f},
      {"bypassed", r(0.5f, ModSource::Lfo1, ModVia::None, false, true), 0.0f, 0.0f},
      {"Random is bipolar", r(0.25f, ModSource::Random), -0.25f, 0.25f},
      {"Pedal latch is unipolar", r(1.0f, ModSource::PedalLatch), 0.0f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The pair is ordered low end, then high end, whatever the sign of the amount.
    const auto [lo, hi] = mod_route_range(c.route);
    EXPECT_FLOAT_EQ(lo, c.lo);
    EXPECT_FLOAT_EQ(hi, c.hi);
  }
}

TEST(ModRoutes, FirstFreePairSkipsThePairsBothSlotsHold) {
  const ModRoute held{
      1, sigwork::ModDestination::FxRotarySpeed, ModVia::None, ModSource::ModWheel, false, false};
  const ModRoute second{
      1, sigwork::ModDestination::FxRotaryBrake, ModVia::None, ModSource::ModWheel, false, false};
  const std::uint8_t sources[] = {6, 11};
  // Both held routes use source 6, yet the search stays on it and moves along its targets to 3;
  // source 11 would come only after those run out.
  EXPECT_EQ(first_free_mod_pair(sources, {held, second}),
            (std::pair<std::uint8_t, std::uint8_t>{6, 3}));
  // Without a source there is no pair to offer, however many targets are free.
  EXPECT_EQ(first_free_mod_pair({}, {held, second}), std::nullopt);
}

}  // namespace
}  // namespace faceplate
