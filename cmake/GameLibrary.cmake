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
