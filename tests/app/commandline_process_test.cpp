// The command line of the built program, run as a child process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "childprocess.h"
#include "common/testdata.h"

namespace {

const std::string program = qvgtest::builtFile(QVG_APP_BINARY);

std::string expectedUsage()
{
    const std::vector<std::string> lines = {
        "Usage: QuorvelGUI <option>",
        "Options:",
        "  -h           Show this help message",
        "  -t PATH      A path to json tour file and is also used to run/manage tournament/matches,",
        "               e.g. quorvel -t c:\\t5.json, to run a tournament whose conditions are specified in t5.json file.",
        "  -yes         A flag to auto answer yes when being ask (to resume a tournament).",
        "               e.g., quorvel -yes -t c:\\t5.json, to resume the tournament that was stopped before,",
        "               without waiting for y/n answer.",
        "  -no          A flag to auto answer no when being ask (to resume a tournament).",
        "  -u           A flag to create/update engines and tournament json files. ex.",
        "               quorvel -u -d c:\\myengines, to create/update engines.json file and tour.json file, where",
        "               engines are located in c:\\myengines. engines.json and tour.json files will be located on",
        "               the folder where quorvel.exe is.",
        "               quorvel -u -t c:\\t5.json, to update t5.json file, it will not run the tournament.",
        "  -c VALUE     Concurrency, it is used to execute a task faster. ex.",
        "               quorvel -u -c 4, to update tour.json and engines.json files.",
        "               quorvel -u -c 4 -d c:\\myengines, to create and update engines.json file based on the engines found",
        "               in c:\\myengines.",
        "  -d PATH      PATH is the location of the engines and may contain subfolders. It is also used to",
        "               create engines.json and tour.json files. ex.",
        "               quorvel -u -d c:\\myengines, will create engines.json and tour.json files at the folder where",
        "               quorvel.exe is located. quorvel will search the engines located in c:\\myengines in this case.",
        "  -v on|off    turn on/off verbose (default on)",
        "  -configpath  PATH paht of all configuration files",
        "",
        "Examples:",
        "  QuorvelGUI -jsonpath c:\\tour.json",
        "  QuorvelGUI -u -d c:\\mainenginefolder",
        "  QuorvelGUI -u -c 4 -jsonpath c:\\tour.json -d c:\\mainenginefolder",
        "  To update tour.json and engines.json in current folder:",
        "  QuorvelGUI -u -c 4",
        "",
        "FAQ:",
        "    Q1. How to create engines.json file?",
        "    A1. quorvel -u -d c:\\chess\\engines",
        "where:",
        "    c:\\chess\\engines is the path of your engines and engines.json file will be",
        "    created in the same folder where quorvel.exe is.",
        "    That command line also creates a tour.json file that can be edited and used to",
        "    run a tournament.",
        "",
        "    Q2. How to run a tournament?",
        "    A2. Create a tournament file say tour.json then type,",
        "    quorvel -t c:\\quorvel\\tour.json",
    };
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    return text + "\n";
}

// No such tournament file in the scratch folder.
std::string cannotStart(const std::string& path)
{
    return "Error: cannot read the tournament file " + path + ": cannot open the file.\n"
           "Error: cannot start the tournament " + path + ".\n";
}
const std::string noEngineFolder = "Error: no executable file in the engine folder engines.\n";

struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string out;      // exact standard output
    std::string err;      // exact standard error
};

class ProcessTest : public ::testing::Test {
protected:
    // A scratch HOME so that no run can touch the user's configuration.
    qvgtest::TempDir home;
    apptest::ChildResult run(const std::vector<std::string>& args, const std::string& input = "")
    {
        return apptest::runChild(program, args, input,
                                 {{"HOME", home.path()}, {"XDG_CONFIG_HOME", home.file("cfg")}});
    }
};

const std::vector<Case>& optionCases()
{
    static const std::string usage = expectedUsage();
    static const std::string profile = "Sorry: profile has just been implemented for Windows only.\n";
    static const std::vector<Case> cases = {
        {{"-h"}, 0, usage, ""},
        {{"--help"}, 0, usage, ""},
        {{"-r", "-h", "-t"}, 0, usage, ""},
        // Plain words and empty arguments are not options.
        {{"tour.json"}, 1, usage, ""},
        {{""}, 1, usage, ""},
        // Options without their value.
        {{"-t"}, 1, "", "-t requires one argument.\n"},
        {{"-jsonpath"}, 1, "", "-jsonpath requires one argument.\n"},
        {{"-d"}, 1, "", "-d requires one argument.\n"},
        {{"-c"}, 1, "", "-c requires one argument.\n"},
        {{"-v"}, 1, "", "-v requires one argument.\n"},
        {{"-configpath"}, 1, "", "-configpath requires one argument.\n"},
        {{"-t", ""}, 1, "", "-t requires one argument.\n"},
        {{"-t", "a.json", "-d"}, 1, "", "-d requires one argument.\n"},
        // A value may begin with "-".
        {{"-t", "-u"}, 1, "", cannotStart("-u")},
        {{"-jsonpath", "j.json"}, 1, "", cannotStart("j.json")},
        {{"-jsonpath", "j.json", "-t", "t.json"}, 1, "",
         cannotStart("t.json")},
        {{"-t", "t.json", "-t", "t2.json"}, 1, "",
         cannotStart("t2.json")},
        {{"-r", "-t", "t.json", "-yes", "-no", "-v", "on", "-x"}, 1, "",
         cannotStart("t.json")},
        {{"-profile", "-t", "t.json"}, 1, profile, cannotStart("t.json")},
        {{"-u", "-t", "t.json", "-d", "engines", "-c", "4"}, 1, "", noEngineFolder},
        // Without a tournament path the window starts: tests/window.
    };
    return cases;
}

// One test per row, so that the rows run in parallel.
class OptionTableTest : public ProcessTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(OptionTableTest, Row)
{
    const Case& c = optionCases().at(GetParam());
    std::string label;
    for (const auto& a : c.args) label += "[" + a + "] ";
    SCOPED_TRACE(label);
    const auto r = run(c.args);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
}

INSTANTIATE_TEST_SUITE_P(CommandLine, OptionTableTest,
                         ::testing::Range<size_t>(0, optionCases().size()));

TEST_F(ProcessTest, HelpCreatesNoConfiguration)
{
    const auto r = run({"-h"});
    EXPECT_EQ(r.exitCode, 0);
    // Nothing was written below the scratch HOME.
    const auto list = apptest::runChild("/bin/ls", {"-A", home.path()});
    EXPECT_EQ(list.out, "");
}

TEST_F(ProcessTest, ConsoleDoesNotReadInputWhenTheTournamentCannotStart)
{
    // The run ends at once even with commands waiting on standard input.
    const auto r = run({"-t", "missing.json"}, "status\nquit\n");
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
}

}  // namespace
