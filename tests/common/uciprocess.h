/*
 * Runs another program as a child process, with its standard input and output on two pipes, and
 * talks to it in lines. The constructor forks and starts the program, send() writes one line, and
 * waitFor() reads until a line with the wanted start arrives or the time is up. What was read past
 * that line stays in a buffer shared by successive waits, so a test has to wait for answers in the
 * order in which they come. The destructor asks the program to quit and kills it if it does not.
 */
#pragma once
// A peer program for tests that talk to it line by line, e.g. Stockfish.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qvgtest {

// A UCI engine (or any line-based program) on pipes; every read has a time bound.
class UciPeer {
public:
    explicit UciPeer(const std::string& program)
    {
        int in[2], out[2];
        if (pipe(in) != 0) return;
        if (pipe(out) != 0) {
            close(in[0]);
            close(in[1]);
            return;
        }
        pid = fork();
        if (pid == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            int devnull = open("/dev/null", O_WRONLY);
            if (devnull >= 0) dup2(devnull, 2);
            // The child drops its copy of the write end: while it held one, it would not see the
            // end of its own input when the parent closes toEngine.
            close(in[1]);
            close(out[0]);
            execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            // Reached only when execl fails. _exit leaves without running the exit handlers and
            // stream flushes copied from the test process.
            _exit(127);
        }
        close(in[0]);
        // With this copy still open, read() in waitFor would not report the end of the output
        // after the child has gone.
        close(out[1]);
        toEngine = in[1];
        fromEngine = out[0];
    }
    ~UciPeer()
    {
        if (pid > 0) {
            send("quit");
            // Up to 50 looks, 20 ms apart, give the program about a second to leave. A pid of -1
            // marks it as reaped, which skips the kill below.
            for (int i = 0; i < 50; ++i) {
                if (waitpid(pid, nullptr, WNOHANG) == pid) {
                    pid = -1;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            if (pid > 0) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        }
        if (toEngine >= 0) close(toEngine);
        if (fromEngine >= 0) close(fromEngine);
    }
    bool running() const { return pid > 0; }
    void send(const std::string& line)
    {
        std::string l = line + "\n";
        if (toEngine >= 0 && write(toEngine, l.data(), l.size()) < 0) {
        }
    }
    // Lines until one that starts with prefix (returned); empty on time-out.
    std::string waitFor(const std::string& prefix, int timeoutMs, std::vector<std::string>* lines = nullptr)
    {
        // One fixed deadline for the whole call: a program that keeps printing other lines does
        // not extend the wait.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            size_t nl;
            // Lines left over from an earlier call are looked at first, so a line already received
            // is found even with a timeout of 0. An incomplete last line stays in the buffer until
            // its newline comes.
            while ((nl = buffer.find('\n')) != std::string::npos) {
                std::string line = buffer.substr(0, nl);
                buffer.erase(0, nl + 1);
                if (lines) lines->push_back(line);
                if (line.rfind(prefix, 0) == 0) return line;
            }
            int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
            if (left <= 0) return "";
            pollfd pfd{fromEngine, POLLIN, 0};
            if (poll(&pfd, 1, left) <= 0) return "";
            char buf[4096];
            ssize_t n = read(fromEngine, buf, sizeof buf);
            if (n <= 0) return "";
            buffer.append(buf, size_t(n));
        }
    }

private:
    pid_t pid = -1;
    int toEngine = -1, fromEngine = -1;
    std::string buffer;
};

}  // namespace qvgtest
