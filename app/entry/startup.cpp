#include "app/entry/startup.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

#include "app/console/console.h"
#include "core/base/allocator.h"

extern "C" void signal_callback_handler(int signal)
{
    const int savedErrno = errno;   // the interrupted write still reports EPIPE

    static const char prefix[] = "Caught signal SIGPIPE ";
    char text[sizeof(prefix) + 16];
    size_t len = sizeof(prefix) - 1;
    for (size_t i = 0; i < len; i++) text[i] = prefix[i];

    unsigned value = signal < 0 ? 0u - static_cast<unsigned>(signal) : static_cast<unsigned>(signal);
    if (signal < 0) text[len++] = '-';
    char digits[12];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0) text[len++] = digits[--count];
    text[len++] = '\n';

    const ssize_t written = write(STDOUT_FILENO, text, len);
    (void)written;
    errno = savedErrno;
}

void prepareProcess()
{
    quorvel::tuneAllocator();
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    std::signal(SIGPIPE, signal_callback_handler);
    // A write past the file-size limit must fail with EFBIG and be reported,
    // not end the program half-way through a log.
    std::signal(SIGXFSZ, SIG_IGN);
}

bool runBeforeWindow(int argc, char** argv, int& exitCode)
{
    prepareProcess();
    exitCode = 0;
    if (argc > 1) {
        return playInConsole(argc, argv, exitCode);
    }
    return false;
}
