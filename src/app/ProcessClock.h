// How long this process has been running, for start-up figures. The start is
// the kernel's (/proc/self/stat, 10 ms steps), so loading the libraries and
// their constructors count; where that cannot be read, the first call of
// MarkMain stands in for it.
#pragma once

namespace rv {

class ProcessClock {
public:
    // Call first thing in main.
    static void MarkMain();
    [[nodiscard]] static double MsSinceStart();
    [[nodiscard]] static double MsSinceMain();
};

}  // namespace rv
