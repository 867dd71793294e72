# cmake -DINPUT=FILE -DOUTPUT=FILE.cpp -DSYMBOL=NAME -P EmbedFile.cmake
# Writes FILE's bytes as a C++ array NAME (and NAME_size) in namespace desktop.
file(READ "${INPUT}" bytes HEX)
string(LENGTH "${bytes}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," array "${bytes}")
file(WRITE "${OUTPUT}" "// Made at build time from ${INPUT}; do not edit.\n#include <cstddef>\n#include <cstdint>\n"
     "namespace desktop {\nextern const std::uint8_t ${SYMBOL}[] = {${array}};\n"
     "extern const std::size_t ${SYMBOL}_size = ${size};\n}  // namespace desktop\n")
