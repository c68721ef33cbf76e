// What the end-to-end tests need from the X server that the X tools do not do:
//   x_fixture window WIDTH HEIGHT [KIND]
//                                   makes a black window, prints its id, and
//                                   keeps it until standard input closes; KIND
//                                   argb makes it 32 bits deep with alpha,
//                                   input-only makes it an InputOnly window
//   x_fixture argb-visual           prints the id of a 32-bit visual with alpha
//   x_fixture alpha WINDOW          prints the window's lit pixels (any colour
//                                   bit set) and those not fully opaque
//   x_fixture move-screen X Y       moves the first screen (CRTC) to (X, Y) on
//                                   the desktop
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

namespace {

// Fills info only when it returns true, so callers must test the result before reading it.
bool argb_visual(Display* display, XVisualInfo& info)
{
    return XMatchVisualInfo(display, DefaultScreen(display), 32, TrueColor, &info) != 0;
}

::Window make_window(Display* display, int width, int height, const char* kind)
{
    const int screen = DefaultScreen(display);
    const auto w = static_cast<unsigned>(width);
    const auto h = static_cast<unsigned>(height);
    XVisualInfo info;
    // Where the server has no such visual, argb falls through to the plain black window at the
    // end.
    if (std::strcmp(kind, "argb") == 0 && argb_visual(display, info)) {
        // A window whose depth differs from its parent's needs its own colormap and border pixel,
        // or the server answers BadMatch. The zeroed attributes make border and background 0,
        // which is black with alpha 0, so pixels nobody paints count as not opaque in print_alpha.
        XSetWindowAttributes attributes{};
        attributes.colormap = XCreateColormap(display, RootWindow(display, screen), info.visual, AllocNone);
        return XCreateWindow(display, RootWindow(display, screen), 0, 0, w, h, 0, 32, InputOutput, info.visual,
                             CWColormap | CWBorderPixel | CWBackPixel, &attributes);
    }
    // The protocol demands depth 0 and no border for InputOnly, and such a window has no
    // background to set.
    if (std::strcmp(kind, "input-only") == 0)
        return XCreateWindow(display, RootWindow(display, screen), 0, 0, w, h, 0, 0, InputOnly, CopyFromParent, 0,
                             nullptr);
    return XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, w, h, 0, BlackPixel(display, screen),
                               BlackPixel(display, screen));
}

int host_window(Display* display, int width, int height, const char* kind)
{
    const ::Window window = make_window(display, width, height, kind);
    XMapWindow(display, window);
    // The server must have handled the creation and the mapping before the id is printed, since
    // the reader may use it at once from another connection.
    XSync(display, False);
    std::printf("0x%lx\n", window);
    // Standard output to a pipe is buffered in full; without the flush the reader would wait for
    // an id that stays here while the loop below blocks.
    std::fflush(stdout);
    char byte;
    // Input bytes are discarded; end of file or an error ends the wait. The window lasts as long
    // as this connection, so the process's exit removes it.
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
    // Only the position changes: mode, rotation and outputs are handed back as the server gave
    // them. The outputs list lives inside info, so info is freed only after this call.
    const Status status = XRRSetCrtcConfig(display, resources, crtc, CurrentTime, x, y, info->mode, info->rotation,
                                           info->outputs, info->noutput);
    XRRFreeCrtcInfo(info);
    XRRFreeScreenResources(resources);
    XSync(display, False);
    return status == RRSetConfigSuccess ? 0 : 1;
}

int print_argb_visual(Display* display)
{
    XVisualInfo info;
    if (!argb_visual(display, info))
        return 1;
    std::printf("0x%lx\n", info.visualid);
    return 0;
}

int print_alpha(Display* display, ::Window window)
{
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0)
        return 1;
    // The window must be viewable: for an unmapped or InputOnly one the server raises BadMatch,
    // and Xlib's default handler ends the process before the null test.
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return 1;
    const unsigned long colour = attributes.visual->red_mask | attributes.visual->green_mask | attributes.visual->blue_mask;
    // Alpha is whatever bits of the depth the colour masks leave over. With 8-bit channels, depth
    // 32 gives 0xFF000000, while depth 24 gives 0, so no pixel there counts as not opaque. Depth
    // 32 is a case of its own because shifting a 32-bit long by 32 is undefined.
    const unsigned long alpha = (attributes.depth >= 32 ? 0xFFFFFFFFul : (1ul << attributes.depth) - 1) & ~colour;
    long lit = 0;
    long not_opaque = 0;
    for (int y = 0; y < attributes.height; y++) {
        for (int x = 0; x < attributes.width; x++) {
            const unsigned long pixel = XGetPixel(image, x, y);
            lit += (pixel & colour) != 0;
            not_opaque += (pixel & alpha) != alpha;
        }
    }
    XDestroyImage(image);
    std::printf("%ld %ld\n", lit, not_opaque);
    return 0;
}

}  // namespace

// Exits with 0 on success, 1 when a command reports failure and 2 for bad usage or no display. The
// two commands with fewer than two operands are matched first, because the argc test after them
// guards the reads of argv[2] and argv[3].
int main(int argc, char** argv)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr || argc < 2) {
        std::fprintf(stderr, "usage: x_fixture window WIDTH HEIGHT [argb|input-only] | move-screen X Y |"
                             " argb-visual | alpha WINDOW (with DISPLAY set)\n");
        return 2;
    }
    if (std::strcmp(argv[1], "argb-visual") == 0)
        return print_argb_visual(display);
    // Base 0 accepts the 0x form in which the window command prints its id.
    if (std::strcmp(argv[1], "alpha") == 0 && argc == 3)
        return print_alpha(display, std::strtoul(argv[2], nullptr, 0));
    if (argc < 4)
        return 2;
    const int a = std::atoi(argv[2]);
    const int b = std::atoi(argv[3]);
    // Without a KIND the empty string matches neither special kind and gives the plain black
    // window.
    if (std::strcmp(argv[1], "window") == 0)
        return host_window(display, a, b, argc > 4 ? argv[4] : "");
    if (std::strcmp(argv[1], "move-screen") == 0)
        return move_screen(display, a, b);
    return 2;
}
