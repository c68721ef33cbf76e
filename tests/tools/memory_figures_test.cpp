// The memory figures the documents state, held to the programs' own
// computation: velkflame-render --help and velkflame-render(1) state a
// --quality render's, velkflame(6) and the xscreensaver description smooth
// mode's. Every "N MiB at WxH" in them must be what the program computes.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <string>

#include "options.h"
#include "quality_run.h"
#include "smooth_memory.h"

namespace velk::render {
namespace {

constexpr std::uint64_t kMib = 1u << 20;

// The stated case: --supersample 3 on two threads, one image.
std::uint64_t render_mib(std::int32_t width, std::int32_t height)
{
    Options options;
    options.width = width;
    options.height = height;
    options.quality.settings.threads = 2;
    return (quality_run_bytes(options) + kMib - 1) / kMib;
}

std::uint64_t saver_mib(std::int32_t width, std::int32_t height)
{
    AccumulationSettings settings;
    settings.threads = 2;
    return (smooth_bytes(width, height, settings) + kMib - 1) / kMib;
}

std::string source_text(const std::string& path)
{
    std::ifstream file(std::string(VELK_SOURCE_DIR) + "/" + path);
    EXPECT_TRUE(file.good()) << path;
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

struct Document {
    std::string name;
    std::string text;
    std::function<std::uint64_t(std::int32_t, std::int32_t)> figure;
    int figures; // how many it states at least
};

TEST(MemoryFigures, TheDocumentsStateWhatTheProgramsCompute)
{
    const Document documents[] = {
        {"velkflame-render --help", usage_text(), render_mib, 2},
        {"res/velkflame-render.1", source_text("res/velkflame-render.1"), render_mib, 2},
        {"res/velkflame.6", source_text("res/velkflame.6"), saver_mib, 2},
        {"res/velkflame.xml", source_text("res/velkflame.xml"), saver_mib, 1},
        {"README.md", source_text("README.md"), saver_mib, 1},
    };
    const std::regex stated(R"(([0-9.]+) ([MG]iB) at ([0-9]+)x([0-9]+))");
    for (const Document& document : documents) {
        // a figure may be broken across lines, as a man page or --help breaks it
        const std::string text = std::regex_replace(document.text, std::regex(R"(\s+)"), " ");
        int found = 0;
        for (auto match = std::sregex_iterator(text.begin(), text.end(), stated); match != std::sregex_iterator();
             ++match, ++found) {
            const std::int32_t width = std::stoi((*match)[3]);
            const std::int32_t height = std::stoi((*match)[4]);
            EXPECT_EQ((*match)[1].str() + " " + (*match)[2].str(), std::to_string(document.figure(width, height)) + " MiB")
                << document.name << ": " << match->str();
        }
        EXPECT_GE(found, document.figures) << document.name;
    }
}

}  // namespace
}  // namespace velk::render
