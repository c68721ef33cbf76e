// The out-of-memory message.
#include "out_of_memory.h"

#include "errors.h"

namespace velk::render {

// Returns the exception without throwing it; allocating throws it in place of the bad_alloc.
OutOfMemory out_of_memory(const std::string& what, std::uint64_t bytes)
{
    return OutOfMemory("cannot allocate " + what + " (" + cli::mib_text(bytes) + "): out of memory");
}

}  // namespace velk::render
