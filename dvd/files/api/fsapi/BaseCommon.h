// The object model's roots: marker classes and BASE_COMMON (results, references, quiet flag, reports).
#pragma once

#include <atomic>
#include <cstdint>

// Empty markers: one shared by every interface class, one per object kind.
class COMMON_ALL {};
class COMMON_SERVER : public COMMON_ALL {};
class COMMON_VOLUME : public COMMON_ALL {};
class COMMON_DIR_ENTRY : public COMMON_ALL {};
class COMMON_FILE_CHANNEL : public COMMON_ALL {};

// Empty root of the implementation classes.
class BASE_OS_SPECIFIC {};

// What every server, volume, directory entry and file channel shares. Operations never throw:
// they return a result code (FsErrors.h) and keep the latest failing or checked one as the last
// result. Objects are counted by their holders (FsReleaseObject below) and never delete
// themselves. The count is atomic, as volumes are held by entries on several threads; the rest
// of an object is used by one thread at a time.
//
// Failures are written to the debug log by building and dropping an engine exception in the
// 'MFer' domain (one "EXCEPTION: ..." line), except for the codes 0, -16019 and -16049 and
// while the quiet flag is set.
class BASE_COMMON : public BASE_OS_SPECIFIC {
public:
    BASE_COMMON(const BASE_COMMON&) = delete;
    BASE_COMMON& operator=(const BASE_COMMON&) = delete;

    // Reports the code unless `quiet` or the quiet flag is set, stores it as the last result and
    // returns it.
    virtual int32_t setRetval(int32_t code, bool quiet);
    // 0 when the object may be used.
    virtual int32_t checkInit() = 0;
    // Drops one reference and returns the count left; a count below 0 is reported as -16052 and
    // returned as it is. The caller destroys the object when the answer is 0 or less.
    virtual int32_t release();

    // Writes the report of a failure (see the class comment); never for 0, -16019 and -16049,
    // never when `quiet`. Returns the code. Does not store it.
    int32_t reportError(int32_t code, bool quiet) const;
    // Translates a Windows error code (FsErrors.h) and stores the result through setRetval; rows
    // that force quiet override `quiet`. The Windows code itself is not kept.
    int32_t mapOSError(uint32_t windowsError, bool quiet);
    // Reads the calling thread's last Windows error: 0 gives 0 and leaves the object untouched;
    // otherwise mapOSError, then, unless the result is -16019 or the mapping is quiet, the debug
    // line "Last_to_MOFS_Error: <operation>, File: <source>, Line: <line>, err: <result>".
    int32_t checkLastError(const char* operation, const char* source, int32_t line, bool quiet);
    // Writes the "not implemented" debug line for the operation (unless the quiet flag is set) and
    // returns -16063 without storing it. `date` and `time` are the build's.
    int32_t notImplemented(const char* operation, const char* source, int32_t line, const char* date,
                           const char* time, const char* typeName) const;

    // Adds one reference (a holder taking the object) and returns the new count.
    int32_t addReference() noexcept { return ++fnoAccessors; }
    int32_t getReferenceCount() const noexcept { return fnoAccessors; }
    int32_t getRetval() const noexcept { return retval; }
    int32_t getOSRetval() const noexcept { return OSRetval; }
    // While set, the object writes neither failure reports nor "not implemented" lines.
    bool isQuiet() const noexcept { return quiet; }
    void setQuiet(bool on) noexcept { quiet = on; }

protected:
    BASE_COMMON() = default;
    // Reports -16052 when references are still counted, then goes ahead. Objects are destroyed
    // through the virtual destructor of their kind's base class, never through BASE_COMMON.
    ~BASE_COMMON();

    // The guard of most operations: checkInit, stored as the last result; a non-zero result is
    // passed through setRetval and returned.
    int32_t guard();

    int32_t OSRetval = 0;                 // operating-system result; nothing in the layer changes it
    int32_t retval = 0;                   // last result
    std::atomic<int32_t> fnoAccessors{0}; // references held by handles and containers
    bool quiet = false;
};

// What a holder does when it lets go of an object: drop its reference and destroy the object
// when none is left. Null does nothing.
template <class T> void FsReleaseObject(T* object) {
    if (object != nullptr && object->release() <= 0) delete object;
}
