// Quiravel, the CD autorun launcher program: its arguments (the host's UTF-8 text) joined into the
// command line the launcher reads, in the code page its calls take, and every refusal said on
// standard error as well (the message boxes have no window here).
#include "outside/win32/CodePages.h"
#include "outside/win32/files/WinPath.h"
#include "tools/launcher/app/LauncherApp.h"
#include "tools/launcher/reader/CommandFileReader.h"

#include <cstdio>
#include <optional>
#include <string>

namespace {

constexpr const char* kUsage = "Usage: Quiravel [[/F:]<page file>] [/A[:ON|OFF]] [/FC:<command file>[,P]]\n";

// The page file's extension, compared without regard to case.
bool EndsInPageExtension(const std::string& word) {
    constexpr const char* kExtension = ".zql";
    if (word.size() < 4) return false;
    for (size_t i = 0; i < 4; ++i) {
        const char c = word[word.size() - 4 + i];
        if ((c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c) != kExtension[i]) return false;
    }
    return true;
}

// A word that names a path: a '/' past its first character (a Linux path, or a relative one with a
// folder), or the page file's extension. It is the page file whether or not it exists.
bool IsPath(const std::string& word) {
    return word.find('/', 1) != std::string::npos || EndsInPageExtension(word);
}

// An option's value as the reader should see it: a list of arguments whose first is a name, the rest
// after the reader's ',' (/FC:<command file>,P). A value the caller quoted stands as typed; otherwise a
// first argument that is a path, or holds a drive's colon or a backslash, is one quoted word, and what
// follows its first ',' stays outside the quotes, where the reader takes it as the option's further
// arguments (a name holding a ',' is quoted by its caller).
std::string ReaderValue(const std::string& given) {
    if (!given.empty() && given[0] == '"') return given;
    const size_t comma = given.find(',');
    const std::string name = given.substr(0, comma);
    const std::string rest = comma == std::string::npos ? std::string() : given.substr(comma);
    return IsPath(name) || name.find_first_of(":\\") != std::string::npos ? launcher::QuoteWord(name) + rest
                                                                          : given;
}

// An argument as the reader should see it. A path is one quoted word, as typed (a Linux path begins
// with '/', which the reader would take for an option, and a drive's colon or a slash would split it);
// so is a path after an option's ':' or '=' (/F:/media/disc/pages.zql: an option is a prefix and a name
// without a '/' before its mark). Other words beginning with an option prefix are options as they
// stand; any other word holding a separator, a blank or a quote is quoted so that it stays one word.
std::string ReaderWord(const std::string& argument) {
    const bool prefixed = !argument.empty() && (argument[0] == '/' || argument[0] == '-');
    if (prefixed) {
        const size_t mark = argument.find_first_of(":=");
        const size_t slash = argument.find('/', 1);
        if (mark != std::string::npos && (slash == std::string::npos || slash > mark))
            return argument.substr(0, mark + 1) + ReaderValue(argument.substr(mark + 1));
        if (!IsPath(argument)) return argument;
    }
    if (IsPath(argument) || argument.find_first_of(" \t:,@=\r\n/-\"") != std::string::npos)
        return launcher::QuoteWord(argument);
    return argument;
}

// The argument in the ANSI code page the launcher's calls take; none, with the reason in `why`, when it
// is not UTF-8 text or holds a letter the code page lacks.
std::optional<std::string> InCodePage(const std::string& argument, std::string& why) {
    const std::u16string wide = win32::detail::Utf8ToUtf16(argument);
    if (win32::detail::Utf16ToUtf8(wide) != argument) {
        why = "the argument " + argument + " is not UTF-8 text";
        return std::nullopt;
    }
    std::string narrow(wide.size() * 2 + 1, '\0');
    const int32_t bytes = win32::WideCharToMultiByte(win32::kCodePageAnsi, wide.c_str(), int32_t(wide.size()),
                                                     narrow.data(), int32_t(narrow.size()));
    narrow.resize(size_t(bytes > 0 ? bytes : 0));
    std::u16string back(narrow.size() + 1, u'\0');
    const int32_t units = win32::MultiByteToWideChar(
        win32::kCodePageAnsi, narrow.data(), int32_t(narrow.size()), back.data(), int32_t(back.size()));
    back.resize(size_t(units > 0 ? units : 0));
    if (back == wide) return narrow;
    size_t at = 0;
    while (at < wide.size() && at < back.size() && wide[at] == back[at]) ++at;
    const size_t length = at + 1 < wide.size() && wide[at] >= 0xD800 && wide[at] <= 0xDBFF ? 2 : 1;
    why = "the argument " + argument + " holds the letter " +
          win32::detail::Utf16ToUtf8(wide.substr(at, length)) + ", which the code page " +
          std::to_string(win32::GetACP()) + " the launcher reads has not";
    return std::nullopt;
}

// A text of the launcher (in the code page) as the host's UTF-8.
std::string ForHost(const std::string& text) {
    std::u16string wide(text.size() + 1, u'\0');
    const int32_t units = win32::MultiByteToWideChar(win32::kCodePageAnsi, text.data(), int32_t(text.size()),
                                                     wide.data(), int32_t(wide.size()));
    wide.resize(size_t(units > 0 ? units : 0));
    return win32::detail::Utf16ToUtf8(wide);
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help" || argument == "-h" || argument == "/?") {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
    // Empty arguments (a script's empty variable) are dropped: the program reads what it would read
    // without them.
    std::string line;
    for (int i = 1; i < argc; ++i) {
        std::string why;
        const std::optional<std::string> narrow = InCodePage(argv[i], why);
        if (!narrow) {
            std::fprintf(stderr, "Quiravel: %s\n%s", why.c_str(), kUsage);
            return launcher::kExitRefusedCommandLine;
        }
        const std::string word = ReaderWord(*narrow);
        if (!word.empty()) line += (line.empty() ? "" : " ") + word;
    }
    const int code = launcher::LauncherMain(nullptr, line.c_str(), [](const std::string& text) {
        std::fprintf(stderr, "Quiravel: %s\n", ForHost(text).c_str());
    });
    // Stopped without a window, with nothing given or refused: say what the program takes.
    if ((line.empty() && code != 0) || code == launcher::kExitRefusedCommandLine) std::fputs(kUsage, stderr);
    return code;
}
