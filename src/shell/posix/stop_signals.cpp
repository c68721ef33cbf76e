// The signals that end the program, caught with a pipe to itself so that a
// wait can be woken without a race.
#include "stop_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <ctime>

namespace velk::stop_signals {

namespace {

volatile std::sig_atomic_t arrived = 0;
volatile std::sig_atomic_t exit_now = 0;
int wake[2] = {-1, -1}; // read end, write end
int cue[2] = {-1, -1};  // the same for the watchdog, whose read blocks
pid_t program = 0;       // the process that asked to exit at once

// How long the normal end gets before the watchdog ends the process itself.
constexpr long kGraceNanoseconds = 500'000'000;
// The watchdog reads, sleeps and exits: a small stack does.
constexpr std::size_t kWatchdogStack = 64 * 1024;

// A box may be shown by a child process that the toolkit forks: it ends with
// the program, as a box of the program's own would.
extern "C" void follow_program()
{
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != program)
        _exit(0);
}

extern "C" void on_signal(int)
{
    if (exit_now)
        _exit(0);
    arrived = 1;
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t woken = write(wake[1], &byte, 1);
    [[maybe_unused]] const ssize_t cued = write(cue[1], &byte, 1);
    errno = saved;
}

// The main thread may be waiting inside Xlib for a server that does not
// answer, where it never gets back to the pipe: after a signal this thread
// gives the normal end a moment, then ends the process with the same code.
// No X call is made outside the main thread, and none in a handler.
extern "C" void* watchdog(void*)
{
    char byte;
    while (read(cue[0], &byte, 1) != 1) {
    }
    timespec grace{0, kGraceNanoseconds};
    while (nanosleep(&grace, &grace) != 0) {
    }
    _exit(0);
}

// The thread blocks every signal, so they keep reaching the main thread, whose
// waits they wake.
void start_watchdog()
{
    if (pipe(cue) != 0)
        return;
    fcntl(cue[1], F_SETFL, fcntl(cue[1], F_GETFL) | O_NONBLOCK);
    for (const int end : cue)
        fcntl(end, F_SETFD, FD_CLOEXEC);
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, std::max<std::size_t>(kWatchdogStack, PTHREAD_STACK_MIN));
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    pthread_create(&thread, &attributes, watchdog, nullptr);
    pthread_attr_destroy(&attributes);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

void open_pipe()
{
    if (pipe(wake) != 0)
        return;
    for (const int end : wake) {
        fcntl(end, F_SETFL, fcntl(end, F_GETFL) | O_NONBLOCK);
        fcntl(end, F_SETFD, FD_CLOEXEC);
    }
}

}  // namespace

void install(std::initializer_list<int> signals)
{
    if (wake[0] < 0) {
        open_pipe();
        start_watchdog();
    }
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : signals)
        sigaction(number, &action, nullptr);
}

bool requested()
{
    return arrived != 0;
}

void exit_at_once()
{
    if (program == 0) {
        program = getpid();
        pthread_atfork(nullptr, nullptr, follow_program);
    }
    exit_now = 1;
    if (arrived)
        _exit(0);
}

bool wait(std::uint32_t milliseconds, int fd)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    pollfd watched[2] = {{wake[0], POLLIN, 0}, {fd, POLLIN, 0}};
    while (!arrived) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        const int ready = poll(watched, 2, static_cast<int>(left));
        if (ready > 0 && watched[1].revents != 0)
            return true;
    }
    return true;
}

}  // namespace velk::stop_signals
