# The game: every screen, rule and stored value, on the engine layer only.
file(GLOB_RECURSE STARFALL_GAME_SOURCES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/app/*.cpp
  ${PROJECT_SOURCE_DIR}/profile/*.cpp
  ${PROJECT_SOURCE_DIR}/audio/*.cpp
  ${PROJECT_SOURCE_DIR}/board/*.cpp
  ${PROJECT_SOURCE_DIR}/stage/*.cpp
  ${PROJECT_SOURCE_DIR}/menu/*.cpp)
add_library(starfall_game STATIC ${STARFALL_GAME_SOURCES})
target_include_directories(starfall_game PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(starfall_game PUBLIC starfall_engine)

# The profile's cipher keys. The defaults are the keys stored profiles were
# written with; other keys make those profiles read as fresh ones. Letters and
# digits only, so they pass through the compiler's command line unharmed.
set(STARFALL_NAME_CIPHER_KEY "kvmtoparz714" CACHE STRING "Key the profile's entry names are enciphered under")
set(STARFALL_VALUE_CIPHER_KEY "bnxhrlyt5968" CACHE STRING "Key the profile's values are enciphered under")
foreach(key_setting STARFALL_NAME_CIPHER_KEY STARFALL_VALUE_CIPHER_KEY)
  if(NOT "${${key_setting}}" MATCHES "^[A-Za-z0-9]+$")
    message(FATAL_ERROR "${key_setting} must be one or more ASCII letters or digits")
  endif()
endforeach()
set_property(SOURCE ${PROJECT_SOURCE_DIR}/profile/CipherKeys.cpp APPEND PROPERTY COMPILE_DEFINITIONS
  "STARFALL_NAME_CIPHER_KEY=\"${STARFALL_NAME_CIPHER_KEY}\""
  "STARFALL_VALUE_CIPHER_KEY=\"${STARFALL_VALUE_CIPHER_KEY}\"")
