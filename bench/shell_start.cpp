// Starts a program on the X display in DISPLAY under /usr/bin/time -v, prints
// the time from its start to the first lit pixel on the screen, lets it run
// into its second image, moves the pointer to end it, and prints its peak
// resident memory. With --hosted the program draws in a screen-sized window
// made here, named in XSCREENSAVER_WINDOW as a screen-saver host does, and is
// ended by that window's destruction.
//   shell_start [--hosted] PROGRAM
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include "host_window.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kTimeOutput[] = "/tmp/shell_start_time.txt";
constexpr int kRunSeconds = 7; // the first image, its 5 s hold and a pass of the next

// Whether any pixel of a 32-bit screen grab is not black.
bool lit(const XImage* image)
{
    const auto* words = reinterpret_cast<const std::uint32_t*>(image->data);
    const std::size_t count = static_cast<std::size_t>(image->bytes_per_line / 4) * static_cast<std::size_t>(image->height);
    for (std::size_t i = 0; i < count; i++) {
        if ((words[i] & 0xFFFFFF) != 0)
            return true;
    }
    return false;
}

pid_t start(const char* program)
{
    const pid_t child = fork();
    if (child == 0) {
        execl("/usr/bin/time", "time", "-v", "-o", kTimeOutput, program, static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    return child;
}

// Grabs the whole screen through shared memory until a pixel is lit; the
// milliseconds since start and the grabs' mean length.
double first_lit_pixel(Display* display, Clock::time_point start, double& grab_ms)
{
    const int screen = DefaultScreen(display);
    XShmSegmentInfo segment{};
    XImage* image = XShmCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen), ZPixmap,
                                    nullptr, &segment, DisplayWidth(display, screen), DisplayHeight(display, screen));
    segment.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * image->height, IPC_CREAT | 0600);
    segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
    XShmAttach(display, &segment);
    shmctl(segment.shmid, IPC_RMID, nullptr);
    double elapsed = -1;
    for (int grabs = 1; grabs < 100000; grabs++) {
        XShmGetImage(display, DefaultRootWindow(display), image, 0, 0, AllPlanes);
        elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        grab_ms = elapsed / grabs;
        if (lit(image))
            break;
    }
    XShmDetach(display, &segment);
    shmdt(segment.shmaddr);
    image->data = nullptr;
    XDestroyImage(image);
    return elapsed;
}

void print_peak_memory()
{
    FILE* report = std::fopen(kTimeOutput, "r");
    char line[256];
    while (report != nullptr && std::fgets(line, sizeof line, report) != nullptr) {
        if (std::strstr(line, "Maximum resident set size") != nullptr || std::strstr(line, "Exit status") != nullptr)
            std::printf("%s", line);
    }
    if (report != nullptr)
        std::fclose(report);
}

}  // namespace

int main(int argc, char** argv)
{
    Display* display = XOpenDisplay(nullptr);
    const bool hosted = argc == 3 && std::strcmp(argv[1], "--hosted") == 0;
    if (argc != 2 + hosted || display == nullptr) {
        std::fprintf(stderr, "usage: shell_start [--hosted] PROGRAM (with DISPLAY set)\n");
        return 2;
    }
    const ::Window host = hosted ? velk::timing::host_window(display) : None;
    if (hosted)
        setenv("XSCREENSAVER_WINDOW", std::to_string(host).c_str(), 1);
    const Clock::time_point started = Clock::now();
    const pid_t child = start(argv[1 + hosted]);
    double grab_ms = 0;
    const double first = first_lit_pixel(display, started, grab_ms);
    std::printf("start to first flame pixel on the screen: %.0f ms (each screen grab took %.0f ms)\n", first, grab_ms);
    std::this_thread::sleep_for(std::chrono::seconds(kRunSeconds));
    if (hosted)
        XDestroyWindow(display, host);
    else
        XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, 500, 500);
    XSync(display, False);
    int status = 0;
    waitpid(child, &status, 0);
    print_peak_memory();
    XCloseDisplay(display);
    return 0;
}
