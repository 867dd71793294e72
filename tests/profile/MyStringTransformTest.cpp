/*
 * Pins down how the profile's numbers are kept: the entry name and the number's decimal text are
 * each encrypted and Base64-coded, then saved as a pair in the shared key-value store. The tests
 * write through saveInfo or straight into the store, then compare the raw entries with what
 * readInfoWithKey returns. Missing entries read as 0, except for the three prop counts, which are
 * stocked together with one piece each. Each test works in a scratch data directory.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>

#include "support/ScratchDataDirectory.h"
#include "engine/storage/KeyValueStore.h"
#include "profile/CipherKeys.h"
#include "profile/MyStringTransform.h"

namespace {

using Store = std::map<std::string, std::string>;

const char* const entryNames[] = {"Diamond",    "BombNumber", "PaintNumber", "RainbowNumber",
                                  "HighScore",  "Score",      "PointScore",  "Leavel",
                                  "Continue",   "Day",        "Month",       "DZP_INITED"};

class MyStringTransformTest : public testing::Test {
 protected:
  // With other cipher keys the fixed texts in the tables could not match, so the tests on this
  // fixture are skipped rather than failed.
  void SetUp() override {
    if (nameCipherKey != "kvmtoparz714" || valueCipherKey != "bnxhrlyt5968")
      GTEST_SKIP() << "the stored forms below were computed for the default cipher keys";
  }
  // Copies the raw entries into a sorted map, so a comparison covers the whole store and does not
  // depend on entry order.
  Store stored() {
    auto entries = engine::KeyValueStore::shared().entries();
    return Store(entries.begin(), entries.end());
  }
  ScratchDataDirectory data;
};

// Computed independently (a separate RC4 and Base64) for the default keys:
// any change here breaks every profile already on a phone.
const struct {
  const char* entryName;
  const char* storedKey;
} storedKeys[] = {
    {"Diamond", "t0Ji++EIBQ=="},      {"BombNumber", "sURu9MATDFhrKA=="},       {"PaintNumber", "o0pq+PooFFdsPys="},
    {"RainbowNumber", "oUpq+OwJFnR7Nzsd2w=="}, {"HighScore", "u0Jk/t0FDkhr"}, {"Score", "oEhs5Os="},
    {"PointScore", "o0Rq+Po1AlV8Pw=="}, {"Leavel", "v05i4OsK"},              {"Continue", "sERt4ucIFF8="},
    {"Day", "t0p6"},                  {"Month", "vkRt4uY="},                 {"DZP_INITED", "t3FTyccoKG5LHg=="},
};

TEST_F(MyStringTransformTest, EveryEntryNameHasItsOwnFixedStoredKey) {
  for (const auto& entry : storedKeys) {
    SCOPED_TRACE(entry.entryName);
    // A new directory for each round leaves the store empty, so the comparison below also proves
    // that nothing else was written.
    ScratchDataDirectory fresh;
    MyStringTransform::saveInfo(15, entry.entryName);
    // The keystream starts afresh for each value: "1" is stored as "+g==" and "15" as "+gQ=", both
    // with the same first byte.
    EXPECT_EQ(stored(), (Store{{entry.storedKey, "+gQ="}}));
    EXPECT_EQ(MyStringTransform::readInfoWithKey(entry.entryName), 15);
  }
}

const struct {
  // The number as the caller passes it; just its low 32 bits count, so 4294967295 is stored as the
  // text "-1".
  unsigned long saved;
  const char* valueText;
  const char* storedValue;
  int readBack;
} storedValues[] = {
    {0, "0", "+w==", 0},
    {1, "1", "+g==", 1},
    {static_cast<unsigned long>(-5L), "-5", "5gQ=", -5},
    {4294967295UL, "-1", "5gA=", -1},
    {2147483647UL, "2147483647", "+QBww/QtKan+FQ==", 2147483647},
    {2147483648UL, "-2147483648", "5gN1wPchIqz8FjQ=", INT32_MIN},
};

TEST_F(MyStringTransformTest, ValuesAreStoredAsTheirSigned32BitText) {
  for (const auto& value : storedValues) {
    SCOPED_TRACE(value.valueText);
    EXPECT_EQ(MyStringTransform::getCharWithInt(value.saved), value.valueText);
    MyStringTransform::saveInfo(value.saved, "Score");
    // Reads under the literal stored key instead of asking the code for it, so a change in the
    // key's form fails here too.
    EXPECT_EQ(stored().at("oEhs5Os="), value.storedValue);
    EXPECT_EQ(MyStringTransform::readInfoWithKey("Score"), value.readBack);
  }
  // Bits above 32 are not part of the value.
  EXPECT_EQ(MyStringTransform::getCharWithInt(0x100000005UL), "5");
}

// A plain TEST, since parsing touches neither the store nor the cipher and holds for any keys.
TEST(MyStringTransformText, ReadsTextTheWayAtoiDoes) {
  // A std::string, so that a case can contain a zero byte: reading stops there and gives 12. That
  // literal is split because "\034" would be read as one octal escape.
  const struct {
    std::string text;
    int value;
  } cases[] = {
      {"42", 42},        {"  \t42abc", 42}, {"-7", -7},  {"+3", 3},          {"abc", 0},
      {"", 0},           {"- 1", 0},        {"007", 7},  {std::string("12\0" "34", 5), 12},
      {"4294967295", -1},  // wider than 32 bits: the low 32 bits, never undefined
  };
  for (const auto& c : cases) EXPECT_EQ(MyStringTransform::getIntWithChar(c.text), c.value) << c.text;
}

TEST_F(MyStringTransformTest, TheFirstMissingPropCountStocksAllThreeWithOne) {
  // Whichever prop is asked for first, the same three entries must appear, so each takes its turn
  // on an empty store.
  for (const char* prop : {"BombNumber", "PaintNumber", "RainbowNumber"}) {
    SCOPED_TRACE(prop);
    ScratchDataDirectory fresh;
    EXPECT_EQ(MyStringTransform::readInfoWithKey(prop), 1);
    EXPECT_EQ(stored(), (Store{{"sURu9MATDFhrKA==", "+g=="}, {"o0pq+PooFFdsPys=", "+g=="}, {"oUpq+OwJFnR7Nzsd2w==", "+g=="}}));
  }
}

// Stocking overwrites counts that are already there: the 4 bombs and 9 rainbows both drop to 1
// because the paint count was missing.
TEST_F(MyStringTransformTest, AMissingPropCountResetsTheOtherTwo) {
  MyStringTransform::saveInfo(4, "BombNumber");
  MyStringTransform::saveInfo(9, "RainbowNumber");
  EXPECT_EQ(MyStringTransform::readInfoWithKey("PaintNumber"), 1);
  EXPECT_EQ(MyStringTransform::readInfoWithKey("BombNumber"), 1);
  EXPECT_EQ(MyStringTransform::readInfoWithKey("RainbowNumber"), 1);
}

TEST_F(MyStringTransformTest, AStoredZeroIsNotMissing) {
  MyStringTransform::saveInfo(0, "BombNumber");
  EXPECT_EQ(MyStringTransform::readInfoWithKey("BombNumber"), 0);
  // A read that mistook the stored 0 for a missing count would have left three entries here.
  EXPECT_EQ(stored().size(), 1u) << "no prop default was written";
}

TEST_F(MyStringTransformTest, OtherMissingEntriesReadZeroAndWriteNothing) {
  // Names match by exact case, so "bombnumber" is an unknown entry and not a prop to stock.
  for (const char* name : {"Diamond", "Leavel", "DZP_INITED", "bombnumber", "Unknown"})
    EXPECT_EQ(MyStringTransform::readInfoWithKey(name), 0) << name;
  EXPECT_TRUE(stored().empty());
}

TEST_F(MyStringTransformTest, ADamagedStoredValueReadsZero) {
  auto& store = engine::KeyValueStore::shared();
  // Not Base64; Base64 whose bytes are no number; right alphabet, wrong length.
  for (const char* damaged : {"not base64!", "AAAA", "+w", "5gQ=\n"}) {
    SCOPED_TRACE(damaged);
    // Written straight into the store, past saveInfo, under the stored form of "Diamond".
    store.setStringForKey("t0Ji++EIBQ==", damaged);
    EXPECT_EQ(MyStringTransform::readInfoWithKey("Diamond"), 0);
    // A damaged prop count is not a missing one: no restocking.
    store.setStringForKey("sURu9MATDFhrKA==", damaged);
    EXPECT_EQ(MyStringTransform::readInfoWithKey("BombNumber"), 0);
    // The two damaged entries are still the only ones; restocking would have added the paint and
    // rainbow counts.
    EXPECT_EQ(stored().size(), 2u);
  }
  // An entry holding the empty text is the same as a missing one.
  store.setStringForKey("sURu9MATDFhrKA==", "");
  EXPECT_EQ(MyStringTransform::readInfoWithKey("BombNumber"), 1);
}

bool isDecimal(const std::string& text) {
  // One leading minus is set aside because negative numbers are stored with it; a lone "-" leaves
  // no digits and is not a number.
  std::string digits = !text.empty() && text[0] == '-' ? text.substr(1) : text;
  return !digits.empty() && std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); });
}

TEST_F(MyStringTransformTest, TheStoreHoldsNoEntryNameAndNoNumberInPlainForm) {
  const unsigned long values[] = {0, 1, 7, 10, 15, 100, 1000, 123456, 4294967295UL};
  for (std::size_t i = 0; i < std::size(entryNames); ++i)
    MyStringTransform::saveInfo(values[i % std::size(values)], entryNames[i]);
  Store all = stored();
  // One entry per name also shows that no two names share a stored key.
  ASSERT_EQ(all.size(), std::size(entryNames));
  for (const auto& [key, value] : all) {
    for (const std::string& text : {key, value}) {
      SCOPED_TRACE(text);
      EXPECT_FALSE(isDecimal(text));
      for (const char* name : entryNames) EXPECT_EQ(text.find(name), std::string::npos) << name;
      // Base64 characters alone may appear, in keys as well as in values.
      EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
                std::string::npos);
    }
  }
}

}  // namespace
