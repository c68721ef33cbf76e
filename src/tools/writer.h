// A run's images written as PNG files on a second thread while the main thread
// renders the next ones.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "outfile.h"
#include "pngfile.h"

namespace velk::render {

// Encodes the images handed over one at a time, in order, on its own thread;
// the main thread opens and puts in place every file, so the ending signals
// (blocked in the writing thread) always find the names whole.
class ImageWriter {
public:
    // alpha: the pixels are 0xAARRGGBB and the files RGBA. in_flight: how
    // many handed-over images may wait or be written at once (at least 1).
    ImageWriter(std::int32_t width, std::int32_t height, bool alpha = false, std::int32_t in_flight = 1,
                PngCompression compression = PngCompression{});
    // Waits for the image being encoded and drops every image not in place.
    ~ImageWriter();
    ImageWriter(const ImageWriter&) = delete;
    ImageWriter& operator=(const ImageWriter&) = delete;

    // Puts in place, in order, the images already written, and while
    // in_flight images are handed over, waits for the oldest; then starts
    // writing pixels to name. pixels must stay unchanged until in_flight more
    // write() calls have returned, or complete() or finish() has. Throws
    // WriteError (for this image or an earlier one).
    void write(const std::string& name, const std::uint32_t* pixels);

    // Waits for every image handed over and puts them in place: their pixels
    // may change from here on. Throws WriteError.
    void complete();

    // Puts the last images in place and makes every image durable. Throws WriteError.
    void finish();

    // How many images are in place.
    std::int32_t written() const { return written_; }

private:
    // An image handed over: its file, its pixels, and once encoded, how that went.
    struct Handed {
        std::unique_ptr<OutputFile> file;
        const std::uint32_t* pixels = nullptr;
        int error = 0;                       // errno of its writing
    };

    void run();
    void put_in_place(std::size_t most);
    void commit(Handed& image);

    const std::int32_t width_;
    const std::int32_t height_;
    const bool alpha_;
    const std::size_t in_flight_;
    const PngCompression compression_;
    std::vector<std::uint8_t> row_;          // the writing thread's scratch
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Handed> queue_;               // the images in flight, oldest first
    std::size_t encoded_ = 0;                // how many at the front are written
    bool quit_ = false;
    std::int32_t written_ = 0;
    SyncList synced_;
    std::thread thread_;
};

}  // namespace velk::render
