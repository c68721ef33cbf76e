// Runs velkflame-render as a child process and collects what it says.
#pragma once

#include <string>
#include <vector>

struct RunResult {
    int exit_code = -1;   // -1 if it did not exit normally
    std::string out;      // standard output
    std::string err;      // standard error
};

// Runs the program with args in directory dir. A file_size_limit above 0
// caps the size of any file it writes, as a full disk would.
RunResult run_render(const std::vector<std::string>& args, const std::string& dir, long file_size_limit = 0);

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
