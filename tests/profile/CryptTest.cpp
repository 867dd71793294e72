/*
 * Tests the RC4 cipher on its own, first against known vectors and then as a stream fed in pieces,
 * and after that the Crypt functions that wrap it in Base64 for storage. The cipher works in place
 * on mutable bytes, so the helpers hand it copies.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "profile/Crypt.h"

namespace {

std::string hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  // The unsigned char matters: a negative char shifted right would index before the start of
  // digits.
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Both strings are taken by value because the cipher overwrites its data and wants non-const
// pointers; the caller's text stays intact.
std::string rc4(std::string key, std::string data) {
  rc4_encrypt(reinterpret_cast<unsigned char*>(key.data()), reinterpret_cast<unsigned char*>(data.data()),
              static_cast<int>(key.size()), static_cast<int>(data.size()));
  return data;
}

// The published RC4 test vectors (key, plaintext, ciphertext).
const struct {
  const char* key;
  const char* plain;
  const char* cipherHex;
} rc4Vectors[] = {
    {"Key", "Plaintext", "bbf316e8d940af0ad3"},
    {"Wiki", "pedia", "1021bf0420"},
    {"Secret", "Attack at dawn", "4543cb48deea40ac797757fb1333"},
};

TEST(Rc4, MatchesThePublishedVectorsAndIsItsOwnInverse) {
  for (const auto& vector : rc4Vectors) {
    SCOPED_TRACE(vector.key);
    std::string cipher = rc4(vector.key, vector.plain);
    EXPECT_EQ(hex(cipher), vector.cipherHex);
    std::string key = vector.key;
    rc4_decrypt(reinterpret_cast<unsigned char*>(key.data()), reinterpret_cast<unsigned char*>(cipher.data()),
                static_cast<int>(key.size()), static_cast<int>(cipher.size()));
    EXPECT_EQ(cipher, vector.plain);
  }
}

TEST(Rc4, AStreamCarriesOnAcrossCallsWithIndicesInRange) {
  std::string key = "Secret", whole = "Attack at dawn", pieces = whole;
  rc4_state state;
  rc4_setup(&state, reinterpret_cast<unsigned char*>(key.data()), static_cast<int>(key.size()));
  auto* bytes = reinterpret_cast<unsigned char*>(pieces.data());
  rc4_crypt(&state, bytes, 5);
  // Continues at byte 5 with the same state; setting up again here would restart the keystream and
  // garble the tail.
  rc4_crypt(&state, bytes + 5, static_cast<int>(pieces.size()) - 5);
  EXPECT_EQ(pieces, rc4(key, whole));
  // The index moves on by one per byte, so after 14 bytes it is 14; the text is too short for it
  // to pass 255.
  EXPECT_EQ(state.idxI, static_cast<int>(whole.size()));
  EXPECT_GE(state.idxJ, 0);
  EXPECT_LE(state.idxJ, 255);
}

TEST(Crypt, RoundTripsAndRejectsWhatIsNotBase64) {
  const std::string key = "bnxhrlyt5968";
  // The last text holds a zero byte and 0xff, which survive only if lengths are passed along
  // instead of being found with strlen.
  const std::string texts[] = {"0", "-2147483648", std::string("\0\xff", 2)};
  for (const auto& text : texts) {
    std::string stored = Crypt::rc4AndBase64Encrpt(text.data(), static_cast<int>(text.size()), key.data(),
                                                   static_cast<int>(key.size()));
    EXPECT_EQ(Crypt::rc4AndBase64Decrpt(stored.data(), static_cast<int>(stored.size()), key.data(),
                                        static_cast<int>(key.size())),
              text);
  }
  EXPECT_EQ(Crypt::rc4AndBase64Encrpt("", 0, key.data(), static_cast<int>(key.size())), "");
  // Missing padding, foreign characters and a trailing newline are each refused whole, with the
  // empty text as the answer.
  for (const char* damaged : {"+w", "not base64!", "+w==\n"}) {
    EXPECT_EQ(Crypt::rc4AndBase64Decrpt(damaged, static_cast<int>(std::strlen(damaged)), key.data(),
                                        static_cast<int>(key.size())),
              "")
        << damaged;
  }
}

}  // namespace
