// The calling thread's own CPU time, for benchmarks: beside a wall-clock
// timing it separates our work from time the OS gave to someone else.
#pragma once

#include <ctime>

namespace rv::bench {

inline double ThreadCpuMicros() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) * 1e-3;
}

}  // namespace rv::bench
