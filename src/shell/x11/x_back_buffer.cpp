// A back buffer shown in an X window.
#include "x_back_buffer.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>
#include <new>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

namespace velk {

struct XBackBuffer::Image {
    Display* display = nullptr;
    ::Window window = 0;
    GC gc = nullptr;
    XImage* image = nullptr;     // null when the window cannot show 32-bit words
    XShmSegmentInfo segment{};   // shmaddr set when the words are shared memory
    std::uint32_t* words = nullptr;
    int width = 0;
    int height = 0;

    ~Image();
    bool make_words(bool shared);
    void make_image(const XWindowAttributes& attributes);
};

namespace {

std::size_t word_count(int width, int height)
{
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

// The server shares memory only with clients on its own machine: a refusal
// shows as an X error, which is caught here so that it ends nothing.
bool attach_shared(Display* display, XShmSegmentInfo& segment)
{
    static bool refused;
    refused = false;
    XSync(display, False);
    XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { refused = true; return 0; });
    XShmAttach(display, &segment);
    XSync(display, False);
    XSetErrorHandler(previous);
    return !refused;
}

}  // namespace

XBackBuffer::Image::~Image()
{
    if (image != nullptr) {
        image->data = nullptr;
        XDestroyImage(image);
    }
    if (segment.shmaddr != nullptr) {
        XShmDetach(display, &segment);
        XSync(display, False);
        shmdt(segment.shmaddr);
    } else {
        std::free(words);
    }
    if (gc != nullptr)
        XFreeGC(display, gc);
}

// Both kinds of memory come from the kernel already black, so the buffer needs
// no fill (which, on a large screen, would cost a page fault per page up front).
bool XBackBuffer::Image::make_words(bool shared)
{
    const std::size_t bytes = word_count(width, height) * 4;
    if (shared) {
        segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        void* address = segment.shmid < 0 ? reinterpret_cast<void*>(-1) : shmat(segment.shmid, nullptr, 0);
        if (segment.shmid >= 0)
            shmctl(segment.shmid, IPC_RMID, nullptr); // gone once both sides detach
        if (address != reinterpret_cast<void*>(-1)) {
            segment.shmaddr = static_cast<char*>(address);
            segment.readOnly = True;
            if (attach_shared(display, segment)) {
                words = reinterpret_cast<std::uint32_t*>(address);
                return true;
            }
            shmdt(address);
            segment.shmaddr = nullptr;
        }
    }
    words = static_cast<std::uint32_t*>(std::calloc(word_count(width, height), 4));
    return words != nullptr;
}

void XBackBuffer::Image::make_image(const XWindowAttributes& attributes)
{
    if (attributes.depth < 24)
        return;
    char* data = reinterpret_cast<char*>(words);
    image = segment.shmaddr != nullptr
        ? XShmCreateImage(display, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap, data,
                          &segment, static_cast<unsigned>(width), static_cast<unsigned>(height))
        : XCreateImage(display, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap, 0, data,
                       static_cast<unsigned>(width), static_cast<unsigned>(height), 32, width * 4);
    if (image != nullptr && (image->bits_per_pixel != 32 || image->bytes_per_line != width * 4)) {
        image->data = nullptr;
        XDestroyImage(image);
        image = nullptr;
    }
}

XBackBuffer::XBackBuffer() = default;

XBackBuffer::~XBackBuffer() = default;

bool XBackBuffer::create(_XDisplay* display, unsigned long window, int width, int height)
{
    free();
    XWindowAttributes attributes;
    if (width <= 0 || height <= 0 || !XGetWindowAttributes(display, window, &attributes))
        return false;
    auto made = std::make_unique<Image>();
    made->display = display;
    made->window = window;
    made->width = width;
    made->height = height;
    if (!made->make_words(XShmQueryExtension(display) != False))
        return false;
    made->make_image(attributes);
    made->gc = XCreateGC(display, window, 0, nullptr);
    image_ = std::move(made);
    return true;
}

void XBackBuffer::free()
{
    image_.reset();
}

std::uint32_t* XBackBuffer::pixels() const
{
    return image_ ? image_->words : nullptr;
}

int XBackBuffer::width() const
{
    return image_ ? image_->width : 0;
}

int XBackBuffer::height() const
{
    return image_ ? image_->height : 0;
}

void XBackBuffer::show()
{
    if (!image_ || image_->image == nullptr)
        return;
    Image& it = *image_;
    const auto w = static_cast<unsigned>(it.width);
    const auto h = static_cast<unsigned>(it.height);
    if (it.segment.shmaddr != nullptr)
        XShmPutImage(it.display, it.window, it.gc, it.image, 0, 0, 0, 0, w, h, False);
    else
        XPutImage(it.display, it.window, it.gc, it.image, 0, 0, 0, 0, w, h);
    XSync(it.display, False);
}

}  // namespace velk
