// The calling thread's CPU time, for benchmarks that share the machine with
// other work (wall time would count the other work too).
#pragma once

#include <ctime>

// Seconds of CPU the calling thread has used.
inline double thread_cpu_seconds()
{
    timespec now {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}
