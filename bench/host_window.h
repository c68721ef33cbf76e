// A window as a screen-saver host makes one for its saver: screen-sized, black,
// mapped. For the benchmarks of the hosted platform.
#pragma once

#include <X11/Xlib.h>

namespace velk::timing {

inline ::Window host_window(Display* display)
{
    const int screen = DefaultScreen(display);
    const ::Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0,
                                                static_cast<unsigned>(DisplayWidth(display, screen)),
                                                static_cast<unsigned>(DisplayHeight(display, screen)), 0,
                                                BlackPixel(display, screen), BlackPixel(display, screen));
    XMapWindow(display, window);
    XSync(display, False);
    return window;
}

}  // namespace velk::timing
