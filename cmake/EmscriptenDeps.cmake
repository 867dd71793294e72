# The browser build's C/C++ dependencies as imported targets, from the wasm32
# prefix tools/web-deps.sh builds out of Debian's source packages:
#
#   webdeps::zlib  webdeps::png  webdeps::freetype  webdeps::pugixml  webdeps::json
#
# For a project configured with `emcmake cmake`: include this file and link the
# targets. STARFALL_WEB_DEPS_PREFIX names the prefix. At its default, deps/prefix
# in this build tree, configuring runs tools/web-deps.sh on the tree (it returns
# at once when the prefix is current), and a change to the script makes the next
# build configure again and so rebuild the prefix. Set it to another tree's
# prefix to share one; that prefix is then only read.
include_guard(GLOBAL)

if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "EmscriptenDeps.cmake is for builds configured with emcmake")
endif()

set(_webdeps_default "${CMAKE_BINARY_DIR}/deps/prefix")
set(STARFALL_WEB_DEPS_PREFIX "${_webdeps_default}" CACHE PATH
  "Prefix with the wasm32 builds of zlib, libpng, FreeType, pugixml and nlohmann-json")

if(STARFALL_WEB_DEPS_PREFIX STREQUAL _webdeps_default)
  set(_webdeps_script "${CMAKE_CURRENT_LIST_DIR}/../tools/web-deps.sh")
  set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    "${_webdeps_script}" "${CMAKE_CURRENT_LIST_DIR}/../tools/web-deps-check.cpp")
  execute_process(COMMAND bash "${_webdeps_script}" "${CMAKE_BINARY_DIR}" RESULT_VARIABLE _webdeps_result)
  if(NOT _webdeps_result EQUAL 0)
    message(FATAL_ERROR "tools/web-deps.sh failed (exit ${_webdeps_result}); its logs are in ${CMAKE_BINARY_DIR}/deps/logs")
  endif()
endif()

set(_webdeps_include "${STARFALL_WEB_DEPS_PREFIX}/include")
set(_webdeps_lib "${STARFALL_WEB_DEPS_PREFIX}/lib")

# name, archive, include directory, dependencies
function(_webdeps_add name archive include)
  if(NOT EXISTS "${_webdeps_lib}/${archive}")
    message(FATAL_ERROR "${_webdeps_lib}/${archive} is missing: run tools/web-deps.sh")
  endif()
  add_library(webdeps::${name} STATIC IMPORTED GLOBAL)
  set_target_properties(webdeps::${name} PROPERTIES
    IMPORTED_LOCATION "${_webdeps_lib}/${archive}"
    INTERFACE_INCLUDE_DIRECTORIES "${include}"
    INTERFACE_LINK_LIBRARIES "${ARGN}")
endfunction()

_webdeps_add(zlib libz.a "${_webdeps_include}")
_webdeps_add(png libpng16.a "${_webdeps_include}" webdeps::zlib)
_webdeps_add(freetype libfreetype.a "${_webdeps_include}/freetype2" webdeps::zlib)
_webdeps_add(pugixml libpugixml.a "${_webdeps_include}")

if(NOT EXISTS "${_webdeps_include}/nlohmann/json.hpp")
  message(FATAL_ERROR "${_webdeps_include}/nlohmann/json.hpp is missing: run tools/web-deps.sh")
endif()
add_library(webdeps::json INTERFACE IMPORTED GLOBAL)
set_target_properties(webdeps::json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${_webdeps_include}")
