// The console mode in process, with console jobs of the test standing in
// for the managers.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sstream>
#include <unistd.h>

#include "uikit/config/configpath.h"
#include "app/console/console.h"
#include "app/entry/startup.h"
#include "uikit/settings/settings.h"

namespace {

struct Calls {
    int tournaments = 0, detections = 0, statuses = 0, shutdowns = 0, jobWaits = 0;
    std::string path, folder, detectTourPath;
    bool yes = false, no = false, consoleModeSeen = false;
    int concurrency = -1;
};

class ConsoleTest : public ::testing::Test {
protected:
    Calls calls;
    ConsoleJobs jobs;
    bool startResult = true;
    bool detectResult = true;

    void SetUp() override
    {
        recoverMode = false;
        quorvel::quorvelVerbose = false;
        mainConfigPath.clear();
        jobs.runTournament = [this](const std::string& p, bool y, bool n) {
            calls.tournaments++;
            calls.path = p;
            calls.yes = y;
            calls.no = n;
            calls.consoleModeSeen = quorvel::consoleMode;
            return startResult;
        };
        jobs.detectEngines = [this](const std::string& f, int c, const std::string& t) {
            calls.detections++;
            calls.folder = f;
            calls.concurrency = c;
            calls.detectTourPath = t;
            return detectResult;
        };
        jobs.tournamentStatus = [this] {
            calls.statuses++;
            return std::string("STATS");
        };
        jobs.shutdown = [this] { calls.shutdowns++; };
        jobs.waitForJob = [this] { calls.jobWaits++; };
    }
    void TearDown() override
    {
        recoverMode = false;
        quorvel::quorvelVerbose = false;
        mainConfigPath.clear();
    }

    bool play(const std::vector<std::string>& args, const std::string& input, int& code)
    {
        std::istringstream in(input);
        out.str("");
        err.str("");
        return playInConsole(args, in, out, err, code, jobs);
    }
    std::ostringstream out, err;
};

std::string helpText()
{
    std::ostringstream s;
    show_help(s);
    return s.str();
}

TEST_F(ConsoleTest, TournamentStartsWithItsAnswersAndEndsOnQuit)
{
    int code = -1;
    EXPECT_TRUE(play({"-jsonpath", "j.json", "-no", "-t", "t.json", "-yes"}, "quit\nstatus\n", code));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(calls.tournaments, 1);
    EXPECT_EQ(calls.path, "t.json");
    EXPECT_TRUE(calls.yes);
    EXPECT_TRUE(calls.no);
    EXPECT_TRUE(calls.consoleModeSeen);
    EXPECT_FALSE(quorvel::consoleMode);
    EXPECT_EQ(calls.statuses, 0);   // nothing read after "quit"
    EXPECT_EQ(calls.shutdowns, 1);
    EXPECT_EQ(calls.jobWaits, 0);
    EXPECT_EQ(calls.detections, 0);
}

TEST_F(ConsoleTest, FailedStartEndsWithErrorAndNoLoop)
{
    startResult = false;
    int code = 0;
    EXPECT_TRUE(play({"-t", "bad.json"}, "status\n", code));
    EXPECT_NE(code, 0);
    EXPECT_EQ(err.str(), "Error: cannot start the tournament bad.json.\n");
    EXPECT_EQ(calls.statuses, 0);
    EXPECT_FALSE(quorvel::consoleMode);
}

TEST_F(ConsoleTest, DetectionTakesFolderConcurrencyAndTournamentPath)
{
    const struct {
        std::vector<std::string> args;
        std::string folder;
        int concurrency;
        std::string tourPath;
    } cases[] = {
        {{"-u", "-t", "t.json"}, "", 2, "t.json"},
        {{"-u", "-t", "t.json", "-d", "/eng", "-c", "4"}, "/eng", 4, "t.json"},
        {{"-c", "7x", "-u", "-jsonpath", "j.json"}, "", 7, "j.json"},
        {{"-c", "zero", "-u", "-jsonpath", "j.json", "-t", "t.json"}, "", 1, "t.json"},
    };
    for (const auto& c : cases) {
        calls = Calls();
        int code = -1;
        EXPECT_TRUE(play(c.args, "", code));
        EXPECT_EQ(code, 0);
        EXPECT_EQ(calls.detections, 1);
        EXPECT_EQ(calls.tournaments, 0);
        EXPECT_EQ(calls.folder, c.folder);
        EXPECT_EQ(calls.concurrency, c.concurrency);
        EXPECT_EQ(calls.detectTourPath, c.tourPath);
        // The end of input stops nothing: the detection goes on to its end.
        EXPECT_EQ(calls.shutdowns, 0);
        EXPECT_EQ(calls.jobWaits, 1);
    }
}

TEST_F(ConsoleTest, DetectionThatCannotStartFailsWithoutReadingInput)
{
    detectResult = false;
    int code = 0;
    EXPECT_TRUE(play({"-u", "-t", "t.json"}, "status\n", code));
    EXPECT_EQ(code, 1);
    EXPECT_EQ(calls.detections, 1);
    EXPECT_EQ(calls.statuses, 0);
    EXPECT_EQ(calls.shutdowns, 0);
}

TEST_F(ConsoleTest, WindowedStartKeepsRecoverAndConfigPath)
{
    int code = -1;
    EXPECT_FALSE(play({"-u", "-d", "/eng", "-r", "-configpath", "/tmp/qvg \xc3\xa9/"}, "", code));
    EXPECT_TRUE(recoverMode);
    EXPECT_EQ(mainConfigPath, QString::fromUtf8("/tmp/qvg \xc3\xa9/"));
    EXPECT_EQ(calls.detections, 0);
    EXPECT_FALSE(quorvel::quorvelVerbose);
}

TEST_F(ConsoleTest, RecoverWithTournamentStillRunsConsole)
{
    int code = -1;
    EXPECT_TRUE(play({"-r", "-t", "t.json"}, "", code));
    EXPECT_TRUE(recoverMode);
    EXPECT_EQ(calls.tournaments, 1);
}

TEST_F(ConsoleTest, VerboseOption)
{
    const struct {
        std::vector<std::string> args;
        bool verbose;
    } cases[] = {
        {{"-t", "t.json", "-v", "on"}, true},
        {{"-t", "t.json", "-v", "ON"}, false},
        {{"-t", "t.json", "-v", "off"}, false},
        {{"-t", "t.json"}, false},
    };
    for (const auto& c : cases) {
        quorvel::quorvelVerbose = false;
        int code = -1;
        play(c.args, "", code);
        EXPECT_EQ(quorvel::quorvelVerbose, c.verbose);
    }
}

TEST_F(ConsoleTest, ConsoleCommands)
{
    int code = -1;
    const std::string input =
        "   \n"
        "help\n"
        "status  \n"
        "v   on\n"
        "bogus thing  \n";
    EXPECT_TRUE(play({"-t", "t.json"}, input, code));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(out.str(), helpText() + "STATS\n" + "bogus thing: unknown command!\n" + helpText());
    EXPECT_EQ(calls.statuses, 1);
    EXPECT_TRUE(quorvel::quorvelVerbose);
    // Input ended without "quit": the tournament plays on.
    EXPECT_EQ(calls.shutdowns, 0);
    EXPECT_EQ(calls.jobWaits, 1);

    // "v" alone switches verbose output off.
    EXPECT_TRUE(play({"-t", "t.json"}, "v\n", code));
    EXPECT_FALSE(quorvel::quorvelVerbose);
}

TEST_F(ConsoleTest, HelpText)
{
    EXPECT_EQ(helpText(),
              "Usage:\n"
              "  help                    show this help message\n"
              "  status                  current result\n"
              "  v [on|off]              verbose on/off. Show/Don't show individual match (default on)\n"
              "  quit                    quit\n"
              "\n");
}

TEST(ResumeAnswerTest, ReadsUntilAnAnswerOrTheEnd)
{
    const struct {
        std::string input;
        ResumeAnswer answer;
        std::string left;   // what stays unread
    } cases[] = {
        {"y\nrest\n", ResumeAnswer::resume, "rest\n"},
        {"\nmaybe\n  yes  \n", ResumeAnswer::resume, ""},
        {"N\nno\n", ResumeAnswer::discard, ""},
        {"n\n", ResumeAnswer::discard, ""},
        {"", ResumeAnswer::endOfInput, ""},
        {"later\nperhaps", ResumeAnswer::endOfInput, ""},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.input);
        std::ostringstream out;
        EXPECT_EQ(readResumeAnswer(in, out), c.answer) << c.input;
        EXPECT_EQ(out.str().empty(), c.answer != ResumeAnswer::endOfInput);
        std::string rest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(rest, c.left);
    }
}

TEST(BrokenPipeTest, HandlerReportsAndTheWriteFailsWithEpipe)
{
    // Capture standard output in a file while the handler writes to it.
    FILE* capture = std::tmpfile();
    ASSERT_NE(capture, nullptr);
    std::fflush(stdout);
    const int savedOut = dup(STDOUT_FILENO);
    dup2(fileno(capture), STDOUT_FILENO);

    auto previous = std::signal(SIGPIPE, signal_callback_handler);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[0]);
    errno = 0;
    const ssize_t n = write(fds[1], "x", 1);
    const int writeErrno = errno;
    close(fds[1]);
    std::signal(SIGPIPE, previous);

    dup2(savedOut, STDOUT_FILENO);
    close(savedOut);

    EXPECT_EQ(n, -1);
    EXPECT_EQ(writeErrno, EPIPE);
    std::rewind(capture);
    char text[128] = {};
    const size_t got = std::fread(text, 1, sizeof(text) - 1, capture);
    std::fclose(capture);
    EXPECT_EQ(std::string(text, got), "Caught signal SIGPIPE 13\n");
}

}  // namespace
