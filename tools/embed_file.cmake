# cmake -DINPUT=FILE -DOUTPUT=FILE.cpp -DNAME=IDENTIFIER -DNAMESPACE=NS -P embed_file.cmake
#
# Writes a C++ source that holds the bytes of INPUT as `const unsigned char NAME[]` and their
# count as `const size_t NAME_size`, so that a program carries the file within itself.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n  "
       bytes "${bytes}")
file(WRITE "${OUTPUT}.new" "// Made from ${INPUT} by embed_file.cmake.\n#include <cstddef>\n\n"
     "namespace ${NAMESPACE} {\n\nextern const unsigned char ${NAME}[] = {\n  ${bytes}\n};\n"
     "extern const size_t ${NAME}_size = ${size};\n\n}  // namespace ${NAMESPACE}\n")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
