// The C compiler stand-in "cl", as a preprocessor only: "cl /TC /nologo /E <path>" writes the
// preprocessed text of path to standard output, through the system's GNU cpp. The path is a Windows
// path, read through the drive map its starter hands down (CORVANE_DRIVE_MAP: one "X=host folder"
// line per letter; C: is the host root when the map leaves it out). cpp's line markers
// ('# N "file" flags') become "#line N "file"" with the file as a Windows path again, in the ANSI code
// page of its starter (CORVANE_ANSI_CODE_PAGE, 1252 when not handed down), as the starter reads the
// text a Windows program writes; its markers of built-in and command-line text are dropped. Exits with
// cpp's status, 2 for a bad command line.
#include <iconv.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace {

std::map<char, std::string> DriveMap() {
    std::map<char, std::string> drives{{'C', "/"}};
    const char* map = std::getenv("CORVANE_DRIVE_MAP");
    if (map == nullptr) return drives;
    const std::string text = map;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        if (line.size() > 2 && line[1] == '=')
            drives[char(std::toupper(static_cast<unsigned char>(line[0])))] = line.substr(2);
        start = end + 1;
    }
    return drives;
}

std::string JoinHost(const std::string& folder, const std::string& rest) {
    if (folder.empty() || folder.back() == '/') return folder + rest;
    return folder + "/" + rest;
}

// "X:\a\b" -> host folder of X: + "/a/b"; a path without a drive stays as it is (relative to the
// working folder), with '\' as '/'.
std::string HostPathOf(const std::string& path, const std::map<char, std::string>& drives) {
    std::string rest = path;
    std::string folder;
    if (path.size() >= 2 && path[1] == ':') {
        const auto found = drives.find(char(std::toupper(static_cast<unsigned char>(path[0]))));
        if (found == drives.end()) return "";
        folder = found->second;
        rest = path.substr(2);
        while (!rest.empty() && (rest[0] == '\\' || rest[0] == '/')) rest.erase(0, 1);
    }
    for (char& c : rest)
        if (c == '\\') c = '/';
    return folder.empty() && !(path.size() >= 2 && path[1] == ':') ? rest : JoinHost(folder, rest);
}

// The Windows form of a host path: below the mapped folder that holds it most closely.
std::string WindowsPathOf(const std::string& host, const std::map<char, std::string>& drives) {
    char bestLetter = 0;
    size_t bestLength = 0;
    for (const auto& [letter, folder] : drives) {
        std::string prefix = folder;
        if (!prefix.empty() && prefix.back() != '/') prefix += '/';
        if (host.compare(0, prefix.size(), prefix) == 0 && (bestLetter == 0 || prefix.size() > bestLength)) {
            bestLetter = letter;
            bestLength = prefix.size();
        }
    }
    if (bestLetter == 0) return host;
    std::string path = std::string(1, bestLetter) + ":\\" + host.substr(bestLength);
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

// A name given as host text (UTF-8) in the starter's ANSI code page; as it stands where a letter has no
// form there (the starter could not have named such a file itself).
std::string InAnsiCodePage(const std::string& text) {
    const char* number = std::getenv("CORVANE_ANSI_CODE_PAGE");
    const std::string codePage = std::string("CP") + (number != nullptr && *number != '\0' ? number : "1252");
    iconv_t convert = iconv_open(codePage.c_str(), "UTF-8");
    if (convert == iconv_t(-1)) return text;
    std::string out(text.size() * 2 + 4, '\0');
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* at = out.data();
    size_t outLeft = out.size();
    const size_t done = iconv(convert, &in, &inLeft, &at, &outLeft);
    iconv_close(convert);
    if (done == size_t(-1) || inLeft != 0) return text;
    out.resize(out.size() - outLeft);
    return out;
}

// '# 12 "file" 1 3' -> '#line 12 "windows file"'; false for any other line.
bool RewriteMarker(const std::string& line, const std::string& given, const std::string& hostGiven,
                   const std::map<char, std::string>& drives, std::string* out) {
    if (line.size() < 4 || line[0] != '#' || line[1] != ' ' ||
        !std::isdigit(static_cast<unsigned char>(line[2])))
        return false;
    size_t at = 2;
    while (at < line.size() && std::isdigit(static_cast<unsigned char>(line[at]))) ++at;
    const std::string number = line.substr(2, at - 2);
    const size_t open = line.find('"', at);
    const size_t close = open == std::string::npos ? std::string::npos : line.find('"', open + 1);
    if (close == std::string::npos) return false;
    const std::string file = line.substr(open + 1, close - open - 1);
    if (!file.empty() && file[0] == '<') {
        out->clear(); // built-in and command-line text
        return true;
    }
    const std::string windows = InAnsiCodePage(file == hostGiven ? given : WindowsPathOf(file, drives));
    *out = "#line " + number + " \"" + windows + "\"";
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::string path;
    bool preprocess = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "/E" || argument == "-E")
            preprocess = true;
        else if (argument == "/TC" || argument == "-TC" || argument == "/nologo" || argument == "-nologo")
            continue;
        else
            path = argument;
    }
    if (!preprocess || path.empty()) {
        std::fprintf(stderr, "cl: usage: cl /TC /nologo /E <path>\n");
        return 2;
    }
    const std::map<char, std::string> drives = DriveMap();
    const std::string host = HostPathOf(path, drives);
    if (host.empty()) {
        std::fprintf(stderr, "cl: %s: no such drive\n", path.c_str());
        return 2;
    }

    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return 2;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    std::string program = "cpp";
    std::string input = host;
    char* cppArgv[] = {program.data(), input.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "cpp", &actions, nullptr, cppArgv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        std::fprintf(stderr, "cl: cannot start cpp\n");
        return 2;
    }
    FILE* text = fdopen(pipeEnds[0], "r");
    std::string line;
    int c = 0;
    const auto flush = [&] {
        std::string rewritten;
        if (RewriteMarker(line, path, host, drives, &rewritten)) {
            if (!rewritten.empty()) std::printf("%s\n", rewritten.c_str());
        } else {
            std::printf("%s\n", line.c_str());
        }
        line.clear();
    };
    while ((c = std::fgetc(text)) != EOF) {
        if (c == '\n')
            flush();
        else
            line += char(c);
    }
    if (!line.empty()) flush();
    std::fclose(text);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    std::fflush(stdout);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}
