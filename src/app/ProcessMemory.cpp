/*
 * Looks up one field of /proc/self/status per call, reading the file afresh so that the figure is
 * current.
 */
#include "app/ProcessMemory.h"

#include <fstream>
#include <sstream>
#include <string>

namespace rv {
namespace {

int64_t StatusField(const char* name) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(name) + ":";
    while (std::getline(in, line)) {
        // The colon and the match at position 0 rule out longer names that merely begin alike; the
        // unit after the number is ignored.
        if (line.rfind(key, 0) == 0) {
            std::istringstream value(line.substr(key.size()));
            int64_t kb = 0;
            value >> kb;
            return kb;
        }
    }
    return 0;
}

}  // namespace

int64_t ProcessMemory::ResidentKb() {
    return StatusField("VmRSS");
}

int64_t ProcessMemory::PeakResidentKb() {
    return StatusField("VmHWM");
}

}  // namespace rv
