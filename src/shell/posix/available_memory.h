// The memory this process can still take, as the system tells it: the
// memory available to new work, and the address space left under the
// process's limit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace velk::available_memory {

// The bytes of the "MemAvailable:" line of /proc/meminfo's text, or nothing
// if it has none or cannot be read.
std::optional<std::uint64_t> mem_available(const std::string& meminfo);

// The bytes of the "VmSize:" line of /proc/self/status's text, or nothing.
std::optional<std::uint64_t> vm_size(const std::string& status);

// The least of MemAvailable and the address space left under RLIMIT_AS;
// std::uint64_t's largest if the system says neither.
std::uint64_t bytes();

}  // namespace velk::available_memory
