// SIGINT and SIGTERM asking a run to end. The handler only records the
// signal; every run loop looks once a frame and ends the way it ends after
// its last frame (saves are already durable: every write commits). Install
// before the window opens, so SDL leaves the handlers alone.
#pragma once

namespace rv {

class StopSignal {
public:
    static void Install();
    // True once SIGINT or SIGTERM has arrived.
    [[nodiscard]] static bool Requested();
    // The exit status a stopped run returns: 128 plus the signal's number.
    [[nodiscard]] static int ExitStatus();
    // As if the signal had arrived (tests), or forgotten with 0.
    static void Set(int signal);
};

}  // namespace rv
