/*
 * Runs RC4 over byte buffers and wraps the result in Base64 so it can be stored as text. Setup
 * mixes the key into a state, crypt draws keystream from that state and advances it, and the
 * encrypt and decrypt calls do both with a fresh state. The Crypt methods work on copies, so the
 * caller's data and key stay untouched.
 */
#include "profile/Crypt.h"

#include <optional>
#include <string_view>
#include <utility>

#include "engine/storage/Base64.h"

void rc4_setup(rc4_state* state, unsigned char* key, int keyLength) {
  state->idxI = 0;
  state->idxJ = 0;
  for (int i = 0; i < 256; ++i) state->perm[i] = i;
  // Leaving here also keeps i % keyLength below from dividing by zero.
  if (keyLength <= 0) return;
  int j = 0;
  for (int i = 0; i < 256; ++i) {
    j = (j + state->perm[i] + key[i % keyLength]) & 0xFF;
    std::swap(state->perm[i], state->perm[j]);
  }
}

void rc4_crypt(rc4_state* state, unsigned char* data, int length) {
  int i = state->idxI;
  int j = state->idxJ;
  int* perm = state->perm;
  for (int k = 0; k < length; ++k) {
    i = (i + 1) & 0xFF;
    j = (j + perm[i]) & 0xFF;
    std::swap(perm[i], perm[j]);
    data[k] ^= static_cast<unsigned char>(perm[(perm[i] + perm[j]) & 0xFF]);
  }
  // Saved so that a following call continues the stream: 3 bytes and then 5 give the same result
  // as 8 at once.
  state->idxI = i;
  state->idxJ = j;
}

void rc4_encrypt(unsigned char* key, unsigned char* data, int keyLength, int length) {
  rc4_state state;
  rc4_setup(&state, key, keyLength);
  rc4_crypt(&state, data, length);
}

void rc4_decrypt(unsigned char* key, unsigned char* data, int keyLength, int length) {
  rc4_encrypt(key, data, keyLength, length);
}

namespace {

// RC4 wants writable key bytes; the callers' keys are constants.
void applyRc4(std::string& bytes, const char* key, int keyLength) {
  std::string keyCopy(key, keyLength > 0 ? static_cast<std::size_t>(keyLength) : 0);
  rc4_encrypt(reinterpret_cast<unsigned char*>(keyCopy.data()), reinterpret_cast<unsigned char*>(bytes.data()),
              static_cast<int>(keyCopy.size()), static_cast<int>(bytes.size()));
}

}  // namespace

std::string Crypt::rc4AndBase64Encrpt(const char* data, int length, const char* key, int keyLength) {
  if (length <= 0) return "";
  std::string working(data, static_cast<std::size_t>(length));
  applyRc4(working, key, keyLength);
  return engine::base64Encode(working.data(), working.size());
}

std::string Crypt::rc4AndBase64Decrpt(const char* data, int length, const char* key, int keyLength) {
  if (length <= 0) return "";
  std::optional<std::string> decoded = engine::base64Decode(std::string_view(data, static_cast<std::size_t>(length)));
  // Only malformed Base64 is caught here; a wrong key still decodes, to different bytes.
  if (!decoded) return "";
  applyRc4(*decoded, key, keyLength);
  return *decoded;
}
