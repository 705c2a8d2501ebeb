// The command line, split into arguments at NUL bytes: a refusal says why,
// and accepted options hold values the runs can use.
#include "FuzzCheck.h"

#include "app/CommandLine.h"

#include <cmath>

// Cuts the input into arguments, parses them into fresh options and checks the result: a refusal
// needs a message, while an accepted line needs an empty one and every checked option within its
// range.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using rv::fuzz::Require;
    std::vector<std::string> args;
    const std::string text = rv::fuzz::Text(data, size);
    size_t start = 0;
    // Empty input gives no arguments at all. Otherwise start may equal the size, so a trailing NUL
    // adds an empty last argument: "a" and a NUL give "a" and "".
    while (start <= text.size() && !text.empty()) {
        size_t end = text.find('\0', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        args.push_back(text.substr(start, end - start));
        // Steps past the NUL; after the last argument this is size + 1, which ends the loop.
        start = end + 1;
    }
    rv::RunOptions o;
    std::string error;
    if (!rv::ParseCommandLine(args, o, error)) {
        Require(!error.empty(), "a refusal says why");
        return 0;
    }
    Require(error.empty(), "an accepted line has no error");
    Require(o.scene >= -1 && o.scene <= 999, "scene -1 to 999");
    Require(o.frames >= 0 && o.frames <= 100000000, "frames in range");
    Require(std::isfinite(o.frameTime) && o.frameTime >= 1e-4f && o.frameTime <= 1.0f,
            "frame time in range");
    Require(std::isfinite(o.maxSeconds) && o.maxSeconds >= 0.1f && o.maxSeconds <= 1e6f,
            "max seconds in range");
    Require(o.campaign >= 0 && o.campaign <= 100000, "campaign length in range");
    Require(o.width >= 16 && o.width <= 8192 && o.height >= 16 && o.height <= 8192,
            "a size a frame can be read back at");
    return 0;
}
