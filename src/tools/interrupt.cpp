// The ending signals' handler and the one temporary file it may remove.
#include "interrupt.h"

#include <unistd.h>

namespace velk::render {

namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Written only while the signals are held, so the handler never sees it half-changed.
std::string cleanup_path;
const char* volatile cleanup = nullptr;

// The action was reset to the default on entry; the signal raised again is
// delivered, and ends the process, once the handler returns.
void on_ending_signal(int sig)
{
    if (cleanup)
        ::unlink(cleanup);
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

void set_interrupt_cleanup(const std::string& path)
{
    cleanup = nullptr;
    cleanup_path = path;
    if (!cleanup_path.empty())
        cleanup = cleanup_path.c_str();
}

}  // namespace velk::render
