#pragma once
// RC4 and the Base64 wrapping the profile stores its texts in.
//
// RC4 here is the plain published cipher: key schedule over 256 entries with
// the key bytes taken cyclically, no keystream bytes dropped. It disguises the
// store's contents from a casual look; it is not meant to resist an attacker.

#include <string>

// The running state of one RC4 stream; every value stays in 0..255.
struct rc4_state {
  int idxI;
  int idxJ;
  int perm[256];
};

// Key schedule: indices to 0, identity permutation, then 256 swaps with the
// key bytes taken cyclically. A key of no bytes leaves the identity.
void rc4_setup(rc4_state* state, unsigned char* key, int keyLength);
// XORs the next length keystream bytes into data, in place.
void rc4_crypt(rc4_state* state, unsigned char* data, int length);
// A fresh stream from the key over data, in place. Encrypting and decrypting
// are the same transform; both names exist for the reader's sake.
void rc4_encrypt(unsigned char* key, unsigned char* data, int keyLength, int length);
void rc4_decrypt(unsigned char* key, unsigned char* data, int keyLength, int length);

class Crypt {
 public:
  // RC4 over a copy of the length bytes at data, then Base64. No bytes give
  // the empty text.
  static std::string rc4AndBase64Encrpt(const char* data, int length, const char* key, int keyLength);
  // Base64-decodes the length characters at data and applies RC4 to the
  // bytes. Text the decoder rejects gives the empty byte string.
  static std::string rc4AndBase64Decrpt(const char* data, int length, const char* key, int keyLength);
};
