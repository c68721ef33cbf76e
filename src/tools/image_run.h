// What every run that writes flame images does first and says last.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "options.h"
#include "outfile.h"

namespace velk::render {

// The directories made for a run's --out: any left empty go when it ends, so
// that a run that fails before its first image leaves nothing behind.
class MadeDirectories {
public:
    // Makes dir and its missing parents. Throws WriteError.
    explicit MadeDirectories(const std::string& dir);
    ~MadeDirectories();
    MadeDirectories(const MadeDirectories&) = delete;
    MadeDirectories& operator=(const MadeDirectories&) = delete;

private:
    std::vector<std::string> made_;   // outermost first
};

// For as long as it lives: the run's seed (printed on standard error), and its
// --out directory made, locked against other runs and checked at every name
// the run will write, and each directory the images land in shown to take a
// file. Throws WriteError before anything is rendered.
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
    MadeDirectories made_;
    DirectoryLock lock_;
};

}  // namespace velk::render
