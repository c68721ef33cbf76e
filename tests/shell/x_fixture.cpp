// What the end-to-end tests need from the X server that the X tools do not do:
//   x_fixture window WIDTH HEIGHT   makes a black window, prints its id, and
//                                   keeps it until standard input closes
//   x_fixture move-screen X Y       moves the first screen (CRTC) to (X, Y) on
//                                   the desktop
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace {

int host_window(Display* display, int width, int height)
{
    const int screen = DefaultScreen(display);
    const ::Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0,
                                                static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                                                BlackPixel(display, screen), BlackPixel(display, screen));
    XMapWindow(display, window);
    XSync(display, False);
    std::printf("0x%lx\n", window);
    std::fflush(stdout);
    char byte;
    while (read(0, &byte, 1) > 0) {
    }
    return 0;
}

int move_screen(Display* display, int x, int y)
{
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    if (resources == nullptr || resources->ncrtc < 1)
        return 1;
    const RRCrtc crtc = resources->crtcs[0];
    XRRCrtcInfo* info = XRRGetCrtcInfo(display, resources, crtc);
    const Status status = XRRSetCrtcConfig(display, resources, crtc, CurrentTime, x, y, info->mode, info->rotation,
                                           info->outputs, info->noutput);
    XRRFreeCrtcInfo(info);
    XRRFreeScreenResources(resources);
    XSync(display, False);
    return status == RRSetConfigSuccess ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr || argc != 4) {
        std::fprintf(stderr, "usage: x_fixture window WIDTH HEIGHT | move-screen X Y (with DISPLAY set)\n");
        return 2;
    }
    const int a = std::atoi(argv[2]);
    const int b = std::atoi(argv[3]);
    if (std::strcmp(argv[1], "window") == 0)
        return host_window(display, a, b);
    if (std::strcmp(argv[1], "move-screen") == 0)
        return move_screen(display, a, b);
    return 2;
}
