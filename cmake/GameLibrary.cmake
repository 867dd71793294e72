# The game: every screen, rule and stored value, on the engine layer only, one
# library a layer. Each layer sees the engine's public headers, its own folder
# and the folders of the layers it uses, nothing else, so an include against
# the layering does not compile:
#
#   app (launch) -> stage -> menu -> profile, audio -> bridge -> engine
#                   stage -> board -> engine
#
# The bridge to the host is app/PlatformBridge alone: the profile and every
# screen send events and toasts through it, below the launch that builds them.
# stage may use menu (its dialogs are built on the menu's dialog base) and
# never the other way: the menu starts a game through the starter app installs.

# starfall_game_layer(<target> <folder> [FILES <name>...] [USES <layer>...])
# A library of <folder>'s .cpp files (or only FILES, names without extension)
# whose headers its users include as "<folder>/Name.h".
function(starfall_game_layer target folder)
  cmake_parse_arguments(LAYER "" "" "FILES;USES" ${ARGN})
  # The layer's own include root holds its folder (or only its FILES' headers)
  # and nothing else of the repository.
  set(root ${CMAKE_BINARY_DIR}/layers/${target})
  file(REMOVE_RECURSE ${root})
  if(LAYER_FILES)
    set(sources)
    file(MAKE_DIRECTORY ${root}/${folder})
    foreach(name ${LAYER_FILES})
      list(APPEND sources ${PROJECT_SOURCE_DIR}/${folder}/${name}.cpp)
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder}/${name}.h ${root}/${folder}/${name}.h SYMBOLIC)
    endforeach()
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${root})
  target_link_libraries(${target} PUBLIC starfall_engine ${LAYER_USES})
endfunction()

starfall_game_layer(starfall_bridge app FILES PlatformBridge)
starfall_game_layer(starfall_audio audio)
starfall_game_layer(starfall_profile profile USES starfall_bridge)
starfall_game_layer(starfall_board board)
starfall_game_layer(starfall_menu menu USES starfall_profile starfall_audio starfall_bridge)
starfall_game_layer(starfall_stage stage USES starfall_menu starfall_board starfall_profile starfall_audio starfall_bridge)
starfall_game_layer(starfall_app app FILES AppDelegate FirstScene USES starfall_stage starfall_menu starfall_bridge)

# The whole game, for the hosts and the tests.
add_library(starfall_game INTERFACE)
target_link_libraries(starfall_game INTERFACE starfall_app)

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
set_property(SOURCE ${PROJECT_SOURCE_DIR}/profile/CipherKeys.cpp TARGET_DIRECTORY starfall_profile APPEND PROPERTY COMPILE_DEFINITIONS
  "STARFALL_NAME_CIPHER_KEY=\"${STARFALL_NAME_CIPHER_KEY}\""
  "STARFALL_VALUE_CIPHER_KEY=\"${STARFALL_VALUE_CIPHER_KEY}\"")
