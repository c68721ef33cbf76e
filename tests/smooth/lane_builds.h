// The lane math and the walkers' step as each instruction set's build runs
// them: one translation unit per instruction set, compiled as its walkers
// are, so that the branches each build takes (any(), lane_sqrt(), the wider
// vectors) are the ones checked.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "variation_cases.h"

namespace velk_tests {

// One build's checks: plain functions on plain arrays, so that its translation
// unit makes no copy of a library template (the linker keeps one copy of
// each, which could be one built for an instruction set the processor lacks).
struct LaneBuild {
    const char* name; // "SSE2", "AVX2" or "AVX-512"
    // Sine, cosine, arctangent and square root of count arguments (a multiple
    // of width) on vectors of `width` lanes (4, 8 or 16): lane i given argument
    // i, width + i, ..., the arctangent's y taken from the far end; four
    // results an argument, in argument order.
    void (*math)(const float* arguments, std::size_t count, int width, float* results);
    // lane_vary() of each case's variation on vectors of `width` lanes, lane
    // i holding the point of case first + i (wrapping round): every lane's x
    // and y, case by case (2 · width results a case).
    void (*vary)(const VariationCase* cases, std::size_t count, int width, float* results);
    // nullptr if any() sees each lane of every mask shape on its own, else the
    // first shape it misreads, and in lane the lane it misses (−1: it sees a
    // lane in an empty mask).
    const char* (*any_misses)(int& lane);
};

LaneBuild sse2_lane_build();
LaneBuild avx2_lane_build();
LaneBuild avx512_lane_build();

// The builds this processor runs, SSE2 first (every x86-64 has it).
std::vector<LaneBuild> lane_builds();

// "SSE2, AVX2" and so on: which builds ran.
std::string lane_build_names(const std::vector<LaneBuild>& builds);

// The build's math() and vary() into vectors, and its any_misses() as "" or
// a sentence.
std::vector<float> lane_math(const LaneBuild& build, const std::vector<float>& arguments, int width);
std::vector<float> lane_vary(const LaneBuild& build, const std::vector<VariationCase>& cases, int width);
std::string any_misses(const LaneBuild& build);

}  // namespace velk_tests
