// On the X display in DISPLAY, in a screen-sized window made here as a
// screen-saver host makes one: the program's hosted platform drawing into it,
// one pass of the preset with its copies against one whose copies do nothing,
// and one copy against a bare shared-memory update of the same window (an
// image of the same size, put and waited for).
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdio>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include "host_platform.h"
#include "host_window.h"
#include "pass_timing.h"

namespace {

using namespace velk::timing;

// Milliseconds per bare update: XShmPutImage of a window-sized image, then XSync.
double bare_update_ms(Display* display, ::Window window)
{
    const int screen = DefaultScreen(display);
    XShmSegmentInfo segment{};
    XImage* image = XShmCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen), ZPixmap,
                                    nullptr, &segment, static_cast<unsigned>(velk::xres), static_cast<unsigned>(velk::yres));
    segment.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * image->height, IPC_CREAT | 0600);
    segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
    XShmAttach(display, &segment);
    shmctl(segment.shmid, IPC_RMID, nullptr);
    const GC gc = XCreateGC(display, window, 0, nullptr);
    const auto update = [&] {
        XShmPutImage(display, window, gc, image, 0, 0, 0, 0, static_cast<unsigned>(velk::xres),
                     static_cast<unsigned>(velk::yres), False);
        XSync(display, False);
    };
    update();
    const double ms = time_ms(update, kCopiesPerRound);
    XFreeGC(display, gc);
    XShmDetach(display, &segment);
    shmdt(segment.shmaddr);
    image->data = nullptr;
    XDestroyImage(image);
    return ms;
}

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
    std::vector<double> copies, bare;
    for (int round = 0; round < kCopyRounds; round++) {
        copies.push_back(time_ms([&] { platform.copy(); }, kCopiesPerRound));
        bare.push_back(bare_update_ms(display, window));
    }
    std::printf("hosted: one copy %.3f ms; bare XShmPutImage + XSync of the window %.3f ms; ratio %.2f\n",
                median(copies), median(bare), median(copies) / median(bare));
    XCloseDisplay(display);
    return 0;
}
