// A run's images written as PNG files on a second thread while the main thread
// renders the next one.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "outfile.h"

namespace velk::render {

// Encodes one image at a time on its own thread; the main thread opens and
// puts in place every file, so the ending signals (blocked in the writing
// thread) always find the names whole.
class ImageWriter {
public:
    // alpha: the pixels are 0xAARRGGBB and the files RGBA.
    ImageWriter(std::int32_t width, std::int32_t height, bool alpha = false);
    // Waits for the image in flight and drops it unfinished.
    ~ImageWriter();
    ImageWriter(const ImageWriter&) = delete;
    ImageWriter& operator=(const ImageWriter&) = delete;

    // Puts the previous image in place, then starts writing pixels to name.
    // pixels must stay unchanged until the next complete(), write() or finish().
    // Throws WriteError (for this image or the previous one).
    void write(const std::string& name, const std::uint32_t* pixels);

    // Waits for the image in flight and puts it in place: its pixels may
    // change from here on. Throws WriteError.
    void complete();

    // Puts the last image in place and makes every image durable. Throws WriteError.
    void finish();

    // How many images are in place.
    std::int32_t written() const { return written_; }

private:
    void run();

    const std::int32_t width_;
    const std::int32_t height_;
    const bool alpha_;
    std::vector<std::uint8_t> row_;          // the writing thread's scratch
    std::mutex mutex_;
    std::condition_variable changed_;
    std::unique_ptr<OutputFile> pending_;    // the image in flight, if any
    const std::uint32_t* pixels_ = nullptr;
    bool busy_ = false;                      // the thread is encoding pending_
    bool quit_ = false;
    int error_ = 0;                          // errno of pending_'s writing
    std::int32_t written_ = 0;
    SyncList synced_;
    std::thread thread_;
};

}  // namespace velk::render
