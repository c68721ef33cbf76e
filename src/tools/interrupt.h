// What SIGINT, SIGTERM and SIGHUP do to a run: end it, leaving no temporary file.
#pragma once

#include <csignal>
#include <string>

namespace velk::render {

// Makes the ending signals (those not ignored) remove the hidden temporary
// files in progress, if any, then end the process by the same signal, so that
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

// How many temporary files the handler can remove at once.
constexpr int kCleanupSlots = 8;

// Adds a temporary file for the handler to remove and returns its slot, or -1
// if every slot is taken. Call only while a SignalsHeld lives, on the thread
// that takes the signals, as for the two below.
int add_interrupt_cleanup(const std::string& path);

// The file in slot is no longer the handler's to remove.
void remove_interrupt_cleanup(int slot);

}  // namespace velk::render
