/*
 * Keeps the latest stop signal in one process-wide variable that the handler writes and the run
 * polls.
 */
#include "platform/app/StopSignal.h"

#include <csignal>

namespace rv {
namespace {

// A type a signal handler may write; 0 means none.
volatile std::sig_atomic_t g_signal = 0;

extern "C" void OnStopSignal(int signal) {
    g_signal = signal;
}

}  // namespace

void StopSignal::Install() {
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
}

bool StopSignal::Requested() {
    return g_signal != 0;
}

int StopSignal::ExitStatus() {
    // SIGINT (2) gives 130, SIGTERM (15) gives 143.
    return 128 + static_cast<int>(g_signal);
}

void StopSignal::Set(int signal) {
    g_signal = signal;
}

}  // namespace rv
