// The memory available, read from /proc and the process's limits.
#include "available_memory.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>

#include <sys/resource.h>

#include "numbers.h"

namespace velk::available_memory {

namespace {

// The kB figure of the line starting with `key` in text, in bytes.
std::optional<std::uint64_t> kilobytes_line(const std::string& text, const std::string& key)
{
    std::size_t at = std::string::npos;
    // The key counts only at the start of a line, so the first line, which has no newline before
    // it, needs its own test.
    if (text.compare(0, key.size(), key) == 0)
        at = 0;
    else if (const std::size_t found = text.find("\n" + key); found != std::string::npos)
        at = found + 1;
    if (at == std::string::npos)
        return std::nullopt;
    const std::size_t first = text.find_first_not_of(" \t", at + key.size());
    const std::size_t last = text.find(' ', first);
    // The npos tests must come before compare, which throws std::out_of_range for a position past
    // the end of the text.
    if (first == std::string::npos || last == std::string::npos || text.compare(last, 3, " kB") != 0)
        return std::nullopt;
    const auto kilobytes = cli::parse_whole(text.substr(first, last - first), 0, std::uint64_t{1} << 50);
    if (!kilobytes)
        return std::nullopt;
    // With figures up to 2^50 kB the product is at most 2^60, which fits 64 bits; "2048 kB" gives
    // 2097152.
    return *kilobytes * 1024;
}

std::string file_text(const char* path)
{
    // A file that cannot be opened yields an empty text, in which no key is found.
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace

std::optional<std::uint64_t> mem_available(const std::string& meminfo)
{
    return kilobytes_line(meminfo, "MemAvailable:");
}

std::optional<std::uint64_t> vm_size(const std::string& status)
{
    return kilobytes_line(status, "VmSize:");
}

std::uint64_t bytes()
{
    // Starting from the largest value lets each figure found only lower the result.
    std::uint64_t available = std::numeric_limits<std::uint64_t>::max();
    if (const auto free = mem_available(file_text("/proc/meminfo")))
        available = *free;
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        // Without a VmSize figure the whole limit counts as left.
        const std::uint64_t used = vm_size(file_text("/proc/self/status")).value_or(0);
        const std::uint64_t most = static_cast<std::uint64_t>(limit.rlim_cur);
        // The subtraction is unsigned and would wrap to a huge number once usage passes the limit,
        // so that case gives 0. A 4 GiB limit with 1 GiB used leaves 3 GiB.
        available = std::min(available, most > used ? most - used : 0);
    }
    return available;
}

}  // namespace velk::available_memory
