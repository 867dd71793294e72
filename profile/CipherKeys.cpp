#include "profile/CipherKeys.h"

// Given by the build (cmake/GameLibrary.cmake); there is deliberately no
// fallback here, so the keys have one home.
#if !defined(STARFALL_NAME_CIPHER_KEY) || !defined(STARFALL_VALUE_CIPHER_KEY)
#error "STARFALL_NAME_CIPHER_KEY and STARFALL_VALUE_CIPHER_KEY must be defined by the build"
#endif

const std::string_view nameCipherKey = STARFALL_NAME_CIPHER_KEY;
const std::string_view valueCipherKey = STARFALL_VALUE_CIPHER_KEY;
