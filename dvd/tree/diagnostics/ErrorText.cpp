// User texts of engine errors, read from per-language message files beside the host program.
#include "dvd/tree/diagnostics/ErrorText.h"

#include <mutex>
#include <utility>
#include <vector>

#include "dvd/files/FileSpec.h"
#include "dvd/files/PathText.h"
#include "dvd/files/SupportFiles.h"
#include "dvd/files/api/fsapi/FsErrors.h"
#include "dvd/platform/base/text/TextConversion.h"
#include "dvd/tree/NameChars.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/diagnostics/TesmarMessage.h"
#include "dvd/vocabulary/MessageFileTables.h"
#include "dvd/vocabulary/SenseTexts.h"
#include "outside/win32/Cursor.h"
#include "outside/win32/MediaErrors.h"
#include "outside/win32/files/FileErrors.h"
#include "outside/win32/files/Files.h"
#include "outside/win32/files/Kernel.h"

namespace {

// ---- Message-file reading

// Bytes read from a message file at a time.
constexpr uint32_t kReadChunk = 64 * 1024;

bool IsWideSpace(char16_t c) {
    return c == u' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

bool IsLineEnd(char16_t c) {
    return c == 0x000A || c == 0x000D || c == 0x2028;
}

using treechars::HexValue;

// Index of the first character at or after i that is (is not, with `space` false) white space.
size_t SkipWhile(const std::u16string& line, size_t i, bool space) {
    while (i < line.size() && IsWideSpace(line[i]) == space) ++i;
    return i;
}

// The line's code, read from the low bytes of the characters of its first word. Arithmetic is
// unsigned, so endless digits wrap instead of overflowing.
int32_t LineCode(const std::u16string& line) {
    size_t i = SkipWhile(line, 0, true);
    const auto low = [&line](size_t at) { return static_cast<uint8_t>(line[at] & 0xFF); };
    uint32_t value = 0;
    if (i < line.size() && (low(i) == 'x' || low(i) == 'X')) {
        for (++i; i < line.size() && HexValue(low(i)) >= 0; ++i)
            value = value * 16u + uint32_t(HexValue(low(i)));
        return static_cast<int32_t>(value);
    }
    bool negative = false;
    if (i < line.size() && (low(i) == '-' || low(i) == '+')) negative = low(i++) == '-';
    for (; i < line.size() && low(i) >= '0' && low(i) <= '9'; ++i)
        value = value * 10u + uint32_t(low(i) - '0');
    return static_cast<int32_t>(negative ? 0u - value : value);
}

// The rest of the line after code, symbol and the white space that follows each.
std::u16string LineMessage(const std::u16string& line) {
    size_t i = SkipWhile(line, 0, true);
    i = SkipWhile(line, i, false); // code
    i = SkipWhile(line, i, true);
    i = SkipWhile(line, i, false); // symbol
    i = SkipWhile(line, i, true);
    return line.substr(i);
}

// Reads a message file line by line for one code. Lines whose code differs are dropped as soon as
// their code is known, so a long line costs no memory unless it is the one sought. Each character
// is looked at a bounded number of times: the time is linear in the length of the file.
class MessageScan {
public:
    explicit MessageScan(int32_t code) : code_(code) {}

    // Feeds one character; true once the sought line is complete or reading must stop.
    bool Put(char16_t c) {
        if (c == 0xFFFF) {
            // Reading stops here; a line begun before it still counts.
            stopped_ = true;
            if (!line_.empty()) EndLine();
            return true;
        }
        if (IsLineEnd(c)) return EndLine();
        if (skipping_) return false;
        if (!codeKnown_) {
            // The code is known at the first white space after the line's first word.
            if (!IsWideSpace(c)) {
                inWord_ = true;
            } else if (inWord_) {
                codeKnown_ = true;
                if (LineCode(line_) != code_) {
                    skipping_ = true;
                    line_.clear();
                    return false;
                }
            }
        }
        line_.push_back(c);
        return false;
    }

    // The end of the file ends a last line that has characters.
    void Finish() {
        if (!found_ && !stopped_ && !line_.empty()) EndLine();
    }

    bool Found() const { return found_; }
    const std::u16string& Message() const { return message_; }

private:
    bool EndLine() {
        if (!skipping_ && LineCode(line_) == code_) {
            message_ = LineMessage(line_);
            found_ = true;
        }
        line_.clear();
        skipping_ = false;
        codeKnown_ = false;
        inWord_ = false;
        return found_ || stopped_;
    }

    int32_t code_;
    std::u16string line_;
    std::u16string message_;
    bool inWord_ = false; // the line's first word has begun (the code is read from it)
    bool codeKnown_ = false;
    bool skipping_ = false;
    bool found_ = false;
    bool stopped_ = false;
};

// ---- Process-wide finder state

struct FinderState {
    std::mutex mutex;
    uint32_t codePage = 1252;
    std::vector<std::string> folders; // in practice at most one
};

FinderState& State() {
    static FinderState state;
    return state;
}

// Code pages of the message texts, by language number (the language table's order).
constexpr uint32_t kLanguageCodePages[] = {936,  950, 1252, 1252, 1252, 1252, 932,
                                           1252, 949, 1252, 1252, 1252, 1252};

const char* const kFolderCandidates[] = {"Error Strings", "Error Strings.lnk", "ErrorMessages",
                                         "ErrorMessages.lnk"};

// The first message folder found beside the host program, or "".
std::string FindMessageFolder() {
    for (const char* name : kFolderCandidates) {
        try {
            FileSpec candidate;
            GetAppRelativeSpec(name, candidate);
            if (!candidate.IsSet() || !candidate.Exists()) continue;
            return ResolvedShortcut(candidate).GetPath();
        } catch (const KV_X&) {
            // This one cannot be specified; try the next.
        }
    }
    return "";
}

// FindMessageFolder, but not again while an earlier search found none and the host program's folder is
// unchanged since (a finder is made for every message, and most machines have no message folder).
std::string FindKnownMessageFolder() {
    std::string programFolder;
    try {
        programFolder = GetAppSpec().GetParentPath();
    } catch (const KV_X&) {
        return FindMessageFolder();
    }
    std::string folder;
    (void)SearchUnlessKnownMissing(programFolder, "message folder", [&] {
        folder = FindMessageFolder();
        if (!folder.empty()) return SearchAnswer::kFound;
        // A candidate there as a link or a shortcut whose target is missing: the target may come
        // elsewhere, which the program's folder does not show.
        for (const char* name : kFolderCandidates) {
            try {
                FileSpec candidate;
                GetAppRelativeSpec(name, candidate);
                if (win32::IsDanglingLink(candidate.GetStoredPath().c_str()) ||
                    (candidate.IsSet() && candidate.Exists()))
                    return SearchAnswer::kMissingForNow;
            } catch (const KV_X&) {
                return SearchAnswer::kMissingForNow;
            }
        }
        return SearchAnswer::kMissing;
    });
    return folder;
}

enum class Lookup { kFile, kFolder, kMissing };

// Where `file` of `language` lies below one message folder.
Lookup LocateIn(const std::string& folder, const std::string& language, const std::string& file,
                std::string& path) {
    try {
        const std::string languageFolder = JoinPath(folder, language);
        FileSpec spec(JoinPath(languageFolder, file));
        if (!spec.IsSet()) return Lookup::kMissing;
        spec = ResolvedShortcut(spec);
        if (!spec.Exists()) {
            spec = FileSpec(JoinPath(JoinPath(languageFolder, "Win"), file));
            if (!spec.IsSet()) return Lookup::kMissing;
            spec = ResolvedShortcut(spec);
        }
        if (!spec.Exists()) return Lookup::kMissing;
        if (spec.IsFile()) {
            path = spec.GetPath();
            return Lookup::kFile;
        }
        return Lookup::kFolder;
    } catch (const KV_X&) {
        return Lookup::kMissing;
    }
}

// The path of a message file, or "" when there is none.
std::string MessageFilePath(const std::vector<std::string>& folders, const std::string& language,
                            const std::string& file) {
    for (const std::string& folder : folders) {
        std::string path;
        switch (LocateIn(folder, language, file, path)) {
        case Lookup::kFile:
            return path;
        case Lookup::kMissing:
            return "";
        case Lookup::kFolder:
            break;
        }
    }
    return "";
}

// The message of the code in one file, in 8-bit text; "" when there is none.
std::string ReadMessage(const std::string& path, int32_t code, uint32_t codePage) {
    std::u16string message;
    if (!CErrorMapFile(path).FindMessage(code, message)) return "";
    std::string text;
    if (!WideToMultiByteString(message, text, codePage)) return MessageFileTables::kUnknownError;
    return text;
}

// Every non-empty message of the code over the domain's files, in order; at the first only
// when `firstOnly`.
std::vector<std::string> CollectMessages(int32_t code, uint32_t domain, bool firstOnly) {
    std::vector<std::string> found;
    const MessageFileTables::DomainFiles* record = MessageFileTables::FindDomainFiles(domain);
    if (record == nullptr) return found;
    std::vector<std::string> folders;
    uint32_t codePage = 1252;
    {
        FinderState& state = State();
        std::lock_guard lock(state.mutex);
        folders = state.folders;
        codePage = state.codePage;
    }
    if (folders.empty()) return found;
    const std::string language = MessageFileTables::CurrentLanguage();
    for (const std::string* const* file = record->files; *file != nullptr; ++file) {
        const std::string path = MessageFilePath(folders, language, **file);
        if (path.empty()) continue;
        std::string text = ReadMessage(path, code, codePage);
        if (text.empty()) continue;
        found.push_back(std::move(text));
        if (firstOnly) break;
    }
    return found;
}

// Shows the wait cursor for its life.
class WaitCursorScope {
public:
    WaitCursorScope(const void* waitCursor, const void*& previous) : previous_(previous) {
        previous_ = win32::SetCursor(waitCursor);
    }
    ~WaitCursorScope() { win32::SetCursor(previous_); }
    WaitCursorScope(const WaitCursorScope&) = delete;
    WaitCursorScope& operator=(const WaitCursorScope&) = delete;

private:
    const void*& previous_;
};

constexpr int32_t kUnknownErrorCode = -1;

} // namespace

// ---- CErrorMapFile

CErrorMapFile::CErrorMapFile(std::string path) : path_(std::move(path)) {}

CErrorMapFile::~CErrorMapFile() = default;

bool CErrorMapFile::FindMessage(int32_t code, std::u16string& message) const {
    const win32::Handle file = win32::CreateFileA(path_.c_str(), win32::kGenericRead, win32::kFileShareRead,
                                                  nullptr, win32::kOpenExisting, 0, nullptr);
    if (file == win32::kInvalidHandleValue) return false;
    MessageScan scan(code);
    std::vector<uint8_t> chunk(kReadChunk);
    bool atStart = true;
    bool littleEndian = false;
    bool haveHalf = false; // a unit's first byte carried over from the previous chunk
    uint8_t half = 0;
    bool done = false;
    while (!done) {
        uint32_t got = 0;
        if (!win32::ReadFile(file, chunk.data(), kReadChunk, &got, nullptr) || got == 0) break;
        size_t i = 0;
        if (atStart) {
            atStart = false;
            if (got >= 2 && chunk[0] == 0xFF && chunk[1] == 0xFE) {
                littleEndian = true;
                i = 2;
            } else if (got >= 2 && chunk[0] == 0xFE && chunk[1] == 0xFF) {
                i = 2;
            }
        }
        for (; i < got && !done; ++i) {
            if (!haveHalf) {
                half = chunk[i];
                haveHalf = true;
                continue;
            }
            haveHalf = false;
            const char16_t unit =
                littleEndian ? char16_t(half | (chunk[i] << 8)) : char16_t((half << 8) | chunk[i]);
            done = scan.Put(unit);
        }
    }
    win32::CloseHandle(file);
    // A last odd byte is no character and is dropped.
    if (!done) scan.Finish();
    if (!scan.Found()) return false;
    message = scan.Message();
    return true;
}

// ---- CErrorMessageFinder

CErrorMessageFinder::CErrorMessageFinder() : waitCursor_(win32::LoadWaitCursor()) {
    bool empty = false;
    {
        FinderState& state = State();
        std::lock_guard lock(state.mutex);
        empty = state.folders.empty();
    }
    if (empty) (void)SetLanguage(2);
}

CErrorMessageFinder::~CErrorMessageFinder() = default;

CWinErrorMessageFinder::~CWinErrorMessageFinder() = default;

bool CErrorMessageFinder::SetLanguage(int32_t language) {
    if (!MessageFileTables::SelectLanguage(language)) return false;
    const std::string folder = FindKnownMessageFolder();
    FinderState& state = State();
    std::lock_guard lock(state.mutex);
    state.codePage = kLanguageCodePages[language];
    state.folders.clear();
    if (!folder.empty()) state.folders.push_back(folder);
    return true;
}

bool CErrorMessageFinder::GetLanguageName(int32_t language, std::string& name) {
    for (const MessageFileTables::LanguageFolder& entry : MessageFileTables::kLanguages) {
        if (entry.number == language) {
            name = *entry.folder;
            return true;
        }
    }
    return false;
}

std::string CErrorMessageFinder::FindMessage(int32_t code, uint32_t domain, const std::string& defaultText) {
    WaitCursorScope cursor(waitCursor_, previousCursor_);
    std::vector<std::string> found = CollectMessages(code, domain, true);
    return found.empty() ? defaultText : std::move(found.front());
}

bool CErrorMessageFinder::FindAllMessages(int32_t code, uint32_t domain, std::string& text) {
    std::vector<std::string> found;
    {
        WaitCursorScope cursor(waitCursor_, previousCursor_);
        found = CollectMessages(code, domain, false);
    }
    if (found.empty()) return false;
    text = found.front();
    if (found.size() > 1) {
        text += " (";
        text += FindMessage(MessageFileTables::kOtherCauses.GetCode(), kDomainHighLevel,
                            MessageFileTables::kOtherCauses.GetDefaultText());
        for (size_t i = 1; i < found.size(); ++i) {
            if (i > 1) text += ", ";
            text += "\"" + found[i] + "\"";
        }
        text += ")";
    }
    return true;
}

std::string CErrorMessageFinder::GetMessage(int32_t code, uint32_t domain) {
    std::string text;
    if (FindAllMessages(code, domain, text)) return text;
    return FindMessage(kUnknownErrorCode, kDomainHighLevel, MessageFileTables::kUnknownError);
}

std::string CErrorMessageFinder::GetMessageOr(int32_t code, uint32_t domain, const std::string& defaultText) {
    std::string text;
    return FindAllMessages(code, domain, text) ? text : defaultText;
}

std::string CErrorMessageFinder::GetMessageOrFallback(int32_t code, uint32_t domain,
                                                      const std::string& fallback) {
    std::string text;
    if (FindAllMessages(code, domain, text)) return text;
    if (!fallback.empty()) return fallback;
    return GetMessage(kUnknownErrorCode, kDomainHighLevel);
}

std::string CErrorMessageFinder::GetMessage(const TesmarMessage& record) {
    const char* fallback = record.GetDefaultText();
    return GetMessageOrFallback(record.GetCode(), record.GetDomain(), fallback != nullptr ? fallback : "");
}

std::string CErrorMessageFinder::GetHighLevelMessage(int32_t code, const std::string& defaultText) {
    return FindMessage(code, kDomainHighLevel, defaultText);
}

void CErrorMessageFinder::AppendDomainAndCode(std::string& text, int32_t code, uint32_t domain) {
    text += " (";
    const std::string name = DomainShortName(domain);
    if (!name.empty()) text += name + ", ";
    text += std::to_string(code);
    text += ")";
}

namespace {

// The words the layer that owns a code has for it: the file-system layer's text of its own codes, the
// sense of a device error, the system's text of a Windows error code in the core and platform
// domains; empty when there are none.
std::string ReasonOfCode(int32_t code, uint32_t domain) {
    if (code < 0) {
        const std::string name = FsErrorName(code);
        return name == FsErrorName(1) ? std::string() : name; // the layer has no words for it
    }
    if (IsSenseValue(code)) return SenseText(code);
    if (code == 0 || (domain != kDomainTesmar && domain != kDomainOS)) return std::string();
    char system[512] = {};
    win32::FormatMessageA(win32::kFormatMessageFromSystem | win32::kFormatMessageIgnoreInserts, nullptr,
                          uint32_t(code), 0, system, sizeof system, nullptr);
    std::string reason = system;
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.'))
        reason.pop_back();
    return reason;
}

} // namespace

std::string CErrorMessageFinder::GetExceptionMessage(const KV_X& error) {
    if (error.IsFinal()) return error.what();
    const int32_t code = error.GetError();
    const uint32_t domain = error.GetDomain();
    std::string text;
    if (!FindAllMessages(code, domain, text)) {
        // No message file has the code: the exception's own text, with the reason in words where the
        // code's layer has them (in place of a bare domain name, or after a text such as a path).
        const std::string own = error.what();
        const std::string reason = ReasonOfCode(code, domain);
        if (reason.empty())
            text = own.empty() ? GetMessage(kUnknownErrorCode, kDomainHighLevel) : own;
        else if (own.empty() || own == DomainName(domain))
            text = reason;
        else
            text = own + ": " + reason;
    }
    text = GetHighLevelMessage(MessageFileTables::kErrorIntro.GetCode(),
                               MessageFileTables::kErrorIntro.GetDefaultText()) +
           text;
    AppendDomainAndCode(text, code, domain);
    return text;
}

std::string CErrorMessageFinder::GetStdExceptionMessage(const std::exception& error) {
    return GetHighLevelMessage(MessageFileTables::kErrorIntro.GetCode(),
                               MessageFileTables::kErrorIntro.GetDefaultText()) +
           error.what();
}

std::string CErrorMessageFinder::GetCOMErrorMessage(int32_t result) {
    char buffer[1024] = {};
    win32::AMGetErrorTextA(result, buffer, sizeof buffer);
    std::string text = buffer;
    AppendDomainAndCode(text, result, static_cast<uint32_t>(result));
    return text;
}

std::string CErrorMessageFinder::GetDefaultMessage() {
    return GetHighLevelMessage(MessageFileTables::kErrorIntro.GetCode(),
                               MessageFileTables::kErrorIntro.GetDefaultText()) +
           GetMessage(kUnknownErrorCode, kDomainHighLevel);
}

void ThrowTesmarMessageAbout(const TesmarMessage& record, const std::string& subject) {
    KV_X error(record);
    CErrorMessageFinder finder;
    error.SetMessage(finder.GetExceptionMessage(error) + ": " + subject);
    error.SetFinal(true);
    throw error;
}
