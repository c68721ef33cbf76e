// Runs velkflame-render as a child process and collects what it says.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>
#include <unistd.h>

struct RunResult {
    int exit_code = -1;   // -1 if it did not exit normally
    int signal = 0;       // the signal that ended it, or 0
    std::string out;      // standard output
    std::string err;      // standard error
};

// The world the program runs in, besides its arguments and directory.
struct ChildSetup {
    long file_size_limit = 0;         // above 0: caps the size of any file it writes, as a full disk would
    std::uint64_t memory_limit = 0;   // above 0: caps its address space in bytes (ulimit -v)
    bool own_namespaces = false;      // its own mount and process-id namespaces (root only): it is process 1
    std::function<void()> prepare;    // runs in the child, in its namespaces, before the program starts
};

// The program started in the background, in directory dir, with the ending
// signals at their default action. A file_size_limit above 0 caps the size
// of any file it writes, as a full disk would.
class RenderProcess {
public:
    RenderProcess(const std::vector<std::string>& args, const std::string& dir, long file_size_limit = 0);
    RenderProcess(const std::vector<std::string>& args, const std::string& dir, const ChildSetup& setup);
    // Kills and reaps it if finish() was not called.
    ~RenderProcess();
    RenderProcess(const RenderProcess&) = delete;
    RenderProcess& operator=(const RenderProcess&) = delete;

    // Sends it signal sig.
    void send(int sig) const;
    // Reads what it says to the end and waits for it to end.
    RunResult finish();

private:
    pid_t pid_ = -1;
    int out_fd_ = -1;
    int err_fd_ = -1;
};

// Runs the program to its end (see RenderProcess).
RunResult run_render(const std::vector<std::string>& args, const std::string& dir, long file_size_limit = 0);
RunResult run_render(const std::vector<std::string>& args, const std::string& dir, const ChildSetup& setup);

// A fresh empty directory, removed with everything in it when destroyed.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // The names of the entries in the directory (not "." or ".."), sorted,
    // hidden ones included.
    std::vector<std::string> entries(const std::string& sub = "") const;

private:
    std::string path_;
};

// The whole contents of a file.
std::string read_file(const std::string& path);

// Runs the current test again through sudo, never asking for a password, and
// takes its outcome as this test's: for the cases that change owners or make
// namespaces, when the tests are run by someone who is not root. Skips, saying
// why, when sudo would ask.
void run_this_test_as_root();

// At the top of a test that needs root: as root it goes on; otherwise the test
// runs again through sudo and this run ends here.
#define RUN_AS_ROOT()                \
    do {                             \
        if (::geteuid() != 0) {      \
            run_this_test_as_root(); \
            return;                  \
        }                            \
    } while (0)

