// The out-of-memory message: what could not be allocated, and its size in
// MiB rounded up, so that no request reads as smaller than it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "out_of_memory.h"

namespace velk::render {
namespace {

TEST(OutOfMemory, TellsTheSizeInMibRoundedUp)
{
    constexpr std::uint64_t kMib = 1u << 20;
    const std::pair<std::uint64_t, const char*> cases[] = {
        {1, "1 MiB"}, {kMib - 1, "1 MiB"}, {kMib, "1 MiB"}, {kMib + 1, "2 MiB"},
        {3 * kMib - 1, "3 MiB"}, {4096 * kMib, "4096 MiB"}, {4096 * kMib + 1, "4097 MiB"},
    };
    for (const auto& [bytes, size] : cases)
        EXPECT_EQ(std::string(out_of_memory("the histogram", bytes).what()),
                  std::string("cannot allocate the histogram (") + size + "): out of memory")
            << bytes << " bytes";
}

}  // namespace
}  // namespace velk::render
