// Output files that appear under their names whole or not at all, a lock that
// keeps two runs out of one directory, and one sync at the end of a run.
#pragma once

#include <set>
#include <stdexcept>
#include <string>

namespace velk::render {

// An output that could not be written; the message names the path and the
// system's reason.
class WriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where a file written under name lands: name itself or, if name is a
// symbolic link, the end of its chain of links. Throws WriteError if that
// exists and is not a regular file (a directory, FIFO, socket or device), or
// if a link on the way stands in a sticky, world-writable directory and
// belongs neither to that directory's owner nor to this process.
std::string output_target(const std::string& name);

// Creates a file where name would land, writes a block to it and drops it:
// a read-only or full file system, or a missing directory, shows before any
// work. Throws WriteError naming name.
void check_writable(const std::string& name);

// A file filled under no name (or, where the file system cannot do that, a
// hidden random one that an ending signal removes) and put in place whole by
// commit(), with the mode of the file it replaces. Dropped, leaving nothing,
// if never committed.
class OutputFile {
public:
    // Opens the file beside name's target. Throws WriteError.
    explicit OutputFile(const std::string& name);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Where to write the contents.
    int fd() const { return fd_; }
    // The directory the file lands in.
    const std::string& directory() const { return dir_; }
    // Puts the file under its name, replacing any file there, and closes it.
    // Throws WriteError naming it.
    void commit();
    // Drops the file and throws WriteError with reason error (an errno value).
    [[noreturn]] void fail(int error);

private:
    bool open_unnamed();
    void open_hidden();
    int link_in();
    void drop();
    void forget_temp();

    std::string name_;     // as the user gave it
    std::string target_;   // where it lands
    std::string dir_;
    std::string temp_;     // the hidden name while written; empty when it has none
    int cleanup_slot_ = -1;  // temp_'s place among the files an ending signal removes
    int fd_ = -1;
};

// Directories written to, made durable together at the end of a run rather
// than file by file: a final name never holds a partial file either way (that
// rests on the link or rename); the sync only makes the finished run survive
// a crash.
class SyncList {
public:
    // A file was put in place in dir.
    void add(const std::string& dir) { dirs_.insert(dir); }
    // Syncs each file system written to, once. Throws WriteError.
    void sync();

private:
    std::set<std::string> dirs_;
};

// An advisory lock on a directory for as long as this lives; the kernel drops
// it when the process ends, however it ends, and it leaves no file behind.
class DirectoryLock {
public:
    // Throws WriteError if another run holds dir, or dir cannot be opened.
    explicit DirectoryLock(const std::string& dir);
    ~DirectoryLock();
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

private:
    int fd_;
};

}  // namespace velk::render
