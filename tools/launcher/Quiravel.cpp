// Quiravel, the CD autorun launcher program: its arguments joined into the command line the launcher
// reads, and every refusal said on standard error as well (the message boxes have no window here).
#include "outside/win32/files/Files.h"
#include "tools/launcher/app/LauncherApp.h"
#include "tools/launcher/reader/CommandFileReader.h"

#include <cstdio>
#include <string>

namespace {

bool NamesFile(const std::string& path) {
    const uint32_t attributes = win32::GetFileAttributesA(path.c_str());
    return attributes != win32::kInvalidFileAttributes && (attributes & win32::kFileAttributeDirectory) == 0;
}

// An argument as the reader should see it. A path that names an existing file is one quoted word (a
// Linux path begins with '/', which the reader would take for an option, and a drive's colon or a
// slash would split it), and so is such a path after an option's ':' or '=' (/F:/media/disc/pages.zql);
// other words beginning with an option prefix are options as they stand; any other word holding a
// separator, a blank or a quote is quoted so that it stays one word. An empty argument is the empty
// word: it names no page file.
std::string ReaderWord(const std::string& argument) {
    if (NamesFile(argument)) return launcher::QuoteWord(argument);
    if (!argument.empty() && (argument[0] == '/' || argument[0] == '-')) {
        const size_t mark = argument.find_first_of(":=");
        if (mark != std::string::npos && NamesFile(argument.substr(mark + 1)))
            return argument.substr(0, mark + 1) + launcher::QuoteWord(argument.substr(mark + 1));
        return argument;
    }
    if (argument.empty() || argument.find_first_of(" \t:,@=\r\n/-\"") != std::string::npos)
        return launcher::QuoteWord(argument);
    return argument;
}

} // namespace

int main(int argc, char** argv) {
    // Empty arguments (a script's empty variable) are dropped: the program reads what it would read
    // without them.
    std::string line;
    for (int i = 1; i < argc; ++i) {
        const std::string word = ReaderWord(argv[i]);
        if (!word.empty()) line += (line.empty() ? "" : " ") + word;
    }
    const int code = launcher::LauncherMain(nullptr, line.c_str(), [](const std::string& text) {
        std::fprintf(stderr, "Quiravel: %s\n", text.c_str());
    });
    // Started with nothing (or empty arguments only) and stopped: say what the program takes.
    if (line.empty() && code != 0)
        std::fputs("Usage: Quiravel [[/F:]<page file>] [/A[:ON|OFF]] [/FC:<command file>[,P]]\n", stderr);
    return code;
}
