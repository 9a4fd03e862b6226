// The library frame: birth and death, the globals record and its check, error reports, deferred
// reporting, assertions, verification failures, the internal alert box and the random-error filter.
#include "foundation/frame/Reporting.h"

#include "foundation/frame/Catalogue.h"
#include "foundation/frame/Heaps.h"
#include "foundation/frame/Internal.h"
#include "foundation/frame/Memory.h"
#include "foundation/frame/Services.h"
#include "foundation/frame/Strings.h"
#include "foundation/frame/System.h"
#include "outside/win32-ui/MessageBox.h"

#include <algorithm>
#include <cstring>

ELVAST_EXPORT char Up_G_buffer[512] = {};
ELVAST_EXPORT int32_t Up_G_err_buf = 0;
ELVAST_EXPORT int32_t U_G_breaklevel = 0;

namespace {

constexpr uint32_t kGlobalsMagic = 0x11868;
constexpr int32_t kUPackage = 0x170000;
constexpr size_t kReportLine = 240;
constexpr int32_t kBirthReserve = 0x1900000; // accounted at birth for what the client holds outside

// The client's reporting settings; lives in a cleared handle of the library heap.
struct GlobalsRecord {
    uint32_t magic;
    uint8_t died;
    char name[31];
    std::FILE* log;
    U_ReportCallback callback;
    void* reference;
    uint32_t mask;
    int32_t errorCount;
    int32_t attitude;
    Handle reserved;
    uint32_t magicAgain;
};

Handle g_globals = nullptr;
int16_t g_lastSeverity = 0;
int32_t g_lastCode = 0;
int g_reportDepth = 0;
void* g_allocCallback = nullptr;
void* g_allocReference = nullptr;
U_RandErrFilter g_randFilter = nullptr;
void* g_randReference = nullptr;

GlobalsRecord* Record() {
    if (g_globals == nullptr || *g_globals == nullptr) return nullptr;
    return reinterpret_cast<GlobalsRecord*>(*g_globals);
}

// The record when present and intact, without any alert.
GlobalsRecord* IntactRecord() {
    GlobalsRecord* record = Record();
    if (record == nullptr || record->magic != kGlobalsMagic || record->magicAgain != kGlobalsMagic)
        return nullptr;
    return record;
}

// Bounded copy that always terminates.
void CopyText(char* destination, size_t room, const char* source) {
    if (room == 0) return;
    size_t length = source != nullptr ? std::strlen(source) : 0;
    if (length >= room) length = room - 1;
    if (length != 0) std::memcpy(destination, source, length);
    destination[length] = '\0';
}

// The word put after the client name for a severity (catalogue index), or -1 for no prefix.
int32_t SeverityWord(int16_t severity) {
    switch (severity) {
    case 2:
        return 0;
    case 4:
        return 1;
    case 8:
        return 2;
    case 16:
        return 3;
    case 64:
        return 92;
    default:
        return 51;
    }
}

void BuildReportLine(const GlobalsRecord& record, int16_t severity, const char* message, char* line) {
    char prefix[80] = "";
    if (severity == 32) {
        std::strcpy(prefix, "  ");
    } else if (severity != 1) {
        std::snprintf(prefix, sizeof prefix, "%s%s: ", record.name, Up_EnglishString(SeverityWord(severity)));
    }
    // The line is cut to its length on purpose: prefix first, then as much of the message as fits.
    const size_t prefixLength = std::strlen(prefix);
    const size_t room = kReportLine - prefixLength;
    const size_t messageLength = std::min(std::strlen(message), room);
    std::memcpy(line, prefix, prefixLength);
    std::memcpy(line + prefixLength, message, messageLength);
    line[prefixLength + messageLength] = '\0';
}

// Writes the report to the log stream and gives it to the callback; the callback's result.
int32_t LogReport(const GlobalsRecord& record, int32_t code, int16_t severity, const char* line) {
    if (record.log != nullptr) {
        char codeText[32];
        Up_CodeText(code, codeText);
        std::fprintf(record.log, "%s %s\n", codeText, line);
    }
    if (record.callback != nullptr) return record.callback(record.reference, code, severity, line);
    return 0;
}

struct DepthGuard {
    DepthGuard() { ++g_reportDepth; }
    ~DepthGuard() { --g_reportDepth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
};

void FreeGlobals(GlobalsRecord* record) {
    if (record != nullptr && record->reserved != nullptr) U_FreeHandle(record->reserved);
    if (g_globals != nullptr) U_FreeHandle(g_globals);
    g_globals = nullptr;
}

} // namespace

ELVAST_C int32_t Up_CodeText(int32_t code, char* text) {
    if (text == nullptr) return 0;
    if (code == 0) {
        text[0] = '\0';
        return 0;
    }
    const auto bits = static_cast<uint32_t>(code);
    std::snprintf(text, 32, Up_EnglishString(105), static_cast<int>(bits >> 16),
                  static_cast<int>(bits & 0xFFFF));
    return 0;
}

ELVAST_C int32_t Up_ShowAlert(const char* text, int32_t code, int16_t severity) {
    char body[600];
    CopyText(body, 512, text);
    if (severity != 1) {
        char codeText[32];
        Up_CodeText(code, codeText);
        std::strcat(body, "\n\n");
        std::strcat(body, codeText);
    }
    const GlobalsRecord* record = IntactRecord();
    const char* title = record != nullptr ? record->name : nullptr;
    uint32_t icon = win32::kMbIconInformation;
    if (severity == 1) icon = 0;
    if (severity == 4) icon = win32::kMbIconExclamation;
    if (severity == 8 || severity == 16) icon = win32::kMbIconStop;
    const elvast::FrameServices& services = elvast::Services();
    const uint32_t owner = services.getModalOwner != nullptr ? services.getModalOwner() : 0;
    win32::MessageBoxA(owner, body, title, win32::kMbOk | win32::kMbTaskModal | icon);
    if (U_ModKeyDown(0x200) && services.getCurrentScrap != nullptr && services.putScrapFlavor != nullptr) {
        void* scrap = nullptr;
        if (services.getCurrentScrap(&scrap) == 0)
            services.putScrapFlavor(scrap, 0x54455854 /* 'TEXT' */, 0,
                                    static_cast<int32_t>(std::strlen(body)), body);
    }
    return 0;
}

ELVAST_C int32_t Up_CheckGlobals(int32_t site, const char* message) {
    GlobalsRecord* record = Record();
    if (record != nullptr && record->magic == kGlobalsMagic && record->magicAgain == kGlobalsMagic) return 0;
    if (record != nullptr) {
        Up_ShowAlert(Up_EnglishString(11), kUPackage + site, 16);
        record->died = 1;
        return elvast::kDamaged;
    }
    if (message != nullptr) {
        char text[600];
        std::snprintf(text, sizeof text, Up_EnglishString(10), message);
        Up_ShowAlert(text, kUPackage + site, 16);
    } else {
        Up_ShowAlert(Up_EnglishString(9), kUPackage + site, 16);
    }
    return elvast::kNoGlobals;
}

ELVAST_C int32_t U_Birth(const char* name, int32_t /*reserved*/) {
    MEM_Heap* heap = MEM_NewHeap();
    elvast::SetLibraryHeap(heap);
    elvast::CaptureNonVMProcessLimit();
    MEM_AccountAllocation(kBirthReserve);
    if (heap == nullptr) return elvast::kOutOfMemory;

    g_globals = U_AllocateHandleClearQuiet(sizeof(GlobalsRecord));
    GlobalsRecord* record = Record();
    Handle reserved = record != nullptr ? U_AllocateHandleQuiet(72) : nullptr;
    if (record != nullptr && reserved != nullptr) {
        record->magic = kGlobalsMagic;
        record->magicAgain = kGlobalsMagic;
        record->died = 0;
        CopyText(record->name, sizeof record->name, name);
        record->log = nullptr;
        record->callback = nullptr;
        record->reference = nullptr;
        record->mask = elvast::kDefaultInteractionMask;
        record->errorCount = 0;
        record->attitude = 0;
        record->reserved = reserved;
        if (elvast::CreateTrackedMemoryTable() == 0) {
            elvast::UseReportingNewHandler(true);
            return 0;
        }
    } else if (reserved != nullptr) {
        U_FreeHandle(reserved);
    }
    char text[600];
    std::snprintf(text, sizeof text, "%s%s: %s", name != nullptr ? name : "", Up_EnglishString(3),
                  Up_EnglishString(12));
    Up_ShowAlert(text, kUPackage + 3, 16);
    FreeGlobals(record);
    elvast::UseReportingNewHandler(false);
    return elvast::kOutOfMemory;
}

ELVAST_C int32_t U_Death() {
    const int32_t check = Up_CheckGlobals(4, nullptr);
    if (check != 0) return check;
    elvast::ReportAndFreeTrackedMemoryTable();
    GlobalsRecord* record = Record();
    record->magic = 0;
    record->magicAgain = 0;
    FreeGlobals(record);
    elvast::UseReportingNewHandler(false);
    MEM_DisposeHeap(elvast::LibraryHeap());
    elvast::SetLibraryHeap(nullptr);
    MEM_AccountAllocation(-kBirthReserve);
    return 0;
}

ELVAST_C int32_t U_GetGlobals(Handle* globals) {
    const int32_t check = Up_CheckGlobals(5, nullptr);
    if (check != 0) return check;
    if (globals != nullptr) *globals = g_globals;
    g_globals = nullptr;
    return 0;
}

ELVAST_C int32_t U_SetGlobals(Handle* globals) {
    g_globals = globals != nullptr ? *globals : nullptr;
    return Up_CheckGlobals(6, nullptr);
}

ELVAST_C int32_t U_GetName(char* name) {
    const int32_t check = Up_CheckGlobals(9, nullptr);
    if (check != 0) return check;
    if (name != nullptr) CopyText(name, 31, Record()->name);
    return 0;
}

ELVAST_C int32_t U_SetFailAttitude(int32_t attitude, int32_t* old) {
    const int32_t check = Up_CheckGlobals(18, nullptr);
    if (check != 0) return check;
    if (old != nullptr) *old = Record()->attitude;
    Record()->attitude = attitude;
    return 0;
}

ELVAST_C int32_t U_GetFailAttitude(int32_t* attitude) {
    const int32_t check = Up_CheckGlobals(19, nullptr);
    if (check != 0) return check;
    if (attitude != nullptr) *attitude = Record()->attitude;
    return 0;
}

ELVAST_C Boolean U_Die() {
    const GlobalsRecord* record = IntactRecord();
    if (record == nullptr) {
        U_Beep();
        U_Beep();
        return 1;
    }
    return record->died != 0 ? 1 : 0;
}

ELVAST_C int32_t U_SetAllocCallback(void* callback, void* reference) {
    g_allocCallback = callback;
    g_allocReference = reference;
    return 0;
}

ELVAST_C int32_t U_GetAllocCallback(void** callback, void** reference) {
    if (callback != nullptr) *callback = g_allocCallback;
    if (reference != nullptr) *reference = g_allocReference;
    return 0;
}

ELVAST_C int32_t U_SetLoggingOutput(std::FILE* stream) {
    const int32_t check = Up_CheckGlobals(7, nullptr);
    if (check != 0) return check;
    Record()->log = stream;
    return 0;
}

ELVAST_C int32_t U_GetLoggingOutput(std::FILE** stream) {
    const int32_t check = Up_CheckGlobals(8, nullptr);
    if (check != 0) return check;
    if (stream != nullptr) *stream = Record()->log;
    return 0;
}

ELVAST_C int32_t U_SetLoggingCallback(U_ReportCallback callback, void* reference) {
    const int32_t check = Up_CheckGlobals(21, nullptr);
    if (check != 0) return check;
    Record()->callback = callback;
    Record()->reference = reference;
    return 0;
}

ELVAST_C int32_t U_GetLoggingCallback(U_ReportCallback* callback, void** reference) {
    const int32_t check = Up_CheckGlobals(22, nullptr);
    if (check != 0) return check;
    if (callback != nullptr) *callback = Record()->callback;
    if (reference != nullptr) *reference = Record()->reference;
    return 0;
}

ELVAST_C int32_t Up_GetInteract(uint32_t* mask) {
    const int32_t check = Up_CheckGlobals(10, nullptr);
    if (check != 0) return check;
    if (mask != nullptr) *mask = Record()->mask;
    return 0;
}

ELVAST_C int32_t Up_SetInteract(uint32_t mask) {
    const int32_t check = Up_CheckGlobals(11, nullptr);
    if (check != 0) return check;
    Record()->mask = mask;
    return 0;
}

ELVAST_C int32_t U_GetHowManyErrors(int32_t* count) {
    const int32_t check = Up_CheckGlobals(12, nullptr);
    if (check != 0) return check;
    if (count != nullptr) *count = Record()->errorCount;
    return 0;
}

ELVAST_C int32_t Up_ReportError(int32_t code, int16_t severity) {
    if (g_reportDepth > 0) return 0;
    DepthGuard depth;
    g_lastSeverity = severity;
    g_lastCode = code;
    const int32_t check = Up_CheckGlobals(13, Up_G_buffer);
    if (check != 0) return check;
    GlobalsRecord* record = Record();
    if (severity == 16) record->died = 1;
    ++record->errorCount;
    char line[kReportLine + 1];
    BuildReportLine(*record, severity, Up_G_buffer, line);
    int32_t result = 0;
    const uint32_t bit = static_cast<uint32_t>(static_cast<uint16_t>(severity)) << 16;
    if ((record->mask & bit) != 0) {
        result = LogReport(*record, code, severity, line);
        if (result == 0 && g_globals != nullptr) result = U_CheckHandleFromHeap(g_globals);
    }
    return result;
}

ELVAST_C int32_t Up_ReportErrString(int32_t code, int16_t severity, const char* text) {
    if (g_reportDepth > 0) return 0;
    Up_G_err_buf = 0;
    std::snprintf(Up_G_buffer, sizeof Up_G_buffer, "%s", text != nullptr ? text : "");
    return Up_ReportError(code, severity);
}

ELVAST_C int32_t Up_ReportSyserrString(int32_t code, int16_t severity, int32_t osError, const char* text) {
    if (osError == 0) return 0;
    if (g_reportDepth > 0) return osError;
    Up_G_err_buf = osError;
    std::snprintf(Up_G_buffer, sizeof Up_G_buffer, "%s", text != nullptr ? text : "");
    Up_SysEnglishError(osError);
    Up_ReportError(code, severity);
    return osError;
}

ELVAST_C int32_t Up_ReportCoSAErrString(int32_t code, int16_t severity, int32_t libError, const char* text) {
    if (libError == 0) return 0;
    if (g_reportDepth > 0) return libError;
    Up_G_err_buf = libError;
    std::snprintf(Up_G_buffer, sizeof Up_G_buffer, "%s", text != nullptr ? text : "");
    Up_CoSAEnglishError(libError);
    Up_ReportError(code, severity);
    return libError;
}

ELVAST_C int32_t U_GetLastError(char* text, int16_t* severity, int32_t* code, int32_t* error) {
    if (text != nullptr) CopyText(text, sizeof Up_G_buffer, Up_G_buffer);
    if (severity != nullptr) *severity = g_lastSeverity;
    if (code != nullptr) *code = g_lastCode;
    if (error != nullptr) *error = Up_G_err_buf;
    return 0;
}

ELVAST_C int32_t U_DeferredReportingStart(uint32_t mask, U_DeferredState* state) {
    if (state == nullptr) return elvast::kBadParameter;
    *state = U_DeferredState{0, 0, 0};
    int32_t result = U_GetHowManyErrors(&state->savedCount);
    if (result == 0) result = Up_GetInteract(&state->savedMask);
    if (result == 0) result = Up_SetInteract(mask);
    return result;
}

ELVAST_C int32_t U_DeferredReportingEnd(Boolean reissue, const char* fallbackText, U_DeferredState* state) {
    if (state == nullptr) return elvast::kBadParameter;
    if (!reissue) {
        const int32_t check = Up_CheckGlobals(29, nullptr);
        if (check != 0) return check;
        Record()->errorCount = state->savedCount;
        return Up_SetInteract(state->savedMask);
    }
    int32_t count = 0;
    const int32_t check = U_GetHowManyErrors(&count);
    if (check != 0) return check;
    if (count == state->savedCount) return Up_SetInteract(state->savedMask);
    char text[512];
    int16_t severity = 0;
    int32_t code = 0;
    const int32_t fetched = U_GetLastError(text, &severity, &code, nullptr);
    Up_SetInteract(state->savedMask & 0xFFFF);
    const char* message = text;
    if (fetched != 0 || text[0] == '\0')
        message = fallbackText != nullptr ? fallbackText : "missing deferred error information.";
    char copy[512];
    CopyText(copy, sizeof copy, message);
    Up_ReportErrString(code, severity, copy);
    Up_SetInteract(state->savedMask);
    return fetched;
}

ELVAST_C int32_t Up_AssertFailed(const char* expression, const char* file, int32_t line) {
    if (g_reportDepth > 0) return 0;
    uint32_t saved = 0;
    const bool haveMask = Up_GetInteract(&saved) == 0;
    if (haveMask) Up_SetInteract(saved | 0xFFFF);
    std::snprintf(Up_G_buffer, sizeof Up_G_buffer, Up_EnglishString(53),
                  expression != nullptr ? expression : "", static_cast<long>(line),
                  file != nullptr ? file : "");
    Up_G_err_buf = 0;
    Up_ReportError(0, 8);
    if (haveMask) Up_SetInteract(saved);
    return 0;
}

ELVAST_C int32_t U_ReportFailedVerification(int32_t code, int32_t number, const char* context,
                                            const char* text) {
    char numberText[24];
    if (text == nullptr) {
        std::snprintf(numberText, sizeof numberText, "%ld", static_cast<long>(number));
        text = numberText;
    }
    char message[512];
    if (context != nullptr)
        U_SubString(message, sizeof message, Up_EnglishString(111), context, text);
    else
        U_SubString(message, sizeof message, Up_EnglishString(110), text);
    return Up_ReportErrString(code, 8, message);
}

ELVAST_C int32_t Up_DebugCStr(const char* text) {
    uint8_t pascal[256];
    const size_t length = text != nullptr ? std::min<size_t>(std::strlen(text), 255) : 0;
    pascal[0] = static_cast<uint8_t>(length);
    if (length != 0) std::memcpy(pascal + 1, text, length);
    const elvast::FrameServices& services = elvast::Services();
    if (services.debugStr != nullptr) services.debugStr(pascal);
    return 0;
}

ELVAST_C int32_t U_SetRandErrFilter(U_RandErrFilter filter, void* reference) {
    g_randFilter = filter;
    g_randReference = reference;
    return 0;
}

ELVAST_C Boolean U_RandErr(int32_t a, int32_t b) {
    return g_randFilter != nullptr ? g_randFilter(a, b, g_randReference) : 0;
}

ELVAST_C Boolean U_StandardRandErrFilter(int32_t /*a*/, int32_t /*b*/, void* threshold) {
    const elvast::FrameServices& services = elvast::Services();
    const int32_t random = services.random != nullptr ? (services.random() & 0x7FFF) : 0;
    return random < static_cast<int32_t>(reinterpret_cast<intptr_t>(threshold)) ? 1 : 0;
}
