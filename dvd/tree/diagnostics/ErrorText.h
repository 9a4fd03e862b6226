// User texts of engine errors, read from per-language message files beside the host program.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

class KV_X;
class TesmarMessage;

// One message file: 16-bit text, an optional byte-order mark (FF FE little-endian; FE FF or none
// big-endian). Lines end at U+000A, U+000D or U+2028 (so CR LF leaves an empty line between two
// lines); reading stops at the end of the file or at U+FFFF. A line holds, separated by white
// space, a code ("x1F" hexadecimal, else signed decimal; read from the low byte of each
// character, wrapping modulo 2^32), a symbol (not used) and the message, which is the rest of the
// line as it stands. An empty line is code 0 with an empty message. Any content, however
// damaged, gives a message or nothing; a missing or unreadable file is an empty one.
class CErrorMapFile {
public:
    // `path`: a narrow Windows path. The file is read at FindMessage.
    explicit CErrorMapFile(std::string path);
    virtual ~CErrorMapFile();
    // The message of the first line whose code is `code`; false when no line has it.
    bool FindMessage(int32_t code, std::u16string& message) const;

private:
    std::string path_;
};

// Turns an error domain and code, or a caught exception, into a user text. Language, code page
// and the message folder are process-wide, shared by all finders; they are meant to change
// (SetLanguage) only while no other thread reports an error. The files are those of each domain
// in the vocabulary's message-file table, in a folder "Error Strings" or "ErrorMessages" (or a
// shortcut to one) beside the host program, one sub-folder per language, with a "Win" sub-folder
// below it as fallback. No operation throws for missing folders, files, codes or damaged lines:
// only memory exhaustion propagates. While it reads files a finder shows the wait cursor.
class CErrorMessageFinder {
public:
    // Picks English when no message folder is known yet (looking for it again).
    CErrorMessageFinder();
    CErrorMessageFinder(const CErrorMessageFinder&) = delete;
    CErrorMessageFinder& operator=(const CErrorMessageFinder&) = delete;
    virtual ~CErrorMessageFinder();

    // Languages 0 to 12 (2 English). False for another id, with nothing changed; otherwise sets
    // language and code page and looks for the message folder again.
    static bool SetLanguage(int32_t language);
    // The language's folder name; false for an unknown id.
    static bool GetLanguageName(int32_t language, std::string& name);

    // The first non-empty message over the domain's files; `defaultText` when none has one.
    std::string FindMessage(int32_t code, uint32_t domain, const std::string& defaultText);
    // Every non-empty message over the domain's files: one as it stands; several as the first,
    // " (", the -901 text, the others in double quotes separated by ", ", and ")". False when none.
    bool FindAllMessages(int32_t code, uint32_t domain, std::string& text);
    // The joined text, or the unknown-error text (-1, 'HLer').
    std::string GetMessage(int32_t code, uint32_t domain);
    std::string GetMessageOr(int32_t code, uint32_t domain, const std::string& defaultText);
    // The joined text; else the fallback when not empty; else the unknown-error text.
    std::string GetMessageOrFallback(int32_t code, uint32_t domain, const std::string& fallback);
    // Of the record's code and domain, with its default text as fallback.
    std::string GetMessage(const TesmarMessage& record);
    std::string GetHighLevelMessage(int32_t code, const std::string& defaultText);
    // Appends " (", the domain's short name and ", " (when it has one), the code, ")".
    static void AppendDomainAndCode(std::string& text, int32_t code, uint32_t domain);
    // A final exception's text as it stands; else the -900 prefix, the message text (or the
    // exception's own text) and the domain and code.
    std::string GetExceptionMessage(const KV_X& error);
    // The -900 prefix and what().
    std::string GetStdExceptionMessage(const std::exception& error);
    // The media platform's text of the result, then the result as code and as domain.
    std::string GetCOMErrorMessage(int32_t result);
    // The -900 prefix and the unknown-error text.
    std::string GetDefaultMessage();

private:
    const void* waitCursor_ = nullptr;
    const void* previousCursor_ = nullptr;
};

// Throws the record's error with the text the C interface shows for it (GetExceptionMessage),
// followed by ": " and `subject` (what the error is about: a movie, a file), kept final.
[[noreturn]] void ThrowTesmarMessageAbout(const TesmarMessage& record, const std::string& subject);

// The form the C interface builds; it adds nothing.
class CWinErrorMessageFinder : public CErrorMessageFinder {
public:
    CWinErrorMessageFinder() = default;
    ~CWinErrorMessageFinder() override;
};
