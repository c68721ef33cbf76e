// The start and end of a run that writes flame images.
#include "image_run.h"

#include <cstdio>
#include <ctime>

#include <unistd.h>

#include "outputs.h"
#include "pngfile.h"

namespace velk::render {

namespace {

// The seed, printed first so that a run seeded from the clock can be repeated.
std::uint32_t announced_seed(const Options& options)
{
    const std::uint32_t seed = options.seed_given ? options.seed : static_cast<std::uint32_t>(std::time(nullptr));
    std::fprintf(stderr, "velkflame-render: seed %u\n", seed);
    return seed;
}

}  // namespace

MadeDirectories::MadeDirectories(const std::string& dir) : made_(make_directory(dir)) {}

MadeDirectories::~MadeDirectories()
{
    // rmdir takes only an empty directory: whatever a run wrote stays.
    for (auto made = made_.rbegin(); made != made_.rend(); ++made)
        ::rmdir(made->c_str());
}

ImageRun::ImageRun(const Options& options)
    : options_(options),
      seed_(announced_seed(options)),
      count_(options.images - options.first),
      made_(options.out_dir),
      lock_(options.out_dir)
{
    check_image_names(options.out_dir, options.first, options.images);
}

std::string ImageRun::summary(const std::string& how) const
{
    return "wrote " + std::to_string(count_) + (count_ == 1 ? " image" : " images") + " of "
           + std::to_string(options_.width) + "x" + std::to_string(options_.height) + how + ", seed "
           + std::to_string(seed_) + ", to " + options_.out_dir;
}

}  // namespace velk::render
