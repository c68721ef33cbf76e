// Output files: unnamed until complete (O_TMPFILE, then linkat), links
// followed to their targets (except another user's in a shared directory),
// non-files refused, one syncfs per run.
#include "outfile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "interrupt.h"

namespace velk::render {

namespace {

// As many links as the kernel follows in one path.
constexpr int kMaxLinks = 40;

// Random hidden names tried before giving up: a clash is already unlikely.
constexpr int kNameTries = 16;

// What a check writes to show that the file system takes data: one block.
constexpr std::size_t kProbeBytes = 4096;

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

// A hidden name beside path with a random part: no later run, even one with
// the same process id, picks the name that a killed run left behind.
std::string hidden_name(const std::string& path)
{
    const auto slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    unsigned char bytes[6] = {};
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes))
        throw WriteError("cannot write " + path + ": no random bytes for a temporary name");
    std::string random;
    for (unsigned char byte : bytes)
        random += "0123456789abcdefghijklmnopqrstuv"[byte & 31];
    return dir + "." + base + "." + random + ".tmp";
}

// Makes a new hidden name beside path with make (0 or an errno value), trying
// fresh names while one is taken. Returns the name made, or "" and the error.
template <class Make>
std::string make_hidden(const std::string& path, Make make, int& error)
{
    for (int tries = 0; tries < kNameTries; tries++) {
        const std::string name = hidden_name(path);
        error = make(name);
        if (error != EEXIST)
            return error ? "" : name;
    }
    return "";
}

// The kernel's rule for links in shared directories, applied to the links
// followed here by hand: in a sticky, world-writable directory only a link of
// the directory's owner or of this process is followed, so that another user
// cannot send a write elsewhere.
void check_shared_link(const std::string& name, const std::string& link, const struct stat& link_st)
{
    const std::string dir = directory_of(link);
    struct stat dir_st {};
    if (::stat(dir.c_str(), &dir_st) != 0)
        fail_path(name, errno);
    const bool shared = (dir_st.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
    if (shared && link_st.st_uid != dir_st.st_uid && link_st.st_uid != ::geteuid())
        throw WriteError("cannot write " + name + ": not following " + link + ", a link of user "
                         + std::to_string(link_st.st_uid) + " in the shared directory " + dir);
}

// An unnamed file is linked in through /proc; without it (or without
// O_TMPFILE in the file system) the file gets a hidden name instead.
bool can_link_unnamed()
{
    static const bool proc = ::access("/proc/self/fd", X_OK) == 0;
    return proc;
}

// Where name lands, and the permission bits of the file there, if any.
struct Target {
    std::string path;
    bool exists = false;
    mode_t mode = 0;
};

Target resolve(const std::string& name)
{
    std::string path = name;
    for (int links = 0; links <= kMaxLinks; links++) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) {
            if (errno == ENOENT)
                return {path, false, 0};
            fail_path(name, errno);
        }
        if (S_ISREG(st.st_mode))
            return {path, true, st.st_mode & 0777};
        if (!S_ISLNK(st.st_mode))
            throw WriteError("cannot write " + name + ": " + (path == name ? "it" : "its target " + path) + " is "
                             + kind_of(st.st_mode) + ", not a regular file");
        check_shared_link(name, path, st);
        path = follow(name, path);
    }
    fail_path(name, ELOOP);
}

}  // namespace

std::string output_target(const std::string& name)
{
    return resolve(name).path;
}

void check_writable(const std::string& name)
{
    OutputFile probe(name);
    static const char block[kProbeBytes] = {};
    std::size_t done = 0;
    while (done < sizeof block) {
        const ssize_t written = ::write(probe.fd(), block + done, sizeof block - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            probe.fail(written < 0 ? errno : EIO);
        done += static_cast<std::size_t>(written);
    }
}

OutputFile::OutputFile(const std::string& name) : name_(name)
{
    const Target target = resolve(name);
    target_ = target.path;
    dir_ = directory_of(target_);
    const SignalsHeld held;
    if (!can_link_unnamed() || !open_unnamed())
        open_hidden();
    // An image that replaces a file keeps who may read it.
    if (target.exists && ::fchmod(fd_, target.mode) != 0)
        fail(errno);
}

// The file under no name; false where the file system cannot make one.
bool OutputFile::open_unnamed()
{
    fd_ = ::open(dir_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd_ >= 0)
        return true;
    if (errno != EOPNOTSUPP && errno != EISDIR)
        fail_path(name_, errno);
    return false;
}

// The file under a hidden name, which an ending signal removes.
void OutputFile::open_hidden()
{
    int error = 0;
    temp_ = make_hidden(target_, [this](const std::string& temp) {
        fd_ = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        return fd_ < 0 ? errno : 0;
    }, error);
    if (temp_.empty())
        throw WriteError("cannot write " + name_ + ": cannot create a temporary file beside " + target_ + ": "
                         + std::strerror(error));
    cleanup_slot_ = add_interrupt_cleanup(temp_);
    if (cleanup_slot_ < 0)
        fail(EMFILE);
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
    forget_temp();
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
    int error = 0;
    const std::string beside = make_hidden(target_, [&self](const std::string& temp) {
        return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
    }, error);
    if (beside.empty())
        return error;
    if (std::rename(beside.c_str(), target_.c_str()) == 0)
        return 0;
    error = errno;
    ::unlink(beside.c_str());
    return error;
}

void OutputFile::drop()
{
    const SignalsHeld held;
    ::close(fd_);
    fd_ = -1;
    if (!temp_.empty())
        ::unlink(temp_.c_str());
    forget_temp();
}

// The hidden name is the handler's no longer: it is in place or removed.
void OutputFile::forget_temp()
{
    if (cleanup_slot_ >= 0)
        remove_interrupt_cleanup(cleanup_slot_);
    cleanup_slot_ = -1;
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
