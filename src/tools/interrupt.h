// What SIGINT, SIGTERM and SIGHUP do to a run: end it, leaving no temporary file.
#pragma once

#include <csignal>
#include <string>

namespace velk::render {

// Makes the ending signals (those not ignored) remove the hidden temporary
// file in progress, if any, then end the process by the same signal, so that
// its parent sees the usual status 128 + signal.
void install_interrupt_handler();

// While one lives, the ending signals wait in this thread: a name and the file
// under it change together. Threads started meanwhile keep them blocked for good.
class SignalsHeld {
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t previous_;
};

// The temporary file the handler removes; empty for none. Call only while a
// SignalsHeld lives, on the thread that takes the signals.
void set_interrupt_cleanup(const std::string& path);

}  // namespace velk::render
