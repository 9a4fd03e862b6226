// The FILE package's frame: reporters, code translation, version check, capabilities, module life.
#include "foundation/file/FilePackage.h"

#include "foundation/file/FileAsync.h"
#include "foundation/frame/Catalogue.h"
#include "foundation/frame/Reporting.h"
#include "foundation/frame/StringTables.h"
#include "foundation/frame/Strings.h"
#include "foundation/frame/System.h"
#include "foundation/toolbox/Frame.h"
#include "foundation/toolbox/Stubs.h"

#include <cstdio>
#include <cstring>

namespace elvast::file {
namespace {

// Borrowed, not owned: nothing here frees the table, so it has to outlive every call that may look
// up a message.
STR_Table* g_strings = nullptr;
uint32_t g_hostProcs[2] = {0, 0};
void* g_completion = nullptr;
uint8_t g_asynch = 0;
uint8_t g_buffering = 0;
uint8_t g_newNavigation = 0;
bool g_probed = false;
bool g_coreChecked = false;
// Result of the one core version check, kept so that later CheckVersions calls still fail when the
// first one did.
int32_t g_coreCheck = 0;

// What the package reporter shows for a code: the catalogue index with a name and the one without
// (the same index for codes with one message).
struct CodeMessages {
    int32_t code;
    int16_t withName;
    int16_t withoutName;
};

// Searched from the top by ReportError. A code without a row is still reported, through message 90
// with its number: 788 (kVolumeLocked) has none, so the user sees message 90 filled with 788.
constexpr CodeMessages kCodeMessages[] = {
    {kIsDirectory, 72, 73},      {kNotDirectory, 74, 75},      {kInvalidSpec, 76, 76},
    {kInvalidLocation, 30, 30},  {kParentOfRoot, 77, 77},      {kFileOpen, 78, 79},
    {kFileClosed, 80, 81},       {kFileNotFound, 82, 83},      {kDiskFull, 84, 84},
    {kEndOfFile, 85, 85},        {kAccessDenied, 86, 87},      {kFileExists, 88, 89},
    {kCannotOverwrite, 45, 111}, {kBufferingNeeded, 114, 114}, {kNotAsynchronous, 115, 115},
};

struct Translation {
    int32_t platform;
    int32_t file;
};

// Applied only by TranslateError. StatusOfPlatform leaves negative codes alone, so -43 becomes 784
// on the ReportTranslated route but stays -43 when it comes back from ReportSysError.
constexpr Translation kTranslations[] = {
    {-54, kAccessDenied}, {-48, kDuplicateName}, {-46, kVolumeLocked}, {-45, kFileLocked},
    {-43, kFileNotFound}, {-39, kEndOfFile},     {-34, kDiskFull},
};

// Win32 codes the emulation passes on unconverted, as the package's codes.
constexpr Translation kWin32Statuses[] = {
    {1, kUnimplemented},   {5, kAccessDenied},  {6, kInvalidParameter},  {50, kUnimplemented},
    {53, kFileNotFound},   {67, kFileNotFound}, {87, kInvalidParameter}, {120, kUnimplemented},
    {123, kInvalidSpec},   {161, kInvalidSpec}, {206, kInvalidSpec},     {267, kInvalidSpec},
    {1920, kAccessDenied},
};

// Appends up to `length` bytes of piece to out (room for size bytes), keeping it terminated.
void Append(char* out, int32_t size, int32_t& used, const char* piece, size_t length) {
    // One byte is held back for the terminator: with size 8 and used 5, two more bytes fit. used
    // must not exceed size - 1, because the difference is converted to an unsigned type and a
    // negative one would become a huge room.
    const size_t room = static_cast<size_t>(size - 1 - used);
    const size_t taken = length < room ? length : room;
    std::memcpy(out + used, piece, taken);
    used += static_cast<int32_t>(taken);
    out[used] = '\0';
}

int32_t Location(int32_t routine) {
    return kLocationBase + routine;
}

} // namespace

void UseStringTable(STR_Table* table) {
    g_strings = table;
}

STR_Table* StringTable() {
    return g_strings;
}

const char* Text(int32_t index) {
    // The upper bound keeps the narrowing below exact; an index such as 0x8000 would turn negative
    // as an int16_t.
    if (g_strings == nullptr || index < 0 || index > 0x7FFF) return "[?]";
    return STRp_Lookup(g_strings, static_cast<int16_t>(index));
}

void FillTemplate(const char* templateText, const char* text, long number, char* out, int32_t size) {
    if (out == nullptr || size <= 0) return;
    out[0] = '\0';
    if (templateText == nullptr) return;
    int32_t used = 0;
    char digits[24];
    // Ends at the template's end or when only the terminator's byte is left. "%s: %ld" with text
    // "a" and size 4 gives "a: ", and the number is never formatted.
    for (const char* at = templateText; *at != '\0' && used < size - 1;) {
        if (*at == '%' && (std::strncmp(at, "%s", 2) == 0 || std::strncmp(at, "%#s", 3) == 0)) {
            const char* filled = text != nullptr ? text : "";
            Append(out, size, used, filled, std::strlen(filled));
            at += at[1] == '#' ? 3 : 2;
        } else if (*at == '%' && (std::strncmp(at, "%ld", 3) == 0 || std::strncmp(at, "%d", 2) == 0)) {
            // 24 bytes hold any 64-bit long: at most 20 characters with the sign, plus the
            // terminator.
            const int written = std::snprintf(digits, sizeof digits, "%ld", number);
            Append(out, size, used, digits, static_cast<size_t>(written));
            at += at[1] == 'l' ? 3 : 2;
        } else if (std::strncmp(at, "%%", 2) == 0) {
            Append(out, size, used, "%", 1);
            at += 2;
        } else {
            // Ordinary text and unknown directives pass through one byte at a time, so "%x" comes
            // out as "%x". Running out of room here can split a multi-byte character, which the
            // truncation after the loop deals with.
            Append(out, size, used, at, 1);
            ++at;
        }
    }
    U_TruncateString(used, out); // a cut at the end of the room keeps characters whole
}

int32_t ReportMessage(int32_t routine, int16_t severity, int32_t index, const char* text, long number) {
    // The message is built in the shared Up_G_buffer, whose first byte is cleared before text is
    // read. text must therefore not point into that buffer.
    FillTemplate(Text(index), text, number, Up_G_buffer, static_cast<int32_t>(sizeof Up_G_buffer));
    Up_G_err_buf = 0;
    return Up_ReportError(Location(routine), severity);
}

// Three codes are handled before the table because their severity or wording differs: 2 goes out
// with severity 16, while 3 and 5 use fixed English texts that need no catalogue. The code is
// returned unchanged, so a caller can report and return in one statement.
int32_t ReportError(int32_t routine, int32_t code, const char* name) {
    switch (code) {
    case 0:
        return 0;
    case kDamaged:
        ReportMessage(routine, 16, 70);
        return code;
    case kInvalidParameter:
        Up_ReportErrString(Location(routine), 8, "invalid parameter.");
        return code;
    case kUnimplemented:
        // For this code the name is the name of a function, not of a file.
        if (name != nullptr) {
            FillTemplate("unimplemented function \"%s\".", name, 0, Up_G_buffer,
                         static_cast<int32_t>(sizeof Up_G_buffer));
            Up_G_err_buf = 0;
            Up_ReportError(Location(routine), 8);
        } else {
            Up_ReportErrString(Location(routine), 8, "unimplemented function.");
        }
        return code;
    default:
        break;
    }
    for (const CodeMessages& row : kCodeMessages)
        if (row.code == code) {
            ReportMessage(routine, 8, name != nullptr ? row.withName : row.withoutName, name);
            return code;
        }
    ReportMessage(routine, 8, 90, nullptr, code);
    return code;
}

int32_t ReportSysError(int32_t routine, int32_t code, int32_t action, const uint8_t* name) {
    if (code == 0) return 0;
    // A length byte counts at most 255, so 256 bytes hold the longest name and its terminator.
    char nameText[256] = "";
    if (name != nullptr) {
        std::memcpy(nameText, name + 1, name[0]);
        nameText[name[0]] = '\0';
    }
    char text[512];
    U_SubString(text, sizeof text, Text(93), Text(action), nameText);
    static_cast<void>(Up_ReportSyserrString(Location(routine), 8, code, text));
    return StatusOfPlatform(code);
}

int32_t ReportSysMessage(int32_t routine, int32_t code, int32_t index, const char* text) {
    if (code == 0) return 0;
    char message[512];
    FillTemplate(Text(index), text, 0, message, sizeof message);
    static_cast<void>(Up_ReportSyserrString(Location(routine), 8, code, message));
    return StatusOfPlatform(code);
}

// Expects a non-zero code, as there is no early return for 0. With -34 it reports and returns 785;
// with 5, which translation leaves alone, it reports the platform's text and returns 790.
int32_t ReportTranslated(int32_t routine, int32_t code, int32_t action) {
    const int32_t translated = TranslateError(code);
    if (translated != code) return ReportError(routine, translated, Text(action));
    static_cast<void>(Up_ReportSyserrString(Location(routine), 8, code, Text(action)));
    return StatusOfPlatform(code);
}

// Apply this once, to a raw platform code only. 67 becomes 784, but passing that 784 in again
// finds no row and gives 790.
int32_t StatusOfPlatform(int32_t code) {
    if (code <= 0) return code;
    for (const Translation& row : kWin32Statuses)
        if (row.platform == code) return row.file;
    return kAccessDenied;
}

int32_t TranslateError(int32_t code) {
    for (const Translation& row : kTranslations)
        if (row.platform == code) return row.file;
    return code;
}

bool Gestalt(int32_t selector) {
    if (!g_probed) { // the platform is probed once; its answers are not used
        // Set before the calls, so a nested query during the probe does not start it again.
        g_probed = true;
        int32_t response = 0;
        for (OSType probe :
             {OSType(0x616C6973), OSType(0x66732020), OSType(0x73746466)}) // 'alis' 'fs  ' 'stdf'
            static_cast<void>(::Gestalt(probe, &response));
        static_cast<void>(U_QTAvailable());
    }
    // Selectors 8 and 9 have bit 3 set and answer true; 2 and 3 do not and answer false.
    return (selector & 8) != 0;
}

// location is a complete location word used as it stands, unlike the reporters' routine number, to
// which 0x30000 is added.
int32_t CheckVersions(int32_t location, int32_t expectedMajor) {
    int32_t failure = 0;
    // Checked on every call, so a table handed in after a failed call is noticed, whereas the core
    // check runs once and its result is reused.
    if (g_strings == nullptr || g_strings->count == 0) failure = STRp_ForgotInit(kPackageNumber);
    if (!g_coreChecked) {
        g_coreChecked = true;
        g_coreCheck = U_CheckVersions(Location(24), 57);
    }
    // A matching major is not enough: missing strings or a failed core check still give 7. A
    // differing major gives 7 whatever the other two checks found.
    if (expectedMajor == kMajorVersion) return failure != 0 || g_coreCheck != 0 ? kVersionMismatch : 0;
    std::snprintf(Up_G_buffer, sizeof Up_G_buffer,
                  "Plug-in version mismatch detected (did you install over an older version of Jostrum?). "
                  "Try uninstalling and re-installing. (\"%s package\" v%ld != \"%s.h\" v%ld)",
                  "FILE", static_cast<long>(kMajorVersion), "FILE", static_cast<long>(expectedMajor));
    Up_G_err_buf = 0;
    Up_ReportError(location, 16);
    return kVersionMismatch;
}

int32_t SetHostProcs(const uint32_t* procs) {
    // Cleared before procs is read, so procs must not be the pointer HostProcs returns: both words
    // would end up 0.
    g_hostProcs[0] = g_hostProcs[1] = 0;
    if (procs != nullptr) {
        g_hostProcs[0] = procs[0];
        g_hostProcs[1] = procs[1];
    }
    return 0;
}

const uint32_t* HostProcs() {
    return g_hostProcs;
}

// Overwrites the stored routine without disposing of it, so a second Birth needs a Death before
// it.
int32_t Birth() {
    g_completion = NewIOCompletionUPP(reinterpret_cast<void*>(&AsynchronousWriteDone));
    return 0;
}

int32_t Death() {
    if (g_completion != nullptr) DisposeIOCompletionUPP(g_completion);
    // Cleared so that a repeated Death disposes of nothing and CompletionRoutine answers null from
    // here on.
    g_completion = nullptr;
    return 0;
}

void* CompletionRoutine() {
    return g_completion;
}

int32_t SetFileAsynch(int32_t on) {
    // Only the low byte counts: 256 stores 0 and leaves the switch off, while -1 stores 255 and
    // turns it on.
    g_asynch = static_cast<uint8_t>(on);
    return 0;
}

// ResetNameFacts reads this switch when it sets up a record (bufferSize -1 when on, 0 when off),
// so changing it does not alter the bufferSize of records already set up.
int32_t SetFileBuffering(int32_t on) {
    g_buffering = static_cast<uint8_t>(on);
    return 0;
}

int32_t EnableNewNavigationDialogs(int32_t on) {
    g_newNavigation = static_cast<uint8_t>(on);
    return 0;
}

bool FileAsynch() {
    return g_asynch != 0;
}

bool FileBuffering() {
    return g_buffering != 0;
}

bool NewNavigationDialogs() {
    return g_newNavigation != 0;
}

// Only the cached first-call state is reset; the string table, host words, completion routine and
// switches keep their values.
void ResetFirstCallsForTesting() {
    g_probed = false;
    g_coreChecked = false;
    g_coreCheck = 0;
}

} // namespace elvast::file
