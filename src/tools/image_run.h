// What every run that writes flame images does first and says last.
#pragma once

#include <cstdint>
#include <string>

#include "options.h"
#include "outfile.h"

namespace velk::render {

// For as long as it lives: the run's seed (printed on standard error), and its
// --out directory made, locked against other runs and checked at every name
// the run will write. Throws WriteError before anything is rendered.
class ImageRun {
public:
    explicit ImageRun(const Options& options);

    // The seed given, or the calendar time as the screen saver seeds itself.
    std::uint32_t seed() const { return seed_; }

    // How many images the run writes: images first to images - 1.
    std::int32_t count() const { return count_; }

    // "wrote 3 images of 640x480<how>, seed 7, to out": the closing line.
    std::string summary(const std::string& how = "") const;

private:
    const Options& options_;
    std::uint32_t seed_;
    std::int32_t count_;
    DirectoryLock lock_;
};

}  // namespace velk::render
