// Opens addresses with a desktop program (xdg-open by default). The address
// is passed as one argument straight to the program with fork and execvp:
// no shell ever sees it, so no character in it can run a command.
#pragma once

#include "platform/app/UrlOpener.h"

#include <string>

namespace rv {

class SystemUrlOpener final : public UrlOpener {
public:
    // `program` is looked up on PATH unless it contains a slash.
    explicit SystemUrlOpener(std::string program = "xdg-open");

    // Starts `program url` detached (the game never waits for the browser);
    // false, logged, when the program could not be started.
    bool Open(const std::string& url) override;

private:
    std::string program_;
};

}  // namespace rv
