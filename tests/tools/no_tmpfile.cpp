// Preloaded into velkflame-render by the tests: opening an unnamed file
// (O_TMPFILE) fails with EOPNOTSUPP, as on file systems that cannot make one,
// so that the program writes through hidden names instead. Every other open
// goes through as usual.
#include <cerrno>
#include <cstdarg>
#include <cstring>

#include <dlfcn.h>
#include <fcntl.h>

namespace {

using Open = int (*)(const char*, int, ...);

// The C library's own function of that name.
Open next(const char* name)
{
    void* symbol = ::dlsym(RTLD_NEXT, name);
    Open function;
    std::memcpy(&function, &symbol, sizeof function);
    return function;
}

int open_unless_unnamed(const char* name, const char* path, int flags, va_list args)
{
    if ((flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    const mode_t mode = (flags & O_CREAT) ? static_cast<mode_t>(va_arg(args, int)) : 0;
    return next(name)(path, flags, mode);
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const int fd = open_unless_unnamed("open", path, flags, args);
    va_end(args);
    return fd;
}

int open64(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const int fd = open_unless_unnamed("open64", path, flags, args);
    va_end(args);
    return fd;
}

}  // extern "C"
