// Preloaded into velkflame-render by the tests: a write to a regular file
// from any thread but the main one never returns, so the writing thread
// stalls on its first image while the main thread renders and hands over more.
#include <cstring>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Write = ssize_t (*)(int, const void*, size_t);

Write next_write()
{
    void* symbol = ::dlsym(RTLD_NEXT, "write");
    Write function;
    std::memcpy(&function, &symbol, sizeof function);
    return function;
}

bool stalls(int fd)
{
    struct stat st {};
    return ::gettid() != ::getpid() && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

extern "C" ssize_t write(int fd, const void* data, size_t length)
{
    while (stalls(fd))
        ::pause();
    return next_write()(fd, data, length);
}
