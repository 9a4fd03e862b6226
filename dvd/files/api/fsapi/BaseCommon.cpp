// BASE_COMMON: result fields, reference counting, failure reports and the "not implemented" line.
#include "dvd/files/api/fsapi/BaseCommon.h"

#include <cstring>
#include <new>

#include "dvd/files/api/fsapi/FsDump.h"
#include "dvd/files/api/fsapi/FsErrors.h"
#include "dvd/tree/diagnostics/DebugOutput.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "outside/win32/LastError.h"

FsDumpIndent::FsDumpIndent(int32_t indent) noexcept {
    const int32_t count = indent < 0 ? 0 : (indent > 263 ? 263 : indent);
    std::memset(spaces_, ' ', static_cast<std::size_t>(count));
    spaces_[count] = '\0';
}

BASE_COMMON::~BASE_COMMON() {
    if (fnoAccessors != 0) reportError(kFsBadReferenceCount, quiet);
}

int32_t BASE_COMMON::setRetval(int32_t code, bool quietCall) {
    reportError(code, quietCall || quiet);
    retval = code;
    return code;
}

int32_t BASE_COMMON::release() {
    // One answer per drop: of two holders letting go at once, exactly one sees 0 and destroys.
    const int32_t left = --fnoAccessors;
    if (left < 0) reportError(kFsBadReferenceCount, quiet);
    return left;
}

int32_t BASE_COMMON::reportError(int32_t code, bool quietCall) const {
    if (code == kFsNoError || code == kFsFileNotFound || code == kFsVolumeNotFound) return code;
    if (quietCall) return code;
    // The exception's constructor writes the "EXCEPTION: ..." line; it is dropped, never thrown.
    // Only memory exhaustion could make building it fail, and then the report is lost.
    try {
        const KV_X report(kDomainFile, code, FsErrorName(code));
    } catch (const std::bad_alloc&) {
    }
    return code;
}

int32_t BASE_COMMON::mapOSError(uint32_t windowsError, bool quietCall) {
    const FsOSErrorMapping mapped = MapWindowsError(windowsError);
    return setRetval(mapped.code, quietCall || mapped.quiet);
}

int32_t BASE_COMMON::checkLastError(const char* operation, const char* source, int32_t line, bool quietCall) {
    const uint32_t windowsError = win32::GetLastError();
    if (windowsError == 0) return kFsNoError;
    const bool quietResult = quietCall || MapWindowsError(windowsError).quiet;
    const int32_t code = mapOSError(windowsError, quietCall);
    if (code != kFsFileNotFound && !quietResult) {
        DebugPrintf("Last_to_MOFS_Error: %s, File: %s, Line: %d, err: %d\n", operation, source, line, code);
    }
    return code;
}

int32_t BASE_COMMON::notImplemented(const char* operation, const char* source, int32_t line, const char* date,
                                    const char* time, const char* typeName) const {
    if (!quiet) {
        DebugPrintf(
            "Operation: \"%s\", File: \"%s\", Line: \"%d\", Date: \"%s\" Time: \"%s\" not implemented "
            "for %s!!\n",
            operation, source, line, date, time, typeName);
    }
    return kFsNotImplemented;
}

int32_t BASE_COMMON::guard() {
    retval = checkInit();
    if (retval != kFsNoError) return setRetval(retval, false);
    return kFsNoError;
}
