#pragma once
// Runs the program in the console mode as a child process whose standard
// input stays open: lines are written while it runs, its output is read on a
// thread, its own child processes (the engines) are noted, and every wait is
// bounded.  The destructor kills whatever is left, the engines included.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace apptest {

// The parent process id of a process, -1 when it is gone.
inline int parentOf(int pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return -1;
    // The name may hold blanks: the fields after it follow the last ')'.
    const auto close = line.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(line.substr(close + 1));
    char state = 0;
    int ppid = -1;
    rest >> state >> ppid;
    return state == 'Z' ? -1 : ppid;
}

inline bool processAlive(int pid)
{
    return parentOf(pid) >= 0;
}

inline std::vector<int> childrenOf(int parent)
{
    std::vector<int> found;
    DIR* dir = opendir("/proc");
    if (!dir) return found;
    while (dirent* entry = readdir(dir)) {
        const int pid = std::atoi(entry->d_name);
        if (pid > 0 && parentOf(pid) == parent) found.push_back(pid);
    }
    closedir(dir);
    return found;
}

class ConsoleRun {
public:
    ConsoleRun(const std::string& program, const std::vector<std::string>& args,
               const std::map<std::string, std::string>& env, const std::string& workingFolder)
    {
        int inPipe[2], outPipe[2], errPipe[2];
        if (pipe(inPipe) != 0 || pipe(outPipe) != 0 || pipe(errPipe) != 0) return;
        pid = fork();
        if (pid == 0) {
            dup2(inPipe[0], STDIN_FILENO);
            dup2(outPipe[1], STDOUT_FILENO);
            dup2(errPipe[1], STDERR_FILENO);
            for (int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) close(fd);
            if (!workingFolder.empty() && chdir(workingFolder.c_str()) != 0) _exit(126);
            for (const auto& [key, value] : env) setenv(key.c_str(), value.c_str(), 1);
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(program.c_str()));
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        close(inPipe[0]);
        close(outPipe[1]);
        close(errPipe[1]);
        input = inPipe[1];
        signal(SIGPIPE, SIG_IGN);
        reader = std::thread([this, out = outPipe[0], err = errPipe[0]] { readOutput(out, err); });
    }

    ~ConsoleRun()
    {
        closeInput();
        if (!exited) {
            kill(pid, SIGKILL);
            waitForExit(std::chrono::seconds(5));
        }
        // Engines of a killed run are orphans now: end them too, with what
        // they started (each engine leads a process group of its own).
        for (int child : engines()) {
            kill(-child, SIGKILL);
            if (processAlive(child)) kill(child, SIGKILL);
        }
        if (reader.joinable()) reader.join();
    }

    ConsoleRun(const ConsoleRun&) = delete;
    ConsoleRun& operator=(const ConsoleRun&) = delete;

    int getPid() const { return pid; }

    void send(const std::string& line)
    {
        if (input < 0) return;
        const std::string text = line + "\n";
        const ssize_t n = write(input, text.data(), text.size());
        (void)n;
    }

    void closeInput()
    {
        if (input >= 0) close(input);
        input = -1;
    }

    std::string out() const
    {
        std::lock_guard<std::mutex> guard(mutex);
        return outText;
    }
    std::string err() const
    {
        std::lock_guard<std::mutex> guard(mutex);
        return errText;
    }

    // Notes the program's child processes; call it often while it runs.
    void noteEngines()
    {
        if (exited) return;
        std::lock_guard<std::mutex> guard(mutex);
        for (int child : childrenOf(pid)) enginePids.insert(child);
    }
    std::set<int> engines() const
    {
        std::lock_guard<std::mutex> guard(mutex);
        return enginePids;
    }
    std::vector<int> enginesAlive() const
    {
        std::vector<int> alive;
        for (int child : engines()) {
            if (processAlive(child)) alive.push_back(child);
        }
        return alive;
    }

    // Waits until the condition holds (noting engines meanwhile); false on time-out.
    template <typename Condition>
    bool waitFor(Condition condition, std::chrono::milliseconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end) return false;
            noteEngines();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }

    bool waitForOutput(const std::string& text, std::chrono::milliseconds limit)
    {
        return waitFor([&] { return out().find(text) != std::string::npos; }, limit);
    }

    // True when it exited within the limit; exitCode -1 unless it exited normally.
    bool waitForExit(std::chrono::milliseconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!exited) {
            int status = 0;
            noteEngines();
            if (waitpid(pid, &status, WNOHANG) == pid) {
                exited = true;
                exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                break;
            }
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // The last output may still be in the pipes (an engine left behind
        // could hold them open: bound the wait).
        for (int i = 0; i < 100 && !readerDone; i++) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return true;
    }

    void killHard()
    {
        noteEngines();
        kill(pid, SIGKILL);
        waitForExit(std::chrono::seconds(5));
    }

    int exitCode = -1;

private:
    void readOutput(int out, int err)
    {
        bool outOpen = true, errOpen = true;
        char buffer[4096];
        while (outOpen || errOpen) {
            pollfd fds[2] = {{outOpen ? out : -1, POLLIN, 0}, {errOpen ? err : -1, POLLIN, 0}};
            if (poll(fds, 2, 200) <= 0) continue;
            for (int i = 0; i < 2; i++) {
                if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                const ssize_t n = read(fds[i].fd, buffer, sizeof(buffer));
                std::lock_guard<std::mutex> guard(mutex);
                if (n > 0) {
                    (i == 0 ? outText : errText).append(buffer, static_cast<size_t>(n));
                } else {
                    (i == 0 ? outOpen : errOpen) = false;
                }
            }
        }
        close(out);
        close(err);
        readerDone = true;
    }

    int pid = -1;
    int input = -1;
    std::atomic<bool> exited{false};
    std::atomic<bool> readerDone{false};
    std::thread reader;
    mutable std::mutex mutex;
    std::string outText, errText;
    std::set<int> enginePids;
};

}  // namespace apptest
