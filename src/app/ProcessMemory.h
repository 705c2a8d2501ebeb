// Resident memory of this process as the kernel reports it (VmRSS, VmHWM in
// /proc/self/status), in kilobytes; 0 where that file does not exist.
#pragma once

#include <cstdint>

namespace rv {

class ProcessMemory {
public:
    [[nodiscard]] static int64_t ResidentKb();
    [[nodiscard]] static int64_t PeakResidentKb();
};

}  // namespace rv
