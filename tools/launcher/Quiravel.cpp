// Quiravel, the CD autorun launcher program: its arguments joined into the command line the launcher
// reads, quoted by the platform's rules so that a quoted argument stays one word.
#include "outside/win32/files/ProcessStart.h"
#include "tools/launcher/app/LauncherApp.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    std::string line;
    for (size_t i = 0; i < arguments.size(); ++i)
        line += (i > 0 ? " " : "") + win32::QuoteArgument(arguments[i]);
    return launcher::LauncherMain(nullptr, line.c_str());
}
