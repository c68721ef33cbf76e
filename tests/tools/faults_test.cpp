// velkflame-render where the system works against it: too little memory,
// unwritable or full file systems, links planted by other users, file systems
// without unnamed files, a process id that comes round again, and paths that
// hold control characters.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pngread.h"
#include "run.h"

namespace {

using Strings = std::vector<std::string>;
namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

Strings with(Strings args, const Strings& more)
{
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

std::string last_line(const std::string& err)
{
    return err.substr(err.rfind('\n', err.size() - 2) + 1);
}

long lines(const std::string& text)
{
    return std::count(text.begin(), text.end(), '\n');
}

mode_t mode_of(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The entries of dir/sub whose names start with a dot, or none if it is missing.
Strings hidden_entries(const TempDir& dir, const std::string& sub)
{
    Strings hidden;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir.path() + "/" + sub, ec))
        if (entry.path().filename().string()[0] == '.')
            hidden.push_back(entry.path().filename().string());
    return hidden;
}

// Waits, up to a minute, until at least files hidden files show at once in
// dir/sub: images are being written under their temporary names.
bool wait_for_hidden_file(const TempDir& dir, const std::string& sub, std::size_t files = 1)
{
    for (int wait = 0; wait < 60000; wait++) {
        if (hidden_entries(dir, sub).size() >= files)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// While one lives, the programs started see a file system that cannot make
// unnamed files: they write under hidden names. also: another library to
// preload with it, if any.
class WithoutUnnamedFiles {
public:
    explicit WithoutUnnamedFiles(const std::string& also = "")
    {
        const char* asan = std::getenv("ASAN_OPTIONS");
        saved_asan_ = asan ? asan : "";
        had_asan_ = asan != nullptr;
        ::setenv("LD_PRELOAD", (NO_TMPFILE_LIBRARY + (also.empty() ? "" : ":" + also)).c_str(), 1);
        ::setenv("ASAN_OPTIONS", (saved_asan_ + ":verify_asan_link_order=0").c_str(), 1);
    }
    ~WithoutUnnamedFiles()
    {
        ::unsetenv("LD_PRELOAD");
        had_asan_ ? ::setenv("ASAN_OPTIONS", saved_asan_.c_str(), 1) : ::unsetenv("ASAN_OPTIONS");
    }

private:
    std::string saved_asan_;
    bool had_asan_;
};

struct FailingRun {
    const char* what;
    Strings args;
    long file_size_limit;
    std::uint64_t memory_limit;
    std::string message;   // part of the last line
};

// A run that fails before its first image: the seed, then one line saying
// why, exit 1, and not even the --out directories it made are left.
TEST(RenderFaults, ARunThatFailsEarlySaysWhyAndLeavesNothing)
{
    const Strings run = {"--seed", "1", "--out", "new/sub"};
    std::vector<FailingRun> cases = {
        {"file size limit", with(run, {"--size", "64x48"}), 40, 0, "new/sub/flame-000.png: File too large"},
        // Room for the check before rendering, not for the image: the writing
        // thread's failure is told once the next image is rendered.
        {"--quality, file size limit", with(run, {"--size", "320x240", "--images", "3", "--quality", "1"}), 8192, 0,
         "new/sub/flame-000.png: File too large"},
    };
#if !defined(__SANITIZE_ADDRESS__)
    // The address sanitizer's allocator ends the process on a failed new by
    // design, so these run in the plain build only.
    constexpr std::uint64_t kGiB = 1ull << 30;
    cases.push_back({"plain, over ulimit -v", with(run, {"--size", "16384x16384"}), 0, kGiB,
                     "cannot allocate the two 16384x16384 image buffers (2048 MiB): out of memory"});
    cases.push_back({"--quality, over ulimit -v", with(run, {"--size", "4000x4000", "--quality", "1"}),
                     0, kGiB, "cannot allocate the --quality render's buffers at 4000x4000 with --supersample 3 ("});
    cases.push_back({"--quality, past any machine",
                     with(run, {"--size", "16384x16384", "--quality", "1", "--supersample", "8", "--max-memory", "1048576"}),
                     0, 4 * kGiB, "cannot allocate the --quality render's buffers at 16384x16384 with --supersample 8 ("});
#endif
    for (const FailingRun& c : cases) {
        TempDir dir;
        ChildSetup setup;
        setup.file_size_limit = c.file_size_limit;
        setup.memory_limit = c.memory_limit;
        RunResult result = run_render(c.args, dir.path(), setup);
        EXPECT_EQ(result.exit_code, 1) << c.what << ": " << result.err;
        EXPECT_EQ(result.err.rfind("velkflame-render: seed 1\nvelkflame-render: ", 0), 0u) << c.what << ": " << result.err;
        EXPECT_EQ(lines(result.err), 2) << c.what << ": " << result.err;
        EXPECT_NE(last_line(result.err).find(c.message), std::string::npos) << c.what << ": " << result.err;
        EXPECT_TRUE(dir.entries().empty()) << c.what;
    }
}

// An image that cannot be written while others wait behind it ends the run
// with its name: the images before it are in place and whole, and nothing of
// it or of those after it is left, unnamed or under hidden names. (Seed 1's
// images 0-2 fit under the limit, image 3 does not.)
TEST(RenderFaults, AQueuedImageThatCannotBeWrittenLeavesOnlyTheImagesBeforeIt)
{
    const Strings run = {"--seed", "1", "--size", "320x240", "--images", "5"};
    TempDir reference;
    ASSERT_EQ(run_render(run, reference.path()).exit_code, 0);
    for (bool unnamed : {true, false}) {
        TempDir dir;
        ChildSetup setup;
        setup.file_size_limit = 30000;
        RunResult result;
        {
            std::unique_ptr<WithoutUnnamedFiles> hidden;
            if (!unnamed)
                hidden = std::make_unique<WithoutUnnamedFiles>();
            result = run_render(with(run, {"--out", "out"}), dir.path(), setup);
        }
        EXPECT_EQ(result.exit_code, 1) << "unnamed " << unnamed << ": " << result.err;
        EXPECT_NE(last_line(result.err).find("out/flame-003.png: File too large"), std::string::npos) << result.err;
        const Strings before = {"flame-000.png", "flame-001.png", "flame-002.png"};
        EXPECT_EQ(dir.entries("out"), before) << "unnamed " << unnamed;
        for (const std::string& name : before)
            EXPECT_EQ(read_file(dir.path() + "/out/" + name), read_file(reference.path() + "/" + name)) << name;
    }
}

struct Unwritable {
    const char* what;
    std::string target;    // where out/flame-001.png links to
    std::string message;
};

// Image 1 would land where nothing can be written: the run says so before
// image 0 is drawn or written. The read-only and the full file system are
// mounted in the program's own mount namespace.
TEST(RenderFaults, FindsUnwritableOutputsBeforeRendering)
{
    RUN_AS_ROOT();
    const Unwritable cases[] = {
        {"a missing directory", "../missing/flame.png", "out/flame-001.png: No such file or directory"},
        {"a read-only file system", "../ro/flame.png", "out/flame-001.png: Read-only file system"},
        {"a full file system", "../full/flame.png", "out/flame-001.png: No space left on device"},
    };
    ChildSetup setup;
    setup.own_namespaces = true;
    setup.prepare = [] {
        if (::mount("none", "ro", "tmpfs", MS_RDONLY, "size=64k") != 0 || ::mount("none", "full", "tmpfs", 0, "size=64k") != 0)
            ::_exit(125);
        const int fd = ::open("full/filler", O_WRONLY | O_CREAT, 0644);
        static const char block[4096] = {};
        while (::write(fd, block, sizeof block) > 0) {
        }
        ::close(fd);
    };
    for (const Unwritable& c : cases) {
        TempDir dir;
        for (const char* sub : {"out", "ro", "full"})
            fs::create_directory(dir.path() + "/" + sub);
        fs::create_symlink(c.target, dir.path() + "/out/flame-001.png");

        RunResult result = run_render({"--seed", "1", "--size", "8x6", "--images", "2", "--out", "out"}, dir.path(), setup);
        EXPECT_EQ(result.exit_code, 1) << c.what << ": " << result.err;
        EXPECT_NE(last_line(result.err).find(c.message), std::string::npos) << c.what << ": " << result.err;
        EXPECT_EQ(dir.entries("out"), Strings{"flame-001.png"}) << c.what;
    }
}

struct SharedLink {
    mode_t dir_mode;
    uid_t dir_owner;
    uid_t link_owner;
    bool followed;
};

// The kernel's rule for links in sticky, world-writable directories, for the
// links the program follows itself: another user's link there is not
// followed; the directory owner's and the program's own are. (As root: the
// directory and links change owners.) A file an image
// replaces keeps its mode.
TEST(RenderFaults, FollowsNoLinkOfAnotherUserInASharedDirectory)
{
    RUN_AS_ROOT();
    const uid_t self = ::geteuid();
    const SharedLink cases[] = {
        {01777, self, kNobody, false},
        {01777, self, self, true},
        {01777, kNobody, kNobody, true},
        {00777, self, kNobody, true},     // not sticky
        {01775, self, kNobody, true},     // not world-writable
    };
    for (const SharedLink& c : cases) {
        TempDir dir;
        const std::string shared = dir.path() + "/shared";
        const std::string secret = dir.path() + "/secret";
        const std::string line = ::testing::PrintToString(std::vector<unsigned>{c.dir_mode, c.dir_owner, c.link_owner});
        { std::ofstream(secret) << "secret"; }
        ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
        fs::create_directory(shared);
        ASSERT_EQ(::chown(shared.c_str(), c.dir_owner, c.dir_owner), 0) << "needs root";
        ASSERT_EQ(::chmod(shared.c_str(), c.dir_mode), 0);
        fs::create_symlink("../secret", shared + "/flame-000.png");
        ASSERT_EQ(::lchown((shared + "/flame-000.png").c_str(), c.link_owner, c.link_owner), 0) << "needs root";

        RunResult result = run_render({"--seed", "1", "--size", "8x6", "--out", "shared"}, dir.path());
        std::string error;
        if (c.followed) {
            EXPECT_EQ(result.exit_code, 0) << line << ": " << result.err;
            EXPECT_EQ(read_png(secret, error).width, 8u) << line << ": " << error;
        } else {
            EXPECT_EQ(result.exit_code, 1) << line << ": " << result.err;
            EXPECT_NE(last_line(result.err).find("not following shared/flame-000.png"), std::string::npos) << result.err;
            EXPECT_EQ(read_file(secret), "secret") << line;
        }
        EXPECT_EQ(mode_of(secret), 0600u) << line;
        EXPECT_TRUE(fs::is_symlink(shared + "/flame-000.png")) << line;
    }
}

// Unnamed or under a hidden name, an image that replaces a file keeps that
// file's mode; a new one gets the usual mode.
TEST(RenderFaults, ReplacedImagesKeepTheModeOfTheFileTheyReplace)
{
    for (bool unnamed : {true, false}) {
        for (mode_t mode : {0600u, 0640u, 0604u, 0000u}) {
            TempDir dir;
            fs::create_directory(dir.path() + "/out");
            const std::string old_file = dir.path() + "/out/flame-000.png";
            { std::ofstream(old_file) << "old"; }
            ASSERT_EQ(::chmod(old_file.c_str(), mode), 0);
            RunResult result;
            {
                std::unique_ptr<WithoutUnnamedFiles> hidden;
                if (!unnamed)
                    hidden = std::make_unique<WithoutUnnamedFiles>();
                result = run_render({"--seed", "1", "--size", "8x6", "--images", "2", "--out", "out"}, dir.path());
            }
            ASSERT_EQ(result.exit_code, 0) << result.err;
            EXPECT_EQ(mode_of(old_file), mode) << "unnamed " << unnamed;
            const mode_t mask = ::umask(0);
            ::umask(mask);
            EXPECT_EQ(mode_of(dir.path() + "/out/flame-001.png"), 0666 & ~mask) << "unnamed " << unnamed;
            EXPECT_EQ(dir.entries("out"), (Strings{"flame-000.png", "flame-001.png"}));
        }
    }
}

// Where files cannot be written unnamed: each ending signal, landing while an
// image is written under its hidden name, leaves only complete images; the
// images are the ones written unnamed. With --quality the hidden file waits
// while the next image renders.
TEST(RenderFaults, TheHiddenNameFallbackLeavesOnlyCompleteImages)
{
    const Strings run = {"--seed", "5", "--size", "1920x1080"};
    const Strings modes[] = {{}, {"--quality", "1", "--supersample", "1"}};
    const std::regex image_name("flame-[0-9]{3}\\.png");
    for (const Strings& mode : modes) {
        TempDir reference;
        ASSERT_EQ(run_render(with(with(run, mode), {"--images", "2"}), reference.path()).exit_code, 0);
        for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
            TempDir dir;
            const WithoutUnnamedFiles hidden;
            RenderProcess render(with(with(run, mode), {"--images", "40", "--out", "out"}), dir.path());
            ASSERT_TRUE(wait_for_hidden_file(dir, "out")) << "no image was written under a hidden name";
            render.send(sig);
            RunResult result = render.finish();
            const std::string line = "signal " + std::to_string(sig) + ", " + ::testing::PrintToString(mode);
            EXPECT_EQ(result.signal, sig) << line << ": " << result.err;
            for (const std::string& name : dir.entries("out"))
                EXPECT_TRUE(std::regex_match(name, image_name)) << line << " left " << name;
            if (fs::exists(dir.path() + "/out/flame-000.png")) {
                EXPECT_EQ(read_file(dir.path() + "/out/flame-000.png"), read_file(reference.path() + "/flame-000.png"))
                    << line;
            }
        }
    }
}

// Where files cannot be written unnamed and the writing thread stalls on its
// first image: the images rendered meanwhile wait under hidden names, and each
// ending signal removes every one of them.
TEST(RenderFaults, AnEndingSignalRemovesEveryHiddenFileInFlight)
{
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        TempDir dir;
        const WithoutUnnamedFiles hidden(STALLED_WRITER_LIBRARY);
        RenderProcess render({"--seed", "5", "--size", "64x48", "--images", "10", "--out", "out"}, dir.path());
        ASSERT_TRUE(wait_for_hidden_file(dir, "out", 2)) << "the images did not wait under hidden names together";
        render.send(sig);
        RunResult result = render.finish();
        EXPECT_EQ(result.signal, sig) << "signal " << sig << ": " << result.err;
        EXPECT_EQ(dir.entries("out"), Strings{}) << "signal " << sig;
    }
}

// A run killed outright leaves its hidden file; the next run with the same
// process id (each is process 1 of a namespace of its own) still writes.
TEST(RenderFaults, AKilledRunsHiddenFileDoesNotStopTheNextRun)
{
    RUN_AS_ROOT();
    TempDir dir;
    const WithoutUnnamedFiles hidden;
    ChildSetup setup;
    setup.own_namespaces = true;
    // The kill can land between two files (the check before rendering, the
    // images) and leave none: the run is then killed again until it leaves one.
    for (int attempt = 0; attempt < 20 && hidden_entries(dir, "out").empty(); attempt++) {
        RenderProcess first({"--seed", "5", "--size", "1920x1080", "--images", "40", "--out", "out"}, dir.path(), setup);
        ASSERT_TRUE(wait_for_hidden_file(dir, "out")) << "no image was written under a hidden name";
        first.send(SIGKILL);
        first.finish();
    }
    const Strings left = hidden_entries(dir, "out");
    ASSERT_FALSE(left.empty());

    RunResult second = run_render({"--seed", "5", "--size", "64x48", "--images", "3", "--out", "out"}, dir.path(), setup);
    ASSERT_EQ(second.exit_code, 0) << second.err;
    std::string error;
    for (const char* name : {"flame-000.png", "flame-001.png", "flame-002.png"})
        EXPECT_EQ(read_png(dir.path() + "/out/" + name, error).width, 64u) << name << ": " << error;
    EXPECT_EQ(hidden_entries(dir, "out"), left);
}

struct Shown {
    const char* what;
    Strings args;
    int exit_code;
    std::string shown;   // in the last line
};

// A path reaches the terminal escaped, as a bad option value does, in the
// summary and in every error; a dangling --out link is named as such.
TEST(RenderFaults, ShowsPathsEscapedAndSaysWhatIsWrongWithThem)
{
    const Shown cases[] = {
        {"summary", {"--out", "new\nline\x1b[2J", "--images", "3", "--first", "2"}, 0, "to new\\nline\\x1b[2J in "},
        {"error", {"--out", "file\x1b[31m"}, 1, "cannot create directory file\\x1b[31m: Not a directory"},
        {"dangling link", {"--out", "dangling"}, 1,
         "cannot create directory dangling: dangling is a symbolic link to missing\\n, which does not exist"},
    };
    for (const Shown& c : cases) {
        TempDir dir;
        { std::ofstream(dir.path() + "/file\x1b[31m") << "x"; }
        fs::create_symlink("missing\n", dir.path() + "/dangling");
        RunResult result = run_render(with({"--seed", "1", "--size", "8x6"}, c.args), dir.path());
        EXPECT_EQ(result.exit_code, c.exit_code) << c.what << ": " << result.err;
        EXPECT_EQ(lines(result.err), 2) << c.what << ": " << result.err;
        EXPECT_NE(last_line(result.err).find(c.shown), std::string::npos) << c.what << ": " << result.err;
        EXPECT_TRUE(std::none_of(result.err.begin(), result.err.end(), [](char ch) { return ch >= 0 && ch < 0x20 && ch != '\n'; }))
            << c.what << ": " << result.err;
    }
}

// Without a terminal the summary still tells the skipped images' time apart.
TEST(RenderFaults, TheSummaryCountsTheSkippedImagesApart)
{
    TempDir dir;
    RunResult result = run_render({"--seed", "1", "--size", "8x6", "--images", "4", "--first", "3"}, dir.path());
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(lines(result.err), 2) << result.err;
    EXPECT_NE(last_line(result.err).find("wrote 1 image of 8x6, seed 1, to . in "), std::string::npos) << result.err;
    EXPECT_NE(last_line(result.err).find(", 3 skipped images "), std::string::npos) << result.err;
}

}  // namespace
