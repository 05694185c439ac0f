#include <iostream>

namespace {

void printUsage()
{
    std::cout << "QuorvelGUI 0.58 beta\n"
                 "Usage: QuorvelGUI [options]\n"
                 "  -h, --help            show this help\n"
                 "  -r                    recover mode: start without loading the JSON configuration\n"
                 "  -t, -jsonpath PATH    play a tournament file in the console\n"
                 "  -d PATH               engines folder for engine detection\n"
                 "  -c N                  concurrency for engine detection (default 2)\n"
                 "  -v on|off             verbose console output\n"
                 "  -configpath PATH      configuration folder\n"
                 "  -u                    with -t: detect the engines of the -d folder and write the files\n"
                 "  -yes, -no             answer the resume question\n";
}

}  // namespace

int main(int, char**)
{
    printUsage();
    return 0;
}
