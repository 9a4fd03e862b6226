// Interactive open and save over Standard File: options, the type filter, replies made into
// file records.
#include "foundation/file/FileDialogs.h"

#include "foundation/file/FileNames.h"
#include "foundation/file/FilePackage.h"
#include "foundation/file/FileSpecs.h"
#include "foundation/frame/Memory.h"
#include "foundation/frame/Strings.h"
#include "foundation/frame/System.h"
#include "foundation/toolbox/LittleEndian.h"
#include "foundation/toolbox/MemoryManager.h"
#include "foundation/toolbox/Ports.h"
#include "foundation/toolbox/ResourceManager.h"
#include "foundation/toolbox/StandardFile.h"

#include "outside/win32/GlobalMemory.h"

#include <cstring>
#include <type_traits>
#include <vector>

static_assert(std::is_same_v<decltype(FILE_DialogOptions::dialogHook), SFDialogHookProc> &&
                  std::is_same_v<decltype(FILE_DialogOptions::fileFilter), SFFileFilterProc>,
              "the options hand their routines to Standard File as they are");

namespace elvast::file {
namespace {

constexpr int32_t kMessageListLabel = 57;
constexpr int32_t kMessageAllFormats = 105;
constexpr int32_t kLongestTitle = 259;
constexpr OSType kDlogType = 0x444C4F47; // 'DLOG'
constexpr int16_t kDefaultDialogId = -4000;
constexpr int16_t kDefaultDialogWidth = 348;
constexpr int16_t kDefaultDialogHeight = 200;
constexpr size_t kDescriptionSize = 256;

// What the package's file filter routine needs while one open dialog is set up. The filter text
// lives here until the dialog has ended.
struct OpenFilter {
    const FILE_TypeEntry* types = nullptr;
    int32_t count = 0;
    bool several = false;
    const char* initialFolder = nullptr; // null: the dialog's own choice
    std::vector<char> text;
};
OpenFilter* g_openFilter = nullptr;

// The package's file filter routine: one pair per type whose description Standard File answers,
// then "All File Formats (*.*)"; the first pair selected.
Boolean PackageFileFilter(win32::OpenFileName* record) {
    OpenFilter* filter = g_openFilter;
    if (filter == nullptr || record == nullptr) return 0;
    const int32_t count = filter->types != nullptr && filter->count > 0 ? filter->count : 0;
    const char* all = Text(kMessageAllFormats);
    // Each pair holds the description, the pattern twice, " ()" and three terminators at most.
    filter->text.assign((static_cast<size_t>(count) + 1) * (kDescriptionSize + 32) + std::strlen(all), '\0');
    char* at = filter->text.data();
    for (int32_t i = 0; i < count; ++i) {
        char extension[6] = ".";
        std::memcpy(extension + 1, filter->types[i].extension, 4);
        char description[kDescriptionSize] = "";
        if (GetFileDescByExt(extension, sizeof description, description) == 0) continue;
        description[kDescriptionSize - 1] = '\0';
        char pattern[8] = "*";
        std::strcat(pattern, extension);
        at = AddExtDesc(description, pattern, at);
    }
    AddExtDesc(all, "*.*", at);
    record->filter = filter->text.data();
    record->filterIndex = 1;
    if (filter->initialFolder != nullptr) record->initialDir = filter->initialFolder;
    if (filter->several) record->flags |= win32::kOfnAllowMultiSelect;
    return 1;
}

// Where the open dialog goes: the options' position, else the default dialog's rectangle (the
// 'DLOG' resource -4000 when one is open, else 348 x 200) placed on the main screen.
Point DialogPosition(const FILE_DialogOptions& options) {
    if (options.h != 0 || options.v != 0)
        return Point{static_cast<int16_t>(options.v), static_cast<int16_t>(options.h)};
    Rect rect{0, 0, kDefaultDialogHeight, kDefaultDialogWidth};
    Handle resource = GetResource(kDlogType, kDefaultDialogId);
    if (resource != nullptr && *resource != nullptr && GetHandleSize(resource) >= 8) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(*resource);
        rect = Rect{toolbox::Field16(bytes), toolbox::Field16(bytes + 2), toolbox::Field16(bytes + 4),
                    toolbox::Field16(bytes + 6)};
    }
    static_cast<void>(U_PlaceDlgRect(&rect));
    return Point{rect.top, rect.left};
}

// Gives the emulation's drawing port back when the dialog is over.
class PortKeeper {
public:
    PortKeeper() { GetPort(&port_); }
    ~PortKeeper() { _SetPort(port_); }
    PortKeeper(const PortKeeper&) = delete;
    PortKeeper& operator=(const PortKeeper&) = delete;

private:
    GrafPtr port_ = nullptr;
};

// The file records made so far, in a handle of an array of handles; on failure every one is
// disposed of and the array freed.
class SpecList {
public:
    SpecList() = default;
    ~SpecList() {
        if (array_ == nullptr) return;
        for (int32_t i = 0; i < count_; ++i) static_cast<void>(Dispose(Entries()[i]));
        static_cast<void>(U_FreeHandle(array_));
    }
    SpecList(const SpecList&) = delete;
    SpecList& operator=(const SpecList&) = delete;

    // Grows the array by one entry and makes the location's file record in it.
    int32_t Add(const FILEp_FlatLoc& location) {
        const uint64_t size = (static_cast<uint64_t>(count_) + 1) * sizeof(Handle);
        const int32_t code = kLocationBase + kRoutineInteractiveOpen;
        if (array_ == nullptr) {
            array_ = U_AllocateHandle(code, Text(kMessageListLabel), size);
            if (array_ == nullptr) return kOutOfMemory;
        } else if (U_ResizeHandle(code, size, Text(kMessageListLabel), &array_) != 0) {
            return kOutOfMemory;
        }
        Handle spec = nullptr;
        const int32_t result = New(&location, nullptr, &spec);
        if (result != 0) {
            if (count_ == 0) { // keep no empty array
                static_cast<void>(U_FreeHandle(array_));
                array_ = nullptr;
            }
            return result;
        }
        Entries()[count_++] = spec;
        return 0;
    }
    // Hands the array and its file records over.
    Handle Release(int32_t* count) {
        *count = count_;
        count_ = 0;
        Handle array = array_;
        array_ = nullptr;
        return array;
    }

private:
    Handle* Entries() { return reinterpret_cast<Handle*>(*array_); }
    Handle array_ = nullptr;
    int32_t count_ = 0;
};

// A location of kind 0 for a name in a directory of a volume; 3 after message 117 for a name the
// record cannot hold.
int32_t NameLocation(int16_t volume, int32_t parent, const char* name, size_t length,
                     FILEp_FlatLoc& location) {
    if (length > static_cast<size_t>(kLongestName)) {
        ReportMessage(kRoutineInteractiveOpen, 8, kMessageNameTooLong);
        return kInvalidParameter;
    }
    location = FILEp_FlatLoc{};
    location.kind = kFILELocDirAndName;
    location.vRefNum = volume;
    location.parID = parent;
    location.name = reinterpret_cast<uint8_t*>(location.buffer);
    location.buffer[0] = static_cast<char>(length);
    std::memcpy(location.buffer + 1, name, length);
    return 0;
}

// The default item's full path when it is given and exists (exists stays false otherwise).
int32_t DefaultFolder(Handle defaultSpec, char* path, bool& exists) {
    exists = false;
    path[0] = '\0';
    if (defaultSpec == nullptr) return 0;
    Boolean found = 0;
    int32_t result = InqExist(defaultSpec, &found);
    if (result != 0 || found == 0) return result;
    result = InqName(defaultSpec, kFullPath, path);
    exists = result == 0;
    return result;
}

// A length-prefixed copy of at most 255 bytes of text, cut between whole characters.
void ToPascal(const char* text, uint8_t* out) {
    char copy[kLongestName + 1];
    U_CopyString(text, sizeof copy, copy);
    const size_t length = std::strlen(copy);
    out[0] = static_cast<uint8_t>(length);
    std::memcpy(out + 1, copy, length);
}

int32_t PickFolder(const FILE_DialogOptions& options, const char* start, SpecList& list) {
    char title[kLongestTitle + 1] = "";
    if (options.prompt != nullptr) U_CopyString(options.prompt, sizeof title, title);
    char path[kNameTextSize] = "";
    // The browser leaves nothing behind for the package to release.
    if (EMUL_GetFolder(title, start, path) == 0) return 0;
    FILEp_FlatLoc location{};
    location.kind = kFILELocPath;
    location.path = path;
    return list.Add(location);
}

int32_t PickFiles(const FILE_DialogOptions& options, const FILE_TypeEntry* types, int32_t ntypes,
                  const char* start, SpecList& list) {
    OpenFilter filter;
    filter.types = types;
    filter.count = ntypes;
    filter.several = (options.flags & kFILEDialogSeveral) != 0;
    filter.initialFolder = start;
    OpenFilter* const outer = g_openFilter;
    g_openFilter = &filter;
    StandardFileReply reply{};
    CustomGetFile(options.fileFilter != nullptr ? options.fileFilter : PackageFileFilter, -1, nullptr, &reply,
                  options.dialogId, DialogPosition(options), options.dialogHook, options.modalFilter, nullptr,
                  nullptr, options.userValue);
    g_openFilter = outer;
    if ((reply.sfGood & 1) == 0) return 0;
    FILEp_FlatLoc location{};
    if ((reply.sfGood & 2) == 0) {
        const int32_t result = NameLocation(reply.sfFile.vRefNum, reply.sfFile.parID,
                                            reinterpret_cast<const char*>(reply.sfFile.name + 1),
                                            reply.sfFile.name[0], location);
        return result != 0 ? result : list.Add(location);
    }
    // Several names: the folder, then each name, each ended by a zero byte, and an empty name.
    char* names = nullptr;
    std::memcpy(&names, reply.sfFile.name, sizeof names);
    int32_t result = 0;
    for (const char* name = names + std::strlen(names) + 1; *name != '\0' && result == 0;
         name += std::strlen(name) + 1) {
        result = NameLocation(reply.sfFile.vRefNum, reply.sfFile.parID, name, std::strlen(name), location);
        if (result == 0) result = list.Add(location);
    }
    win32::GlobalFree(names);
    return result;
}

} // namespace

int32_t DoOpenInteractiveMultiple(Handle defaultSpec, const FILE_DialogOptions* options,
                                  const FILE_TypeEntry* types, int32_t ntypes, Handle* list, int32_t* count) {
    if (list != nullptr) *list = nullptr;
    if (count != nullptr) *count = 0;
    if (list == nullptr || count == nullptr)
        return ReportError(kRoutineInteractiveOpen, kInvalidParameter, nullptr);
    char start[kNameTextSize];
    bool hasStart = false;
    int32_t result = DefaultFolder(defaultSpec, start, hasStart);
    if (result != 0) return result;
    const FILE_DialogOptions zero{};
    const FILE_DialogOptions& chosen = options != nullptr ? *options : zero;
    if ((chosen.flags & kFILEDialogNothing) != 0) return 0;
    SpecList specs;
    {
        PortKeeper port;
        if ((chosen.flags & kFILEDialogFolder) != 0)
            result = PickFolder(chosen, hasStart ? start : nullptr, specs);
        else
            result = PickFiles(chosen, types, ntypes, hasStart ? start : nullptr, specs);
    }
    if (result != 0) return result;
    *list = specs.Release(count);
    return 0;
}

int32_t DoOpenInteractiveSingle(Handle defaultSpec, const FILE_DialogOptions* options,
                                const FILE_TypeEntry* types, int32_t ntypes, Handle* spec) {
    if (spec != nullptr) *spec = nullptr;
    if (spec == nullptr) return ReportError(kRoutineInteractiveOpen, kInvalidParameter, nullptr);
    Handle list = nullptr;
    int32_t count = 0;
    const int32_t result = DoOpenInteractiveMultiple(defaultSpec, options, types, ntypes, &list, &count);
    if (result != 0 || list == nullptr) return result;
    const Handle* entries = reinterpret_cast<const Handle*>(*list);
    *spec = entries[0];
    // Further picks (options that allow several) are not handed out, so they are not kept either.
    for (int32_t i = 1; i < count; ++i) static_cast<void>(Dispose(entries[i]));
    static_cast<void>(U_FreeHandle(list));
    return 0;
}

int32_t DoSaveInteractive(Handle defaultSpec, const FILE_DialogOptions* options, int32_t, int32_t,
                          const char* defaultName, Handle* spec) {
    if (spec != nullptr) *spec = nullptr;
    if (spec == nullptr) return ReportError(kRoutineInteractiveOpen, kInvalidParameter, nullptr);
    char start[kNameTextSize];
    bool hasStart = false;
    const int32_t result = DefaultFolder(defaultSpec, start, hasStart);
    if (result != 0) return result;
    if (options != nullptr && (options->flags & kFILEDialogNothing) != 0) return 0;
    uint8_t prompt[256];
    const bool hasPrompt = options != nullptr && options->prompt != nullptr;
    if (hasPrompt) ToPascal(options->prompt, prompt);
    char name[kLongestName + 1] = "";
    if (defaultName != nullptr) U_CopyString(defaultName, sizeof name, name);
    static_cast<void>(CleanFilename(name));
    uint8_t pascalName[256];
    ToPascal(name, pascalName);
    StandardFileReply reply{};
    {
        // Standard File's save dialog takes neither a dialog id, a position nor a user value.
        PortKeeper port;
        EMUL_CustomPutFile(hasPrompt ? prompt : nullptr, pascalName, hasStart ? start : nullptr, &reply);
    }
    if ((reply.sfGood & 1) == 0) return 0;
    char typed[kLongestName + 1];
    std::memcpy(typed, reply.sfFile.name + 1, reply.sfFile.name[0]);
    typed[reply.sfFile.name[0]] = '\0';
    static_cast<void>(CleanFilename(typed));
    FILEp_FlatLoc location{};
    const int32_t made =
        NameLocation(reply.sfFile.vRefNum, reply.sfFile.parID, typed, std::strlen(typed), location);
    return made != 0 ? made : New(&location, nullptr, spec);
}

int32_t CreateLocSaveInteractive(Handle defaultSpec, const char* defaultName, const char* prompt,
                                 Handle* spec) {
    FILE_DialogOptions options{};
    options.prompt = prompt;
    return DoSaveInteractive(defaultSpec, &options, 0, 0, defaultName, spec);
}

int32_t FillFromDialog(FILEp_SpecRec& record, const FILEp_FlatLoc& location) {
    FILE_DialogOptions options{};
    if (location.h != -1 && location.v != -1) {
        options.h = location.h;
        options.v = location.v;
    }
    Handle chosen = nullptr;
    int32_t result = 0;
    if (location.kind == kFILELocSaveDialog) {
        options.saveLocation = location.dialogOptions;
        result = DoSaveInteractive(nullptr, &options, 0, 0, location.defaultName, &chosen);
    } else {
        result = DoOpenInteractiveSingle(nullptr, &options,
                                         reinterpret_cast<const FILE_TypeEntry*>(location.typeList),
                                         location.typeCount, &chosen);
    }
    if (result != 0) return result;
    if (chosen == nullptr) return kNothingChosen;
    const FILEp_SpecRec* picked = ValidRecord(chosen);
    record.volume = picked->volume;
    record.parentId = picked->parentId;
    std::memcpy(record.name, picked->name, sizeof record.name);
    return Dispose(chosen);
}

} // namespace elvast::file
