// The ending signals' handler and the temporary files it may remove.
#include "interrupt.h"

#include <unistd.h>

namespace velk::render {

namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Written only while the signals are held, so the handler never sees one half-changed.
std::string cleanup_paths[kCleanupSlots];
const char* volatile cleanups[kCleanupSlots] = {};

// The action was reset to the default on entry; the signal raised again is
// delivered, and ends the process, once the handler returns.
void on_ending_signal(int sig)
{
    for (const char* path : cleanups)
        if (path)
            ::unlink(path);
    ::raise(sig);
}

sigset_t ending_signals()
{
    sigset_t set;
    ::sigemptyset(&set);
    for (int sig : kEndingSignals)
        ::sigaddset(&set, sig);
    return set;
}

}  // namespace

void install_interrupt_handler()
{
    struct sigaction action {};
    action.sa_handler = on_ending_signal;
    action.sa_flags = SA_RESETHAND;
    ::sigemptyset(&action.sa_mask);
    for (int sig : kEndingSignals) {
        struct sigaction previous {};
        // A signal the caller chose to ignore (nohup, a background job) stays ignored.
        if (::sigaction(sig, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN)
            ::sigaction(sig, &action, nullptr);
    }
}

SignalsHeld::SignalsHeld()
{
    const sigset_t set = ending_signals();
    ::pthread_sigmask(SIG_BLOCK, &set, &previous_);
}

SignalsHeld::~SignalsHeld()
{
    ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

int add_interrupt_cleanup(const std::string& path)
{
    for (int slot = 0; slot < kCleanupSlots; slot++) {
        if (cleanups[slot])
            continue;
        cleanup_paths[slot] = path;
        cleanups[slot] = cleanup_paths[slot].c_str();
        return slot;
    }
    return -1;
}

void remove_interrupt_cleanup(int slot)
{
    cleanups[slot] = nullptr;
    cleanup_paths[slot].clear();
}

}  // namespace velk::render
