// Preloaded into velkflame-render by the tests: each call that makes files
// durable is logged as a line ("fsync", "syncfs", ...) to the file named by
// VELK_SYNC_LOG, then made as usual.
#include <cstdlib>
#include <cstring>
#include <string>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

void log_call(const char* what)
{
    const char* path = std::getenv("VELK_SYNC_LOG");
    const int fd = path ? ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644) : -1;
    if (fd < 0)
        return;
    const std::string line = std::string(what) + "\n";
    if (::write(fd, line.data(), line.size()) < 0) {
        // Nothing to do: the count comes out short and the test says so.
    }
    ::close(fd);
}

// The C library's own function of that name.
template <typename Function>
Function next(const char* name)
{
    void* symbol = ::dlsym(RTLD_NEXT, name);
    Function function;
    std::memcpy(&function, &symbol, sizeof function);
    return function;
}

}  // namespace

extern "C" {

int fsync(int fd)
{
    log_call("fsync");
    return next<int (*)(int)>("fsync")(fd);
}

int fdatasync(int fd)
{
    log_call("fdatasync");
    return next<int (*)(int)>("fdatasync")(fd);
}

int syncfs(int fd)
{
    log_call("syncfs");
    return next<int (*)(int)>("syncfs")(fd);
}

void sync()
{
    log_call("sync");
    next<void (*)()>("sync")();
}

}  // extern "C"
