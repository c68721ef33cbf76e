// The --quality render: one flame accumulated on every thread, tone-mapped
// and filtered down. The pixels depend only on the flame, the seed, the image
// index, the size and the settings, never on the thread count.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "accumulation_settings.h"
#include "flame_sampler.h"
#include "histogram.h"
#include "tile_bins.h"
#include "tone_map.h"

namespace velk::render {

// Counted samples per chunk: an image's samples are cut into chunks of this size, each
// with its own stream, whatever the thread count.
constexpr std::uint64_t kChunkSamples = 1u << 20;

// The Gaussian's width in output pixels (see bench/quality_filter.cpp).
constexpr double kFilterSigma = 0.5;

// Output rows a thread filters at a time: the band's rows filtered across stay
// in the cache until they are filtered down.
constexpr std::int64_t kBandRows = 32;

// Output rows the filter hands a thread at a time, as the threads come for
// them: halves by thread would leave one thread idle while the other finishes
// the half where the flame is busier.
constexpr std::int64_t kFilterBlockRows = 4 * kBandRows;

// What a quality render of width × height needs at its peak, by part: its
// histogram and the bins of hits waiting for its tiles, its threads' hit
// buffers (no more threads than chunks, each buffer as large as a chunk or
// the image's samples if fewer) and filter rows, and the image it develops
// into. Its callers' own buffers are theirs to add. settings.threads 0
// counts one thread per core, as the renderer would use.
struct QualityMemory {
    std::uint64_t histogram;
    std::uint64_t bins;
    std::uint64_t thread_buffers;
    std::int32_t threads; // the threads the render uses
    std::uint64_t image;
    std::uint64_t total() const { return histogram + bins + thread_buffers + image; }
};
QualityMemory quality_memory(std::int32_t width, std::int32_t height, const AccumulationSettings& settings);

// One thread's last chunk: its hits as sampled, the first `count` of them.
struct ChunkHits {
    std::unique_ptr<HitRecord[]> sampled; // not zeroed: a chunk's walk writes each record before it is read
    std::size_t count = 0;
};

class QualityRenderer {
public:
    QualityRenderer(std::int32_t width, std::int32_t height, const AccumulationSettings& settings);

    // Renders image `image` of seed, flame as the screen saver draws it:
    // width × height pixels, 0x00RRGGBB on black or 0xAARRGGBB with
    // --transparent, valid until the next call. The same as start(), add()
    // until complete(), then develop().
    const std::vector<std::uint32_t>& render(const FlameSnapshot& flame, std::uint32_t seed, std::uint32_t image);

    // Touches the pages of histogram rows first to last − 1, so that the first
    // image's hits there do not wait for the system to hand them out (a
    // caller with a core to spare calls it there).
    void touch_rows(std::int64_t first, std::int64_t last);

    // touch_rows() on blocks of rows, block `next++` each time, until none is
    // left: a thread with nothing else to do starts, others join in later.
    void touch_blocks(std::atomic<std::int64_t>& next);

    // Begins image `image` of seed, flame with an empty histogram; the flame
    // is copied, its view the camera's for the settings' view choice.
    void start(const FlameSnapshot& flame, std::uint32_t seed, std::uint32_t image);
    // Adds up to `chunks` more of the image's chunks, on every thread. However
    // the samples are cut into steps, the complete histogram is the same.
    void add(std::uint64_t chunks);
    // Whether every chunk of the image has been added.
    bool complete() const { return next_chunk_ == chunks_; }
    // The image's chunks, and those added so far.
    std::uint64_t chunks() const { return chunks_; }
    std::uint64_t chunks_added() const { return next_chunk_; }
    // Tones and filters the histogram as it stands into pixels, exposed by its
    // own density: the image as it grows, valid until the next call.
    const std::vector<std::uint32_t>& develop();

    // The histogram as it stands, quickly, for a growing image: each pixel
    // the plain mean of its cells' light, exposed as develop() exposes, no
    // Gaussian; valid until the next call.
    const std::vector<std::uint32_t>& preview();

    // The view the image is drawn through, once started.
    const DRECT& view() const { return flame_.view; }

    // Whether the flame has landed any point in the view so far.
    bool lit() const { return hits_landed_ > 0; }

    // The stages of render(), for the benchmark: develop() is expose() then filter().
    void accumulate(const FlameSnapshot& flame, std::uint32_t seed, std::uint32_t image);
    void filter();
    const Histogram& histogram() const { return histogram_; }
    const ToneParams& tone() const { return tone_; }

private:
    void clear_histogram();
    bool add_shared(std::uint64_t end);
    void add_in_order(std::uint64_t end);
    void expose();
    std::size_t sample(std::uint64_t chunk, HitRecord* hits, const HitDrain* drain = nullptr) const;
    std::size_t sample_dropping(std::uint64_t chunk, std::int32_t thread, bool& below_cap);
    bool flush_bins();
    void filter_block(float* band, std::int64_t first, std::int64_t last);

    std::int32_t width_;
    std::int32_t height_;
    AccumulationSettings settings_;
    std::int32_t threads_;
    Histogram histogram_;
    ToneParams tone_;
    Kernel kernel_;
    std::vector<ChunkHits> hits_;       // one per thread: the chunk it sampled last
    TileBins bins_;                     // hits waiting for their tiles, each thread's own
    std::vector<std::vector<float>> bands_; // one per thread: a band's rows filtered across, not yet down
    std::vector<std::uint32_t> pixels_;
    FlameSnapshot flame_{};             // the image being accumulated
    WalkPlan plan_{};                   // its flame laid out for the walkers
    std::uint32_t seed_ = 0;
    std::uint32_t image_ = 0;
    std::uint64_t samples_;             // the image's: samples per pixel × pixels
    std::uint64_t chunks_;              // the image's samples in chunks
    std::uint64_t next_chunk_ = 0;      // chunks 0 to next_chunk_ − 1 are in the histogram
    bool shared_ = true;                // chunks are added straight, in any order
    bool used_ = false;                 // the histogram holds an earlier image
    std::uint64_t hits_landed_ = 0;     // this image's points inside the view
};

}  // namespace velk::render
