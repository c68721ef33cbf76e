// Child processes and scratch directories for the end-to-end tests.
#include "run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// In the child: no return. The ending signals get their default action and
// are unblocked, whatever the test runner set, as from an ordinary shell.
[[noreturn]] void exec_child(const std::vector<std::string>& args, const std::string& dir, int out_fd, int err_fd,
                             const ChildSetup& setup)
{
    // Mounts made in the child's own namespace stay there.
    if (setup.own_namespaces && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        ::_exit(126);
    // The directory changes before the exec, so a relative program path would be looked up from
    // dir. A failure here ends with 127, the same code as a failed exec, while 126 means the mount
    // step failed.
    if (::chdir(dir.c_str()) != 0)
        ::_exit(127);
    // The hook runs in the child, already inside dir but before the output is redirected and the
    // limits are set, so neither applies to it.
    if (setup.prepare)
        setup.prepare();
    ::dup2(out_fd, STDOUT_FILENO);
    ::dup2(err_fd, STDERR_FILENO);
    sigset_t ending;
    ::sigemptyset(&ending);
    // An exec resets handlers but keeps ignored signals and the blocked mask, so both need undoing
    // here.
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        ::signal(sig, SIG_DFL);
        ::sigaddset(&ending, sig);
    }
    ::sigprocmask(SIG_UNBLOCK, &ending, nullptr);
    if (setup.file_size_limit > 0) {
        // Writes past the limit then fail with EFBIG instead of killing the program.
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{static_cast<rlim_t>(setup.file_size_limit), static_cast<rlim_t>(setup.file_size_limit)};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (setup.memory_limit > 0) {
        rlimit limit{setup.memory_limit, setup.memory_limit};
        ::setrlimit(RLIMIT_AS, &limit);
    }
    // The pointers in argv borrow from program and copies, which must stay unchanged until the
    // exec. For args {"a", "b"} the array holds the program, "a", "b" and the closing null.
    std::vector<char*> argv;
    std::string program = VELKFLAME_RENDER;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& arg : copies)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
}

// Reads both pipes to their end, whichever has something to say.
void drain(int out_fd, int err_fd, RunResult& result)
{
    // Waiting on both pipes at once avoids a deadlock: a child blocked on a full stderr pipe would
    // never close the stdout that a one-by-one reader waits for.
    pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    while (open > 0 && ::poll(fds, 2, -1) >= 0) {
        for (int i = 0; i < 2; i++) {
            // A hangup counts as an event too, since the read that follows collects leftover data
            // or reports the end.
            if (fds[i].fd < 0 || !fds[i].revents)
                continue;
            char buffer[4096];
            ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            ::close(fds[i].fd);
            // poll() skips negative descriptors, so the other stream can go on alone.
            fds[i].fd = -1;
            open--;
        }
    }
}

}  // namespace

RenderProcess::RenderProcess(const std::vector<std::string>& args, const std::string& dir, long file_size_limit)
    : RenderProcess(args, dir, ChildSetup{file_size_limit, 0, false, {}})
{
}

// Pipes, not files, carry the output: a file size limit must not cut it short.
// A child with namespaces of its own is cloned: it then starts as process 1.
RenderProcess::RenderProcess(const std::vector<std::string>& args, const std::string& dir, const ChildSetup& setup)
{
    int out_pipe[2];
    int err_pipe[2];
    if (::pipe(out_pipe) != 0 || ::pipe(err_pipe) != 0)
        throw std::runtime_error("cannot make a pipe");
    // SIGCHLD as the exit signal lets a plain waitpid() collect the clone. With a null stack the
    // child continues on a copy of the parent's, as after fork().
    const long namespaces = CLONE_NEWNS | CLONE_NEWPID;
    pid_ = setup.own_namespaces ? static_cast<pid_t>(::syscall(SYS_clone, namespaces | SIGCHLD, nullptr, nullptr,
                                                               nullptr, nullptr))
                                : ::fork();
    if (pid_ < 0)
        throw std::runtime_error("cannot start the program");
    if (pid_ == 0) {
        ::close(out_pipe[0]);
        ::close(err_pipe[0]);
        exec_child(args, dir, out_pipe[1], err_pipe[1], setup);
    }
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    // The parent's write ends had to be closed first, or drain() would never see the end of the
    // output.
    out_fd_ = out_pipe[0];
    err_fd_ = err_pipe[0];
}

RenderProcess::~RenderProcess()
{
    // A positive pid_ means that finish() has not run yet, so the child is killed and then reaped.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        finish();
    }
}

// Call this only before finish(), which sets pid_ to -1, a value that kill() takes as every
// process it may signal.
void RenderProcess::send(int sig) const
{
    ::kill(pid_, sig);
}

RunResult RenderProcess::finish()
{
    RunResult result;
    // Draining comes before waiting, because a child with more output than a pipe holds cannot
    // exit until someone reads it.
    drain(out_fd_, err_fd_, result);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    // A normal exit with 2 gives exit_code 2 and signal 0; death by SIGKILL gives exit_code -1 and
    // signal 9.
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return result;
}

RunResult run_render(const std::vector<std::string>& args, const std::string& dir, long file_size_limit)
{
    return RenderProcess(args, dir, file_size_limit).finish();
}

RunResult run_render(const std::vector<std::string>& args, const std::string& dir, const ChildSetup& setup)
{
    return RenderProcess(args, dir, setup).finish();
}

TempDir::TempDir()
{
    // mkdtemp() replaces the X characters in place, so pattern then holds the real path.
    std::string pattern = (std::filesystem::temp_directory_path() / "velkflame-render-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a scratch directory");
    path_ = pattern;
}

TempDir::~TempDir()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::vector<std::string> TempDir::entries(const std::string& sub) const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_ + "/" + sub))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order, so sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

std::string read_file(const std::string& path)
{
    // A file that cannot be opened gives an empty string, just like an empty file.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

// Reruns just the current test under sudo and takes over its verdict. Call it only when not yet
// root, or each rerun would start another.
void run_this_test_as_root()
{
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    // The link is resolved here because in the command /proc/self would mean another process.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    if (std::system("sudo -n true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs root, and sudo would ask for a password (run the tests as root, or through scripts/test.sh)";
    const std::string command = "sudo -n -- '" + self + "' --gtest_filter='" + test->test_suite_name() + "." +
                                test->name() + "' 2>&1";
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            output.append(buffer, n);
        EXPECT_EQ(::pclose(pipe), 0) << "as root:\n" << output;
    } else {
        ADD_FAILURE() << "cannot run " << command;
    }
}

