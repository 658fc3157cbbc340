#include <UI/ConfigImpl.h>

#include <gtest/gtest.h>

#include <string>

using Vex::V3T;

namespace {

void ExpectColor(const V3T<float>& expected, const V3T<float>& actual) {
  EXPECT_FLOAT_EQ(expected.x, actual.x);
  EXPECT_FLOAT_EQ(expected.y, actual.y);
  EXPECT_FLOAT_EQ(expected.z, actual.z);
}

TEST(ConfigColors, SecondaryFollowsThePrimaryWhileAnEarlierPrimaryKeepsTheOld) {
  Generic<V3T<float>, void> primary = Config::PrimaryColor();
  Generic<V3T<float>, void> secondary = Config::SecondaryColor();
  ExpectColor(V3T<float>(0.1f, 0.5f, 1), primary());
  ExpectColor(V3T<float>(0.9f, 0.5f, 0), secondary());

  ConfigImpl* config = static_cast<ConfigImpl*>(GetConfig());
  ConfigEntryColor* entry = static_cast<ConfigEntryColor*>(config->Find("Primary Color", "Interface"));
  ASSERT_NE(nullptr, entry);
  const V3T<float> old = entry->value;
  entry->value = V3T<float>(0.25f, 0.75f, 0.5f);
  ExpectColor(V3T<float>(0.1f, 0.5f, 1), primary());
  ExpectColor(V3T<float>(0.75f, 0.25f, 0.5f), secondary());
  ExpectColor(V3T<float>(0.25f, 0.75f, 0.5f), Config::PrimaryColor()());
  entry->value = old;
}

} // namespace
