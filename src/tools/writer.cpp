// The writing thread and its hand-over: a queue of images in flight.
#include "writer.h"

#include <algorithm>

#include "interrupt.h"
#include "pngfile.h"

namespace velk::render {

ImageWriter::ImageWriter(std::int32_t width, std::int32_t height, bool alpha, std::int32_t in_flight,
                         PngCompression compression)
    : width_(width), height_(height), alpha_(alpha),
      in_flight_(static_cast<std::size_t>(std::max<std::int32_t>(in_flight, 1))), compression_(compression),
      row_(static_cast<std::size_t>(width) * (alpha ? 4 : 3))
{
    const SignalsHeld held;
    thread_ = std::thread(&ImageWriter::run, this);
}

// The thread stops after the image it is encoding; the files left in the
// queue are dropped with it.
ImageWriter::~ImageWriter()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void ImageWriter::write(const std::string& name, const std::uint32_t* pixels)
{
    put_in_place(in_flight_ - 1);
    auto file = std::make_unique<OutputFile>(name);
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(Handed{std::move(file), pixels, 0});
    }
    changed_.notify_all();
}

void ImageWriter::complete()
{
    put_in_place(0);
}

void ImageWriter::finish()
{
    complete();
    synced_.sync();
}

// On the writing thread: encode each image handed over, in order, and report how it went.
void ImageWriter::run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return encoded_ < queue_.size() || quit_; });
        if (quit_)
            return;
        const int fd = queue_[encoded_].file->fd();
        const std::uint32_t* pixels = queue_[encoded_].pixels;
        lock.unlock();
        const int error = write_png(fd, pixels, width_, height_, row_.data(), compression_, alpha_);
        lock.lock();
        queue_[encoded_].error = error;
        encoded_++;
        changed_.notify_all();
    }
}

// Puts in place every written image at the front of the queue, waiting for
// the oldest while more than most are in flight.
void ImageWriter::put_in_place(std::size_t most)
{
    for (;;) {
        Handed image;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [this, most] { return encoded_ > 0 || queue_.size() <= most; });
            if (encoded_ == 0)
                return;
            image = std::move(queue_.front());
            queue_.pop_front();
            encoded_--;
        }
        commit(image);
    }
}

void ImageWriter::commit(Handed& image)
{
    if (image.error)
        image.file->fail(image.error);
    image.file->commit();
    synced_.add(image.file->directory());
    written_++;
}

}  // namespace velk::render
