/*
 * Turns a failed check into an abort or, under NDEBUG, into one logged error per file and line,
 * with false handed back to the caller.
 */
#include "platform/core/Ensure.h"

#include "platform/core/Log.h"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>

namespace rv {

bool EnsureAborts() {
#ifdef NDEBUG
    return false;
#else
    return true;
#endif
}

bool Ensure(bool ok, std::string_view what, const char* file, int line) {
    if (ok) {
        return true;
    }
    if (EnsureAborts()) {
        std::fprintf(stderr, "%s:%d: wiring fault: %.*s\n", file, line,
                     static_cast<int>(what.size()), what.data());
        std::abort();
    }
    static std::set<std::pair<std::string, int>> reported;
    // emplace reports false for a place already in the set, so repeated failures there stay quiet.
    if (reported.emplace(file, line).second) {
        LogError("wiring fault at ", file, ":", line, ": ", what);
    }
    return false;
}

}  // namespace rv
