// velkflame-render against what already stands at its output names, against
// signals in the middle of a write, and against a second run into the same
// directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "pngread.h"
#include "run.h"

namespace {

using Strings = std::vector<std::string>;
namespace fs = std::filesystem;

enum class Node { fifo, socket, directory, link_to_fifo };

void make_node(const std::string& path, Node kind)
{
    if (kind == Node::fifo) {
        ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0) << path;
    } else if (kind == Node::directory) {
        fs::create_directory(path);
    } else if (kind == Node::link_to_fifo) {
        make_node(path + ".fifo", Node::fifo);
        fs::create_symlink(fs::path(path + ".fifo").filename(), path);
    } else {
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        ASSERT_LT(path.size(), sizeof address.sun_path);
        path.copy(address.sun_path, path.size());
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << path;
        ::close(fd);
    }
}

// The file type bits of what stands at path, links not followed.
mode_t type_of(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

struct Refused {
    Node node;
    std::string name;      // where the node stands, in the scratch directory
    Strings args;
    std::string message;   // part of the error line besides the name
};

// Nothing is rendered or written: image 0 comes before the bad name, yet
// is not there afterwards, and the node is left as it was.
TEST(RenderTargets, RefusesNamesThatAreNotRegularFilesBeforeRendering)
{
    const Strings run = {"--seed", "1", "--size", "8x6", "--images", "2", "--out", "out"};
    const Refused cases[] = {
        {Node::fifo, "out/flame-001.png", run, "FIFO"},
        {Node::socket, "out/flame-001.png", run, "socket"},
        {Node::directory, "out/flame-001.png", run, "directory"},
        {Node::link_to_fifo, "out/flame-001.png", run, "FIFO"},
        {Node::fifo, "strip.png", {"--palettes", "strip.png"}, "FIFO"},
        {Node::directory, "strip.png", {"--palettes", "strip.png"}, "directory"},
    };
    for (const Refused& c : cases) {
        TempDir dir;
        fs::create_directory(dir.path() + "/out");
        const std::string path = dir.path() + "/" + c.name;
        make_node(path, c.node);
        const mode_t before = type_of(path);

        RunResult result = run_render(c.args, dir.path());
        EXPECT_EQ(result.exit_code, 1) << c.name << ": " << result.err;
        std::string last_line = result.err.substr(result.err.rfind('\n', result.err.size() - 2) + 1);
        EXPECT_NE(last_line.find(c.name), std::string::npos) << result.err;
        EXPECT_NE(last_line.find(c.message), std::string::npos) << result.err;
        EXPECT_FALSE(fs::exists(dir.path() + "/out/flame-000.png")) << c.name;
        EXPECT_EQ(type_of(path), before) << c.name;
    }
}

// A link, dangling or not, keeps standing; the image lands at its target,
// and nothing else is left in either directory.
TEST(RenderTargets, FollowsSymbolicLinksToTheirTargets)
{
    TempDir dir;
    const Strings run = {"--seed", "3", "--size", "32x24", "--images", "2"};
    auto with_out = [&](const char* out) {
        Strings args = run;
        args.insert(args.end(), {"--out", out});
        return args;
    };
    ASSERT_EQ(run_render(with_out("reference"), dir.path()).exit_code, 0);
    for (const char* sub : {"out", "real", "real2"})
        fs::create_directory(dir.path() + "/" + sub);
    std::ofstream(dir.path() + "/real/old.png") << "old";
    fs::create_symlink("../real/new.png", dir.path() + "/out/flame-000.png");
    fs::create_symlink("../real/old.png", dir.path() + "/out/flame-001.png");
    fs::create_symlink("real2", dir.path() + "/linked");
    fs::create_symlink("real/strip.png", dir.path() + "/strip.png");

    for (const char* out : {"out", "linked"}) {
        RunResult result = run_render(with_out(out), dir.path());
        ASSERT_EQ(result.exit_code, 0) << out << ": " << result.err;
    }
    ASSERT_EQ(run_render({"--palettes", "strip.png"}, dir.path()).exit_code, 0);

    for (const char* link : {"out/flame-000.png", "out/flame-001.png", "linked", "strip.png"})
        EXPECT_EQ(type_of(dir.path() + "/" + link), S_IFLNK) << link;
    EXPECT_EQ(dir.entries("real"), (Strings{"new.png", "old.png", "strip.png"}));
    EXPECT_EQ(dir.entries("real2"), (Strings{"flame-000.png", "flame-001.png"}));
    const std::string reference = dir.path() + "/reference/";
    EXPECT_EQ(read_file(dir.path() + "/real/new.png"), read_file(reference + "flame-000.png"));
    EXPECT_EQ(read_file(dir.path() + "/real/old.png"), read_file(reference + "flame-001.png"));
    EXPECT_EQ(read_file(dir.path() + "/real2/flame-001.png"), read_file(reference + "flame-001.png"));
    std::string error;
    EXPECT_EQ(read_png(dir.path() + "/real/strip.png", error).width, 256u) << error;
}

// The complete images in dir/out so far (0 while out does not exist).
std::size_t images_written(const TempDir& dir, const std::regex& image_name)
{
    if (!fs::exists(dir.path() + "/out"))
        return 0;
    const Strings names = dir.entries("out");
    return std::count_if(names.begin(), names.end(),
                         [&](const std::string& name) { return std::regex_match(name, image_name); });
}

// Each try signals a run of large images once it has written 0, 1 or 2 of them:
// with the writing thread a whole image behind the drawing, most signals land
// inside a write. The run is far longer than any try, so it is still going.
TEST(RenderTargets, AnInterruptedRunLeavesOnlyCompleteImages)
{
    const std::regex image_name("flame-[0-9]{3,}\\.png");
    const int signals[] = {SIGINT, SIGTERM, SIGHUP};
    for (int attempt = 0; attempt < 12; attempt++) {
        const int sig = signals[attempt % 3];
        const std::size_t written = static_cast<std::size_t>(attempt / 3 % 3);
        TempDir dir;
        RenderProcess run({"--seed", "5", "--size", "1920x1080", "--images", "100000", "--out", "out"}, dir.path());
        for (int wait = 0; wait < 60000 && images_written(dir, image_name) < written; wait++)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        run.send(sig);
        RunResult result = run.finish();
        EXPECT_EQ(result.signal, sig) << "attempt " << attempt << ": " << result.err;
        if (!fs::exists(dir.path() + "/out"))
            continue;
        for (const std::string& name : dir.entries("out")) {
            EXPECT_TRUE(std::regex_match(name, image_name)) << "attempt " << attempt << " left " << name;
            std::string error;
            DecodedPng png = read_png(dir.path() + "/out/" + name, error);
            EXPECT_EQ(png.height, 1080u) << "attempt " << attempt << ", " << name << ": " << error;
        }
    }
}

// The first run holds the directory until it dies; the lock leaves nothing behind.
TEST(RenderTargets, ASecondRunIntoTheSameDirectoryFailsAtOnce)
{
    TempDir dir;
    const std::string out = dir.path() + "/out";
    RenderProcess first({"--seed", "1", "--size", "1920x1080", "--images", "100", "--out", "out"}, dir.path());
    for (int wait = 0; wait < 6000 && !fs::exists(out + "/flame-000.png"); wait++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    RunResult second = run_render({"--seed", "2", "--size", "8x6", "--out", "out"}, dir.path());
    EXPECT_EQ(second.exit_code, 1) << second.err;
    EXPECT_NE(second.err.find("out is in use by another run"), std::string::npos) << second.err;
    first.send(SIGTERM);
    first.finish();

    RunResult third = run_render({"--seed", "2", "--size", "8x6", "--out", "out"}, dir.path());
    EXPECT_EQ(third.exit_code, 0) << third.err;
    const std::regex image_name("flame-[0-9]{3}\\.png");
    for (const std::string& name : dir.entries("out"))
        EXPECT_TRUE(std::regex_match(name, image_name)) << name;
    std::string error;
    EXPECT_EQ(read_png(out + "/flame-000.png", error).width, 8u) << error;
}

// Durability costs one sync per run, not one per image: a busy disk must not
// set the pace.
TEST(RenderTargets, SyncsOncePerRunNotPerImage)
{
    TempDir dir;
    const std::string log = dir.path() + "/syncs.log";
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string asan_options = std::string(asan ? asan : "") + ":verify_asan_link_order=0";
    ::setenv("LD_PRELOAD", SYNC_LOG_LIBRARY, 1);
    ::setenv("VELK_SYNC_LOG", log.c_str(), 1);
    ::setenv("ASAN_OPTIONS", asan_options.c_str(), 1);
    RunResult result = run_render({"--seed", "4", "--size", "16x12", "--images", "12", "--out", "out"}, dir.path());
    ::unsetenv("LD_PRELOAD");
    ::unsetenv("VELK_SYNC_LOG");
    asan ? ::setenv("ASAN_OPTIONS", asan, 1) : ::unsetenv("ASAN_OPTIONS");

    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(dir.entries("out").size(), 12u);
    const std::string calls = read_file(log);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), '\n'), 1) << calls;
}

}  // namespace
