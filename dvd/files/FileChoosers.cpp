// File choosers over the Windows common file dialogs and the shell's folder browser.
#include "dvd/files/FileChoosers.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>

#include "dvd/files/FileKinds.h"
#include "dvd/files/PathText.h"
#include "dvd/files/api/fsapi/FsErrors.h"
#include "dvd/files/api/fsapi/FsHandle.h"
#include "dvd/files/api/fsapi/QseHandles.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "outside/win32-ui/CurrentDirectory.h"
#include "outside/win32-ui/FileDialogs.h"
#include "outside/win32-ui/FolderBrowser.h"
#include "outside/win32-ui/Windows.h"
#include "outside/win32/Version.h"

// Runs the Windows file dialogs and turns the paths they return into FileSpecs. FileChooser
// forwards each operation to the WinFileChooser it owns, which reads its settings from
// BaseFileChooser. For an open or save dialog, the flavours become a filter text, the settings
// fill a dialog record, and the dialog writes its answer into a zeroed buffer. The paths read from
// there, like those of the folder browser, end in SpecFromPath, which looks them up and binds the
// result. The record only borrows its texts and buffers, so these must live until the dialog
// returns.
static_assert(std::is_same_v<FileChooserHook, win32::OfnHookProc>);
static_assert(std::is_same_v<FileChooserWindow, win32::Hwnd>);

namespace {

// Bytes of one name in the open dialog's file buffer, and of the save dialog's whole buffer.
constexpr uint64_t kNameBytes = 260;
// Capacity of the fixed filter buffers of the open and the save dialog.
constexpr size_t kOpenFilterBytes = 1000;
constexpr size_t kSaveFilterBytes = 1024;
// Length of the longest current folder read.
constexpr uint32_t kCurrentFolderBytes = 1024;

constexpr uint32_t kOpenFlags = win32::kOfnExplorer | win32::kOfnFileMustExist | win32::kOfnPathMustExist |
                                win32::kOfnHideReadOnly | win32::kOfnOverwritePrompt; // 0x81806
// Unlike the open flags, these do not demand an existing file or path, because a name to save
// under may be new.
constexpr uint32_t kSaveFlags =
    win32::kOfnExplorer | win32::kOfnHideReadOnly | win32::kOfnOverwritePrompt; // 0x80006

constexpr const char* kFolderPrompt = "Choose Directory";

// Each flavour's name and pattern with their zero bytes, then optionally the "All Files" pair,
// then the closing zero byte. False, with `text` undefined, when that exceeds `capacity`.
bool BuildFilterText(const FileFlavorList& flavors, bool allFiles, size_t capacity, std::string& text) {
    text.clear();
    auto append = [&](const std::string& part) {
        // The extra 1 is the part's zero byte. A flavour "Text" with "*.txt" takes 5 + 6 = 11
        // bytes, and the "All Files" pair adds 10 + 4 = 14.
        if (text.size() + part.size() + 1 > capacity) return false;
        text.append(part).push_back('\0');
        return true;
    };
    for (const FileFlavor& flavor : flavors) {
        if (!append(flavor.GetName()) || !append(flavor.GetSecondText())) return false;
    }
    if (allFiles && (!append("All Files") || !append("*.*"))) return false;
    // The closing zero needs its own room: the pairs of the example above fill 25 bytes and the
    // finished text 26. Pairs that fill the capacity exactly are refused here.
    if (text.size() + 1 > capacity) return false;
    text.push_back('\0');
    return true;
}

// The record's size for the system the engine runs on: the full form from Windows 2000 and Me on.
uint32_t DialogRecordSize() {
    win32::OsVersionInfo version;
    // When the version cannot be read, the short form is used, which newer systems accept too.
    if (!win32::GetVersionEx(&version)) return win32::kOpenFileNameSizeVer400;
    // Older systems reject a record whose size they do not know. Windows 98 reports 4.10 and gets
    // the short form, Me reports 4.90 and 2000 reports 5.0, and both get the full one.
    const bool full = version.majorVersion > 4 || (version.majorVersion == 4 && version.minorVersion >= 90);
    return full ? win32::kOpenFileNameSize : win32::kOpenFileNameSizeVer400;
}

// Texts a dialog record borrows; kept alive for the call.
struct DialogTexts {
    // The record keeps raw pointers into these strings, so they must be neither changed nor
    // destroyed between FillCommonSettings and the end of the dialog call.
    std::string title;
    std::string initialDir;
    std::string defaultExtension;
};

void FillCommonSettings(const BaseFileChooser& chooser, DialogTexts& texts, win32::OpenFileName& record) {
    record.structSize = DialogRecordSize();
    // Without an owner set, the window at the top of the Z order serves, so that the modal dialog
    // still has a window to block.
    record.owner = chooser.GetOwner() != 0 ? chooser.GetOwner() : win32::GetTopWindow(0);
    texts.title = chooser.GetTitle();
    texts.initialDir = chooser.GetFolder().GetPath();
    texts.defaultExtension = chooser.GetDefaultExtension();
    record.title = texts.title.c_str();
    record.initialDir = texts.initialDir.c_str();
    // An empty extension leaves the record's field alone instead of pointing it at an empty
    // string.
    if (!texts.defaultExtension.empty()) record.defExt = texts.defaultExtension.c_str();
    if (chooser.GetHook() != nullptr) {
        record.hook = chooser.GetHook();
        // The dialog ignores the hook pointer unless this flag is set. Callers must add their own
        // flags with |=, since a plain assignment would drop it.
        record.flags |= win32::kOfnEnableHook;
    }
}

std::vector<char> ZeroedBuffer(uint64_t size) {
    // The dialog record holds the buffer size in 32 bits, and callers cast to that width after
    // this call. At 260 bytes a name, 16519104 names still fit and one more is refused.
    if (size > UINT32_MAX) ThrowKVErr(kErrOutOfMemory);
    try {
        return std::vector<char>(static_cast<size_t>(size), '\0');
    } catch (const std::bad_alloc&) {
        ThrowKVErr(kErrOutOfMemory);
    }
}

// Asks the browser to preselect the start folder (data: its text) once it is up.
int32_t SelectStartFolder(win32::Hwnd browser, uint32_t message, intptr_t, intptr_t data) {
    // The browser takes a selection only once it is initialized, hence the wait for that message.
    // The 1 says that `data` is a path text and not an item list.
    if (message == win32::kBffmInitialized) win32::SendMessageA(browser, win32::kBffmSetSelectionA, 1, data);
    return 0;
}

FileFlavorList ListOfFlavor(const FileFlavor& flavor) {
    FileFlavorList flavors;
    // A flavour without a pattern would put two zero bytes in a row into the filter text, which
    // the dialog reads as the end of the list. The empty list returned instead leaves the open
    // dialog with "All Files" alone.
    if (!flavor.GetSecondText().empty()) flavors.push_back(flavor);
    return flavors;
}

} // namespace

// ---- BaseFileChooser

BaseFileChooser::BaseFileChooser(const std::string& title, FileChooserHook hook)
    : hook_(hook), title_(title) {}

BaseFileChooser::~BaseFileChooser() = default;

std::string BaseFileChooser::GetTitle() const {
    return title_;
}

std::string BaseFileChooser::SetTitle(const std::string& title) {
    std::string previous = title_;
    title_ = title;
    return previous;
}

std::string BaseFileChooser::GetDefaultExtension() const {
    return defaultExtension_;
}

std::string BaseFileChooser::SetDefaultExtension(const std::string& extension) {
    std::string previous = defaultExtension_;
    defaultExtension_ = extension;
    return previous;
}

FileSpec BaseFileChooser::SetFolder(const FileSpec& folder) {
    FileSpec previous = folder_;
    folder_ = folder;
    return previous;
}

FileSpec BaseFileChooser::GetFolder() const {
    return folder_;
}

FileChooserHook BaseFileChooser::GetHook() const {
    return hook_;
}

FileChooserHook BaseFileChooser::SetHook(FileChooserHook hook) {
    const FileChooserHook previous = hook_;
    hook_ = hook;
    return previous;
}

FileChooserWindow BaseFileChooser::SetOwner(FileChooserWindow owner) {
    const FileChooserWindow previous = owner_;
    owner_ = owner;
    return previous;
}

FileChooserWindow BaseFileChooser::GetOwner() const {
    return owner_;
}

bool BaseFileChooser::SaveFile(const FileFlavorList&, FileSpec&, const std::string&) {
    return false;
}

bool BaseFileChooser::SaveFileAnyType(FileSpec& out, const std::string& initialName) {
    // SaveFile is virtual, so this reaches the platform's dialog. With no flavours, WinFileChooser
    // passes a filter text of just the closing zero and preselects no filter.
    return SaveFile(FileFlavorList(), out, initialName);
}

bool BaseFileChooser::OpenFiles(const FileFlavorList& flavors, std::vector<FileSpec>& out, int32_t unused) {
    FileSpec chosen;
    if (!OpenFile(flavors, chosen, unused)) return false;
    // The list is replaced only after a confirmed choice; on a cancel it keeps its former
    // contents.
    out.assign(1, chosen);
    return true;
}

bool BaseFileChooser::OpenFilesOfFlavor(const FileFlavor& flavor, std::vector<FileSpec>& out,
                                        int32_t unused) {
    FileSpec chosen;
    if (!OpenFileOfFlavor(flavor, chosen, unused)) return false;
    out.assign(1, chosen);
    return true;
}

int32_t BaseFileChooser::GetMaxFiles() const {
    return maxFiles_;
}

int32_t BaseFileChooser::SetMaxFiles(int32_t n) {
    const int32_t previous = maxFiles_;
    // OpenDialog multiplies this maximum by the bytes of a name to size its buffer. Zero would
    // give an empty buffer, and a negative value would become a huge unsigned size.
    if (n > 0) maxFiles_ = n;
    return previous;
}

// ---- WinFileChooser

WinFileChooser::WinFileChooser(const std::string& title, FileChooserHook hook)
    : BaseFileChooser(title, hook) {}

WinFileChooser::~WinFileChooser() = default;

bool WinFileChooser::ChooseFolder(FileSpec& out) {
    const std::string prompt = kFolderPrompt;
    const std::string shown = prompt.empty() ? GetTitle() : prompt;
    const std::string startFolder; // nothing preselected
    // The browser fills this with the folder's shown name and assumes room for the shell's maximum
    // path. The name is no full path, so the result is taken from the item list instead.
    char displayName[win32::kShellMaxPath] = {};

    win32::BrowseInfo info;
    info.owner = GetOwner();
    info.root = nullptr; // the desktop
    info.displayName = displayName;
    info.title = shown.c_str();
    info.flags = win32::kBifReturnOnlyFsDirs | win32::kBifReturnFsAncestors;
    info.callback = &SelectStartFolder;
    // `info` borrows `shown`, `displayName` and this text, which all have to outlive the browse
    // call.
    info.data = reinterpret_cast<intptr_t>(startFolder.c_str());

    std::string path;
    if (win32::ItemIdList* item = win32::SHBrowseForFolderA(&info)) {
        char buffer[win32::kShellMaxPath] = {};
        if (win32::SHGetPathFromIDListA(item, buffer)) path.assign(buffer, strnlen(buffer, sizeof buffer));
        // The item list belongs to the caller, so it is freed whether or not it could be turned
        // into a path.
        win32::SHFree(item);
    }
    // A cancelled dialog and an item without a file-system path both end here, with `out`
    // untouched.
    if (path.empty()) return false;
    SpecFromPath(out, path);
    return true;
}

bool WinFileChooser::GetCurrentDriveRoot(FileSpec& out) {
    char buffer[kCurrentFolderBytes] = {};
    const uint32_t length = win32::GetCurrentDirectoryA(kCurrentFolderBytes, buffer);
    // The call returns 0 on failure and, when the buffer is too small, the size it would need. In
    // both cases the buffer holds no usable path.
    if (length == 0 || length >= kCurrentFolderBytes) return false;
    // Cuts the path after the drive's backslash: "C:\Games" has 8 characters and becomes "C:\". A
    // path of 3 characters is already the root.
    if (length > 3) buffer[3] = '\0';
    SpecFromPath(out, buffer);
    return true;
}

bool WinFileChooser::SaveFile(const FileFlavorList& flavors, FileSpec& out, const std::string& initialName) {
    std::string filter;
    // The save dialog offers no "All Files" pair, so the filters match the flavours one to one.
    if (!BuildFilterText(flavors, false, kSaveFilterBytes, filter)) return false;
    std::vector<char> file = ZeroedBuffer(kNameBytes);
    // At most 259 characters, so that the name keeps its terminator.
    std::memcpy(file.data(), initialName.data(), std::min<size_t>(initialName.size(), file.size() - 1));

    DialogTexts texts;
    win32::OpenFileName record;
    FillCommonSettings(*this, texts, record);
    record.filter = filter.data();
    record.file = file.data();
    record.maxFile = static_cast<uint32_t>(file.size());
    record.flags |= kSaveFlags;
    // The record counts filters from 1. With three flavours, index 2 is stored as 3, while index 3
    // names no flavour and leaves the record's default.
    if (filterIndex_ < flavors.size()) record.filterIndex = filterIndex_ + 1;
    // False covers a cancel as well as a dialog that failed; `out` has not been touched yet.
    if (!win32::GetSaveFileNameA(&record)) return false;

    const std::string chosen(file.data(), strnlen(file.data(), file.size()));
    if (chosen.empty()) return false;
    SpecFromPath(out, chosen);
    return true;
}

bool WinFileChooser::OpenFile(const FileFlavorList& flavors, FileSpec& out, int32_t unused) {
    std::vector<FileSpec> chosen;
    if (!OpenDialog(flavors, chosen, unused, 0)) return false;
    // front() is valid because OpenDialog answers true only with at least one entry. The local
    // list keeps `out` unchanged on a cancel.
    out = chosen.front();
    return true;
}

bool WinFileChooser::OpenFileOfFlavor(const FileFlavor& flavor, FileSpec& out, int32_t unused) {
    return OpenFile(ListOfFlavor(flavor), out, unused);
}

bool WinFileChooser::OpenFiles(const FileFlavorList& flavors, std::vector<FileSpec>& out, int32_t unused) {
    return OpenDialog(flavors, out, unused, win32::kOfnAllowMultiSelect);
}

bool WinFileChooser::OpenFilesOfFlavor(const FileFlavor& flavor, std::vector<FileSpec>& out, int32_t unused) {
    return OpenFiles(ListOfFlavor(flavor), out, unused);
}

bool WinFileChooser::OpenFileOfKind(int32_t kind, FileSpec& out) {
    const FileKind entry = FileKindTable::Get(kind);
    // Goes through OpenFileOfFlavor, so a table entry with an empty pattern shows the dialog with
    // "All Files" only.
    return OpenFileOfFlavor(FileFlavor(entry.displayText, entry.value, entry.pattern), out, 0);
}

void WinFileChooser::SetFilterIndex(uint32_t index) {
    filterIndex_ = index;
}

void WinFileChooser::SpecFromPath(FileSpec& out, const std::string& path) {
    QSE_SERVER server(0);
    FsHandle entry;
    const int32_t result = server.lookup(path.c_str(), entry, 0);
    // A missing file passes because the save dialog may return a name that does not exist yet. The
    // throw comes before SetEntry, so `out` keeps its old entry on any other failure.
    if (result != 0 && result != kFsFileNotFound) throw KV_X(kDomainFile, result, FsErrorName(result));
    out.SetEntry(entry);
}

bool WinFileChooser::OpenDialog(const FileFlavorList& flavors, std::vector<FileSpec>& out, int32_t,
                                uint32_t extraFlags) {
    // Emptied before anything can fail, so a refused filter list or a cancel leaves an empty list
    // and not the caller's old one.
    out.clear();
    std::string filter;
    if (!BuildFilterText(flavors, true, kOpenFilterBytes, filter)) return false;
    // The cast comes before the multiplication, so the product is 64 bits wide. The default of 10
    // files gives 2600 bytes, and 20000000 files give 5200000000, which ZeroedBuffer refuses
    // instead of a wrapped small size.
    std::vector<char> file = ZeroedBuffer(static_cast<uint64_t>(GetMaxFiles()) * kNameBytes);

    DialogTexts texts;
    win32::OpenFileName record;
    FillCommonSettings(*this, texts, record);
    record.filter = filter.data();
    record.file = file.data();
    record.maxFile = static_cast<uint32_t>(file.size());
    record.flags |= kOpenFlags | extraFlags;
    // No range test as in SaveFile, because "All Files" follows the flavours: with two flavours,
    // index 2 becomes 3 and selects that pair.
    record.filterIndex = filterIndex_ + 1;
    if (!win32::GetOpenFileNameA(&record)) return false;

    // Names are read within the buffer only, whatever the dialog left in it.
    const char* bytes = file.data();
    const size_t size = file.size();
    const size_t first = strnlen(bytes, size);
    if (first == 0) return false;
    std::vector<std::string> paths;
    // With multiple selection the dialog returns either one full path or a folder followed by
    // names, each ending in a zero. For "C:\Games\a.txt" the name starts at 9, before the first
    // zero at 14, so it is one path. For "C:\Games", zero, "a.txt", the first zero is at 8 and the
    // name starts at 9, so it is a list.
    const bool several = (extraFlags & win32::kOfnAllowMultiSelect) != 0 && record.fileOffset >= first;
    if (!several) {
        paths.emplace_back(bytes, first);
    } else {
        const std::string folder(bytes, first);
        // Starts behind the folder's zero and steps over each name and its zero. With "a.txt" and
        // "b.txt" after "C:\Games", `at` goes 9, 15, 21, where an empty name ends the list. The
        // size limit ends it too if that closing zero is absent.
        for (size_t at = first + 1; at < size;) {
            const size_t length = strnlen(bytes + at, size - at);
            if (length == 0) break;
            paths.push_back(JoinPath(folder, std::string(bytes + at, length)));
            at += length + 1;
        }
        // When no name follows the folder, the folder text itself is taken as the path, so a true
        // answer still comes with at least one entry.
        if (paths.empty()) paths.push_back(folder);
    }
    // When SpecFromPath throws for one path, the entries added before it stay in `out`.
    for (const std::string& path : paths) {
        FileSpec spec;
        SpecFromPath(spec, path);
        out.push_back(spec);
    }
    return true;
}

// ---- FileChooser

FileChooser::FileChooser(const std::string& title, FileChooserHook hook) : BaseFileChooser(title, hook) {
    try {
        implementation_ = std::make_unique<WinFileChooser>(title, hook);
    } catch (const std::bad_alloc&) {
        // A failed allocation leaves as the engine's own error, the same one Implementation raises
        // when there is no implementation.
        ThrowKVErr(kErrOutOfMemory);
    }
}

FileChooser::FileChooser(std::unique_ptr<WinFileChooser> implementation)
    : BaseFileChooser(std::string(), nullptr), implementation_(std::move(implementation)) {}

FileChooser::~FileChooser() = default;

WinFileChooser& FileChooser::Implementation() const {
    // Every forwarding method below comes through here, so a chooser built from a null pointer
    // fails at its first operation and not in its constructor.
    if (!implementation_) ThrowKVErr(kErrOutOfMemory);
    return *implementation_;
}

std::string FileChooser::GetTitle() const {
    return Implementation().GetTitle();
}
std::string FileChooser::SetTitle(const std::string& title) {
    return Implementation().SetTitle(title);
}
std::string FileChooser::GetDefaultExtension() const {
    return Implementation().GetDefaultExtension();
}
std::string FileChooser::SetDefaultExtension(const std::string& extension) {
    return Implementation().SetDefaultExtension(extension);
}
FileSpec FileChooser::SetFolder(const FileSpec& folder) {
    return Implementation().SetFolder(folder);
}
FileSpec FileChooser::GetFolder() const {
    return Implementation().GetFolder();
}
FileChooserHook FileChooser::GetHook() const {
    return Implementation().GetHook();
}
FileChooserHook FileChooser::SetHook(FileChooserHook hook) {
    return Implementation().SetHook(hook);
}
FileChooserWindow FileChooser::SetOwner(FileChooserWindow owner) {
    return Implementation().SetOwner(owner);
}
FileChooserWindow FileChooser::GetOwner() const {
    return Implementation().GetOwner();
}
bool FileChooser::SaveFile(const FileFlavorList& flavors, FileSpec& out, const std::string& initialName) {
    return Implementation().SaveFile(flavors, out, initialName);
}
bool FileChooser::SaveFileAnyType(FileSpec& out, const std::string& initialName) {
    return Implementation().SaveFileAnyType(out, initialName);
}
bool FileChooser::OpenFile(const FileFlavorList& flavors, FileSpec& out, int32_t unused) {
    return Implementation().OpenFile(flavors, out, unused);
}
bool FileChooser::OpenFileOfFlavor(const FileFlavor& flavor, FileSpec& out, int32_t unused) {
    return Implementation().OpenFileOfFlavor(flavor, out, unused);
}
bool FileChooser::OpenFiles(const FileFlavorList& flavors, std::vector<FileSpec>& out, int32_t unused) {
    return Implementation().OpenFiles(flavors, out, unused);
}
bool FileChooser::OpenFilesOfFlavor(const FileFlavor& flavor, std::vector<FileSpec>& out, int32_t unused) {
    return Implementation().OpenFilesOfFlavor(flavor, out, unused);
}
int32_t FileChooser::GetMaxFiles() const {
    return Implementation().GetMaxFiles();
}
int32_t FileChooser::SetMaxFiles(int32_t n) {
    return Implementation().SetMaxFiles(n);
}
bool FileChooser::ChooseFolder(FileSpec& out) {
    return Implementation().ChooseFolder(out);
}
bool FileChooser::GetCurrentDriveRoot(FileSpec& out) {
    return Implementation().GetCurrentDriveRoot(out);
}

void FileChooser::CopyFrom(const FileChooser& other) {
    // Fetched first, so a chooser without an implementation throws before `other` is read.
    WinFileChooser& implementation = Implementation();
    implementation.SetTitle(other.GetTitle());
    // The hook, owner, default extension, maximum file count and filter index are not copied and
    // keep this chooser's values.
    implementation.SetFolder(other.GetFolder());
}

void FileChooser::SetFilterIndex(uint32_t index) {
    Implementation().SetFilterIndex(index);
}
