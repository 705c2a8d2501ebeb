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

bool Ensure(bool ok, std::string_view what, std::source_location where) {
    if (ok) {
        return true;
    }
    if (EnsureAborts()) {
        std::fprintf(stderr, "%s:%u: wiring fault: %.*s\n", where.file_name(), where.line(),
                     static_cast<int>(what.size()), what.data());
        std::abort();
    }
    static std::set<std::pair<std::string, unsigned>> reported;
    if (reported.emplace(where.file_name(), where.line()).second) {
        LogError("wiring fault at ", where.file_name(), ":", where.line(), ": ", what);
    }
    return false;
}

}  // namespace rv
