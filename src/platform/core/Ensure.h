// Wiring faults that can only be a bug: a map scene without one of the
// parts it must have, a template without a part its users rely on.
//   debug and sanitizer builds (no NDEBUG): the message, then abort, so
//   the test or run that met it fails at the place of the fault;
//   release builds: one error line per place, and the caller carries on.
// Bad content and bad saves are not bugs: they are logged and replaced
// with safe values where they are read, never checked with Ensure.
#pragma once

#include <string_view>

namespace rv {

// Returns `ok`, so a caller can skip what it cannot do:
//   if (!Ensure(rig != nullptr, "the player template has no camera rig")) return;
// (The place comes from the compiler's builtins, which clang 14 has and
// its std::source_location does not.)
bool Ensure(bool ok, std::string_view what, const char* file = __builtin_FILE(),
            int line = __builtin_LINE());

// Whether a failed Ensure aborts in this build.
[[nodiscard]] bool EnsureAborts();

}  // namespace rv
