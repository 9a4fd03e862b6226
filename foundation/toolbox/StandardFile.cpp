// Standard File over the common file dialogs, the registry's file-type descriptions and the shell's
// folder browser.
#include "foundation/toolbox/StandardFile.h"

#include "foundation/file/VolumeRoot.h"
#include "foundation/toolbox/Frame.h"
#include "foundation/toolbox/Monitors.h"

#include "outside/win32-ui/FolderBrowser.h"
#include "outside/win32-ui/MessageBox.h"
#include "outside/win32/AsciiCase.h"
#include "outside/win32/CodePages.h"
#include "outside/win32/GlobalMemory.h"
#include "outside/win32/Registry.h"
#include "outside/win32/Version.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr size_t kSfLongestPath = 259;
constexpr size_t kSfLongestName = 63;
constexpr uint32_t kGetFileFlags = 0x201804;   // long names, path and file must exist, no read-only box
constexpr uint32_t kCustomGetFlags = 0x201824; // the same with the hook
constexpr uint32_t kCustomTemplateGetFlags = 0x201864; // and a template
constexpr uint32_t kPutFileFlags = 0x200006;           // long names, overwrite prompt, no read-only box
constexpr uint32_t kSelectionBlockSize = 8192;
constexpr int32_t kDescriptionSize = 256;
constexpr int kChainSteps = 16;
constexpr int16_t kSFPutDialogId = -3999;

// Indices of the emulation's texts.
constexpr int32_t kAllFilesText = 1;
constexpr int32_t kErrorCaption = 2;
constexpr int32_t kNoRoomForExtensionText = 3;
constexpr int32_t kLargeSelectionText = 4;

struct StandardFileState {
    bool folderRemembered = false;
    std::string folder; // at most kSfLongestPath characters
    ExtToDescProc describe = nullptr;
    int explorer = -1; // is95Interface's answer; -1 not yet asked
    bool dialogInitialised = false;
};

StandardFileState& SfState() {
    static StandardFileState state;
    return state;
}

// Offset of the last `wanted` byte of the text that is no second byte of a double-byte character,
// or npos.
size_t SfLastSingleByte(std::string_view text, char wanted) {
    size_t found = std::string_view::npos;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == wanted) found = i;
        if (win32::IsDBCSLeadByte(static_cast<uint8_t>(text[i])) && i + 1 < text.size()) ++i;
    }
    return found;
}

std::string_view SfFolderOf(std::string_view path) {
    const size_t slash = SfLastSingleByte(path, '\\');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

std::string_view SfLastComponent(std::string_view path) {
    const size_t slash = SfLastSingleByte(path, '\\');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The folder of the path becomes the next dialog's initial folder; one that does not fit the
// 260-byte path buffer leaves the remembered one as it was.
void RememberFolderOf(std::string_view path) {
    const std::string_view folder = SfFolderOf(path);
    if (folder.size() > kSfLongestPath) return;
    StandardFileState& state = SfState();
    state.folder.assign(folder);
    state.folderRemembered = true;
}

const char* RememberedFolder() {
    const StandardFileState& state = SfState();
    return state.folderRemembered ? state.folder.c_str() : nullptr;
}

// Volume roots in order of first sight: root n has volume number n + 1.
std::vector<std::string>& VolumeRoots() {
    static std::vector<std::string> roots;
    return roots;
}

// The path's volume number, its root registered when new; roots are compared without case.
int16_t VolumeNumberOfPath(const std::string& path) {
    std::vector<std::string>& roots = VolumeRoots();
    char root[elvast::kVolumeRootSize];
    elvast::VolumeRootOfPath(path.c_str(), root);
    for (size_t i = 0; i < roots.size(); ++i)
        if (win32::detail::EqualAsciiNoCase(roots[i], root)) return int16_t(i + 1);
    roots.emplace_back(root);
    return int16_t(roots.size());
}

// The directory id of the path without its last component, looked for after the server name of a
// UNC path and after the drive letter of a drive path; 2 when no backslash follows there.
int32_t ParentDirectoryIdOfPath(const std::string& path) {
    size_t start = 0;
    if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
        const size_t server = path.find('\\', 2);
        start = server == std::string::npos ? path.size() : server;
    } else if (path.size() >= 2 && path[1] == ':') {
        start = 1;
    }
    const size_t slash = SfLastSingleByte(std::string_view(path).substr(start), '\\');
    if (slash == std::string_view::npos) return 2;
    return GetDirectoryID(path.substr(0, start + slash).c_str());
}

std::string SfText(const uint8_t* text) {
    return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

// A name of at most 63 characters into a length-prefixed 64-byte field; false for a longer one.
bool ToNameField(std::string_view name, uint8_t* field) {
    if (name.size() > kSfLongestName) return false;
    field[0] = static_cast<uint8_t>(name.size());
    std::memcpy(field + 1, name.data(), name.size());
    return true;
}

// The display text and pattern of one filter entry, each with its NUL; empty for an empty pattern.
std::string FilterEntry(std::string_view description, std::string_view pattern) {
    if (pattern.empty()) return {};
    std::string display(description);
    const size_t close = SfLastSingleByte(description, ')');
    if (description.empty() || close != description.size() - 1) {
        display += " (";
        display += pattern;
        display += ")";
    }
    display.erase(0, display.find_first_not_of(' '));
    display.push_back('\0');
    display += pattern;
    display.push_back('\0');
    return display;
}

std::string DescriptionOf(const char* extension) {
    char description[kDescriptionSize] = {};
    (void)GetFileDescByExt(extension, kDescriptionSize, description);
    return std::string(description, strnlen(description, kDescriptionSize));
}

// The get calls' filter: "*.*" alone for a count of 0 or -1 (index 0); else one entry per type and
// "All Files" last (index 1). Ends with two NULs.
std::string GetFilter(int16_t count, const OSType* typeList, uint32_t* filterIndex) {
    std::string filter;
    if (count == 0 || count == -1) {
        filter.assign("*.*\0*.*\0", 8);
        *filterIndex = 0;
    } else {
        for (int16_t i = 0; i < count && typeList != nullptr; ++i) {
            char extension[5] = {};
            std::memcpy(extension, typeList + i, 4);
            filter += FilterEntry(DescriptionOf(extension), std::string("*") + extension);
        }
        filter += FilterEntry(elvast::toolbox::StringConstant(kAllFilesText), "*.*");
        *filterIndex = 1;
    }
    filter.push_back('\0');
    return filter;
}

// The client's file filter routine sets the record up as it likes; without one the record gets the
// filter built from the types, kept in `filter` for the call.
void FilterTheGet(win32::OpenFileName& record, SFFileFilterProc fileFilter, int16_t count,
                  const OSType* typeList, std::string& filter) {
    if (fileFilter != nullptr) {
        (void)fileFilter(&record);
        return;
    }
    filter = GetFilter(count, typeList, &record.filterIndex);
    record.filter = filter.c_str();
}

// The default hook: at the first WM_SETREDRAW after WM_INITDIALOG it centres the parent of its
// window (the dialog, for an explorer-style dialog's child); it handles no message itself.
uintptr_t CentringHook(win32::Hwnd window, uint32_t message, uintptr_t, intptr_t) {
    StandardFileState& state = SfState();
    if (message == win32::kWmInitDialog) {
        state.dialogInitialised = true;
    } else if (message == win32::kWmSetRedraw && state.dialogInitialised) {
        state.dialogInitialised = false;
        EMUL_CenterWindow(win32::GetParent(window), 0, 1);
    }
    return 0;
}

// What all open and save calls set: size, owner, instance, initial folder, title, style and hook.
void CommonSetUp(win32::OpenFileName& record, const char* title, const char* initialFolder) {
    record = win32::OpenFileName();
    record.structSize = win32::kOpenFileNameSize;
    record.owner = EMUL_GetModalOwner();
    record.instance = hResInst;
    record.initialDir = initialFolder;
    record.title = title;
    record.flags = win32::kOfnEnableHook | (is95Interface() ? win32::kOfnExplorer : 0);
    record.hook = CentringHook;
}

// What the get routine of the "Custom" calls hands back: good (0, 1 or 3), the path of one file or
// the folder of several, and the selection list of several (the selection block, unless a file
// filter gave the dialog a buffer of its own).
struct GetAnswer {
    uint8_t good = 0;
    std::string path;
    char* list = nullptr;
};

GetAnswer RunCustomGet(SFFileFilterProc fileFilter, int16_t count, const OSType* typeList, int16_t dialogId,
                       SFDialogHookProc dialogHook, void* callerData) {
    GetAnswer answer;
    uint32_t blockSize = kSelectionBlockSize;
    auto* block = static_cast<char*>(win32::GlobalAlloc(win32::kGptr, blockSize));
    if (block == nullptr) return answer;
    win32::OpenFileName record;
    std::string filter;
    for (;;) {
        CommonSetUp(record, "", RememberedFolder());
        const bool explorer = (record.flags & win32::kOfnExplorer) != 0;
        record.file = block;
        record.maxFile = blockSize;
        record.custData = reinterpret_cast<intptr_t>(callerData);
        record.hook = dialogHook != nullptr ? dialogHook : CentringHook;
        if (dialogId != 0) {
            record.templateName = explorer ? "IDD_SEQEXT" : "IDD_JMOPENFILE";
            record.flags |= kCustomTemplateGetFlags;
        } else {
            record.flags |= kCustomGetFlags;
        }
        FilterTheGet(record, fileFilter, count, typeList, filter);
        // The filter may have changed the buffer; what the dialog wrote is read from its own.
        char* const text = record.file;
        const uint32_t size = record.maxFile;
        if (win32::GetOpenFileNameA(&record)) {
            const size_t first = strnlen(text, size);
            answer.path.assign(text, first);
            bool several = false;
            if ((record.flags & win32::kOfnExplorer) == 0) {
                const size_t blank = answer.path.find(' ');
                if ((record.flags & win32::kOfnAllowMultiSelect) != 0 && blank != std::string::npos) {
                    several = true;
                    answer.path.resize(blank);
                    std::replace(text, text + first, ' ', '\0');
                    if (first + 1 < size) text[first + 1] = '\0';
                }
            } else {
                several = first + 1 < size && text[first + 1] != '\0';
            }
            if (answer.path.size() > kSfLongestPath) {
                answer.path.clear();
            } else {
                RememberFolderOf(several ? answer.path + "\\File" : answer.path);
                answer.good = several ? 3 : 1;
                if (several) answer.list = text;
            }
            break;
        }
        const uint32_t error = win32::CommDlgExtendedError();
        if (error != win32::kFnErrBufferTooSmall) {
            RememberFolderOf(std::string_view(text, strnlen(text, size)));
            break;
        }
        win32::MessageBoxA(hWndMain, elvast::toolbox::StringConstant(kLargeSelectionText),
                           elvast::toolbox::StringConstant(kErrorCaption), win32::kMbIconInformation);
        win32::GlobalFree(block);
        blockSize *= 2;
        block = static_cast<char*>(win32::GlobalAlloc(win32::kGptr, blockSize));
        if (block == nullptr) return answer;
    }
    if (answer.list != block) win32::GlobalFree(block);
    return answer;
}

void FillOldReplyFromNew(const StandardFileReply& from, SFReply* reply) {
    reply->good = from.sfGood;
    reply->copy = 0;
    reply->fType = from.sfType;
    reply->vRefNum = from.sfFile.vRefNum;
    reply->version = 0;
    std::memcpy(reply->fName, from.sfFile.name, sizeof reply->fName);
}

// The save dialog's pattern from the default name: "*." and up to four letters or digits after the
// name's last dot that a letter or digit follows; empty without one.
std::string PutPattern(std::string_view name) {
    const auto alphanumeric = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    };
    size_t dot = std::string_view::npos;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '.' && i + 1 < name.size() && alphanumeric(name[i + 1])) dot = i;
        if (win32::IsDBCSLeadByte(static_cast<uint8_t>(name[i])) && i + 1 < name.size()) ++i;
    }
    if (dot == std::string_view::npos) return {};
    std::string pattern = "*.";
    for (size_t i = dot + 1; i < name.size() && i <= dot + 4 && alphanumeric(name[i]); ++i)
        pattern += name[i];
    return pattern;
}

int32_t BrowseCallback(win32::Hwnd browser, uint32_t message, intptr_t, intptr_t data) {
    if (message != win32::kBffmInitialized) return 0;
    EMUL_CenterWindow(browser, 0, 1);
    if (data != 0) win32::SendMessageA(browser, win32::kBffmSetSelectionA, 1, data);
    return 0;
}

} // namespace

ELVAST_C void SFGetFile(Point where, const uint8_t* prompt, SFFileFilterProc fileFilter, int16_t count,
                        const OSType* typeList, SFDialogHookProc dialogHook, SFReply* reply) {
    SFPGetFile(where, prompt, fileFilter, count, typeList, dialogHook, reply, 0, nullptr);
}

ELVAST_C void SFPGetFile(Point, const uint8_t* prompt, SFFileFilterProc fileFilter, int16_t count,
                         const OSType* typeList, SFDialogHookProc, SFReply* reply, int16_t, void*) {
    char file[256] = {};
    const std::string title = SfText(prompt);
    win32::OpenFileName record;
    CommonSetUp(record, prompt != nullptr ? title.c_str() : nullptr, RememberedFolder());
    record.file = file;
    record.maxFile = sizeof file;
    record.flags |= kGetFileFlags;
    std::string filter;
    FilterTheGet(record, fileFilter, count, typeList, filter);
    char* const text = record.file;
    const uint32_t size = record.maxFile;
    const bool chosen = win32::GetOpenFileNameA(&record);
    const std::string path(text, strnlen(text, size));
    RememberFolderOf(path);
    reply->good = 0;
    if (chosen && path.size() <= kSfLongestPath && ToNameField(SfLastComponent(path), reply->fName)) {
        reply->good = 1;
        reply->vRefNum = static_cast<int16_t>(ParentDirectoryIdOfPath(path));
    }
}

ELVAST_C void CustomGetFile(SFFileFilterProc fileFilter, int16_t count, const OSType* typeList,
                            StandardFileReply* reply, int16_t dialogId, Point where,
                            SFDialogHookProc dialogHook, void* modalFilter, int16_t* activeList,
                            void* activateProc, void* callerData) {
    CustomGetFilePreview(fileFilter, count, typeList, reply, dialogId, where, dialogHook, modalFilter,
                         activeList, activateProc, callerData);
}

ELVAST_C void CustomGetFilePreview(SFFileFilterProc fileFilter, int16_t count, const OSType* typeList,
                                   StandardFileReply* reply, int16_t dialogId, Point,
                                   SFDialogHookProc dialogHook, void*, int16_t*, void*, void* callerData) {
    const GetAnswer answer = RunCustomGet(fileFilter, count, typeList, dialogId, dialogHook, callerData);
    reply->sfGood = 0;
    if (answer.good == 0) return;
    if (answer.list != nullptr) {
        reply->sfFile.parID = ParentDirectoryIdOfPath(answer.path + "\\File");
        const void* address = answer.list;
        std::memcpy(reply->sfFile.name, &address, sizeof address);
    } else if (ToNameField(SfLastComponent(answer.path), reply->sfFile.name)) {
        reply->sfFile.parID = ParentDirectoryIdOfPath(answer.path);
    } else {
        return;
    }
    reply->sfFile.vRefNum = VolumeNumberOfPath(answer.path);
    reply->sfGood = answer.good;
}

ELVAST_C void CustomPutFile(const uint8_t* prompt, const uint8_t* defaultName, StandardFileReply* reply,
                            int16_t, Point, SFDialogHookProc, void*, int16_t*, void*, void*) {
    EMUL_CustomPutFile(prompt, defaultName, nullptr, reply);
}

ELVAST_C void EMUL_CustomPutFile(const uint8_t* prompt, const uint8_t* defaultName, const char* initialFolder,
                                 StandardFileReply* reply) {
    char file[256] = {};
    const std::string name = SfText(defaultName);
    std::memcpy(file, name.data(), name.size());
    const std::string title = SfText(prompt);
    win32::OpenFileName record;
    CommonSetUp(record, prompt != nullptr ? title.c_str() : nullptr,
                initialFolder != nullptr ? initialFolder : RememberedFolder());
    record.file = file;
    record.maxFile = sizeof file;
    record.flags |= kPutFileFlags;
    const std::string pattern = PutPattern(name);
    std::string filter;
    const std::string defaultExtension = pattern.empty() ? std::string() : pattern.substr(2);
    if (!pattern.empty()) {
        filter = FilterEntry(DescriptionOf(pattern.c_str() + 1), pattern) + '\0';
        record.filter = filter.c_str();
        record.defExt = defaultExtension.c_str();
        record.filterIndex = 1;
    }
    bool chosen = win32::GetSaveFileNameA(&record);
    if (!chosen && win32::CommDlgExtendedError() != 0) {
        std::memset(file, 0, sizeof file);
        std::memcpy(file, pattern.data(), pattern.size());
        chosen = win32::GetSaveFileNameA(&record);
    }
    const std::string path(file, strnlen(file, sizeof file));
    RememberFolderOf(path);
    reply->sfGood = 0;
    if (chosen && ToNameField(SfLastComponent(path), reply->sfFile.name)) {
        reply->sfGood = 1;
        reply->sfFile.vRefNum = VolumeNumberOfPath(path);
        reply->sfFile.parID = ParentDirectoryIdOfPath(path);
    }
}

ELVAST_C void SFPutFile(Point where, const uint8_t* prompt, const uint8_t* defaultName,
                        SFDialogHookProc dialogHook, SFReply* reply) {
    SFPPutFile(where, prompt, defaultName, dialogHook, reply, kSFPutDialogId, nullptr);
}

ELVAST_C void SFPPutFile(Point where, const uint8_t* prompt, const uint8_t* defaultName,
                         SFDialogHookProc dialogHook, SFReply* reply, int16_t dialogId, void* modalFilter) {
    StandardFileReply answer{};
    CustomPutFile(prompt, defaultName, &answer, dialogId, where, dialogHook, modalFilter, nullptr, nullptr,
                  nullptr);
    FillOldReplyFromNew(answer, reply);
}

ELVAST_C ExtToDescProc EMUL_InstallExtToDescProc(ExtToDescProc callback) {
    SfState().describe = callback;
    return callback;
}

ELVAST_C Boolean GetFileDescByExt(const char* extension, int32_t length, char* description) {
    const ExtToDescProc describe = SfState().describe;
    if (describe == nullptr || extension == nullptr || description == nullptr) return 1;
    if (!describe(extension, description) || length < 2) return 1;
    description[0] = '\0';
    std::vector<std::string> seen;
    std::string name = extension;
    for (int step = 0; step < kChainSteps; ++step) {
        seen.push_back(name);
        win32::HKey key = nullptr;
        if (win32::RegOpenKeyExA(win32::kHKeyClassesRoot, name.c_str(), 0, win32::kKeyQueryValue, &key) != 0)
            break;
        uint8_t value[kDescriptionSize] = {};
        uint32_t size = sizeof value;
        const uint32_t read = win32::RegQueryValueExA(key, nullptr, nullptr, nullptr, value, &size);
        (void)win32::RegCloseKey(key);
        if (read != 0) break;
        name.assign(reinterpret_cast<const char*>(value),
                    strnlen(reinterpret_cast<const char*>(value), size));
        if (name.empty()) break;
        const size_t kept = std::min(name.size(), size_t(length) - 1);
        std::memcpy(description, name.data(), kept);
        description[kept] = '\0';
        const bool met = std::any_of(seen.begin(), seen.end(), [&](const std::string& earlier) {
            return win32::detail::EqualAsciiNoCase(earlier, name);
        });
        if (met) break;
    }
    if (description[0] == '\0') std::memcpy(description, " ", 2);
    return 1;
}

ELVAST_C char* AddExtDesc(const char* description, const char* pattern, char* position) {
    const std::string entry =
        FilterEntry(description != nullptr ? description : "", pattern != nullptr ? pattern : "");
    if (entry.empty()) return position;
    std::memcpy(position, entry.data(), entry.size());
    position[entry.size()] = '\0';
    return position + entry.size();
}

ELVAST_C Boolean CatExt(const char* extension, int32_t length, Boolean quiet, char* name) {
    const std::string_view ext(extension);
    const std::string_view text(name);
    if (int64_t(text.size()) + int64_t(ext.size()) + 1 > int64_t(length)) {
        if (!quiet)
            win32::MessageBoxA(hWndMain, elvast::toolbox::StringConstant(kNoRoomForExtensionText),
                               elvast::toolbox::StringConstant(kErrorCaption), win32::kMbIconStop);
        return 0;
    }
    if (text.size() < ext.size() ||
        !win32::detail::EqualAsciiNoCase(text.substr(text.size() - ext.size()), ext))
        std::memcpy(name + text.size(), ext.data(), ext.size() + 1);
    return 1;
}

ELVAST_C Boolean is95Interface() {
    StandardFileState& state = SfState();
    if (state.explorer < 0) {
        win32::OsVersionInfo version;
        const bool known = win32::GetVersionEx(&version);
        state.explorer =
            known && (version.platformId == win32::kVerPlatformWin32Windows ||
                      (version.platformId == win32::kVerPlatformWin32NT && version.majorVersion > 3));
    }
    return Boolean(state.explorer);
}

ELVAST_C void EMUL_CenterWindow(win32::Hwnd window, int32_t, Boolean repaint) {
    win32::Rect desktop{};
    win32::Rect place{};
    if (!win32::GetWindowRect(win32::GetDesktopWindow(), &desktop) || !win32::GetWindowRect(window, &place))
        return;
    const int32_t width = place.right - place.left;
    const int32_t height = place.bottom - place.top;
    win32::MoveWindow(window, (desktop.left + desktop.right) / 2 - width / 2,
                      (desktop.top + desktop.bottom) / 2 - height / 2, width, height, repaint != 0);
}

ELVAST_C Boolean EMUL_GetFolder(const char* title, const char* initialFolder, char* path) {
    char displayName[win32::kShellMaxPath] = {};
    win32::BrowseInfo info;
    info.owner = EMUL_GetModalOwner();
    info.displayName = displayName;
    info.title = title;
    info.flags = win32::kBifReturnOnlyFsDirs | win32::kBifReturnFsAncestors;
    info.callback = BrowseCallback;
    info.data = reinterpret_cast<intptr_t>(initialFolder);
    win32::ItemIdList* item = win32::SHBrowseForFolderA(&info);
    if (item == nullptr) return 0;
    char chosen[win32::kShellMaxPath] = {};
    const bool found = win32::SHGetPathFromIDListA(item, chosen);
    if (found) std::memcpy(path, chosen, std::strlen(chosen) + 1);
    win32::SHFree(item);
    return found ? 1 : 0;
}

void elvast::toolbox::ResetStandardFileForTesting() {
    SfState() = StandardFileState();
    VolumeRoots().clear();
}
