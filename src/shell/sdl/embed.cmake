# Writes OUTPUT, a C++ source that defines velk::NAME[] with the bytes of INPUT
# and velk::NAME_size with their count.
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
file(WRITE "${OUTPUT}"
"// Generated from ${INPUT} at build time.
#include <cstddef>

namespace velk {

extern const unsigned char ${NAME}[];
extern const std::size_t ${NAME}_size;

const unsigned char ${NAME}[] = {
    ${bytes}
};
const std::size_t ${NAME}_size = sizeof ${NAME};

}  // namespace velk
")
