// The lane math and the walkers' step as each instruction set's build runs
// them: one translation unit per instruction set, compiled as its walkers
// are, so that the branches each build takes (any(), lane_sqrt(), the wider
// vectors) are the ones checked.
#pragma once

#include <string>
#include <vector>

#include "variation_cases.h"

namespace velk_tests {

struct LaneBuild {
    const char* name; // "SSE2", "AVX2" or "AVX-512"
    // Sine, cosine, arctangent and square root of every argument on vectors
    // of `width` lanes (4, 8 or 16): lane i given argument i, width + i, ...,
    // the arctangent's y taken from the far end; four results an argument, in
    // argument order.
    std::vector<float> (*math)(const std::vector<float>& arguments, int width);
    // lane_vary() of each case's variation on vectors of `width` lanes, lane
    // i holding the point of case first + i (wrapping round): every lane's x
    // and y, case by case.
    std::vector<float> (*vary)(const std::vector<VariationCase>& cases, int width);
    // "" if any() sees each lane of every mask shape on its own, else the
    // first shape and lane it misses.
    std::string (*any_misses)();
};

LaneBuild sse2_lane_build();
LaneBuild avx2_lane_build();
LaneBuild avx512_lane_build();

// The builds this processor runs, SSE2 first (every x86-64 has it).
std::vector<LaneBuild> lane_builds();

// "SSE2, AVX2" and so on: which builds ran.
std::string lane_build_names(const std::vector<LaneBuild>& builds);

}  // namespace velk_tests
