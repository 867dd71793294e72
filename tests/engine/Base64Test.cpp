#include <gtest/gtest.h>

#include <string>

#include "engine/storage/Base64.h"

namespace {

struct Vector {
  std::string plain;
  std::string encoded;
};

// RFC 4648, section 10, plus bytes that use "+" and "/" and a zero byte.
const Vector rfcVectors[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
    {std::string("\xfb\xff\xbf", 3), "+/+/"},
    {std::string("\0\x10\x83", 3), "ABCD"},
};

TEST(Base64, EncodesAndDecodesTheRfcVectors) {
  for (const auto& vector : rfcVectors) {
    SCOPED_TRACE("encoded: " + vector.encoded);
    EXPECT_EQ(engine::base64Encode(vector.plain.data(), vector.plain.size()), vector.encoded);
    EXPECT_EQ(engine::base64Decode(vector.encoded), vector.plain);
  }
}

TEST(Base64, RoundTripsEveryByteValueAtEveryPaddingLength) {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  for (std::size_t length : {254u, 255u, 256u}) {
    std::string encoded = engine::base64Encode(bytes.data(), length);
    EXPECT_EQ(encoded.size() % 4, 0u);
    EXPECT_EQ(engine::base64Decode(encoded), bytes.substr(0, length));
  }
}

TEST(Base64, RejectsAnythingButCanonicalText) {
  const char* rejected[] = {
      "Zg",          // length not a multiple of four
      "Zg=",         //
      "Zm9vY",       //
      "Zm9v\n",      // line break
      "Zm9 v",       // space
      "Zm9-",        // URL-safe alphabet is not ours
      "Zm9_",        //
      "Zm9v\x80YmE",  // byte outside ASCII
      "=Zg=",        // padding in front
      "Zg=a",        // padding in the middle of a group
      "Zg==Zm8=",    // padding before the last group
      "Z===",        // three pad characters
      "====",        //
      "Zh==",        // non-zero pad bits: only "Zg==" spells "f"
      "Zm9=",        // non-zero pad bits: only "Zm8=" spells "fo"
  };
  for (const char* text : rejected) {
    SCOPED_TRACE(std::string("text: ") + text);
    EXPECT_EQ(engine::base64Decode(text), std::nullopt);
  }
}

}  // namespace
