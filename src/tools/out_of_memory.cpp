// The out-of-memory message.
#include "out_of_memory.h"

namespace velk::render {

OutOfMemory out_of_memory(const std::string& what, std::uint64_t bytes)
{
    constexpr std::uint64_t kMib = 1u << 20;
    return OutOfMemory("cannot allocate " + what + " (" + std::to_string((bytes + kMib - 1) / kMib)
                       + " MiB): out of memory");
}

}  // namespace velk::render
