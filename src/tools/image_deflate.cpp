// The image data deflated as runs of rows on several threads.
#include "image_deflate.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <system_error>
#include <thread>

#include <zlib.h>

namespace velk::render {

namespace {

// The most a deflate match reaches back.
constexpr std::size_t kWindow = 32768;

// One run of rows, deflated: its bytes, the Adler-32 of its data and how much data that is.
struct Run {
    std::vector<std::uint8_t> bytes;
    uLong adler = adler32(0, nullptr, 0);
    uLong length = 0;
    bool ok = true;
};

std::size_t row_bytes(const DeflateJob& job)
{
    return 1 + static_cast<std::size_t>(job.width) * static_cast<std::size_t>(job.channels);
}

// Row y's data: the filter byte 0, then its pixels' bytes.
void row_data(const DeflateJob& job, std::int32_t y, std::uint8_t* row)
{
    row[0] = 0;
    job.fill(row + 1, job.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(job.width), job.width);
}

std::int32_t first_row(const DeflateJob& job, std::int32_t part)
{
    return static_cast<std::int32_t>(std::int64_t{job.height} * part / job.parts);
}

// Hands deflate `size` bytes of input (or none) with `flush`, appending all it gives to out.
bool deflate_into(z_stream& z, const std::uint8_t* input, std::size_t size, int flush, std::vector<std::uint8_t>& out)
{
    constexpr std::size_t kStep = 1 << 16;
    z.next_in = const_cast<Bytef*>(input);
    z.avail_in = static_cast<uInt>(size);
    do {
        const std::size_t at = out.size();
        out.resize(at + kStep);
        z.next_out = out.data() + at;
        z.avail_out = static_cast<uInt>(kStep);
        const int status = deflate(&z, flush);
        out.resize(at + kStep - z.avail_out);
        if (status == Z_STREAM_ERROR)
            return false;
    } while (z.avail_out == 0);
    return true;
}

// Gives deflate the last 32 KiB of the data before row `first` to match against.
bool prime(const DeflateJob& job, std::int32_t first, z_stream& z)
{
    const std::size_t bytes = row_bytes(job);
    const auto rows = static_cast<std::int32_t>(std::min<std::size_t>((kWindow + bytes - 1) / bytes, std::size_t(first)));
    std::vector<std::uint8_t> before(static_cast<std::size_t>(rows) * bytes);
    for (std::int32_t i = 0; i < rows; i++)
        row_data(job, first - rows + i, before.data() + static_cast<std::size_t>(i) * bytes);
    const std::size_t kept = std::min(kWindow, before.size());
    return deflateSetDictionary(&z, before.data() + before.size() - kept, static_cast<uInt>(kept)) == Z_OK;
}

// Deflates run `part` as raw deflate: ended by a sync flush, or by the
// stream's end if it is the last.
void deflate_run(const DeflateJob& job, std::int32_t part, Run& run)
{
    z_stream z{};
    if (deflateInit2(&z, job.level, Z_DEFLATED, -15, 8, job.strategy) != Z_OK) {
        run.ok = false;
        return;
    }
    const std::int32_t first = first_row(job, part);
    const std::int32_t last = first_row(job, part + 1);
    const int end = part + 1 == job.parts ? Z_FINISH : Z_SYNC_FLUSH;
    std::vector<std::uint8_t> row(row_bytes(job));
    run.ok = first == 0 || prime(job, first, z);
    for (std::int32_t y = first; y < last && run.ok; y++) {
        row_data(job, y, row.data());
        run.adler = adler32(run.adler, row.data(), static_cast<uInt>(row.size()));
        run.length += static_cast<uLong>(row.size());
        run.ok = deflate_into(z, row.data(), row.size(), y + 1 == last ? end : Z_NO_FLUSH, run.bytes);
    }
    deflateEnd(&z);
}

// Runs the parts on up to job.threads threads, this one among them; each
// takes the next part not yet taken.
void deflate_runs(const DeflateJob& job, std::vector<Run>& runs)
{
    std::atomic<std::int32_t> next{0};
    const auto work = [&] {
        for (std::int32_t part = next++; part < job.parts; part = next++) {
            try {
                deflate_run(job, part, runs[static_cast<std::size_t>(part)]);
            } catch (const std::bad_alloc&) {
                runs[static_cast<std::size_t>(part)].ok = false;
            }
        }
    };
    std::vector<std::thread> helpers;
    for (std::int32_t i = 1; i < std::min(job.threads, job.parts); i++) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break; // fewer threads: the same parts
        }
    }
    work();
    for (std::thread& helper : helpers)
        helper.join();
}

// The zlib header for a 32 KiB window, its level hint as zlib's own deflate writes it.
void zlib_header(int level, int strategy, std::vector<std::uint8_t>& out)
{
    const unsigned hint = strategy >= Z_HUFFMAN_ONLY || (level >= 0 && level < 2) ? 0
                          : level >= 0 && level < 6                                ? 1
                          : level == 6 || level == Z_DEFAULT_COMPRESSION            ? 2
                                                                                   : 3;
    const unsigned cmf = 0x78;
    unsigned flg = hint << 6;
    flg += 31 - (cmf * 256 + flg) % 31;
    out.insert(out.begin(), {static_cast<std::uint8_t>(cmf), static_cast<std::uint8_t>(flg)});
}

}  // namespace

bool deflate_image(const DeflateJob& job, std::vector<std::vector<std::uint8_t>>& pieces)
{
    std::vector<Run> runs(static_cast<std::size_t>(job.parts));
    deflate_runs(job, runs);
    uLong adler = adler32(0, nullptr, 0);
    pieces.clear();
    for (Run& run : runs) {
        if (!run.ok)
            return false;
        adler = adler32_combine(adler, run.adler, static_cast<z_off_t>(run.length));
        pieces.push_back(std::move(run.bytes));
    }
    zlib_header(job.level, job.strategy, pieces.front());
    for (int shift = 24; shift >= 0; shift -= 8)
        pieces.back().push_back(static_cast<std::uint8_t>(adler >> shift));
    return true;
}

}  // namespace velk::render
