// On the X display in DISPLAY, in a screen-sized window made here as a
// screen-saver host makes one: the program's hosted platform drawing into it,
// one pass of the preset with its copies against one whose copies do nothing,
// and one copy against a bare shared-memory update of the same window (an
// image of the same size, put and waited for).
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include "host_platform.h"
#include "host_window.h"
#include "pass_timing.h"

namespace {

using namespace velk::timing;

// A bare update of the window: XShmPutImage of a window-sized image, then XSync.
class BareUpdate {
public:
    BareUpdate(Display* display, ::Window window) : display_(display), window_(window)
    {
        const int screen = DefaultScreen(display);
        image_ = XShmCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen), ZPixmap,
                                 nullptr, &segment_, static_cast<unsigned>(velk::xres), static_cast<unsigned>(velk::yres));
        segment_.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image_->bytes_per_line) * image_->height,
                                IPC_CREAT | 0600);
        segment_.shmaddr = image_->data = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
        XShmAttach(display, &segment_);
        shmctl(segment_.shmid, IPC_RMID, nullptr);
        gc_ = XCreateGC(display, window, 0, nullptr);
        // Written once, as the back buffer is: pages never written could all
        // be read from one shared page of zeros, which flatters the update.
        std::memset(image_->data, 0x55, static_cast<std::size_t>(image_->bytes_per_line) * image_->height);
        (*this)(); // the server maps the image's pages once, untimed
    }
    BareUpdate(const BareUpdate&) = delete;
    BareUpdate& operator=(const BareUpdate&) = delete;
    ~BareUpdate()
    {
        XFreeGC(display_, gc_);
        XShmDetach(display_, &segment_);
        XSync(display_, False);
        shmdt(segment_.shmaddr);
        image_->data = nullptr;
        XDestroyImage(image_);
    }
    void operator()()
    {
        XShmPutImage(display_, window_, gc_, image_, 0, 0, 0, 0, static_cast<unsigned>(velk::xres),
                     static_cast<unsigned>(velk::yres), False);
        XSync(display_, False);
    }

private:
    Display* display_;
    ::Window window_;
    XShmSegmentInfo segment_{};
    XImage* image_ = nullptr;
    GC gc_ = nullptr;
};

}  // namespace

int main()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "shell_host_copy: no X display\n");
        return 1;
    }
    const ::Window window = host_window(display);
    velk::HostPlatform platform(window);
    if (!platform.open_display() || velk::InitWindowClass(platform) != 0 || velk::CreateMainWindow(platform) != 0) {
        std::fprintf(stderr, "shell_host_copy: cannot draw in the window\n");
        return 1;
    }
    pump(platform);
    std::printf("hosted, window %d x %d:\n", velk::xres, velk::yres);
    compare_passes(platform);
    {
        std::vector<double> copies, bare;
        BareUpdate bare_update(display, window);
        for (int round = 0; round < kCopyRounds; round++) {
            copies.push_back(time_ms([&] { platform.copy(); }, kCopiesPerRound));
            bare.push_back(time_ms([&] { bare_update(); }, kCopiesPerRound));
        }
        std::printf("hosted: one copy %.3f ms; bare XShmPutImage + XSync of the window %.3f ms; ratio %.2f\n",
                    median(copies), median(bare), median(copies) / median(bare));
    }
    XCloseDisplay(display);
    return 0;
}
