// Local Windows directory entries: naming, lookup, enumeration, creation, moving, removal, attributes, dates,
// open.
#include "dvd/files/api/fsapi/WinDirEntry.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <new>
#include <type_traits>
#include <vector>

#include "dvd/files/LocalTime.h"
#include "dvd/files/PathText.h"
#include "dvd/files/api/fsapi/BaseVolume.h"
#include "dvd/files/api/fsapi/FsDump.h"
#include "dvd/files/api/fsapi/FsErrors.h"
#include "dvd/files/api/fsapi/FsHandle.h"
#include "dvd/files/api/fsapi/WinFileChannel.h"
#include "dvd/files/api/fsapi/WinVolume.h"
#include "dvd/platform/base/system/DateEpoch.h"
#include "dvd/tree/diagnostics/DebugOutput.h"
#include "outside/win32/CodePages.h"
#include "outside/win32/LastError.h"
#include "outside/win32/files/Drives.h"
#include "outside/win32/files/FileErrors.h"
#include "outside/win32/files/FileTimes.h"
#include "outside/win32/files/PathSplit.h"

namespace {

// Longest 8-bit path the 95/98 entry composes, terminator included; longest 8-bit text the wide
// entry converts, in 16-bit units with the terminator.
constexpr std::size_t kNarrowPathLimit = win32::kMaxPath;
constexpr int32_t kWideArgumentLimit = 1024;
// GetAccess reports one of these two words, chosen by the Windows read-only attribute alone: the
// octal 0500 has no write bit, 0700 has all three owner bits. Access control lists play no part in
// the choice.
constexpr uint32_t kAccessReadOnly = 0500;
constexpr uint32_t kAccessReadWrite = 0700;
// Permission bits of createFile that ask for write and for read access.
constexpr uint32_t kPermissionWriteBits = 0x2 | 0x10 | 0x80;
// CreateAccess tests the read and the write mask separately, so a word such as 0x6 (0x2 and 0x4)
// asks for both kinds of access, and a word with none of these bits asks for neither.
constexpr uint32_t kPermissionReadBits = 0x4 | 0x20 | 0x100;
// Open flags of setLogicalSize: read, write, accepted.
constexpr uint32_t kSetSizeOpenFlags = 0x203;

// ---- Dates

// A file time (UTC) as an API date: the local calendar fields, turned into a calendar time with
// the summer-time flag left to the time-zone rules (a flag of 0 would move every summer date by
// an hour), then seconds from the date epoch. Dates beyond 32 bits are clamped. The calendar time
// is mktime's, found without reading the zone file again where the zone is steady.
int32_t ToApiDate(const win32::FileTime& utc) {
    // The time is read as local calendar fields first and only then counted in seconds, so the
    // result depends on two sources that must agree: the Windows time zone for the fields and
    // LocalTime for the way back.
    win32::FileTime local;
    win32::SystemTime fields;
    // Either conversion failing gives date 0 with no error code; getDate still returns success
    // with that 0.
    if (!win32::FileTimeToLocalFileTime(&utc, &local) || !win32::FileTimeToSystemTime(&local, &fields)) {
        return 0;
    }
    std::tm calendar{};
    // std::tm counts years from 1900 and months from 0, while SystemTime holds them as written:
    // March 2004 becomes year 104 and month 2. FromApiDate undoes the same two offsets.
    calendar.tm_year = fields.year - 1900;
    calendar.tm_mon = fields.month - 1;
    calendar.tm_mday = fields.day;
    calendar.tm_hour = fields.hour;
    calendar.tm_min = fields.minute;
    calendar.tm_sec = fields.second;
    calendar.tm_isdst = -1;
    const std::time_t calendarTime = LocalTime::FromLocalFields(calendar);
    const int64_t seconds = SecondsSinceDateEpoch(calendarTime);
    return static_cast<int32_t>(std::clamp<int64_t>(seconds, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// An API date as a file time (UTC), milliseconds 0.
win32::FileTime FromApiDate(int32_t date) {
    // This direction goes through UTC fields from start to end, so no time-zone or summer-time
    // rule is applied here, unlike in ToApiDate.
    std::time_t calendarTime = AddDateEpoch(date);
    // The value -1 is also what the C time functions return for an error. It is replaced by 0, so
    // a date one second before 1 January 1970 comes out as midnight of that day.
    if (calendarTime == static_cast<std::time_t>(-1)) calendarTime = 0;
    std::tm utc{};
    win32::FileTime fileTime;
    // A time that cannot be split into fields gives back the file time as it was constructed; the
    // caller gets no error.
    if (gmtime_r(&calendarTime, &utc) == nullptr) return fileTime;
    win32::SystemTime fields;
    // The day of the week is left unset, since SystemTimeToFileTime ignores it when it converts.
    fields.year = static_cast<uint16_t>(utc.tm_year + 1900);
    fields.month = static_cast<uint16_t>(utc.tm_mon + 1);
    fields.day = static_cast<uint16_t>(utc.tm_mday);
    fields.hour = static_cast<uint16_t>(utc.tm_hour);
    fields.minute = static_cast<uint16_t>(utc.tm_min);
    fields.second = static_cast<uint16_t>(utc.tm_sec);
    (void)win32::SystemTimeToFileTime(&fields, &fileTime);
    return fileTime;
}

// The date an operation works on. Windows keeps no backup date, so Backup is mapped to the
// last-access time, both when reading (TimeOf) and when writing (setDate).
enum class DateKind { Creation, Backup, Modified };

// One overload for each kind of record, so that getDate can use the same call on a search record
// or on kept facts. The reference points into the record passed in and lives no longer than it
// does.
const win32::FileTime& TimeOf(const win32::FindDataA& data, DateKind kind) {
    return kind == DateKind::Creation ? data.creationTime
                                      : (kind == DateKind::Backup ? data.lastAccessTime : data.lastWriteTime);
}
const win32::FileTime& TimeOf(const win32::FindDataW& data, DateKind kind) {
    return kind == DateKind::Creation ? data.creationTime
                                      : (kind == DateKind::Backup ? data.lastAccessTime : data.lastWriteTime);
}
const win32::FileTime& TimeOf(const WinListedFacts& facts, DateKind kind) {
    return kind == DateKind::Creation
               ? facts.creationTime
               : (kind == DateKind::Backup ? facts.lastAccessTime : facts.lastWriteTime);
}

// ---- Texts

// An 8-bit text of the ANSI code page as UTF-16; -16021 when it has more than `limit` - 1 units.
int32_t AnsiToWide(const char* text, int32_t limit, std::u16string& wide) {
    // Cleared before anything can fail, so on an error the caller finds an empty text and not a
    // former value.
    wide.clear();
    if (text[0] == '\0') return kFsNoError;
    // A source length of -1 makes Windows read up to the terminator and count it too. "abc" thus
    // needs 4 units: it passes a limit of 4 and is refused with a limit of 3.
    const int32_t needed = win32::MultiByteToWideChar(win32::kCodePageAnsi, text, -1, nullptr, 0);
    if (needed <= 0) return kFsParameterError;
    if (needed > limit) return kFsNameTooLong;
    std::u16string buffer(static_cast<std::size_t>(needed), u'\0');
    win32::MultiByteToWideChar(win32::kCodePageAnsi, text, -1, buffer.data(), needed);
    // Assigned from the pointer and not from the whole buffer, so that the terminator is not
    // counted as a character: "abc" ends with size 3, not 4. Compose relies on this when it
    // appends texts.
    wide.assign(buffer.c_str());
    return kFsNoError;
}

// UTF-16 as text of the ANSI code page, empty when the conversion fails. Characters the code page
// lacks are replaced by a default character, so the result is fit for showing or for an 8-bit
// caller but may not name the same file.
std::string WideToAnsi(const std::u16string& text) {
    if (text.empty()) return std::string();
    const int32_t needed = win32::WideCharToMultiByte(win32::kCodePageAnsi, text.c_str(), -1, nullptr, 0);
    if (needed <= 0) return std::string();
    std::string buffer(static_cast<std::size_t>(needed), '\0');
    win32::WideCharToMultiByte(win32::kCodePageAnsi, text.c_str(), -1, buffer.data(), needed);
    return std::string(buffer.c_str());
}

// The name of a found record, read no further than its buffer whatever bytes it holds.
template <class Char, std::size_t N> std::basic_string<Char> BoundedName(const Char (&name)[N]) {
    // With no terminator among the N characters, std::find returns the end of the array and the
    // whole array becomes the name.
    const Char* end = std::find(name, name + N, Char(0));
    return std::basic_string<Char>(name, end);
}

// True for "." and "..", the folder itself and its parent, which a listing must not hand out. The
// length limit matters: "..." has three characters and counts as an ordinary name.
template <class String> bool IsDots(const String& name) {
    return name.size() <= 2 && !name.empty() &&
           name.find_first_not_of(typename String::value_type('.')) == String::npos;
}

// Accepts both spellings of a drive root, "C:" and "C:\". Entries keep the first form, but a path
// built from an argument may still have the second. The drive letter itself is not checked.
template <class String> bool IsRootText(const String& path) {
    using Char = typename String::value_type;
    return (path.size() == 2 && path[1] == Char(':')) ||
           (path.size() == 3 && path[1] == Char(':') && path[2] == Char('\\'));
}

// Name and extension of a path as the C run time splits them; false when the path cannot be
// split (never for a path held by an entry).
template <class Char>
bool SplitNameAndExtension(const std::basic_string<Char>& path, std::basic_string<Char>& name,
                           std::basic_string<Char>& extension) {
    // Each part is a piece of the path, so a buffer of the path's length plus a terminator can
    // hold it however the path is divided.
    std::vector<Char> nameBuffer(path.size() + 1);
    std::vector<Char> extensionBuffer(path.size() + 1);
    if (win32::SplitPath(path.c_str(), nullptr, 0, nullptr, 0, nameBuffer.data(), nameBuffer.size(),
                         extensionBuffer.data(), extensionBuffer.size()) != win32::kSplitOk) {
        return false;
    }
    // The extension keeps its dot: "C:\a\b.txt" gives "b" and ".txt". Added together, their sizes
    // are therefore the length of the full name.
    name = nameBuffer.data();
    extension = extensionBuffer.data();
    return true;
}

// The folder that holds the path (drive and folder joined again); a drive root gives itself.
template <class Char>
bool ParentPathOf(const std::basic_string<Char>& path, std::basic_string<Char>& parent) {
    // The folder part comes back with its closing backslash: "C:\a\b" splits into "C:" and "\a\",
    // joined to "C:\a\". The init that receives the parent path removes that backslash.
    Char drive[win32::kMaxDrive] = {};
    std::vector<Char> folder(path.size() + 1);
    if (win32::SplitPath(path.c_str(), drive, win32::kMaxDrive, folder.data(), folder.size(), nullptr, 0,
                         nullptr, 0) != win32::kSplitOk) {
        return false;
    }
    // Drive and folder together are no longer than the path; the extra places leave room for a
    // backslash that MakePath may add and for the terminator.
    std::vector<Char> joined(path.size() + 4);
    if (win32::MakePath(joined.data(), joined.size(), drive, folder.data(), nullptr, nullptr) !=
        win32::kSplitOk) {
        return false;
    }
    parent = joined.data();
    return true;
}

// ---- The Windows calls of each class

template <class Entry> struct WinCalls;

// The 8-bit calls. Both specialisations offer the same set of names, and WinEntryOps reaches the
// class-specific Windows calls through them; a function added to one is needed in the other as
// soon as a shared operation uses it.
template <> struct WinCalls<WIN98_DIR_ENTRY> {
    using Char = char;
    using String = std::string;
    using FindData = win32::FindDataA;
    using Channel = WIN98_FILE_CHANNEL;
    static constexpr const char* kSource = "win98_dir_ent";
    static constexpr const char* kTitle = "%sWIN98_DIR_ENTRY\n";

    // What the calls get: a bare drive "X:" as its root "X:\".
    static String OsPath(const String& path) { return AddRootBackslash(path); }
    static String SelfFolderPath(const String& path) { return OsPath(path); }
    static String Text(const char* ascii) { return ascii; }
    // No conversion and no length check here: the text is already in the form the calls take, and
    // Compose or moveEntry measures the finished path with Fits.
    static int32_t FromArgument(const char* text, String& out) {
        out = text;
        return kFsNoError;
    }
    static std::string ToNarrow(const String& text) { return text; }
    // The comparison is strict because the terminator needs a place too: with the Windows limit of
    // 260, a path of 259 characters fits and one of 260 does not.
    static bool Fits(const String& path) { return path.size() < kNarrowPathLimit; }
    static uint32_t Attributes(const String& os) { return win32::GetFileAttributesA(os.c_str()); }
    static bool SetAttributes(const String& os, uint32_t word) {
        return win32::SetFileAttributesA(os.c_str(), word);
    }
    static win32::Handle FindFirst(const String& os, FindData* data) {
        return win32::FindFirstFileA(os.c_str(), data);
    }
    static bool FindNext(win32::Handle search, FindData* data) { return win32::FindNextFileA(search, data); }
    static bool CreateFolder(const String& os) { return win32::CreateDirectoryA(os.c_str(), nullptr); }
    static bool RemoveFolder(const String& os) { return win32::RemoveDirectoryA(os.c_str()); }
    static bool DeleteOne(const String& os) { return win32::DeleteFileA(os.c_str()); }
    static bool Move(const String& from, const String& to, uint32_t flags) {
        return win32::MoveFileExA(from.c_str(), to.c_str(), flags);
    }
    static win32::Handle Open(const String& os, uint32_t access, uint32_t share, uint32_t disposition,
                              uint32_t flags) {
        return win32::CreateFileA(os.c_str(), access, share, nullptr, disposition, flags, nullptr);
    }
    // The path for the wide search of getNameW: converted, at most 259 characters.
    static bool WideSearchPath(const String& path, std::u16string& wide) {
        return AnsiToWide(OsPath(path).c_str(), static_cast<int32_t>(win32::kMaxPath), wide) == kFsNoError;
    }
};

// The wide calls. Arguments arrive as 8-bit text and are converted once, in FromArgument; from
// there on paths stay UTF-16 until ToNarrow is asked for an 8-bit result.
template <> struct WinCalls<NTFS_DIR_ENTRY> {
    using Char = char16_t;
    using String = std::u16string;
    using FindData = win32::FindDataW;
    using Channel = NTFS_FILE_CHANNEL;
    static constexpr const char* kSource = "ntfs_dir_ent";
    static constexpr const char* kTitle = "%sNTFS_DIR_ENTRY\n";

    // The long-path form.
    static String OsPath(const String& path) { return u"\\\\?\\" + AddRootBackslashW(path); }
    // Used only when the entry creates its own folder; the path gets a closing backslash there,
    // while all other calls take the plain OsPath form.
    static String SelfFolderPath(const String& path) { return EnsureTrailingBackslashW(OsPath(path)); }
    // Widens byte by byte without a code page, which is right for ASCII only. It serves the fixed
    // pieces of text such as the search pattern; names from callers go through FromArgument.
    static String Text(const char* ascii) { return String(ascii, ascii + std::strlen(ascii)); }
    static int32_t FromArgument(const char* text, String& out) {
        return AnsiToWide(text, kWideArgumentLimit, out);
    }
    static std::string ToNarrow(const String& text) { return WideToAnsi(text); }
    // The "\\?\" prefix lifts the 260-character limit, so the length is left for Windows to judge
    // when the call is made.
    static bool Fits(const String&) { return true; }
    static uint32_t Attributes(const String& os) { return win32::GetFileAttributesW(os.c_str()); }
    static bool SetAttributes(const String& os, uint32_t word) {
        return win32::SetFileAttributesW(os.c_str(), word);
    }
    static win32::Handle FindFirst(const String& os, FindData* data) {
        return win32::FindFirstFileW(os.c_str(), data);
    }
    static bool FindNext(win32::Handle search, FindData* data) { return win32::FindNextFileW(search, data); }
    static bool CreateFolder(const String& os) { return win32::CreateDirectoryW(os.c_str(), nullptr); }
    static bool RemoveFolder(const String& os) { return win32::RemoveDirectoryW(os.c_str()); }
    static bool DeleteOne(const String& os) { return win32::DeleteFileW(os.c_str()); }
    static bool Move(const String& from, const String& to, uint32_t flags) {
        return win32::MoveFileExW(from.c_str(), to.c_str(), flags);
    }
    static win32::Handle Open(const String& os, uint32_t access, uint32_t share, uint32_t disposition,
                              uint32_t flags) {
        return win32::CreateFileW(os.c_str(), access, share, nullptr, disposition, flags, nullptr);
    }
    static bool WideSearchPath(const String& path, std::u16string& wide) {
        wide = OsPath(path);
        return true;
    }
};

} // namespace

// The operations both classes share, written once over their Windows calls. A friend of both
// classes: it works on their fields and on the protected parts of BASE_DIR_ENTRY.
template <class Entry> struct WinEntryOps {
    using Calls = WinCalls<Entry>;
    using Char = typename Calls::Char;
    using String = typename Calls::String;
    using FindData = typename Calls::FindData;

    // ---- Helpers

    static int32_t Logged(Entry& e, const char* operation, int32_t line) {
        // Call this directly after the failed Windows call, before a close or any other call that
        // could replace the last error. The line number passed in is the place of the failure,
        // which is why each caller gives its own.
        return e.checkLastError(operation, Calls::kSource, line, false);
    }

    // Null both for a null pointer and for an entry of another class. The operations need the
    // target's own path type and fields, so an 8-bit entry cannot receive a result from a wide
    // one, or the reverse.
    static Entry* Same(BASE_DIR_ENTRY* other) { return dynamic_cast<Entry*>(other); }

    // What the entry's listing (or its lookup under the snapshot still open on this thread) found,
    // when it may answer a query; null when Windows must be asked.
    static const WinListedFacts* Listed(const Entry& e) {
        if (!e.mListed.valid || e.fautoUpdate) return nullptr;
        // Facts with snapshot 0 are not bound to a lookup snapshot. Facts stamped with a number
        // answer only while the snapshot of that number is current, so those of a lookup lapse by
        // themselves when it ends.
        if (e.mListed.snapshot != 0 && e.mListed.snapshot != FsLookupSnapshot::Current()) return nullptr;
        return &e.mListed;
    }

    // Finds the entry with a directory search, which gives existence, attributes, times, size and
    // stored name in one call. False means only that this way gave no answer, not that the path is
    // missing; lookup then asks for the attributes.
    static bool FindLookupFacts(const String& path, WinListedFacts& facts) {
        const uint64_t snapshot = FsLookupSnapshot::Current();
        // Without an open snapshot there would be nothing to limit how long the facts are
        // believed. A drive root is left out because it has no record of its own in any folder.
        if (snapshot == 0 || path.empty() || IsRootText(path)) return false;
        // The search starts at index 2 to step over the drive's colon: "C:\a.txt" passes, while
        // "C:\a.txt:s" has a second colon at index 8 and is refused.
        if (path.find(Char(':'), 2) != String::npos) return false; // a named stream
        // A wildcard would make the search succeed with the first entry that matches, and its
        // facts would be attached to a path of another name.
        if (path.find_first_of(Calls::Text("*?")) != String::npos) return false;
        FindData found;
        const win32::Handle search = Calls::FindFirst(Calls::OsPath(path), &found);
        if (search == win32::kInvalidHandleValue) return false;
        // One record is enough, so the search ends at once; the record is a copy and stays
        // readable after the close.
        win32::FindClose(search);
        facts = FactsOf(found);
        // FactsOf does not stamp a snapshot itself. This line is what separates the facts of a
        // lookup from those of a listing.
        facts.snapshot = snapshot;
        return true;
    }

    // Called first by every operation that changes the entry or its folder: later queries ask
    // Windows again.
    static void Changed(Entry& e) { e.mListed.valid = false; }

    // The facts of a found search record.
    static WinListedFacts FactsOf(const FindData& record) {
        WinListedFacts facts;
        facts.valid = true;
        facts.attributes = record.fileAttributes;
        facts.creationTime = record.creationTime;
        facts.lastAccessTime = record.lastAccessTime;
        facts.lastWriteTime = record.lastWriteTime;
        // The two 32-bit halves form one size. The high half must be widened before the shift:
        // high 1 and low 5 give 4294967301.
        facts.size = (static_cast<uint64_t>(record.fileSizeHigh) << 32) | record.fileSizeLow;
        // Only the wide entry keeps the name as stored on disk, since getNameW reads it from the
        // facts in that class alone.
        if constexpr (std::is_same_v<Char, char16_t>) facts.storedName = BoundedName(record.fileName);
        return facts;
    }

    // Ends a held listing and frees its search handle. Handle and index are reset together, so a
    // second call does nothing and getEntries cannot take an ended search for one it may continue.
    static void ForgetKept(Entry& e) {
        if (e.keptFind != win32::kInvalidHandleValue) win32::FindClose(e.keptFind);
        e.keptFind = win32::kInvalidHandleValue;
        e.keptIndex = -1;
    }

    // The Windows attributes of the entry (its listing's when they may answer);
    // kInvalidFileAttributes with the last error set.
    static uint32_t Attributes(const Entry& e) {
        if (const WinListedFacts* listed = Listed(e)) return listed->attributes;
        // A Windows call that fails need not set a code in every case. Clearing it first makes
        // sure that a code read afterwards belongs to this call and is not left from an earlier
        // one; the same step stands before most calls below.
        win32::SetLastError(0);
        return Calls::Attributes(Calls::OsPath(e.mFullPath));
    }

    // A failed query counts as "not a folder". Callers that must tell a missing path from a file
    // need a further step, as getLogicalSize has with its search.
    static bool IsFolder(const Entry& e) {
        const uint32_t word = Attributes(e);
        return word != win32::kInvalidFileAttributes && (word & win32::kFileAttributeDirectory) != 0;
    }

    // The path of `name` seen from this folder: absolute when its second character is ':'.
    static int32_t Compose(const Entry& e, const char* name, String& path) {
        // Builds the path for lookup, createChild and the source of moveEntry. The result is not
        // yet in the form for Windows; OsPath is applied at the call.
        String argument;
        if (const int32_t rc = Calls::FromArgument(name, argument)) return rc;
        // From the folder "C:\a", the name "b" gives "C:\a\b", while "D:\b" replaces the folder
        // altogether.
        if (argument.size() > 1 && argument[1] == Char(':')) {
            path = argument;
        } else {
            // The entry's path has no closing backslash, not even for a root, so exactly one is
            // added: "C:" and "b" give "C:\b".
            path = e.mFullPath;
            path += Char('\\');
            path += argument;
        }
        return Calls::Fits(path) ? kFsNoError : kFsNameTooLong;
    }

    // Turns the permission bits of createFile into the access for the handle that creates the
    // file. The handle is closed straight after, so the bits govern that opening only and are not
    // stored with the file.
    static uint32_t CreateAccess(uint32_t permissions) {
        uint32_t access = 0;
        if ((permissions & kPermissionWriteBits) != 0) access |= win32::kGenericWrite;
        if ((permissions & kPermissionReadBits) != 0) access |= win32::kGenericRead;
        return access;
    }

    // Creates the empty file at `path`: 0 or the mapped Windows error (not logged).
    static int32_t CreateEmptyFile(Entry& e, const String& path, uint32_t permissions) {
        win32::SetLastError(0);
        // Create-new makes Windows itself refuse a name that exists, even one that appeared after
        // createChild looked for it, so a file already there is not emptied. Share mode 0 keeps
        // others out until the handle is closed.
        const win32::Handle file = Calls::Open(Calls::OsPath(path), CreateAccess(permissions), 0,
                                               win32::kCreateNew, win32::kFileAttributeNormal);
        if (file == win32::kInvalidHandleValue) return e.mapOSError(win32::GetLastError(), false);
        win32::CloseHandle(file);
        return kFsNoError;
    }

    // ---- Operations

    static int32_t init(Entry& e, const String& path, BASE_VOLUME* volume, bool exists);

    // With the hold on, getEntries may leave a search open between calls. Switching it off closes
    // that search at once, so the folder is no longer held open by it.
    static void setEnumerationHold(Entry& e, bool hold) {
        e.fenumerationHold = hold;
        if (!hold) ForgetKept(e);
    }

    // Judged from the stored text alone, without asking Windows. The result is set to false before
    // guard, so the caller has a defined value when an error code is returned.
    static int32_t isRoot(Entry& e, bool* root) {
        if (root == nullptr) return e.setRetval(kFsParameterError, false);
        *root = false;
        if (const int32_t rc = e.guard()) return rc;
        *root = IsRootText(e.mFullPath);
        return kFsNoError;
    }

    // Counts the terminator: the root "C:" gives 3. The unit is the entry's own character, so the
    // wide class counts UTF-16 units.
    static int32_t getPathLength(Entry& e, uint32_t* length) {
        if (length == nullptr) return e.setRetval(kFsParameterError, false);
        *length = 0;
        if (const int32_t rc = e.guard()) return rc;
        *length = static_cast<uint32_t>(e.mFullPath.size() + 1);
        return kFsNoError;
    }

    // A path too long for the buffer is cut without an error: with capacity 4, "C:\abc" arrives as
    // "C:\" and a terminator. getName, by contrast, refuses a short buffer.
    static int32_t getPath(Entry& e, uint32_t capacity, char* buffer) {
        if (buffer == nullptr || capacity == 0) return e.setRetval(kFsParameterError, false);
        buffer[0] = '\0';
        if (const int32_t rc = e.guard()) return rc;
        const std::string path = Calls::ToNarrow(e.mFullPath);
        const std::size_t count = std::min<std::size_t>(path.size(), capacity - 1);
        std::memcpy(buffer, path.data(), count);
        buffer[count] = '\0';
        return kFsNoError;
    }

    // The last part of the path with its extension, as 8-bit text. It is cut from the stored path,
    // so the letters have the case the entry was given and not necessarily that on disk.
    static int32_t getName(Entry& e, char* buffer, uint32_t capacity) {
        if (buffer == nullptr || capacity == 0) return e.setRetval(kFsParameterError, false);
        if (const int32_t rc = e.guard()) return rc;
        std::string name;
        std::string extension;
        if (!SplitNameAndExtension(Calls::ToNarrow(e.mFullPath), name, extension)) return kFsNameTooLong;
        // One place more than the text and its terminator is required: "a.txt" has 5 characters
        // and needs a capacity of 7. getNameW keeps to the same rule.
        if (capacity < name.size() + extension.size() + 2) return kFsNameTooLong;
        win32::MakePath(buffer, capacity, nullptr, nullptr, name.c_str(), extension.c_str());
        return kFsNoError;
    }

    // Tries three sources in turn: the name kept from a listing or lookup, the record of a fresh
    // search, and last the base class. The first two give the name as stored on disk, whatever
    // case the path was written in.
    static int32_t getNameW(Entry& e, char16_t* buffer, uint32_t capacity) {
        if (buffer == nullptr || capacity == 0) return e.setRetval(kFsParameterError, false);
        if (const int32_t rc = e.guard()) return rc;
        if (e.hasVolumeFeature(kVolumeFeatureUnicodeNames)) {
            // Settled at compile time, because the 8-bit entry's facts hold no stored name;
            // without it that class would answer with an empty text.
            if constexpr (std::is_same_v<Char, char16_t>) {
                if (const WinListedFacts* listed = Listed(e)) {
                    if (capacity < listed->storedName.size() + 2) return kFsNameTooLong;
                    std::copy(listed->storedName.begin(), listed->storedName.end(), buffer);
                    buffer[listed->storedName.size()] = u'\0';
                    return kFsNoError;
                }
            }
            std::u16string searchPath;
            win32::FindDataW found;
            // A root has no record to find, and an 8-bit path may be too long to convert. Both
            // cases go on to the base class and are not errors.
            if (Calls::WideSearchPath(e.mFullPath, searchPath) && !IsRootText(e.mFullPath)) {
                // The wide search is called directly and not through Calls, so the 8-bit entry too
                // can return characters that its code page lacks.
                const win32::Handle search = win32::FindFirstFileW(searchPath.c_str(), &found);
                if (search != win32::kInvalidHandleValue) {
                    win32::FindClose(search);
                    const std::u16string name = BoundedName(found.fileName);
                    if (capacity < name.size() + 2) return kFsNameTooLong;
                    std::copy(name.begin(), name.end(), buffer);
                    buffer[name.size()] = u'\0';
                    return kFsNoError;
                }
            }
        } else {
            DebugPrintf("System does not support Unicode File Names\n");
        }
        // The class is named so that the base version runs; a plain call would be virtual and come
        // back here without end.
        return e.BASE_DIR_ENTRY::getNameW(buffer, capacity);
    }

    // Reads the attributes once and tests them here, since IsFolder would hide the difference
    // between a file and a failed query.
    static int32_t isDirectory(Entry& e, bool* directory) {
        if (directory == nullptr) return e.setRetval(kFsParameterError, false);
        *directory = false;
        if (const int32_t rc = e.guard()) return rc;
        const uint32_t word = Attributes(e);
        if (word != win32::kInvalidFileAttributes) {
            *directory = (word & win32::kFileAttributeDirectory) != 0;
            return kFsNoError;
        }
        // A path that is not there is no folder; other failures are reported.
        if (MapWindowsError(win32::GetLastError()).code == kFsFileNotFound) return kFsNoError;
        return Logged(e, "isDirectory", __LINE__);
    }

    // Any reparse point counts as a link, so junctions and mount points are included beside
    // symbolic links. A path that is not there is no link, and that is no error.
    static int32_t isLink(Entry& e, bool* link) {
        if (link == nullptr) return e.setRetval(kFsParameterError, false);
        *link = false;
        if (const int32_t rc = e.guard()) return rc;
        const uint32_t word = Attributes(e);
        if (word != win32::kInvalidFileAttributes) {
            *link = (word & win32::kFileAttributeReparsePoint) != 0;
            return kFsNoError;
        }
        if (MapWindowsError(win32::GetLastError()).code == kFsFileNotFound) return kFsNoError;
        return Logged(e, "isLink", __LINE__);
    }

    // Fills the caller's entry with the folder above this one. A drive root is its own parent, so
    // code that climbs upwards has to stop with isRoot and not wait for an error.
    static int32_t getParent(Entry& e, BASE_DIR_ENTRY* parentEntry) {
        if (const int32_t rc = e.guard()) return rc;
        Entry* parent = Same(parentEntry);
        if (parent == nullptr) return e.setRetval(kFsParameterError, false);
        String parentPath;
        if (!ParentPathOf(e.mFullPath, parentPath)) return e.setRetval(kFsNameTooLong, false);
        BASE_VOLUME* volume = e.volume;
        win32::SetLastError(0);
        if (Calls::Attributes(Calls::OsPath(parentPath)) != win32::kInvalidFileAttributes) {
            return parent->init(parentPath.c_str(), volume, true);
        }
        const uint32_t error = win32::GetLastError();
        if (error == 0) return kFsNoError;
        const int32_t mapped = MapWindowsError(error).code;
        // The parent entry is filled in even though its path is missing. init then returns
        // kFsFileNotFound, which tells the caller of the state and does not mean the entry is
        // unset.
        if (mapped == kFsFileNotFound) return parent->init(parentPath.c_str(), volume, false);
        const int32_t rc = Logged(e, "lookup", __LINE__);
        // With an empty drive or a missing volume the parent entry still receives its path, but
        // the result of init is dropped so that the caller sees the drive's error.
        if (mapped == kFsNoDiskInDrive || mapped == kFsVolumeNotFound) {
            (void)parent->init(parentPath.c_str(), volume, false);
        }
        return rc;
    }

    // Shared by the three date getters; `operation` is the name that goes into the log. Kept facts
    // answer without a Windows call.
    static int32_t getDate(Entry& e, int32_t* date, DateKind kind, const char* operation) {
        if (date == nullptr) return e.setRetval(kFsParameterError, false);
        *date = 0;
        if (const int32_t rc = e.guard()) return rc;
        if (const WinListedFacts* listed = Listed(e)) {
            *date = ToApiDate(TimeOf(*listed, kind));
            return kFsNoError;
        }
        FindData found;
        win32::SetLastError(0);
        // A search record carries all three times, so the file need not be opened and a sharing
        // conflict with another program cannot arise.
        const win32::Handle search = Calls::FindFirst(Calls::OsPath(e.mFullPath), &found);
        if (search == win32::kInvalidHandleValue) return Logged(e, operation, __LINE__);
        win32::FindClose(search);
        *date = ToApiDate(TimeOf(found, kind));
        return kFsNoError;
    }

    // Sets the given times (null: left alone) through a handle opened for writing.
    static int32_t setTimes(Entry& e, const win32::FileTime* creation, const win32::FileTime* access,
                            const win32::FileTime* write, const char* operation) {
        // Facts are dropped before the attempt, so even after a failure the next query asks
        // Windows.
        Changed(e);
        win32::SetLastError(0);
        const win32::Handle file = Calls::Open(Calls::OsPath(e.mFullPath), win32::kGenericWrite,
                                               win32::kFileShareWrite, win32::kOpenExisting, 0);
        if (file == win32::kInvalidHandleValue) return Logged(e, operation, __LINE__);
        int32_t rc = kFsNoError;
        win32::SetLastError(0);
        // The error is logged before the handle is closed, because CloseHandle could replace the
        // last error.
        if (!win32::SetFileTime(file, creation, access, write)) rc = Logged(e, operation, __LINE__);
        win32::CloseHandle(file);
        return rc;
    }

    // Exactly one of the three pointers is set, the one for `kind`; SetFileTime leaves a time
    // alone when its pointer is null. `time` has to live until setTimes returns, which it does as
    // a local here.
    static int32_t setDate(Entry& e, int32_t date, DateKind kind, const char* operation) {
        if (const int32_t rc = e.guard()) return rc;
        const win32::FileTime time = FromApiDate(date);
        return setTimes(e, kind == DateKind::Creation ? &time : nullptr,
                        kind == DateKind::Backup ? &time : nullptr,
                        kind == DateKind::Modified ? &time : nullptr, operation);
    }

    // Sets both times through a single opening of the file. The last-access time, which stands for
    // the backup date, is passed as null and so not set.
    static int32_t setDates(Entry& e, int32_t creationDate, int32_t modifiedDate) {
        if (const int32_t rc = e.guard()) return rc;
        const win32::FileTime creation = FromApiDate(creationDate);
        const win32::FileTime modified = FromApiDate(modifiedDate);
        return setTimes(e, &creation, nullptr, &modified, "setDates");
    }

    static int32_t GetAccess(Entry& e, uint32_t* access) {
        if (access == nullptr) return e.setRetval(kFsParameterError, false);
        *access = 0;
        if (const int32_t rc = e.guard()) return rc;
        const uint32_t word = Attributes(e);
        if (word == win32::kInvalidFileAttributes) return Logged(e, "GetAccess", __LINE__);
        *access = (word & win32::kFileAttributeReadonly) != 0 ? kAccessReadOnly : kAccessReadWrite;
        return kFsNoError;
    }

    static int32_t getAttributes(Entry& e, uint16_t* attributes) {
        if (attributes == nullptr) return e.setRetval(kFsParameterError, false);
        *attributes = 0;
        if (const int32_t rc = e.guard()) return rc;
        const uint32_t word = Attributes(e);
        if (word == win32::kInvalidFileAttributes) return Logged(e, "getAttributes", __LINE__);
        uint16_t bits = 0;
        // The Windows read-only attribute is shown to callers as "locked", and setAttributes maps
        // it back the same way. Other Windows attributes are not reported.
        if ((word & win32::kFileAttributeHidden) != 0) bits |= kFsAttributeHidden;
        if ((word & win32::kFileAttributeReadonly) != 0) bits |= kFsAttributeLocked;
        if ((word & win32::kFileAttributeSystem) != 0) bits |= kFsAttributeSystem;
        *attributes = bits;
        return kFsNoError;
    }

    static int32_t setAttributes(Entry& e, uint16_t attributes) {
        if (const int32_t rc = e.guard()) return rc;
        // One bit outside the settable set refuses the whole request before anything is touched,
        // so a request is not carried out in part.
        if ((attributes & ~kFsSettableAttributes) != 0) {
            e.notImplemented("setAttributes", Calls::kSource, __LINE__, __DATE__, __TIME__,
                             VolumeTypeName(e.volumeType));
            return e.setRetval(kFsNotImplemented, false);
        }
        // Must come before the attributes are read: the word is changed and written back, and one
        // taken from an old listing would undo changes made since.
        Changed(e);
        uint32_t word = Attributes(e);
        if (word == win32::kInvalidFileAttributes) return Logged(e, "setAttributes", __LINE__);
        // Each of the three bits is set or cleared, and the rest of the word is kept. A file with
        // only the archive bit (0x20), asked to be hidden and locked, goes to 0x22, then 0x23, and
        // the system bit stays clear.
        const auto apply = [&word](bool on, uint32_t bit) { word = on ? (word | bit) : (word & ~bit); };
        apply((attributes & kFsAttributeHidden) != 0, win32::kFileAttributeHidden);
        apply((attributes & kFsAttributeLocked) != 0, win32::kFileAttributeReadonly);
        apply((attributes & kFsAttributeSystem) != 0, win32::kFileAttributeSystem);
        win32::SetLastError(0);
        if (!Calls::SetAttributes(Calls::OsPath(e.mFullPath), word))
            return Logged(e, "setAttributes", __LINE__);
        return kFsNoError;
    }

    static int32_t remove(Entry& e) {
        if (const int32_t rc = e.guard()) return rc;
        Changed(e);
        ForgetKept(e); // a folder removed has no listing to continue
        const String os = Calls::OsPath(e.mFullPath);
        // Asked after the kept facts are dropped, so Windows says what is there now: folders and
        // files need different calls, and each refuses the other kind.
        const bool folder = IsFolder(e);
        win32::SetLastError(0);
        // RemoveDirectory takes only an empty folder, so a folder with contents fails here and
        // nothing below it is touched.
        if (folder ? Calls::RemoveFolder(os) : Calls::DeleteOne(os)) {
            e.fexists = false;
            return kFsNoError;
        }
        // Gone already counts as gone; any other failure leaves the entry as it was.
        if (MapWindowsError(win32::GetLastError()).code == kFsFileNotFound) e.fexists = false;
        return Logged(e, "remove", __LINE__);
    }

    static int32_t getLogicalSize(Entry& e, uint64_t* size) {
        if (size == nullptr) return e.setRetval(kFsParameterError, false);
        *size = 0;
        if (const int32_t rc = e.guard()) return rc;
        // An entry that updates itself refreshes first. Its kept facts are not used either,
        // because Listed returns null while fautoUpdate is set.
        if (e.fautoUpdate) {
            if (const int32_t rc = e.refresh()) return e.setRetval(rc, false);
        }
        // IsFolder is also false when the path cannot be queried. Such an entry goes on to the
        // search below, which fails and reports the real error.
        if (IsFolder(e)) return e.setRetval(kFsNotAFile, false);
        if (const WinListedFacts* listed = Listed(e)) {
            *size = listed->size;
            return kFsNoError;
        }
        FindData found;
        win32::SetLastError(0);
        const win32::Handle search = Calls::FindFirst(Calls::OsPath(e.mFullPath), &found);
        if (search == win32::kInvalidHandleValue) return Logged(e, "getLogicalSize", __LINE__);
        win32::FindClose(search);
        *size = (static_cast<uint64_t>(found.fileSizeHigh) << 32) | found.fileSizeLow;
        return kFsNoError;
    }

    static int32_t setLogicalSize(Entry& e, uint64_t size) {
        if (const int32_t rc = e.guard()) return rc;
        Changed(e);
        if (e.fautoUpdate) {
            if (const int32_t rc = e.refresh()) return e.setRetval(rc, false);
        }
        // The channel holds the entry while it lives; this reference keeps an entry that nobody
        // counts (a temporary) from being destroyed with the channel.
        e.addReference();
        // The size is changed through a channel opened for this purpose, so the rules of open
        // apply: a file that cannot be opened for reading and writing keeps its size.
        BASE_FILE_CHANNEL* channel = nullptr;
        int32_t rc = e.open(kSetSizeOpenFlags, &channel, nullptr);
        if (rc == kFsNoError && channel != nullptr) {
            // Pairs with FsReleaseObject below, which gives the count back once the end of file
            // has been set.
            channel->addReference();
            rc = channel->setEof(size);
            FsReleaseObject(channel);
        }
        // Last on purpose: the channel refers to the entry, so the count taken above may go only
        // after the channel is released. It is reached on success and on failure.
        e.release();
        return rc;
    }

    static int32_t open(Entry& e, uint32_t mode, BASE_FILE_CHANNEL** channel, uint32_t* granted) {
        // Both outputs are cleared before the checks, so a caller that gets an error does not see
        // a stale channel or grant.
        if (granted != nullptr) *granted = 0;
        if (channel == nullptr) return e.setRetval(kFsParameterError, false);
        *channel = nullptr;
        if (const int32_t rc = e.guard()) return rc;
        // A channel may write, resize or stamp the file at any time from now on.
        Changed(e);
        // No flags at all is reported as denied access, an unknown flag as a wrong parameter.
        if (mode == 0) return e.setRetval(kFsAccessDenied, false);
        if ((mode & ~kWinOpenKnownFlags) != 0) return e.setRetval(kFsParameterError, false);

        uint32_t access = 0;
        if ((mode & (kWinOpenRead | kWinOpenReadExclusive)) != 0) access |= win32::kGenericRead;
        if ((mode & (kWinOpenWrite | kWinOpenWriteExclusive)) != 0) access |= win32::kGenericWrite;
        // One exclusive flag closes the file to all other openers, for reading as well as writing.
        // Plain read with exclusive write, for instance, gives read and write access with share
        // mode 0.
        const uint32_t share = (mode & (kWinOpenReadExclusive | kWinOpenWriteExclusive)) != 0
                                   ? 0
                                   : (win32::kFileShareRead | win32::kFileShareWrite);
        String path = Calls::OsPath(e.mFullPath);
        // The resource part is a named stream of the same file, so its name is appended to the
        // finished path. The data part is opened by the path alone.
        if ((mode & kWinOpenResourceFork) != 0) path += Calls::Text(kResourceForkStream);
        uint32_t flags = win32::kFileAttributeNormal | win32::kFileFlagRandomAccess;
        // Overlapped access is asked for only where the volume runs on Windows NT. Elsewhere the
        // flag is left out and the opening goes on, yet `granted` repeats the requested mode
        // unchanged.
        if ((mode & kWinOpenAsync) != 0 && VolumeRunsOnWindowsNT(e.volume))
            flags |= win32::kFileFlagOverlapped;
        // Without buffering, Windows expects offsets, lengths and buffers aligned to the sector
        // size, so users of a write-through channel must keep to that.
        if ((mode & kWinOpenWriteThrough) != 0)
            flags |= win32::kFileFlagWriteThrough | win32::kFileFlagNoBuffering;

        // A resource part opened for writing is made when the file has none yet, so that copying a file
        // with a resource part reaches a destination without one; everything else must exist.
        const bool makeResource = (mode & kWinOpenResourceFork) != 0 && (access & win32::kGenericWrite) != 0;
        win32::SetLastError(0);
        const win32::Handle file =
            Calls::Open(path, access, share, makeResource ? win32::kOpenAlways : win32::kOpenExisting, flags);
        if (file == win32::kInvalidHandleValue) {
            if (win32::GetLastError() == 0) return kFsNoError;
            return Logged(e, "open", __LINE__);
        }
        auto* made = new (std::nothrow) typename Calls::Channel(file, e.volume, mode, &e);
        // The handle is passed on only by way of the channel; when none could be made it has to be
        // closed here or it would stay open.
        if (made == nullptr) {
            win32::CloseHandle(file);
            return e.setRetval(kFsOutOfMemory, false);
        }
        *channel = made;
        if (granted != nullptr) *granted = mode;
        return kFsNoError;
    }

    // Counts by walking the whole folder, one level deep, so the cost grows with the number of
    // entries. Kept facts and a held listing play no part, and the held listing is not disturbed.
    static int32_t countEntries(Entry& e, uint32_t* count, bool filesOnly) {
        if (count == nullptr) return e.setRetval(kFsParameterError, false);
        *count = 0;
        if (const int32_t rc = e.guard()) return rc;
        if (!IsFolder(e)) return e.setRetval(kFsNotADirectory, false);
        FindData found;
        const win32::Handle search =
            Calls::FindFirst(Calls::OsPath(e.mFullPath + Calls::Text("\\*")), &found);
        if (search == win32::kInvalidHandleValue) return kFsNoError;
        uint32_t counted = 0;
        do {
            // In this loop `continue` jumps to the condition, so the next record is still fetched
            // for an entry that is passed over.
            if (IsDots(BoundedName(found.fileName))) continue;
            if (filesOnly && (found.fileAttributes & win32::kFileAttributeDirectory) != 0) continue;
            ++counted;
        } while (Calls::FindNext(search, &found));
        // Read before FindClose, which could replace it. Only "no more files" is the normal end;
        // after any other code the partial count is thrown away and the caller keeps 0.
        const uint32_t error = win32::GetLastError();
        win32::FindClose(search);
        if (error != win32::kErrorNoMoreFiles) return e.mapOSError(error, false);
        *count = counted;
        return kFsNoError;
    }

    // A search over the folder that steps over "." and ".." wherever they come.
    struct Cursor {
        // There is no destructor that closes the handle: every way out of getEntries must either
        // call close or hand the search over to the entry.
        win32::Handle search = win32::kInvalidHandleValue;
        FindData record;
        bool hasRecord = false;
        uint32_t error = 0; // the failure of the last step, when !hasRecord

        void skipDots() {
            while (hasRecord && IsDots(BoundedName(record.fileName))) step();
        }
        void step() {
            // Cleared so that `error` describes this step alone. getEntries treats a code of 0
            // like the end of the listing.
            win32::SetLastError(0);
            hasRecord = Calls::FindNext(search, &record);
            if (!hasRecord) error = win32::GetLastError();
        }
        void next() {
            step();
            skipDots();
        }
        // Leaves `error` untouched, since getEntries reads it after closing. A second call does
        // nothing, because the handle has been reset.
        void close() {
            if (search != win32::kInvalidHandleValue) win32::FindClose(search);
            search = win32::kInvalidHandleValue;
            hasRecord = false;
        }
    };

    // "Error getting entries : (<code>) <system text>" and an end of line, on standard output.
    static void PrintEntriesError(uint32_t error) {
        // Zeroed so that the line still prints, with an empty text, when the system has no message
        // for the code.
        char text[512] = {};
        win32::FormatMessageA(win32::kFormatMessageFromSystem | win32::kFormatMessageIgnoreInserts, nullptr,
                              error, 0, text, sizeof text, nullptr);
        DebugPrintf("Error getting entries : (%u) %s\n", error, text);
    }

    // `count` goes in as the number wanted and comes out as the number filled; fewer than wanted,
    // or 0, means that the listing has ended. `entries` points to entries made by the caller, and
    // each is initialised anew for a child.
    static int32_t getEntries(Entry& e, int32_t start, int32_t* count, BASE_DIR_ENTRY* const* entries) {
        if (count == nullptr) return e.setRetval(kFsParameterError, false);
        if (const int32_t rc = e.guard()) return rc;
        // A kept search continues the listing of the folder it was started on (init and a new start
        // end it); any other call asks whether the entry is a folder. Callers that take one entry
        // per call (FsHandle::getEntries) thus ask Windows once per folder, not once per entry.
        const bool continues =
            e.keptFind != win32::kInvalidHandleValue && e.keptIndex >= 0 && start == e.keptIndex + 1;
        if (!continues && !IsFolder(e)) return e.setRetval(kFsNotADirectory, false);
        // Read now because the same variable is overwritten with the result.
        const int32_t wanted = *count;

        Cursor cursor;
        if (continues) {
            // The kept search stands at the entry after the last one returned, which is `start`.
            cursor.search = e.keptFind;
            cursor.record = e.keptRecord;
            cursor.hasRecord = true;
            // The search now belongs to the cursor. Without this reset, an error below would close
            // the handle through the cursor and leave the entry holding a dead one, to be closed a
            // second time.
            e.keptFind = win32::kInvalidHandleValue;
            e.keptIndex = -1;
        } else {
            // The call does not continue the kept search, so that one is closed before another
            // takes its place.
            ForgetKept(e);
            win32::SetLastError(0);
            cursor.search = Calls::FindFirst(Calls::OsPath(e.mFullPath + Calls::Text("\\*")), &cursor.record);
            if (cursor.search == win32::kInvalidHandleValue) return kFsNotADirectory;
            cursor.hasRecord = true;
            // The first record is usually "."; a drive root has no such records. Skipping them
            // here makes index 0 the first real entry in both cases.
            cursor.skipDots();
            if (!cursor.hasRecord && cursor.error != win32::kErrorNoMoreFiles) {
                cursor.close();
                return e.mapOSError(cursor.error, false);
            }
            // Windows cannot start a search at an index, so earlier entries are read and dropped.
            // With entries a, b, c and start 2, two steps leave the cursor on c.
            for (int32_t skipped = 0; skipped < start; ++skipped) {
                if (cursor.hasRecord) cursor.next();
                if (cursor.hasRecord) continue;
                cursor.close();
                // A start beyond the last entry is the normal end of a listing taken step by step,
                // so it gives count 0 and no error.
                if (cursor.error == win32::kErrorNoMoreFiles || cursor.error == 0) {
                    *count = 0;
                    return kFsNoError;
                }
                PrintEntriesError(cursor.error);
                return e.mapOSError(cursor.error, false);
            }
        }

        if (entries == nullptr) {
            cursor.close();
            return e.setRetval(kFsParameterError, false);
        }
        int32_t filled = 0;
        while (filled < wanted) {
            if (!cursor.hasRecord) {
                if (cursor.error == win32::kErrorNoMoreFiles || cursor.error == 0) break;
                cursor.close();
                // Children filled so far stay initialised, but `count` is not updated, so after an
                // error the caller must not take it as a number of results.
                return e.mapOSError(cursor.error, false);
            }
            Entry* child = Same(entries[filled]);
            if (child == nullptr) {
                cursor.close();
                return e.setRetval(kFsParameterError, false);
            }
            String childPath = e.mFullPath;
            childPath += Char('\\');
            childPath += BoundedName(cursor.record.fileName);
            (void)child->init(childPath.c_str(), e.volume, true);
            // Has to follow init, which marks the facts invalid. Queries on the child are then
            // answered from this record, without a Windows call for each, until the child is
            // changed or told to update itself.
            child->mListed = FactsOf(cursor.record);
            ++filled;
            // Moves on after each child, so when the loop ends the cursor stands on the first
            // entry not yet returned. Holding the search relies on that.
            cursor.next();
        }

        // Kept only when there is a next record to resume from and at least one entry was
        // returned; otherwise the search is closed now.
        if (e.fenumerationHold && cursor.hasRecord && filled > 0) {
            e.keptFind = cursor.search;
            e.keptRecord = cursor.record;
            // The index of the last entry returned. After start 4 with one entry filled it is 4,
            // so only a call with start 5 continues the search.
            e.keptIndex = start + filled - 1;
        } else {
            cursor.close();
        }
        *count = filled;
        return kFsNoError;
    }

    // The sub-folder or empty file `name` of this folder, then its lookup into `child`.
    static int32_t createChild(Entry& e, const char* name, BASE_DIR_ENTRY* child, uint32_t lookupFlags,
                               bool folder, uint32_t permissions) {
        if (const int32_t rc = e.guard()) return rc;
        Changed(e); // the folder's last-write time moves
        if (!IsFolder(e)) return e.setRetval(kFsNotADirectory, false);
        if (name == nullptr || name[0] == '\0') return e.setRetval(kFsParameterError, false);
        if (Same(child) == nullptr) return e.setRetval(kFsParameterError, false);
        // A throwaway entry for the question whether the name is taken, so that the caller's
        // `child` stays as it was if nothing is created.
        Entry probe;
        const int32_t found = e.lookup(name, &probe, 0);
        if (found == kFsNoError) return e.setRetval(kFsNameExists, false);
        // Only "not found" allows the creation; another failure, such as a missing drive, goes
        // back to the caller unchanged.
        if (found != kFsFileNotFound) return found;
        String path;
        if (const int32_t rc = Compose(e, name, path)) return e.setRetval(rc, false);
        if (folder) {
            win32::SetLastError(0);
            if (!Calls::CreateFolder(Calls::OsPath(path))) return Logged(e, "createDirectory", __LINE__);
        } else if (const int32_t rc = CreateEmptyFile(e, path, permissions)) {
            return rc;
        }
        // Looks the name up again so that `child` shows what is now on disk. An error from this
        // step comes after the creation, which is not undone.
        return e.lookup(name, child, lookupFlags);
    }

    // Creates the folder at the entry's own path, as needed after a lookup that found nothing:
    // that lookup has already stored the path and marked the entry as not existing.
    static int32_t createDirectorySelf(Entry& e) {
        Changed(e);
        win32::SetLastError(0);
        if (!Calls::CreateFolder(Calls::SelfFolderPath(e.mFullPath)))
            return Logged(e, "createDirectory", __LINE__);
        e.fexists = true;
        return kFsNoError;
    }

    static int32_t createFileSelf(Entry& e, uint32_t permissions) {
        Changed(e);
        if (const int32_t rc = CreateEmptyFile(e, e.mFullPath, permissions)) return rc;
        // Set only after success, so a failed creation leaves the entry marked as before.
        e.fexists = true;
        return kFsNoError;
    }

    // Moves or renames a child of this folder. A null `newName` keeps the name, and a null
    // destination means this same folder, so giving only a new name is a rename.
    static int32_t moveEntry(Entry& e, const char* childName, BASE_DIR_ENTRY* destinationEntry,
                             const char* newName, uint32_t flags) {
        if (const int32_t rc = e.guard()) return rc;
        Changed(e); // the folder's last-write time moves
        if (!IsFolder(e)) return e.setRetval(kFsNotADirectory, false);
        if (childName == nullptr || childName[0] == '\0') return e.setRetval(kFsParameterError, false);
        if (newName == nullptr) newName = childName;
        if (newName[0] == '\0') return e.setRetval(kFsParameterError, false);
        Entry* destination = destinationEntry != nullptr ? Same(destinationEntry) : &e;
        if (destination == nullptr) return e.setRetval(kFsParameterError, false);

        String from;
        String to;
        if (const int32_t rc = Compose(e, childName, from)) return e.setRetval(rc, false);
        String newArgument;
        // The new name is always appended to the destination's path, while `childName` goes
        // through Compose and may be absolute.
        if (const int32_t rc = Calls::FromArgument(newName, newArgument)) return e.setRetval(rc, false);
        to = destination->mFullPath;
        to += Char('\\');
        to += newArgument;
        if (!Calls::Fits(to)) return e.setRetval(kFsNameTooLong, false);

        // No copying across volumes; replacing only when asked.
        const uint32_t moveFlags =
            (flags & kFsMoveReplaceExisting) != 0 ? win32::kMoveFileReplaceExisting : 0;
        win32::SetLastError(0);
        if (!Calls::Move(Calls::OsPath(from), Calls::OsPath(to), moveFlags))
            return Logged(e, "moveEntry", __LINE__);
        // From here on the destination entry stands for the moved item and no longer for its
        // folder. Without a destination argument that is this entry itself, so a caller that goes
        // on using the folder must set it up again.
        return destination->init(to.c_str(), destination->volume, true);
    }

    // Fills `target` for the named child whether or not it exists. A missing child gives
    // kFsFileNotFound with path and volume set, so the same entry can then be created.
    static int32_t lookup(Entry& e, const char* name, BASE_DIR_ENTRY* target) {
        if (const int32_t rc = e.guard()) return rc;
        if (name == nullptr || name[0] == '\0') return kFsFileNotFound;
        Entry* entry = Same(target);
        if (entry == nullptr) return e.setRetval(kFsParameterError, false);
        String path;
        if (const int32_t rc = Compose(e, name, path)) return e.setRetval(rc, false);
        BASE_VOLUME* volume = e.volume;
        // Inside a lookup snapshot, one search settles existence and supplies the facts for later
        // queries on the entry. Otherwise only the attributes are asked for, and no facts are
        // kept.
        if (WinListedFacts facts; FindLookupFacts(path, facts)) {
            const int32_t rc = entry->init(path.c_str(), volume, true);
            // Stored after init, which would have marked them invalid.
            entry->mListed = facts;
            return rc;
        }
        win32::SetLastError(0);
        if (Calls::Attributes(Calls::OsPath(path)) != win32::kInvalidFileAttributes) {
            return entry->init(path.c_str(), volume, true);
        }
        const uint32_t error = win32::GetLastError();
        if (error == 0) return kFsNoError;
        if (MapWindowsError(error).code == kFsFileNotFound) return entry->init(path.c_str(), volume, false);
        return Logged(e, "lookup", __LINE__);
    }

    static int32_t copyInfo(Entry& e, BASE_DIR_ENTRY* source) {
        if (const int32_t rc = e.guard()) return rc;
        if (source == nullptr) return e.setRetval(kFsParameterError, false);
        if (const int32_t rc = source->checkInit()) return e.setRetval(rc, false);
        int32_t modified = 0;
        int32_t creation = 0;
        int32_t backup = 0;
        // All three dates are read before the first one is written, so a source that cannot be
        // read leaves this entry unchanged.
        if (const int32_t rc = source->getModifiedDate(&modified)) return e.setRetval(rc, false);
        if (const int32_t rc = source->getCreationDate(&creation)) return e.setRetval(rc, false);
        if (const int32_t rc = source->getBackupDate(&backup)) return e.setRetval(rc, false);
        if (const int32_t rc = e.setDates(creation, modified, backup)) return e.setRetval(rc, false);
        // Finder information is copied only when both volumes have it; if either lacks it, the
        // step is skipped without an error.
        if (e.hasVolumeFeature(kVolumeFeatureFinderInfo) &&
            source->hasVolumeFeature(kVolumeFeatureFinderInfo)) {
            uint8_t finder[kFinderInfoBytes] = {};
            uint8_t extended[kExtendedFinderInfoBytes] = {};
            if (const int32_t rc = source->getFinderInfo(finder, extended)) return e.setRetval(rc, false);
            if (const int32_t rc = e.setFinderInfo(finder, extended)) return e.setRetval(rc, false);
        }
        uint16_t attributes = 0;
        if (const int32_t rc = source->getAttributes(&attributes)) return e.setRetval(rc, false);
        // Attributes come last: once a file is read-only, Windows refuses to open it for writing,
        // and setDates has to do just that. Earlier steps are not undone if this one fails.
        if (const int32_t rc = e.setAttributes(attributes)) return e.setRetval(rc, false);
        return kFsNoError;
    }

    static int32_t dump(Entry& e, int32_t indent, bool recurse) {
        // The base part is printed first, and the class is named so that this does not call the
        // override again.
        if (const int32_t rc = e.BASE_DIR_ENTRY::dump(indent, recurse)) return rc;
        const FsDumpIndent pad(indent);
        DebugPrintf(Calls::kTitle, pad.text());
        DebugPrintf("%s   mFullPath: %s\n", pad.text(), Calls::ToNarrow(e.mFullPath).c_str());
        return kFsNoError;
    }
};

template <>
int32_t WinEntryOps<WIN98_DIR_ENTRY>::init(WIN98_DIR_ENTRY& e, const std::string& given, BASE_VOLUME* volume,
                                           bool exists) {
    // Volume and existence are set before the path is checked. After a failure below they are
    // already new while mFullPath still has its former value, so the entry should not be used
    // until an init succeeds.
    e.SetVolume(volume);
    e.fexists = exists;
    Changed(e);
    // A bare drive "X:" would name that drive's current folder: it stands for its root.
    const std::string path = AddRootBackslash(RemoveTrailingBackslash(given));
    char absolute[kNarrowPathLimit] = {};
    win32::SetLastError(0);
    // Makes the path absolute and resolves "." and ".." against the current folder, so later calls
    // do not change meaning when the current folder does.
    const uint32_t length = win32::GetFullPathNameA(path.c_str(), kNarrowPathLimit, absolute, nullptr);
    if (length == 0) {
        const int32_t rc = Logged(e, "init", __LINE__);
        // A length of 0 must not pass for success, even if no Windows error was recorded; a
        // parameter error is returned then.
        return rc != kFsNoError ? rc : e.setRetval(kFsParameterError, false);
    }
    // On success the length excludes the terminator; when the buffer is too small, it is the size
    // needed. Both fall under one test, because a text that fits has a length below the limit.
    if (length >= kNarrowPathLimit) return e.setRetval(kFsNameTooLong, false);
    // The stored form has no closing backslash, even for a root: "C:\a\" becomes "C:\a" and "C:\"
    // becomes "C:". Compose and getEntries add their own backslash on that basis.
    e.mFullPath = RemoveRootBackslash(RemoveTrailingBackslash(absolute));
    // The held search belongs to the former folder; continued under the new path, it would return
    // children with the wrong parent.
    ForgetKept(e);
    // kFsFileNotFound only repeats what the caller said about the path. The entry is fully set up
    // either way, which is why several callers ignore or pass on this result.
    return exists ? kFsNoError : kFsFileNotFound;
}

template <>
int32_t WinEntryOps<NTFS_DIR_ENTRY>::init(NTFS_DIR_ENTRY& e, const std::u16string& given, BASE_VOLUME* volume,
                                          bool exists) {
    e.SetVolume(volume);
    e.fexists = exists;
    Changed(e);
    // The path is stored without being made absolute. Windows takes a path with the "\\?\" prefix
    // literally and does not resolve "." or "..", so callers must give a complete path with
    // backslashes.
    e.mFullPath = RemoveRootBackslashW(RemoveTrailingBackslashW(given));
    ForgetKept(e);
    return exists ? kFsNoError : kFsFileNotFound;
}

// Makes the search of the shared operations available outside this class template; the type of the
// path selects the 8-bit or the wide calls.
bool FindLookupFacts(const std::string& path, WinListedFacts& facts) {
    return WinEntryOps<WIN98_DIR_ENTRY>::FindLookupFacts(path, facts);
}

bool FindLookupFacts(const std::u16string& path, WinListedFacts& facts) {
    return WinEntryOps<NTFS_DIR_ENTRY>::FindLookupFacts(path, facts);
}

// ---- WIN98_DIR_ENTRY

using Win98Ops = WinEntryOps<WIN98_DIR_ENTRY>;

WIN98_DIR_ENTRY::WIN98_DIR_ENTRY() : BASE_DIR_ENTRY(kVolumeTypeWin98) {}

// An entry destroyed in the middle of a held listing still owns its search handle, which nothing
// else would close.
WIN98_DIR_ENTRY::~WIN98_DIR_ENTRY() {
    Win98Ops::ForgetKept(*this);
}

int32_t WIN98_DIR_ENTRY::init(const char* path, BASE_VOLUME* newVolume, bool exists) {
    // Checked here because the shared init takes a string object, and building one from a null
    // pointer is undefined.
    if (path == nullptr) return setRetval(kFsParameterError, false);
    return Win98Ops::init(*this, path, newVolume, exists);
}

void WIN98_DIR_ENTRY::setEnumerationHold(bool hold) {
    Win98Ops::setEnumerationHold(*this, hold);
}
int32_t WIN98_DIR_ENTRY::isRoot(bool* root) {
    return Win98Ops::isRoot(*this, root);
}
int32_t WIN98_DIR_ENTRY::getPathLength(uint32_t* length) {
    return Win98Ops::getPathLength(*this, length);
}
int32_t WIN98_DIR_ENTRY::getPath(uint32_t capacity, char* buffer) {
    return Win98Ops::getPath(*this, capacity, buffer);
}
int32_t WIN98_DIR_ENTRY::getName(char* buffer, uint32_t capacity) {
    return Win98Ops::getName(*this, buffer, capacity);
}
int32_t WIN98_DIR_ENTRY::getNameW(char16_t* buffer, uint32_t capacity) {
    return Win98Ops::getNameW(*this, buffer, capacity);
}
int32_t WIN98_DIR_ENTRY::isDirectory(bool* directory) {
    return Win98Ops::isDirectory(*this, directory);
}
int32_t WIN98_DIR_ENTRY::isLink(bool* link) {
    return Win98Ops::isLink(*this, link);
}
int32_t WIN98_DIR_ENTRY::getParent(BASE_DIR_ENTRY* parent) {
    return Win98Ops::getParent(*this, parent);
}
int32_t WIN98_DIR_ENTRY::getCreationDate(int32_t* date) {
    return Win98Ops::getDate(*this, date, DateKind::Creation, "getCreationDate");
}
int32_t WIN98_DIR_ENTRY::setCreationDate(int32_t date) {
    return Win98Ops::setDate(*this, date, DateKind::Creation, "setCreationDate");
}
int32_t WIN98_DIR_ENTRY::getBackupDate(int32_t* date) {
    return Win98Ops::getDate(*this, date, DateKind::Backup, "getBackupDate");
}
int32_t WIN98_DIR_ENTRY::setBackupDate(int32_t date) {
    return Win98Ops::setDate(*this, date, DateKind::Backup, "setBackupDate");
}
int32_t WIN98_DIR_ENTRY::getModifiedDate(int32_t* date) {
    return Win98Ops::getDate(*this, date, DateKind::Modified, "getModifiedDate");
}
int32_t WIN98_DIR_ENTRY::setModifiedDate(int32_t date) {
    return Win98Ops::setDate(*this, date, DateKind::Modified, "setModifiedDate");
}
// The third date, the backup date, is accepted and ignored. copyInfo passes one, so copying leaves
// the target's backup date unset by this call.
int32_t WIN98_DIR_ENTRY::setDates(int32_t creation, int32_t modified, int32_t) {
    return Win98Ops::setDates(*this, creation, modified);
}
int32_t WIN98_DIR_ENTRY::GetAccess(uint32_t* accessOut) {
    return Win98Ops::GetAccess(*this, accessOut);
}
// Changes nothing on disk: the access word is ignored, and only the state check of the entry
// decides the result. Read-only is set through setAttributes.
int32_t WIN98_DIR_ENTRY::setAccess(uint32_t) {
    return guard();
}
int32_t WIN98_DIR_ENTRY::getAttributes(uint16_t* word) {
    return Win98Ops::getAttributes(*this, word);
}
int32_t WIN98_DIR_ENTRY::setAttributes(uint16_t word) {
    return Win98Ops::setAttributes(*this, word);
}
int32_t WIN98_DIR_ENTRY::remove() {
    return Win98Ops::remove(*this);
}
int32_t WIN98_DIR_ENTRY::getLogicalSize(uint64_t* size) {
    return Win98Ops::getLogicalSize(*this, size);
}
int32_t WIN98_DIR_ENTRY::setLogicalSize(uint64_t size) {
    return Win98Ops::setLogicalSize(*this, size);
}
int32_t WIN98_DIR_ENTRY::open(uint32_t mode, BASE_FILE_CHANNEL** channel, uint32_t* granted) {
    return Win98Ops::open(*this, mode, channel, granted);
}
int32_t WIN98_DIR_ENTRY::getEntryCount(uint32_t* count) {
    return Win98Ops::countEntries(*this, count, false);
}
int32_t WIN98_DIR_ENTRY::getFileCount(uint32_t* count) {
    return Win98Ops::countEntries(*this, count, true);
}
// The name is ignored: this form creates the folder at the entry's own path. The overload with a
// child entry creates a folder inside this one.
int32_t WIN98_DIR_ENTRY::createDirectory(const char*) {
    return Win98Ops::createDirectorySelf(*this);
}
int32_t WIN98_DIR_ENTRY::createDirectory(const char* childName, int32_t, BASE_DIR_ENTRY* child,
                                         uint32_t lookupFlags) {
    return Win98Ops::createChild(*this, childName, child, lookupFlags, true, 0);
}
int32_t WIN98_DIR_ENTRY::createFile(uint32_t permissions) {
    return Win98Ops::createFileSelf(*this, permissions);
}
int32_t WIN98_DIR_ENTRY::createFile(const char* childName, uint32_t permissions, BASE_DIR_ENTRY* child,
                                    uint32_t lookupFlags) {
    return Win98Ops::createChild(*this, childName, child, lookupFlags, false, permissions);
}
// The second parameter, an entry, is not used; the source is found by `childName` within this
// folder.
int32_t WIN98_DIR_ENTRY::moveEntry(const char* childName, BASE_DIR_ENTRY*, BASE_DIR_ENTRY* destination,
                                   const char* newName, uint32_t flags) {
    return Win98Ops::moveEntry(*this, childName, destination, newName, flags);
}
// The flags are accepted for the common interface and have no effect here, so createChild may pass
// on whatever its caller gave.
int32_t WIN98_DIR_ENTRY::lookup(const char* childName, BASE_DIR_ENTRY* entry, uint32_t) {
    return Win98Ops::lookup(*this, childName, entry);
}
int32_t WIN98_DIR_ENTRY::copyInfo(BASE_DIR_ENTRY* source) {
    return Win98Ops::copyInfo(*this, source);
}
int32_t WIN98_DIR_ENTRY::getEntries(int32_t index, int32_t* count, BASE_DIR_ENTRY* const* entries) {
    return Win98Ops::getEntries(*this, index, count, entries);
}
int32_t WIN98_DIR_ENTRY::dump(int32_t indent, bool recurse) {
    return Win98Ops::dump(*this, indent, recurse);
}

// ---- NTFS_DIR_ENTRY

using NtfsOps = WinEntryOps<NTFS_DIR_ENTRY>;

NTFS_DIR_ENTRY::NTFS_DIR_ENTRY() : BASE_DIR_ENTRY(kVolumeTypeNtfs) {}

// Closes a search still held by setEnumerationHold and getEntries, as in the 8-bit class.
NTFS_DIR_ENTRY::~NTFS_DIR_ENTRY() {
    NtfsOps::ForgetKept(*this);
}

// Takes UTF-16, unlike lookup and the create functions of this class, whose names are 8-bit text
// of the ANSI code page.
int32_t NTFS_DIR_ENTRY::init(const char16_t* path, BASE_VOLUME* newVolume, bool exists) {
    if (path == nullptr) return setRetval(kFsParameterError, false);
    return NtfsOps::init(*this, path, newVolume, exists);
}

// The path with the "\\?\" prefix, in the form the Windows calls of this class receive: "C:" gives
// "\\?\C:\". It is built anew on each call from the stored path, which has no prefix.
std::u16string NTFS_DIR_ENTRY::longPath() const {
    return WinCalls<NTFS_DIR_ENTRY>::OsPath(mFullPath);
}

void NTFS_DIR_ENTRY::setEnumerationHold(bool hold) {
    NtfsOps::setEnumerationHold(*this, hold);
}
int32_t NTFS_DIR_ENTRY::isRoot(bool* root) {
    return NtfsOps::isRoot(*this, root);
}
int32_t NTFS_DIR_ENTRY::getPathLength(uint32_t* length) {
    return NtfsOps::getPathLength(*this, length);
}
int32_t NTFS_DIR_ENTRY::getPath(uint32_t capacity, char* buffer) {
    return NtfsOps::getPath(*this, capacity, buffer);
}
int32_t NTFS_DIR_ENTRY::getName(char* buffer, uint32_t capacity) {
    return NtfsOps::getName(*this, buffer, capacity);
}
int32_t NTFS_DIR_ENTRY::getNameW(char16_t* buffer, uint32_t capacity) {
    return NtfsOps::getNameW(*this, buffer, capacity);
}
int32_t NTFS_DIR_ENTRY::isDirectory(bool* directory) {
    return NtfsOps::isDirectory(*this, directory);
}
int32_t NTFS_DIR_ENTRY::isLink(bool* link) {
    return NtfsOps::isLink(*this, link);
}
int32_t NTFS_DIR_ENTRY::getParent(BASE_DIR_ENTRY* parent) {
    return NtfsOps::getParent(*this, parent);
}
int32_t NTFS_DIR_ENTRY::getCreationDate(int32_t* date) {
    return NtfsOps::getDate(*this, date, DateKind::Creation, "getCreationDate");
}
int32_t NTFS_DIR_ENTRY::setCreationDate(int32_t date) {
    return NtfsOps::setDate(*this, date, DateKind::Creation, "setCreationDate");
}
int32_t NTFS_DIR_ENTRY::getBackupDate(int32_t* date) {
    return NtfsOps::getDate(*this, date, DateKind::Backup, "getBackupDate");
}
int32_t NTFS_DIR_ENTRY::setBackupDate(int32_t date) {
    return NtfsOps::setDate(*this, date, DateKind::Backup, "setBackupDate");
}
int32_t NTFS_DIR_ENTRY::getModifiedDate(int32_t* date) {
    return NtfsOps::getDate(*this, date, DateKind::Modified, "getModifiedDate");
}
int32_t NTFS_DIR_ENTRY::setModifiedDate(int32_t date) {
    return NtfsOps::setDate(*this, date, DateKind::Modified, "setModifiedDate");
}
// As in the 8-bit class, the unnamed third date is dropped; setBackupDate is the call that writes
// the last-access time.
int32_t NTFS_DIR_ENTRY::setDates(int32_t creation, int32_t modified, int32_t) {
    return NtfsOps::setDates(*this, creation, modified);
}
int32_t NTFS_DIR_ENTRY::GetAccess(uint32_t* accessOut) {
    return NtfsOps::GetAccess(*this, accessOut);
}
// Succeeds on a usable entry without applying the requested access, so a caller cannot conclude
// from success that permissions changed.
int32_t NTFS_DIR_ENTRY::setAccess(uint32_t) {
    return guard();
}
int32_t NTFS_DIR_ENTRY::getAttributes(uint16_t* word) {
    return NtfsOps::getAttributes(*this, word);
}
int32_t NTFS_DIR_ENTRY::setAttributes(uint16_t word) {
    return NtfsOps::setAttributes(*this, word);
}
int32_t NTFS_DIR_ENTRY::remove() {
    return NtfsOps::remove(*this);
}
int32_t NTFS_DIR_ENTRY::getLogicalSize(uint64_t* size) {
    return NtfsOps::getLogicalSize(*this, size);
}
int32_t NTFS_DIR_ENTRY::setLogicalSize(uint64_t size) {
    return NtfsOps::setLogicalSize(*this, size);
}
int32_t NTFS_DIR_ENTRY::open(uint32_t mode, BASE_FILE_CHANNEL** channel, uint32_t* granted) {
    return NtfsOps::open(*this, mode, channel, granted);
}
int32_t NTFS_DIR_ENTRY::getEntryCount(uint32_t* count) {
    return NtfsOps::countEntries(*this, count, false);
}
// Counts whatever lacks the directory attribute, while getEntryCount includes sub-folders as well.
int32_t NTFS_DIR_ENTRY::getFileCount(uint32_t* count) {
    return NtfsOps::countEntries(*this, count, true);
}
// Acts on the entry's own path whatever name is passed, and marks the entry as existing on
// success.
int32_t NTFS_DIR_ENTRY::createDirectory(const char*) {
    return NtfsOps::createDirectorySelf(*this);
}
int32_t NTFS_DIR_ENTRY::createDirectory(const char* childName, int32_t, BASE_DIR_ENTRY* child,
                                        uint32_t lookupFlags) {
    return NtfsOps::createChild(*this, childName, child, lookupFlags, true, 0);
}
int32_t NTFS_DIR_ENTRY::createFile(uint32_t permissions) {
    return NtfsOps::createFileSelf(*this, permissions);
}
int32_t NTFS_DIR_ENTRY::createFile(const char* childName, uint32_t permissions, BASE_DIR_ENTRY* child,
                                   uint32_t lookupFlags) {
    return NtfsOps::createChild(*this, childName, child, lookupFlags, false, permissions);
}
// `destination` must be a wide entry too, or null for this folder; an entry of the other class is
// refused with a parameter error.
int32_t NTFS_DIR_ENTRY::moveEntry(const char* childName, BASE_DIR_ENTRY*, BASE_DIR_ENTRY* destination,
                                  const char* newName, uint32_t flags) {
    return NtfsOps::moveEntry(*this, childName, destination, newName, flags);
}
int32_t NTFS_DIR_ENTRY::lookup(const char* childName, BASE_DIR_ENTRY* entry, uint32_t) {
    return NtfsOps::lookup(*this, childName, entry);
}
int32_t NTFS_DIR_ENTRY::copyInfo(BASE_DIR_ENTRY* source) {
    return NtfsOps::copyInfo(*this, source);
}
// For a listing in small steps, switch the hold on first and pass start indexes that follow on
// from the entries received. Without the hold, each call begins again at the first entry.
int32_t NTFS_DIR_ENTRY::getEntries(int32_t index, int32_t* count, BASE_DIR_ENTRY* const* entries) {
    return NtfsOps::getEntries(*this, index, count, entries);
}
int32_t NTFS_DIR_ENTRY::dump(int32_t indent, bool recurse) {
    return NtfsOps::dump(*this, indent, recurse);
}
