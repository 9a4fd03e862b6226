// The option and command-file reader: words, lines, command files with the preprocessor and their
// "#line" directives, the file search, and the messages.
#include "tools/launcher/reader/CommandFileReader.h"

#include "outside/win32/CRuntime.h"
#include "outside/win32/Environment.h"
#include "outside/win32/Process.h"
#include "outside/win32/Threads.h"
#include "outside/win32/files/Files.h"
#include "outside/win32/files/Kernel.h"
#include "outside/win32/files/PathSplit.h"
#include "outside/win32/files/ProcessStart.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace launcher {
namespace {

void CopyCut(char* buffer, size_t size, const char* text) {
    std::snprintf(buffer, size, "%s", text != nullptr ? text : "");
}

struct CloseFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

// ---- Messages.

MessageSink::MessageSink() {
    command_[0] = '\0';
    file_[0] = '\0';
}

void MessageSink::SetCommand(const char* name) {
    CopyCut(command_, sizeof command_, name);
}

void MessageSink::SetFile(const char* name) {
    CopyCut(file_, sizeof file_, name);
}

void MessageSink::SetLine(int32_t line) {
    line_ = line;
}

void MessageSink::GetFile(char* buffer) {
    CopyCut(buffer, sizeof file_, file_);
}

int32_t MessageSink::GetLine() {
    return line_;
}

int MessageSink::Error(const char* format, ...) {
    char text[4096];
    int used = file_[0] != '\0'
                   ? std::snprintf(text, sizeof text, "%s(%i) : Error: %s > ", file_, line_, command_)
                   : std::snprintf(text, sizeof text, "Error: %s > ", command_);
    if (used < 0) used = 0;
    if (size_t(used) < sizeof text) {
        va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(text + used, sizeof text - size_t(used), format, arguments);
        va_end(arguments);
    }
    Output(text);
    return 0;
}

void MessageSink::Info(const char* format, ...) {
    char text[4096];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    Output(text);
}

void MessageSink::Output(const char* text) {
    std::fputs(text, stdout);
}

// ---- Words and numbers.

bool ReadCInteger(const char* text, int64_t* value) {
    if (text == nullptr) return false;
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\v' || *text == '\f')
        ++text;
    const char* digits = text;
    if (*digits == '+' || *digits == '-') ++digits;
    if (!std::isdigit(static_cast<unsigned char>(*digits))) return false;
    errno = 0;
    char* end = nullptr;
    const long long read = std::strtoll(text, &end, 0);
    *value = read; // clamped by strtoll when out of range
    return end != text;
}

std::string QuoteWord(const std::string& text) {
    std::string doubled;
    for (const char c : text) doubled += c == '"' ? std::string("\"\"") : std::string(1, c);
    // The reader takes two adjacent double quotes as one double quote, inside quotes and out: a text
    // of double quotes alone, in quotes, would be read with one double quote more (the empty text as
    // a lone double quote), so it is written as its doubled quotes only (the empty text as nothing).
    if (text.find_first_not_of('"') == std::string::npos) return doubled;
    return '"' + doubled + '"';
}

bool ReadOnOff(const char* text, bool* on) {
    if (text == nullptr) return false;
    const char first = char(std::toupper(static_cast<unsigned char>(text[0])));
    if (first == '+' || first == '1') return *on = true, true;
    if (first == '-' || first == '0') return *on = false, true;
    if (first != 'O') return false;
    const char second = char(std::toupper(static_cast<unsigned char>(text[1])));
    if (second == 'N') return *on = true, true;
    if (second == 'F') return *on = false, true;
    return false;
}

// ---- Option kinds.

int TextOption::Begin(MessageSink*, Scope) {
    given = false;
    return 1;
}

int TextOption::Argument(MessageSink*, Scope, int index, char, const char* text, const char*) {
    if (index != 0) return 0;
    value = text;
    given = true;
    return 1;
}

int TextOption::End(MessageSink* sink, Scope) {
    return given ? 1 : sink->Error("Missing argument");
}

int FileOption::Argument(MessageSink*, Scope, int index, char, const char* text, const char*) {
    if (index != 0) return 0;
    std::string path = text;
    while (!path.empty() && (path.back() == ' ' || path.back() == '\t')) path.pop_back();
    char found[256];
    value = reader_->Search(path.c_str(), found) ? std::string(found) : path;
    given = true;
    return 1;
}

int IntOption::Begin(MessageSink*, Scope) {
    given = false;
    return 1;
}

int IntOption::Argument(MessageSink*, Scope, int index, char, const char* text, const char*) {
    if (index != 0) return 0;
    int64_t read = 0;
    if (!ReadCInteger(text, &read)) {
        given = false;
        return 0;
    }
    if (read < minimum || read > maximum) {
        value = read < minimum ? minimum : maximum;
        given = false;
        return 0;
    }
    value = int32_t(read);
    given = true;
    return 1;
}

int IntOption::End(MessageSink* sink, Scope) {
    return given ? 1 : sink->Error("Missing argument");
}

int FlagOption::Begin(MessageSink*, Scope) {
    value = true;
    return 1;
}

int FlagOption::Argument(MessageSink*, Scope, int index, char, const char* text, const char*) {
    if (index != 0) return 0;
    bool on = false;
    if (!ReadOnOff(text, &on)) return 0;
    value = on;
    return 1;
}

int FlagOption::End(MessageSink*, Scope) {
    return 1;
}

int CommandFileOption::Begin(MessageSink*, Scope) {
    given = false;
    return 1;
}

int CommandFileOption::Argument(MessageSink*, Scope, int index, char lead, const char* text,
                                const char* value) {
    if (index == 0) {
        fileName = text;
        given = true;
        return 1;
    }
    if (lead != ',' || (std::strcmp(text, "P") != 0 && std::strcmp(text, "PREPROCESS") != 0)) return 0;
    if (value == nullptr) {
        preprocess = true;
        return 1;
    }
    bool on = false;
    if (!ReadOnOff(value, &on)) return 0;
    preprocess = on;
    return 1;
}

int CommandFileOption::End(MessageSink* sink, Scope) {
    if (!given) return sink->Error("Missing argument");
    return reader_->readFile(reader_->CurrentScope(), fileName.c_str(), preprocess);
}

// ---- The reader.

CommandFileReader::CommandFileReader()
    : sink_(&ownSink_), verbosity_(&verbose_), commandFile_(std::make_unique<CommandFileOption>(this)) {
    const std::string include = win32::EnvironmentValue("INCLUDE");
    char probe[1];
    if (win32::GetEnvironmentVariableA("INCLUDE", probe, 0) != 0) searchPath_.value = include;
    AddCommand("V", &verbose_, 0);
    AddCommand("VERBOSE", &verbose_, 0);
    AddCommand("OP", &preprocessor_, 0);
    AddCommand("PREPROCESSOR", &preprocessor_, 0);
    AddCommand("OI", &searchPath_, 0);
    AddCommand("SEARCHPATH", &searchPath_, 0);
    AddCommand("FC", commandFile_.get(), kEveryScope);
    AddCommand("COMMANDFILE", commandFile_.get(), kEveryScope);
}

CommandFileReader::~CommandFileReader() = default;

int CommandFileReader::AddCommand(const char* name, ReaderOption* option, Scope scope) {
    try {
        for (Command& command : commands_) {
            if (command.name == name) {
                command.option = option;
                command.scope = scope;
                return 1;
            }
        }
        if (commands_.size() == commands_.capacity()) commands_.reserve(commands_.size() + 10);
        commands_.push_back({name, scope, option});
        return 1;
    } catch (const std::bad_alloc&) {
        return sink_->Error("Can't allocate command list!");
    }
}

void CommandFileReader::SetDefaultOption(ReaderOption* option, Scope scope) {
    defaultOption_ = option;
    defaultScope_ = scope;
}

const CommandFileReader::Command* CommandFileReader::FindCommand(const char* name) const {
    for (const Command& command : commands_)
        if (command.name == name) return &command;
    return nullptr;
}

bool CommandFileReader::IsSeparator(char c) const {
    return c != '\0' && std::strchr(separators_, c) != nullptr;
}

bool CommandFileReader::IsPrefix(char c) const {
    return c != '\0' && std::strchr(prefixes_, c) != nullptr;
}

bool CommandFileReader::IsWhitespace(char c) const {
    return c != '\0' && std::strchr(whitespace_, c) != nullptr;
}

const char* CommandFileReader::SkipWhitespace(const char* text) const {
    while (IsWhitespace(*text)) ++text;
    return text;
}

const char* CommandFileReader::ReadToken(const char* text, char* word) {
    size_t length = 0;
    const auto put = [&](char c) {
        if (length < 255) word[length++] = c;
    };
    bool quoted = false;
    while (*text != '\0') {
        const char c = *text;
        if (c == '"' && text[1] == '"') {
            put('"');
            text += 2;
            continue;
        }
        if (c == '"') {
            quoted = !quoted;
            ++text;
            continue;
        }
        if (!quoted && IsSeparator(c)) break;
        put(quoted ? c : char(std::toupper(static_cast<unsigned char>(c))));
        ++text;
    }
    word[length] = '\0';
    if (quoted) sink_->Error("Unexpected end of line: %s", word);
    return text;
}

int CommandFileReader::parseCommandLine(Scope scope, const char* text) {
    scope_ = scope;
    if (text == nullptr || *text == '\0') return 1;
    sink_->SetFile("");
    return parseLine(text);
}

int CommandFileReader::parseLine(const char* text) {
    ReaderOption* current = nullptr;
    bool applies = false;
    int index = 0;
    char word[256];
    char value[256];
    char lastWord[256] = "";
    const auto endCurrent = [&]() -> bool {
        if (current == nullptr || !applies) return true;
        return current->End(sink_, scope_) != 0;
    };

    const char* at = SkipWhitespace(text);
    if (*at == '\0') return 1;
    while (*at != '\0' && *at != '\r' && *at != '\n') {
        const char lead = *at;
        bool isArgument = false;
        if (!IsSeparator(lead) && defaultOption_ != nullptr) {
            if (!endCurrent()) return 0;
            current = defaultOption_;
            applies = Applies(defaultScope_);
            sink_->SetCommand(lastWord);
            if (applies && current->Begin(sink_, scope_) == 0) return 0;
            index = 0;
            at = ReadToken(at, word);
            std::memcpy(lastWord, word, sizeof word);
            isArgument = true;
        } else {
            at = SkipWhitespace(at + 1);
            at = ReadToken(at, word);
            std::memcpy(lastWord, word, sizeof word);
            isArgument = !(IsPrefix(lead) || current == nullptr);
            if (!isArgument) {
                if (IsPrefix(lead) && !endCurrent()) return 0;
                const Command* command = FindCommand(word);
                if (command == nullptr) return sink_->Error("Unknown command: %s", word);
                current = command->option;
                applies = Applies(command->scope);
                sink_->SetCommand(word);
                if (applies && current->Begin(sink_, scope_) == 0) return 0;
                index = 0;
            }
        }
        if (isArgument) {
            at = SkipWhitespace(at);
            const char* named = nullptr;
            if (*at == '=') {
                named = at + 1;
            } else if (at[0] == '"' && at[1] == '=' && at[2] == '"') {
                named = at + 3;
            }
            if (named != nullptr) {
                at = ReadToken(SkipWhitespace(named), value);
                std::memcpy(lastWord, value, sizeof value);
            }
            if (applies &&
                current->Argument(sink_, scope_, index, lead, word, named != nullptr ? value : nullptr) == 0)
                return sink_->Error("Invalid Argument: %s", word);
            ++index;
        }
        at = SkipWhitespace(at);
    }
    return endCurrent() ? 1 : 0;
}

int CommandFileReader::Search(const char* name, char* buffer) {
    if (name == nullptr || *name == '\0') return 0;
    char drive[win32::kMaxDrive] = "", folder[win32::kMaxDir] = "", base[win32::kMaxFname] = "",
         extension[win32::kMaxExt] = "";
    if (win32::SplitPath(name, drive, sizeof drive, folder, sizeof folder, base, sizeof base, extension,
                         sizeof extension) != win32::kSplitOk)
        return 0;
    const std::string filePart = std::string(base) + extension;
    const auto tryIn = [&](const char* path, const std::string& file) {
        const uint32_t length = win32::SearchPathA(path, file.c_str(), nullptr, 256, buffer, nullptr);
        return length > 0 && length < 256;
    };
    if (tryIn(nullptr, name) || tryIn(nullptr, filePart) || tryIn(searchPath_.value.c_str(), filePart))
        return 1;
    if (haveFileBeingRead_) {
        char readDrive[win32::kMaxDrive] = "", readFolder[win32::kMaxDir] = "";
        if (win32::SplitPath(fileBeingRead_.c_str(), readDrive, sizeof readDrive, readFolder,
                             sizeof readFolder, nullptr, 0, nullptr, 0) == win32::kSplitOk) {
            const std::string beside = std::string(readDrive) + readFolder;
            if (tryIn(beside.c_str(), filePart)) return 1;
            if (tryIn((beside + folder).c_str(), filePart)) return 1;
        }
    }
    return 0;
}

int CommandFileReader::Preprocess(const std::string& path, const std::string& output) {
    // The preprocessor is started directly, never through a command interpreter: its value names
    // the program (and any flags of its own), the path is one argument, and the output goes into
    // the temporary file as the child's standard output.
    const std::string command = preprocessor_.value + " /TC /nologo /E " + win32::QuoteArgument(path);
    if (Verbosity() >= 3) sink_->Info("Command   : %s\n", command.c_str());
    const win32::Handle out = win32::CreateFileA(output.c_str(), win32::kGenericWrite, 0, nullptr,
                                                 win32::kCreateAlways, win32::kFileAttributeNormal, nullptr);
    if (out == win32::kInvalidHandleValue) return 0;
    win32::StartupInfoA startup;
    startup.flags = win32::kStartfUseStdHandles;
    startup.stdOutput = out;
    win32::ProcessInformation process;
    const bool started =
        win32::CreateProcessA(nullptr, command.c_str(), true, 0, nullptr, &startup, &process);
    win32::CloseHandle(out);
    if (!started) return 0;
    uint32_t code = 1;
    win32::WaitForSingleObject(process.process, win32::kInfinite);
    win32::GetExitCodeProcess(process.process, &code);
    win32::CloseHandle(process.process);
    win32::CloseHandle(process.thread);
    return code == 0 ? 1 : 0;
}

namespace {

// "#line N name" from the first '#' of a line: true with the number when it scans, and the name
// (cut to 255 characters) when one follows.
bool ScanLineDirective(const char* line, int32_t* number, std::string* name, bool* named) {
    const char* hash = std::strchr(line, '#');
    if (hash == nullptr || std::strncmp(hash, "#line", 5) != 0) return false;
    const char* at = hash + 5;
    int64_t read = 0;
    if (!ReadCInteger(at, &read)) return false;
    *number = int32_t(read < INT32_MIN ? INT32_MIN : read > INT32_MAX ? INT32_MAX : read);
    while (std::isspace(static_cast<unsigned char>(*at))) ++at;
    if (*at == '+' || *at == '-') ++at;
    if (at[0] == '0' && (at[1] == 'x' || at[1] == 'X') && std::isxdigit(static_cast<unsigned char>(at[2]))) {
        at += 2;
        while (std::isxdigit(static_cast<unsigned char>(*at))) ++at;
    } else {
        while (std::isdigit(static_cast<unsigned char>(*at))) ++at;
    }
    while (std::isspace(static_cast<unsigned char>(*at))) ++at;
    name->clear();
    while (*at != '\0' && !std::isspace(static_cast<unsigned char>(*at)) && name->size() < 255)
        *name += *at++;
    *named = !name->empty();
    if (*named && name->back() == '"') name->pop_back();
    if (*named && !name->empty() && name->front() == '"') name->erase(0, 1);
    return true;
}

} // namespace

int CommandFileReader::readFile(Scope scope, const char* name, bool preprocess) {
    scope_ = scope;
    if (nesting_ >= kMaximumNesting) return sink_->Error("Command files nested too deeply: %s", name);
    char found[256];
    const std::string path = Search(name, found) ? std::string(found) : std::string(name);
    if (Verbosity() >= 2) sink_->Info("Include command file: %s\n", path.c_str());
    // The file being read comes back on every exit, a failed preprocessor or open and a throw included, so
    // that no later search looks beside a file that was never read.
    struct Restore {
        CommandFileReader& reader;
        std::string file;
        bool had;
        ~Restore() {
            reader.fileBeingRead_ = std::move(file);
            reader.haveFileBeingRead_ = had;
        }
    } restore{*this, fileBeingRead_, haveFileBeingRead_};
    fileBeingRead_ = path;
    haveFileBeingRead_ = true;

    std::string toRead = path;
    // The preprocessed copy goes on every exit, a throw included.
    struct RemoveTemporary {
        std::string name;
        ~RemoveTemporary() {
            if (!name.empty()) win32::DeleteFileA(name.c_str());
        }
    } temporary;
    if (preprocess) {
        if (Verbosity() >= 2) sink_->Info("Preprocess: %s\n", path.c_str());
        char folder[1024];
        char made[1024];
        const uint32_t length = win32::GetTempPathA(sizeof folder, folder);
        if (length == 0 || length >= sizeof folder || win32::GetTempFileNameA(folder, "zql", 0, made) == 0)
            return sink_->Error("Preprocessing error");
        temporary.name = made;
        if (!Preprocess(path, temporary.name)) return sink_->Error("Preprocessing error");
        toRead = temporary.name;
    }

    const std::unique_ptr<std::FILE, CloseFile> file(win32::OpenFileA(toRead.c_str(), "r"));
    if (file == nullptr) return sink_->Error("Can't open file: %s!", toRead.c_str());
    char savedFile[256];
    sink_->GetFile(savedFile);
    const int32_t savedLine = sink_->GetLine();
    // The nesting depth and the sink's file and line come back on every exit, a throw from an option's
    // operation included, so that a later read is neither refused as nested too deeply nor reported
    // in a file that is no longer being read.
    struct Nested {
        CommandFileReader& reader;
        const char* file;
        int32_t line;
        ~Nested() {
            --reader.nesting_;
            reader.sink_->SetFile(file);
            reader.sink_->SetLine(line);
        }
    } nested{*this, savedFile, savedLine};
    ++nesting_;
    sink_->SetFile(path.c_str());
    int answer = 1;
    int32_t counter = 1;
    char line[2048];
    while (!std::feof(file.get())) {
        sink_->SetLine(counter);
        counter = counter == INT32_MAX ? counter : counter + 1;
        if (std::fgets(line, sizeof line, file.get()) == nullptr) break;
        // The line end ends the line's text: a quote left open runs to it, not into it.
        for (size_t end = std::strlen(line); end > 0 && (line[end - 1] == '\n' || line[end - 1] == '\r');)
            line[--end] = '\0';
        int32_t number = 0;
        std::string directiveFile;
        bool named = false;
        if (ScanLineDirective(line, &number, &directiveFile, &named)) {
            counter = number;
            if (named) sink_->SetFile(directiveFile.c_str());
            continue;
        }
        if (parseLine(line) == 0) {
            answer = 0;
            break;
        }
    }
    return answer;
}

} // namespace launcher
