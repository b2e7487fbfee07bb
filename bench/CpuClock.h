#pragma once
// Processor time for the benches, in milliseconds: of the calling thread
// (on a loaded machine the wall clock also counts the time it waits for a
// core) or of the whole process (its worker threads, and the page faults of
// a first read, included).

#include <time.h>

namespace kbbench {

inline double CpuClockMs(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

inline double ThreadCpuMs()
{
    return CpuClockMs(CLOCK_THREAD_CPUTIME_ID);
}

inline double ProcessCpuMs()
{
    return CpuClockMs(CLOCK_PROCESS_CPUTIME_ID);
}

} // namespace kbbench
