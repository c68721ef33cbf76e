// A run that cannot get the memory it needs ends with one line saying what
// could not be allocated and how much, not with an abort.
#pragma once

#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>

namespace velk::render {

// The message names what was being allocated and its size.
class OutOfMemory : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "cannot allocate <what> (<bytes> in MiB): out of memory".
OutOfMemory out_of_memory(const std::string& what, std::uint64_t bytes);

// make(), with a std::bad_alloc it throws turned into OutOfMemory for what,
// which needs bytes.
template <class Make>
auto allocating(const std::string& what, std::uint64_t bytes, Make make) -> decltype(make())
{
    try {
        return make();
    } catch (const std::bad_alloc&) {
        throw out_of_memory(what, bytes);
    }
}

}  // namespace velk::render
