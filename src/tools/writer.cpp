// The writing thread and its hand-over: one image in flight.
#include "writer.h"

#include "interrupt.h"
#include "pngfile.h"

namespace velk::render {

ImageWriter::ImageWriter(std::int32_t width, std::int32_t height, bool alpha)
    : width_(width), height_(height), alpha_(alpha), row_(static_cast<std::size_t>(width) * (alpha ? 4 : 3))
{
    const SignalsHeld held;
    thread_ = std::thread(&ImageWriter::run, this);
}

ImageWriter::~ImageWriter()
{
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return !busy_; });
        quit_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void ImageWriter::write(const std::string& name, const std::uint32_t* pixels)
{
    complete();
    auto file = std::make_unique<OutputFile>(name);
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        pending_ = std::move(file);
        pixels_ = pixels;
        busy_ = true;
    }
    changed_.notify_all();
}

void ImageWriter::finish()
{
    complete();
    synced_.sync();
}

// On the writing thread: encode each image handed over, report how it went.
void ImageWriter::run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return busy_ || quit_; });
        if (quit_)
            return;
        const int fd = pending_->fd();
        const std::uint32_t* pixels = pixels_;
        lock.unlock();
        const int error = write_png(fd, pixels, width_, height_, row_.data(), PngCompression{}, alpha_);
        lock.lock();
        error_ = error;
        busy_ = false;
        changed_.notify_all();
    }
}

void ImageWriter::complete()
{
    std::unique_ptr<OutputFile> file;
    int error = 0;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return !busy_; });
        file = std::move(pending_);
        error = error_;
    }
    if (!file)
        return;
    if (error)
        file->fail(error);
    file->commit();
    synced_.add(file->directory());
    written_++;
}

}  // namespace velk::render
