#include "platform/app/SystemUrlOpener.h"

#include "platform/core/Log.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace rv {

SystemUrlOpener::SystemUrlOpener(std::string program) : program_(std::move(program)) {}

bool SystemUrlOpener::Open(const std::string& url) {
    // Everything the children use is prepared here: after fork in a process
    // with other threads only async-signal-safe calls are allowed.
    std::string program = program_;
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};

    // The pipe reports an exec failure back; a successful exec closes it.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        LogError("<APP> OpenURL: cannot create a pipe: ", std::strerror(errno));
        return false;
    }

    pid_t child = fork();
    if (child < 0) {
        int error = errno;
        close(report[0]);
        close(report[1]);
        LogError("<APP> OpenURL: cannot fork: ", std::strerror(error));
        return false;
    }
    if (child == 0) {
        // The middle child forks the opener and leaves at once, so the opener
        // is adopted by init and never lingers as a zombie of the game.
        pid_t opener = fork();
        if (opener == 0) {
            close(report[0]);
            // The browser must not inherit the game's files and sockets.
            syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_CLOEXEC);
            execvp(argv[0], argv);
            int error = errno;
            ssize_t ignored = write(report[1], &error, sizeof error);
            (void)ignored;
            _exit(127);
        }
        _exit(opener < 0 ? 1 : 0);
    }

    close(report[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int execError = 0;
    ssize_t got;
    do {
        got = read(report[0], &execError, sizeof execError);
    } while (got < 0 && errno == EINTR);
    close(report[0]);

    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        LogError("<APP> OpenURL: cannot start ", program_);
        return false;
    }
    if (got == static_cast<ssize_t>(sizeof execError)) {
        LogError("<APP> OpenURL: cannot run ", program_, ": ", std::strerror(execError));
        return false;
    }
    Log("<APP> OpenURL: ", url);
    return true;
}

}  // namespace rv
