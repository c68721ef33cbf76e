// Checks on what callers hand the engine, kept in every build.
#pragma once

#include <cstdlib>

namespace velk {

// Stops the program when a caller breaks a precondition that would otherwise
// lead to a write or read outside the engine's tables; unlike assert, it
// stays in builds made with NDEBUG.
inline void require(bool holds)
{
    if (!holds)
        std::abort();
}

}  // namespace velk
