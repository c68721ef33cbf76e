// Output files: unnamed until complete (O_TMPFILE, then linkat), links
// followed to their targets, non-files refused, one syncfs per run.
#include "outfile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "interrupt.h"

namespace velk::render {

namespace {

// As many links as the kernel follows in one path.
constexpr int kMaxLinks = 40;

[[noreturn]] void fail_path(const std::string& path, int error)
{
    throw WriteError("cannot write " + path + ": " + std::strerror(error));
}

std::string directory_of(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// What the link at path points to, as a path from the current directory.
std::string follow(const std::string& name, const std::string& path)
{
    std::error_code ec;
    const std::string target = std::filesystem::read_symlink(path, ec).string();
    if (ec)
        fail_path(name, ec.value());
    if (target.empty() || target[0] == '/' || path.find('/') == std::string::npos)
        return target;
    return directory_of(path) + "/" + target;
}

const char* kind_of(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a directory";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    return "something else";
}

// A hidden name beside path, unique to this process.
std::string temporary_name(const std::string& path)
{
    const auto slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    return dir + "." + base + "." + std::to_string(::getpid()) + ".tmp";
}

// An unnamed file is linked in through /proc; without it (or without
// O_TMPFILE in the file system) the file gets a hidden name instead.
bool can_link_unnamed()
{
    static const bool proc = ::access("/proc/self/fd", X_OK) == 0;
    return proc;
}

}  // namespace

std::string output_target(const std::string& name)
{
    std::string path = name;
    for (int links = 0; links <= kMaxLinks; links++) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) {
            if (errno == ENOENT)
                return path;
            fail_path(name, errno);
        }
        if (S_ISREG(st.st_mode))
            return path;
        if (!S_ISLNK(st.st_mode))
            throw WriteError("cannot write " + name + ": " + (path == name ? "it" : "its target " + path) + " is "
                             + kind_of(st.st_mode) + ", not a regular file");
        path = follow(name, path);
    }
    fail_path(name, ELOOP);
}

OutputFile::OutputFile(const std::string& name)
    : name_(name), target_(output_target(name)), dir_(directory_of(target_))
{
    const SignalsHeld held;
    if (can_link_unnamed()) {
        fd_ = ::open(dir_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd_ >= 0)
            return;
        if (errno != EOPNOTSUPP && errno != EISDIR)
            fail_path(name_, errno);
    }
    temp_ = temporary_name(target_);
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0)
        fail_path(name_, errno);
    set_interrupt_cleanup(temp_);
}

OutputFile::~OutputFile()
{
    if (fd_ >= 0)
        drop();
}

void OutputFile::commit()
{
    const SignalsHeld held;
    int error = temp_.empty() ? link_in() : 0;
    if (!temp_.empty() && std::rename(temp_.c_str(), target_.c_str()) != 0)
        error = errno;
    if (error)
        fail(error);
    set_interrupt_cleanup("");
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        fail_path(name_, errno);
}

void OutputFile::fail(int error)
{
    drop();
    fail_path(name_, error);
}

// The unnamed file under target_: linked straight there if the name is free,
// else linked beside it and renamed over the old file in one step.
int OutputFile::link_in()
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return 0;
    if (errno != EEXIST)
        return errno;
    const std::string beside = temporary_name(target_);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, beside.c_str(), AT_SYMLINK_FOLLOW) != 0)
        return errno;
    if (std::rename(beside.c_str(), target_.c_str()) == 0)
        return 0;
    const int error = errno;
    ::unlink(beside.c_str());
    return error;
}

void OutputFile::drop()
{
    const SignalsHeld held;
    ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        set_interrupt_cleanup("");
    }
}

void SyncList::sync()
{
    std::set<dev_t> synced;
    for (const std::string& dir : dirs_) {
        const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat st {};
        int error = fd < 0 || ::fstat(fd, &st) != 0 ? errno : 0;
        if (!error && synced.insert(st.st_dev).second && ::syncfs(fd) != 0)
            error = errno;
        if (fd >= 0)
            ::close(fd);
        if (error)
            throw WriteError("cannot sync " + dir + ": " + std::strerror(error));
    }
    dirs_.clear();
}

DirectoryLock::DirectoryLock(const std::string& dir)
    : fd_(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
    if (fd_ < 0)
        fail_path(dir, errno);
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0)
        return;
    const int error = errno;
    ::close(fd_);
    if (error == EWOULDBLOCK)
        throw WriteError(dir + " is in use by another run of velkflame-render");
    fail_path(dir, error);
}

DirectoryLock::~DirectoryLock()
{
    ::close(fd_);
}

}  // namespace velk::render
