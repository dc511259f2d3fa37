/*
 * Checks that ClapDescriptor turns a PluginInfo into the C structure CLAP hosts read, and that it
 * stops the process on a text with an embedded null, which a C string would cut short. Both tests
 * start from sample_info, and the second spoils one field at a time.
 */
#include "clap_descriptor.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

plugkit::PluginInfo sample_info() {
  plugkit::PluginInfo info;
  info.name = "Organ";
  info.vendor = "Maker";
  info.url = "https://example.com";
  info.version = "1.0.0";
  info.clap_id = "com.example.organ";
  info.clap_description = "An organ";
  info.clap_manual_url = "https://example.com/manual";
  info.clap_support_url = "https://example.com/support";
  info.clap_features = {"instrument", "stereo"};
  return info;
}

TEST(ClapDescriptor, CopiesEveryTextAndTerminatesTheFeatures) {
  // The PluginInfo is a temporary that is gone after this statement, so the texts read below have
  // to be the descriptor's own copies.
  const plugkit::ClapDescriptor descriptor(sample_info());
  const clap_plugin_descriptor_t* d = descriptor.get();
  EXPECT_EQ(d->clap_version.major, 1U);
  EXPECT_EQ(d->clap_version.minor, 2U);
  EXPECT_EQ(d->clap_version.revision, 2U);
  EXPECT_STREQ(d->id, "com.example.organ");
  EXPECT_STREQ(d->manual_url, "https://example.com/manual");
  EXPECT_STREQ(d->support_url, "https://example.com/support");
  EXPECT_STREQ(d->features[0], "instrument");
  EXPECT_STREQ(d->features[1], "stereo");
  // The host finds the end of the feature list by this null pointer, as no count is passed.
  EXPECT_EQ(d->features[2], nullptr);
}

TEST(ClapDescriptorDeathTest, TextWithANullCharacterStopsTheProcess) {
  struct Case {
    const char* constant;
    void (*spoil)(plugkit::PluginInfo&);
  };
  // The explicit length keeps the null and the b; without it the string would end after the a.
  const std::string with_null("a\0b", 3);
  // Static, so that the lambdas can use it without a capture; one with a capture would not convert
  // to the plain function pointer in Case.
  static const std::string spoiled = with_null;
  const Case cases[] = {
      {"CLAP_ID", [](plugkit::PluginInfo& i) { i.clap_id = spoiled; }},
      {"NAME", [](plugkit::PluginInfo& i) { i.name = spoiled; }},
      {"VENDOR", [](plugkit::PluginInfo& i) { i.vendor = spoiled; }},
      {"URL", [](plugkit::PluginInfo& i) { i.url = spoiled; }},
      {"VERSION", [](plugkit::PluginInfo& i) { i.version = spoiled; }},
      {"CLAP_MANUAL_URL", [](plugkit::PluginInfo& i) { i.clap_manual_url = spoiled; }},
      {"CLAP_DESCRIPTION", [](plugkit::PluginInfo& i) { i.clap_description = spoiled; }},
      {"CLAP_FEATURES", [](plugkit::PluginInfo& i) { i.clap_features.push_back(spoiled); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.constant);
    plugkit::PluginInfo info = sample_info();
    c.spoil(info);
    // The death test runs the statement in a child process, so the loop goes on to the next case.
    EXPECT_DEATH(plugkit::ClapDescriptor{info},
                 std::string("`") + c.constant + "` contained null bytes");
  }
}

}  // namespace
