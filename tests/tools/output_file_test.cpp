// velkflame-render's output files in-process: an image that cannot be put
// in place leaves nothing beside its name.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "outfile.h"
#include "run.h"

namespace velk::render {
namespace {

using Strings = std::vector<std::string>;

// The file replaces one: it is linked in beside the old one under a hidden
// name, then renamed over it. Where that rename fails (here the old file has
// become a directory meanwhile), the run is told why and the hidden link is
// removed: the directory holds what it held.
TEST(OutputFile, AFailedRenameLeavesNoLinkBesideTheName)
{
    TempDir dir;
    const std::string name = dir.path() + "/image.png";
    std::ofstream(name) << "an older image";
    OutputFile file(name);
    ASSERT_EQ(dir.entries(), Strings{"image.png"}) << "this file system cannot make unnamed files";
    ASSERT_EQ(::write(file.fd(), "new", 3), 3);
    std::filesystem::remove(name);
    std::filesystem::create_directory(name);
    std::ofstream(name + "/inside") << "a file";
    try {
        file.commit();
        ADD_FAILURE() << "put in place over a directory";
    } catch (const WriteError& error) {
        EXPECT_EQ(std::string(error.what()), "cannot write " + name + ": Is a directory");
    }
    EXPECT_EQ(dir.entries(), Strings{"image.png"});
    EXPECT_EQ(dir.entries("image.png"), Strings{"inside"});
}

}  // namespace
}  // namespace velk::render
