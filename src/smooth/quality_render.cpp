// The accumulating render on its threads: sampling, adding, tone mapping and filtering.
// Each thread samples the next chunk and drops its hits into bins of its own,
// by tile of cells; a full bin is added to the shared histogram under its
// tile's lock. The sums are whole numbers, so their order does not matter,
// unless a cell reaches its cap, where the order decides which hits it keeps:
// then the chunks are added again in order (sampled a chunk a thread, each
// thread adding the batch's hits of its own band of tiles, chunk by chunk), so
// each cell sees its hits in the same order whatever the thread count. Tone
// mapping and filtering split the rows.
#include "quality_render.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>

#include "flame_camera.h"
#include "preview_develop.h"

namespace velk::render {

namespace {

// Runs work(0) to work(count − 1), each on its own thread. What one of them
// throws (memory that runs out), or the failure to start a thread, comes out
// here once every thread started has ended.
void in_parallel(std::int32_t count, const std::function<void(std::int32_t)>& work)
{
    std::exception_ptr failure;
    std::mutex failure_lock;
    const auto guarded = [&](std::int32_t i) {
        try {
            work(i);
        } catch (...) {
            const std::lock_guard<std::mutex> hold(failure_lock);
            if (!failure)
                failure = std::current_exception();
        }
    };
    std::vector<std::thread> helpers;
    try {
        for (std::int32_t i = 1; i < count; i++)
            helpers.emplace_back(guarded, i);
        guarded(0);
    } catch (const std::system_error&) {
        const std::lock_guard<std::mutex> hold(failure_lock);
        failure = std::current_exception();
    }
    for (std::thread& helper : helpers)
        helper.join();
    if (failure)
        std::rethrow_exception(failure);
}

// Rows first to last − 1 of `rows`, the share of part `part` of `parts`.
std::int64_t share(std::int64_t rows, std::int32_t part, std::int32_t parts)
{
    return rows * part / parts;
}

std::uint64_t total_samples(std::int32_t width, std::int32_t height, const AccumulationSettings& settings)
{
    return std::uint64_t(settings.samples_per_pixel) * std::uint64_t(width) * std::uint64_t(height);
}

// Hit records a thread's buffer holds: a chunk's, or all samples if fewer.
std::uint64_t chunk_room(std::uint64_t samples)
{
    return std::min(kChunkSamples, samples);
}

// Floats a thread's band holds: the intermediate rows a band of kBandRows
// output rows away from the edges draws on (the most any band does), of the
// output's width.
std::uint64_t band_floats(std::int32_t width, std::int32_t supersample)
{
    const Kernel kernel = gaussian_kernel(supersample, kFilterSigma);
    const RowSpan rows = filter_rows(kernel, kBandRows, 2 * kBandRows, INT64_MAX);
    return std::uint64_t(rows.last - rows.first) * std::uint64_t(width) * kChannels;
}

// Records a walk hands on at a time to be dropped into bins: they are read
// back from the core's cache, and a thread touches 64 KiB of its buffer, not
// a chunk's 8 MiB.
constexpr std::size_t kDropBatch = std::size_t{1} << 13;
static_assert(kDropBatch + kDrainSlack <= kChunkSamples, "a chunk's buffer holds a drained walk's records");

// A thread's records dropped into its bins as its walk makes them.
struct Dropping {
    TileBins& bins;
    std::int32_t thread;
    Histogram& histogram;
    const std::uint8_t (*colours)[3];
    bool below_cap;

    static void take(void* context, const HitRecord* first, const HitRecord* last)
    {
        Dropping& to = *static_cast<Dropping*>(context);
        to.below_cap &= to.bins.drop(to.thread, first, last, 0, to.bins.tiles(), to.histogram, to.colours);
    }
};

// Threads beyond one per chunk would have nothing to sample.
std::int32_t used_threads(std::int32_t threads, std::uint64_t samples)
{
    const std::uint64_t chunks = (samples + kChunkSamples - 1) / kChunkSamples;
    return static_cast<std::int32_t>(std::clamp<std::uint64_t>(chunks, 1, std::uint64_t(threads)));
}

}  // namespace

QualityMemory quality_memory(std::int32_t width, std::int32_t height, const AccumulationSettings& settings)
{
    const std::uint64_t s = std::uint64_t(settings.supersample);
    const std::uint64_t pixels = std::uint64_t(width) * std::uint64_t(height);
    const std::uint64_t samples = total_samples(width, height, settings);
    QualityMemory memory{};
    memory.histogram = Histogram::bytes(pixels * s * s);
    memory.threads = used_threads(resolve_threads(settings.threads), samples);
    memory.bins = TileBins::bytes(pixels * s * s, chunk_room(samples), memory.threads);
    const std::uint64_t per_thread = chunk_room(samples) * sizeof(HitRecord)
                                     + std::uint64_t(width) * s * kChannels * sizeof(float) // a toned row
                                     + band_floats(width, settings.supersample) * sizeof(float);
    memory.thread_buffers = std::uint64_t(memory.threads) * per_thread;
    memory.image = pixels * sizeof(std::uint32_t);
    return memory;
}

QualityRenderer::QualityRenderer(std::int32_t width, std::int32_t height, const AccumulationSettings& settings)
    : width_(width), height_(height), settings_(settings),
      threads_(used_threads(resolve_threads(settings.threads), total_samples(width, height, settings))),
      histogram_(std::int64_t(width) * settings.supersample, std::int64_t(height) * settings.supersample),
      kernel_(gaussian_kernel(settings.supersample, kFilterSigma)), hits_(static_cast<std::size_t>(threads_)),
      bins_(std::uint64_t(histogram_.columns()) * std::uint64_t(histogram_.rows()),
            chunk_room(total_samples(width, height, settings)), threads_),
      bands_(static_cast<std::size_t>(threads_), std::vector<float>(band_floats(width, settings.supersample))),
      pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)),
      samples_(total_samples(width, height, settings)), chunks_((samples_ + kChunkSamples - 1) / kChunkSamples)
{
    tone_ = ToneParams{1, settings.brightness, settings.gamma, settings.vibrancy};
    for (ChunkHits& hits : hits_)
        hits.sampled.reset(new HitRecord[chunk_room(samples_)]);
}

const std::vector<std::uint32_t>& QualityRenderer::render(const FlameSnapshot& flame, std::uint32_t seed,
                                                          std::uint32_t image)
{
    accumulate(flame, seed, image);
    return develop();
}

void QualityRenderer::touch_rows(std::int64_t first, std::int64_t last)
{
    histogram_.touch(first, last);
}

void QualityRenderer::touch_blocks(std::atomic<std::int64_t>& next)
{
    constexpr std::int64_t kBlockRows = 64;
    const std::int64_t rows = histogram_.rows();
    for (std::int64_t first = next++ * kBlockRows; first < rows; first = next++ * kBlockRows)
        touch_rows(first, std::min(rows, first + kBlockRows));
}

void QualityRenderer::start(const FlameSnapshot& flame, std::uint32_t seed, std::uint32_t image)
{
    if (used_)
        clear_histogram();
    used_ = true;
    flame_ = flame;
    flame_.view = camera_view(flame, width_, height_, settings_.view);
    plan_ = plan_walk(flame_, Grid{histogram_.columns(), histogram_.rows()});
    seed_ = seed;
    image_ = image;
    next_chunk_ = 0;
    hits_landed_ = 0;
    shared_ = threads_ > 1;
}

// Straight adds while no cell has reached its cap; once one has, the chunks
// so far are added again, in order, and so are all later ones.
void QualityRenderer::add(std::uint64_t chunks)
{
    const std::uint64_t end = next_chunk_ + std::min(chunks, chunks_ - next_chunk_);
    if (shared_ && add_shared(end))
        return;
    if (shared_) {
        shared_ = false;
        clear_histogram();
        next_chunk_ = 0;
        hits_landed_ = 0;
    }
    add_in_order(end);
}

const std::vector<std::uint32_t>& QualityRenderer::develop()
{
    expose();
    filter();
    return pixels_;
}

const std::vector<std::uint32_t>& QualityRenderer::preview()
{
    expose();
    in_parallel(threads_, [&](std::int32_t t) {
        velk::preview_rows(histogram_, tone_, settings_.supersample, settings_.transparent, share(height_, t, threads_),
                           share(height_, t + 1, threads_), pixels_.data());
    });
    return pixels_;
}

void QualityRenderer::accumulate(const FlameSnapshot& flame, std::uint32_t seed, std::uint32_t image)
{
    start(flame, seed, image);
    add(chunks_);
}

void QualityRenderer::clear_histogram()
{
    bins_.clear();
    in_parallel(threads_, [&](std::int32_t t) {
        histogram_.clear(share(histogram_.rows(), t, threads_), share(histogram_.rows(), t + 1, threads_));
    });
}

// Every thread takes the next chunk to sample, up to end, and drops its hits
// into its bins; then the bins are added. False if a cell reached the cap.
bool QualityRenderer::add_shared(std::uint64_t end)
{
    std::atomic<std::uint64_t> next_chunk{next_chunk_};
    std::atomic<std::uint64_t> landed{0};
    std::atomic<bool> below_cap{true};
    in_parallel(threads_, [&](std::int32_t t) {
        for (std::uint64_t chunk = next_chunk++; chunk < end && below_cap; chunk = next_chunk++) {
            bool chunk_below_cap = true;
            landed += sample_dropping(chunk, t, chunk_below_cap);
            if (!chunk_below_cap)
                below_cap = false;
        }
    });
    hits_landed_ += landed;
    next_chunk_ = end;
    return below_cap && flush_bins();
}

// Batches of one chunk per thread; every thread drops the batch's hits of its
// band of tiles, chunk by chunk, into its bins; then the bins are added. One
// thread drops each chunk's hits as they come, in the same order.
void QualityRenderer::add_in_order(std::uint64_t end)
{
    if (threads_ == 1) {
        bool below_cap = true; // past the cap the order is kept, so it no longer matters
        for (; next_chunk_ < end; next_chunk_++)
            hits_landed_ += sample_dropping(next_chunk_, 0, below_cap);
        flush_bins();
        return;
    }
    const auto& colours = palette[flame_.paletteindex];
    const auto band_start = [&](std::int32_t band) {
        return static_cast<std::size_t>(share(static_cast<std::int64_t>(bins_.tiles()), band, threads_));
    };
    for (; next_chunk_ < end; next_chunk_ += std::uint64_t(threads_)) {
        const std::uint64_t first = next_chunk_;
        const auto batch = static_cast<std::int32_t>(std::min<std::uint64_t>(std::uint64_t(threads_), end - first));
        in_parallel(batch, [&](std::int32_t t) {
            ChunkHits& hits = hits_[static_cast<std::size_t>(t)];
            hits.count = sample(first + std::uint64_t(t), hits.sampled.get());
        });
        in_parallel(threads_, [&](std::int32_t band) {
            for (std::int32_t t = 0; t < batch; t++) {
                const ChunkHits& hits = hits_[static_cast<std::size_t>(t)];
                bins_.drop(band, hits.sampled.get(), hits.sampled.get() + hits.count, band_start(band),
                           band_start(band + 1), histogram_, colours);
            }
        });
        for (std::int32_t t = 0; t < batch; t++)
            hits_landed_ += hits_[static_cast<std::size_t>(t)].count;
    }
    next_chunk_ = end;
    flush_bins();
}

// The exposure the histogram as it stands asks for.
void QualityRenderer::expose()
{
    tone_ = velk::expose(histogram_, settings_.supersample, settings_.brightness, settings_.gamma, settings_.vibrancy);
}

std::size_t QualityRenderer::sample(std::uint64_t chunk, HitRecord* hits, const HitDrain* drain) const
{
    const std::uint64_t count = std::min(kChunkSamples, samples_ - chunk * kChunkSamples);
    return sample_chunk(plan_, ChunkId{seed_, image_, chunk}, count, hits, drain);
}

// Samples a chunk on thread `thread`, its hits dropped into the thread's bins
// in batches as they come; below_cap turns false if a cell reached the cap.
std::size_t QualityRenderer::sample_dropping(std::uint64_t chunk, std::int32_t thread, bool& below_cap)
{
    Dropping dropping{bins_, thread, histogram_, palette[flame_.paletteindex], true};
    const HitDrain drain{&Dropping::take, &dropping, kDropBatch};
    const std::size_t count = sample(chunk, hits_[static_cast<std::size_t>(thread)].sampled.get(), &drain);
    below_cap &= dropping.below_cap;
    return count;
}

// Adds every bin to the histogram, each thread its own; false if a cell
// reached the cap.
bool QualityRenderer::flush_bins()
{
    const auto& colours = palette[flame_.paletteindex];
    std::atomic<bool> below_cap{true};
    in_parallel(threads_, [&](std::int32_t t) {
        if (!bins_.flush(t, histogram_, colours))
            below_cap = false;
    });
    return below_cap;
}

// Each thread filters the next block of output rows until none is left.
void QualityRenderer::filter()
{
    const std::int64_t blocks = (height_ + kFilterBlockRows - 1) / kFilterBlockRows;
    std::atomic<std::int64_t> next{0};
    in_parallel(threads_, [&](std::int32_t t) {
        for (std::int64_t block = next++; block < blocks; block = next++)
            filter_block(bands_[static_cast<std::size_t>(t)].data(), block * kFilterBlockRows,
                         std::min<std::int64_t>(height_, (block + 1) * kFilterBlockRows));
    });
}

// Output rows first to last − 1, a band at a time: the rows the band draws on
// across, then the band down; the rows it shares with the next band are kept,
// not filtered across again.
void QualityRenderer::filter_block(float* band, std::int64_t first_row, std::int64_t last)
{
    const std::int64_t stride = std::int64_t(width_) * kChannels;
    RowSpan held{0, 0};
    for (std::int64_t first = first_row; first < last; first += kBandRows) {
        const std::int64_t band_last = std::min(last, first + kBandRows);
        const RowSpan needed = filter_rows(kernel_, first, band_last, histogram_.rows());
        if (needed.first < held.last) { // to the front
            std::copy(band + (needed.first - held.first) * stride, band + (held.last - held.first) * stride, band);
            held.first = needed.first;
        } else {
            held = RowSpan{needed.first, needed.first};
        }
        velk::filter_across(histogram_, tone_, kernel_, width_, held.last, needed.last,
                            band + (held.last - held.first) * stride);
        held.last = needed.last;
        velk::filter_down(band, held.first, histogram_.rows(), kernel_, tone_, width_, settings_.transparent, first,
                          band_last, pixels_.data());
    }
}

}  // namespace velk::render
