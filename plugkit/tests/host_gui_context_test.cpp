/*
 * Checks the path of an edit from the plug-in's own window to the host. The context applies the
 * value to the parameter at once, queues a gesture for the host and calls a notification callback;
 * the host side then takes the gestures out in order. Parameters are recognised through a table
 * that links each object to its host id and position.
 */
#include "host_gui_context.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

using plugkit::ParamGesture;

// Member order matters: the table is built from the two parameters and the context from the table.
// The callback captures this, and the table finds parameters by address, so a fixture must stay
// where it was created.
struct Fixture {
  plugkit::FloatParam mix =
      plugkit::FloatParam("Mix", 0.5f, plugkit::FloatRange::linear(0.0f, 1.0f));
  plugkit::IntParam octave = plugkit::IntParam("Octave", 0, plugkit::IntRange::linear(-2, 2));
  plugkit::ParamTable table{plugkit::ParamMap{{"mix", mix, ""}, {"octave", octave, ""}}};
  int notified = 0;
  plugkit::HostGuiContext context{table, plugkit::k_host_api_clap, [this] { ++notified; }};

  std::vector<ParamGesture> drain() {
    std::vector<ParamGesture> gestures;
    while (const auto g = context.next_gesture()) gestures.push_back(*g);
    return gestures;
  }
};

TEST(HostGuiContext, AppliesAtOnceAndQueuesTheGestureForTheHost) {
  Fixture f;
  f.context.begin_set_parameter(f.octave);
  // The range -2 to 2 has four steps: 0.8 * 4 = 3.2 rounds to 3, which is the value 1 and
  // normalises to 3 / 4 = 0.75.
  f.context.set_parameter_normalized(f.octave, 0.8f);  // snaps to index 1
  f.context.end_set_parameter(f.octave);
  EXPECT_EQ(f.octave.value(), 1);
  EXPECT_EQ(f.notified, 3);
  const std::vector<ParamGesture> gestures = f.drain();
  ASSERT_EQ(gestures.size(), 3U);
  const std::uint32_t id = plugkit::host_param_id("octave");
  EXPECT_EQ(gestures[0].kind, ParamGesture::Kind::begin);
  EXPECT_EQ(gestures[1].kind, ParamGesture::Kind::set);
  EXPECT_EQ(gestures[1].normalized, 0.75f);  // the value the parameter took
  EXPECT_EQ(gestures[2].kind, ParamGesture::Kind::end);
  for (const ParamGesture& g : gestures) EXPECT_EQ(g.host_id, id);
}

TEST(HostGuiContext, DropsNonFiniteValuesAndUnknownParameters) {
  Fixture f;
  // Never entered in the table, so edits to it must neither change it nor reach the queue.
  plugkit::FloatParam stranger("Other", 0.0f, plugkit::FloatRange::linear(0.0f, 1.0f));
  f.context.set_parameter_normalized(f.mix, std::numeric_limits<float>::quiet_NaN());
  f.context.set_parameter_normalized(f.mix, std::numeric_limits<float>::infinity());
  f.context.begin_set_parameter(stranger);
  f.context.set_parameter_normalized(stranger, 1.0f);
  EXPECT_EQ(f.mix.value(), 0.5f);
  EXPECT_EQ(stranger.value(), 0.0f);
  EXPECT_TRUE(f.drain().empty());
  EXPECT_EQ(f.notified, 0);
}

TEST(HostGuiContext, FullQueueLosesReportsNotValues) {
  Fixture f;
  // Nothing drains the queue meanwhile, so the last ten gestures find no room. The parameter still
  // ends at the value of the last pass, where i is capacity + 9.
  for (std::size_t i = 0; i < plugkit::HostGuiContext::capacity + 10; ++i) {
    f.context.set_parameter_normalized(f.mix, static_cast<float>(i % 100) / 100.0f);
  }
  EXPECT_EQ(f.drain().size(), plugkit::HostGuiContext::capacity);
  EXPECT_FLOAT_EQ(f.mix.value(),
                  static_cast<float>((plugkit::HostGuiContext::capacity + 9) % 100) / 100.0f);
}

TEST(ParamTable, FindsEntriesByHostIdAndObject) {
  Fixture f;
  // Positions follow the order in which the map lists its entries.
  EXPECT_EQ(f.table.index_of(plugkit::host_param_id("octave")), 1U);
  EXPECT_EQ(f.table.index_of(plugkit::host_param_id("mix")), 0U);
  EXPECT_FALSE(f.table.index_of(plugkit::host_param_id("gain")).has_value());
  EXPECT_EQ(f.table.index_of(&f.mix), 0U);
  EXPECT_EQ(f.table.host_id(1), plugkit::host_param_id("octave"));
}

}  // namespace
