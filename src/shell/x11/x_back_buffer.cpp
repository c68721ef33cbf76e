// A back buffer shown in an X window.
#include "x_back_buffer.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <new>
#include <optional>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include "visual_pixels.h"

namespace velk {

struct XBackBuffer::Image {
    Display* display = nullptr;
    ::Window window = 0;
    GC gc = nullptr;
    XImage* image = nullptr;     // null when the window cannot show 32-bit pixels
    XShmSegmentInfo segment{};   // shmaddr set when the image is shared memory
    char* data = nullptr;        // the image's pixels, in the visual's format
    std::uint32_t* words = nullptr; // the renderer's: data itself when the visual is plain
    std::optional<VisualPixels> format;
    int width = 0;
    int height = 0;

    ~Image();
    bool make(const XWindowAttributes& attributes);
    bool make_shared_image(const XWindowAttributes& attributes);
    bool make_plain_image(const XWindowAttributes& attributes);
    bool server_sees_segment();
    void drop_shared_image();
};

namespace {

std::size_t word_count(int width, int height)
{
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

// Requests whose errors must end nothing: the server refuses to share memory
// with clients on other machines, and may find no segment of ours. True if
// none of them failed.
template <typename Requests>
bool without_errors(Display* display, Requests requests)
{
    static bool failed;
    failed = false;
    XSync(display, False);
    XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { failed = true; return 0; });
    requests();
    XSync(display, False);
    XSetErrorHandler(previous);
    return !failed;
}

// A pixel value unlikely to be in anyone else's memory, within the depth.
unsigned long cookie(int depth)
{
    const auto now = static_cast<unsigned long>(std::chrono::steady_clock::now().time_since_epoch().count());
    const unsigned long bits = depth >= 32 ? 0xFFFFFFFFul : (1ul << depth) - 1ul;
    return (((now * 2654435761ul) ^ static_cast<unsigned long>(getpid()) ^ 0x5A5A5A5Aul) & bits) | 1ul;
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
        std::free(data);
    }
    if (words != reinterpret_cast<std::uint32_t*>(data))
        std::free(words);
    if (gc != nullptr)
        XFreeGC(display, gc);
}

// Every kind of memory here comes from the kernel already black, so the buffer
// needs no fill (which, on a large screen, would cost a page fault per page up
// front). A window below 24 bits gets words that are memory only.
bool XBackBuffer::Image::make(const XWindowAttributes& attributes)
{
    if (attributes.depth >= 24) {
        const bool made = (XShmQueryExtension(display) != False && make_shared_image(attributes))
            || make_plain_image(attributes);
        if (!made)
            return false;
    }
    if (image != nullptr && format->plain()) {
        words = reinterpret_cast<std::uint32_t*>(data);
        return true;
    }
    words = static_cast<std::uint32_t*>(std::calloc(word_count(width, height), 4));
    return words != nullptr;
}

bool XBackBuffer::Image::make_shared_image(const XWindowAttributes& attributes)
{
    segment.shmid = shmget(IPC_PRIVATE, word_count(width, height) * 4, IPC_CREAT | 0600);
    if (segment.shmid < 0)
        return false;
    void* address = shmat(segment.shmid, nullptr, 0);
    shmctl(segment.shmid, IPC_RMID, nullptr); // gone once both sides detach
    if (address == reinterpret_cast<void*>(-1))
        return false;
    segment.shmaddr = static_cast<char*>(address);
    segment.readOnly = True;
    data = segment.shmaddr;
    image = XShmCreateImage(display, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap, data,
                            &segment, static_cast<unsigned>(width), static_cast<unsigned>(height));
    const bool usable = image != nullptr && image->bits_per_pixel == 32 && image->bytes_per_line == width * 4;
    if (usable && without_errors(display, [this] { XShmAttach(display, &segment); }) && server_sees_segment())
        return true;
    drop_shared_image();
    return false;
}

// A segment id is only a number: a server in another IPC namespace (a saver in
// a container, a client over TCP) may attach someone else's segment under it.
// A pixel of ours must come back through the server.
bool XBackBuffer::Image::server_sees_segment()
{
    const unsigned long mark = cookie(image->depth);
    XPutPixel(image, 0, 0, mark);
    const Pixmap probe = XCreatePixmap(display, window, 1, 1, static_cast<unsigned>(image->depth));
    XImage* seen = nullptr;
    const bool answered = without_errors(display, [&] {
        XShmPutImage(display, probe, gc, image, 0, 0, 0, 0, 1, 1, False);
        seen = XGetImage(display, probe, 0, 0, 1, 1, AllPlanes, ZPixmap);
    });
    const bool same = answered && seen != nullptr && XGetPixel(seen, 0, 0) == mark;
    if (seen != nullptr)
        XDestroyImage(seen);
    XFreePixmap(display, probe);
    XPutPixel(image, 0, 0, 0);
    if (!same)
        without_errors(display, [this] { XShmDetach(display, &segment); });
    return same;
}

void XBackBuffer::Image::drop_shared_image()
{
    if (image != nullptr) {
        image->data = nullptr;
        XDestroyImage(image);
        image = nullptr;
    }
    shmdt(segment.shmaddr);
    segment.shmaddr = nullptr;
    data = nullptr;
}

bool XBackBuffer::Image::make_plain_image(const XWindowAttributes& attributes)
{
    data = static_cast<char*>(std::calloc(word_count(width, height), 4));
    if (data == nullptr)
        return false;
    image = XCreateImage(display, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap, 0, data,
                         static_cast<unsigned>(width), static_cast<unsigned>(height), 32, width * 4);
    if (image != nullptr && (image->bits_per_pixel != 32 || image->bytes_per_line != width * 4)) {
        image->data = nullptr;
        XDestroyImage(image);
        image = nullptr;
    }
    return true;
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
    made->gc = XCreateGC(display, window, 0, nullptr);
    made->format.emplace(attributes.visual->red_mask, attributes.visual->green_mask, attributes.visual->blue_mask,
                         attributes.depth, ImageByteOrder(display) == MSBFirst);
    if (!made->make(attributes))
        return false;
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

// A visual that does not take the words as they are gets them converted first.
void XBackBuffer::show()
{
    if (!image_ || image_->image == nullptr)
        return;
    Image& it = *image_;
    const auto w = static_cast<unsigned>(it.width);
    const auto h = static_cast<unsigned>(it.height);
    if (!it.format->plain())
        it.format->convert(it.words, reinterpret_cast<std::uint32_t*>(it.data), word_count(it.width, it.height));
    if (it.segment.shmaddr != nullptr)
        XShmPutImage(it.display, it.window, it.gc, it.image, 0, 0, 0, 0, w, h, False);
    else
        XPutImage(it.display, it.window, it.gc, it.image, 0, 0, 0, 0, w, h);
    XSync(it.display, False);
}

}  // namespace velk
