// Configuration managers over preset files of a folder on the kernel stand-in's drives, and the
// headless options dialog over the user-interface stand-in's message boxes.
#include "outside/encoder-framework/ConfigManagers.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <mutex>

#include "outside/encoder-framework/CodecInfo.h"
#include "outside/encoder-framework/Ports.h"
#include "outside/encoder-framework/Properties.h"
#include "outside/encoder-framework/ServicesManager.h"
#include "outside/win32-ui/MessageBox.h"
#include "outside/win32/AsciiCase.h"
#include "outside/win32/CodePages.h"
#include "outside/win32/files/WinPath.h"

namespace Tondrel {

namespace {

constexpr char kPresetExtension[] = ".preset";
constexpr char kDialogCaption[] = "Encoding Options";

bool IsPresetFile(const std::string& name) {
    // The terminator is not counted, so length is 7. The strict comparison below refuses a file
    // called just ".preset", whose preset name would be empty; "Film.PRESET" passes.
    const size_t length = sizeof kPresetExtension - 1;
    return name.size() > length && win32::detail::EqualAsciiNoCase(
                                       std::string_view(name).substr(name.size() - length), kPresetExtension);
}

// Expects a name that IsPresetFile has accepted, since the subtraction relies on the extension
// being there: "Film.preset" has 11 characters, less 7 leaves "Film".
std::u16string Stem(const std::string& fileName) {
    return win32::detail::Utf8ToUtf16(fileName.substr(0, fileName.size() - (sizeof kPresetExtension - 1)));
}

// Guards the one answer queue that all dialogs of the process share. Answers() does not lock by
// itself, so its callers hold this mutex for as long as they use the reference.
std::mutex g_answersLock;
std::deque<OptionsDialogAnswer>& Answers() {
    static std::deque<OptionsDialogAnswer> answers;
    return answers;
}

// Takes the oldest answer out of the queue, so each serves one dialog. An empty result tells
// DoDialog to ask through a message box instead.
std::optional<OptionsDialogAnswer> NextAnswer() {
    const std::lock_guard lock(g_answersLock);
    if (Answers().empty()) return std::nullopt;
    OptionsDialogAnswer answer = Answers().front();
    Answers().pop_front();
    return answer;
}

// Wide text in the process's code page ("?" for what it lacks); empty for null.
std::string NarrowText(const char16_t* text) {
    if (text == nullptr || *text == 0) return {};
    // With a length of -1 the terminator is converted and counted too, which is why one byte is
    // cut off at the end: "AB" needs 3 bytes and is trimmed to 2.
    const int32_t bytes = win32::WideCharToMultiByte(0, text, -1, nullptr, 0);
    if (bytes <= 0) return {};
    std::string narrow(size_t(bytes), '\0');
    (void)win32::WideCharToMultiByte(0, text, -1, narrow.data(), bytes);
    narrow.resize(size_t(bytes) - 1);
    return narrow;
}

void ClearFlags(bool* leaveOut, bool* selected) {
    if (leaveOut != nullptr) *leaveOut = false;
    if (selected != nullptr) *selected = false;
}

// The preset as the framework stores it.
VResult StoredBytes(const Preset& preset, std::vector<uint8_t>* bytes) {
    // A preset without a name counts as no preset at all.
    if (preset.name.empty()) return kVErrNotFound;
    // The stored size is not known beforehand, so the block starts at 64 KB and grows fourfold
    // after each failed write, up to 256 MB: seven tries at most. Any failure leads to another
    // try, and the last one's code is returned.
    std::vector<uint8_t> block(1u << 16);
    for (;;) {
        // A new port for each try, because the block may have moved when it grew and writing has
        // to begin again at position 0.
        CStaticRamFilePort port(block.data(), uint32_t(block.size()), 0);
        const VResult result = WritePreset(port, preset);
        if (result == kVOk) {
            // The port's position after the write is the number of bytes used; the rest of the
            // block is cut off.
            block.resize(size_t(port.Tell()));
            *bytes = std::move(block);
            return kVOk;
        }
        if (block.size() >= (1u << 28)) return result;
        block.resize(block.size() * 4);
    }
}

// A preset read from the stream's position, the stream put back where it was either way.
VResult ReadPresetInPlace(CPort& stream, Preset* preset) {
    const uint64_t start = stream.Tell();
    const VResult read = ReadPreset(stream, preset);
    (void)stream.Seek(start);
    return read;
}

} // namespace

// Answers are used up in the order queued, one for each dialog that gets past its setup.
void QueueOptionsDialogAnswer(const OptionsDialogAnswer& answer) {
    const std::lock_guard lock(g_answersLock);
    Answers().push_back(answer);
}

void ClearOptionsDialogAnswers() {
    const std::lock_guard lock(g_answersLock);
    Answers().clear();
}

namespace {} // namespace

CConfigManager::~CConfigManager() = default;

VResult CConfigManager::SetPresetsFolderPath(const char16_t* folder) {
    if (folder == nullptr) return kVErrNullPointer;
    folder_ = folder;
    // File names are appended directly to folder_, so it must end in a backslash: "C:\Presets"
    // becomes "C:\Presets\". An empty path stays empty, which PresetFiles takes as no folder.
    if (!folder_.empty() && folder_.back() != u'\\') folder_ += u'\\';
    return kVOk;
}

// Reads the folder anew on each call and keeps nothing. A preset index is a position in this list,
// so it holds only until a preset file is added or removed.
std::vector<std::string> CConfigManager::PresetFiles() const {
    std::vector<std::string> names;
    if (folder_.empty()) return names;
    const win32::detail::HostPath where = win32::detail::ResolvePath(folder_);
    if (where.error != 0 || !where.IsDirectory()) return names;
    // With an error code the iterator's constructor does not throw; a folder that cannot be opened
    // gives an empty list.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(where.path, error)) {
        const std::string name = entry.path().filename().string();
        if (IsPresetFile(name) && entry.is_regular_file(error)) names.push_back(name);
    }
    // Directory order is unspecified, so only the sort gives two calls over an unchanged folder
    // the same indexes. The comparison is by bytes: "Zoom" comes before "alpha".
    std::sort(names.begin(), names.end());
    return names;
}

VResult CConfigManager::OnInitEncOptionsDialog(CEncOptionsDialog* dialog) {
    SetDialogRef(dialog);
    return kVOk;
}

VResult CConfigManager::OnGetNextPresetName(uint32_t index, std::u16string* name) {
    if (name == nullptr) return kVErrNullPointer;
    const std::vector<std::string> files = PresetFiles();
    // Running past the last file is how a listing ends: ListPresets and OnExistsPreset count
    // upwards until they get a result other than kVOk.
    if (index >= files.size()) return kVErrNotFound;
    *name = Stem(files[index]);
    return kVOk;
}

VResult CConfigManager::OnLoadPresetData(uint32_t index) {
    const std::vector<std::string> files = PresetFiles();
    if (index >= files.size()) return kVErrNotFound;
    CPresetParser parser;
    CFilePort port;
    // The file is opened by its code-page name, which a name with a letter the code page lacks has not.
    std::string path;
    if (!win32::detail::WideToAnsiExact(folder_ + win32::detail::Utf8ToUtf16(files[index]), path))
        return kVErrNotFound;
    if (const VResult result = port.Open(path.c_str(), false); result != kVOk) return result;
    // Read into a local first, so that a damaged or unreadable file leaves the current preset as
    // it was.
    Preset read;
    if (const VResult result = ReadPreset(port, &read); result != kVOk) return result;
    current_ = std::move(read);
    return kVOk;
}

VResult CConfigManager::LoadSystemPresetData(uint32_t index) {
    // The qualified name makes this call the base class's loader even where a derived class
    // overrides OnLoadPresetData.
    return CConfigManager::OnLoadPresetData(index);
}

VResult CConfigManager::OnSavePresetData(const char16_t* name, const Preset& preset) {
    if (name == nullptr) return kVErrNullPointer;
    const std::u16string file(name);
    // These are the characters Windows bars from file names. The separators and the colon are
    // among them, so the name stays a single component under folder_.
    if (file.empty() || file.find_first_of(u"\\/:*?\"<>|") != std::u16string::npos) return kVErrOutOfRange;
    CFilePort port;
    std::string path;
    // A letter the code page lacks refuses the name here, rather than saving the preset under a
    // changed one.
    if (!win32::detail::WideToAnsiExact(folder_ + file + u".preset", path)) return kVErrOutOfRange;
    if (const VResult result = port.Open(path.c_str(), true); result != kVOk) return result;
    return WritePreset(port, preset);
}

VResult CConfigManager::OnDeletePreset(uint32_t index) {
    const std::vector<std::string> files = PresetFiles();
    if (index >= files.size()) return kVErrNotFound;
    // std::filesystem needs the host's path, not the drive path in folder_, hence the resolving.
    // After a removal the later presets move down by one: with A, B and C, deleting index 1 makes
    // C the new index 1.
    const win32::detail::HostPath where = win32::detail::ResolvePath(folder_);
    std::error_code error;
    return std::filesystem::remove(std::filesystem::path(where.path) / files[index], error) ? kVOk
                                                                                            : kVErrNotFound;
}

// The name is both input and output: ListFormats fills in a format of its own, and this base
// version accepts any that is not empty without changing it. A derived manager may replace or
// refuse it.
VResult CConfigManager::OnListNextEncodingFormat(uint32_t /*index*/, std::u16string* name, bool* leaveOut,
                                                 bool* selected) {
    if (name == nullptr) return kVErrNullPointer;
    ClearFlags(leaveOut, selected);
    return name->empty() ? kVErrNotFound : kVOk;
}

VResult CConfigManager::OnListNextPreset(uint32_t index, std::u16string* name, bool* leaveOut) {
    if (leaveOut == nullptr) return kVErrNullPointer;
    *leaveOut = false;
    // The listing calls build on each other, OnListNextPresetEx on this one and this one on
    // OnGetNextPresetName, which also does the null check of name.
    return OnGetNextPresetName(index, name);
}

VResult CConfigManager::OnListNextPresetEx(uint32_t index, bool /*systemList*/, std::u16string* name,
                                           bool* leaveOut, bool* selected) {
    if (selected == nullptr) return kVErrNullPointer;
    *selected = false;
    return OnListNextPreset(index, name, leaveOut);
}

VResult CConfigManager::OnListNextProperty(uint32_t /*propertyId*/, void* /*property*/, bool* hide) {
    if (hide == nullptr) return kVErrNullPointer;
    *hide = false;
    return kVOk;
}

VResult CConfigManager::OnListNextCodec(uint32_t mediaType, uint32_t /*index*/, bool* leaveOut) {
    if (leaveOut == nullptr) return kVErrNullPointer;
    *leaveOut = false;
    // Media types 0 and 1 are accepted whatever the index; from 2 on the answer is
    // kVErrOutOfRange.
    return mediaType <= 1 ? kVOk : kVErrOutOfRange;
}

VResult CConfigManager::OnListNextPresetImportFormat(uint32_t /*index*/, std::u16string* name) {
    // Refusing already the first index means that there are no import formats to list.
    return name == nullptr ? kVErrNullPointer : kVErrNotFound;
}

// The result tells only whether a text was stored. A code without a case of its own gets the
// general text and still answers kVOk.
VResult CConfigManager::OnFetchErrorOrWarningMessage(VResult code, std::u16string* message) {
    if (message == nullptr) return kVErrNullPointer;
    switch (code) {
    case kVOk:
        *message = u"";
        break;
    case kVErrNullPointer:
        *message = u"A required value is missing.";
        break;
    case kVErrOutOfRange:
        *message = u"A value is out of range.";
        break;
    case kVErrNotFound:
        *message = u"A value was not found or not accepted.";
        break;
    case kVErrNoMemory:
        *message = u"Not enough memory.";
        break;
    case kVErrEncoderLibrary:
        *message = u"The encoder refused the settings.";
        break;
    default:
        *message = u"The operation failed.";
        break;
    }
    return kVOk;
}

void CConfigManager::SetActiveCategories(uint32_t categories) {
    categories_ = categories;
}
uint32_t CConfigManager::GetActiveCategories() const {
    return categories_;
}
void CConfigManager::SetDialogRef(CEncOptionsDialog* dialog) {
    dialog_ = dialog;
}
CEncOptionsDialog* CConfigManager::GetDialogRef() const {
    return dialog_;
}

VResult CDVDLegalConfigManager::OnListNextEncodingFormat(uint32_t index, std::u16string* name, bool* leaveOut,
                                                         bool* selected) {
    if (name == nullptr) return kVErrNullPointer;
    ClearFlags(leaveOut, selected);
    // Only the first entry is answered, and the dialog's own name for it is overwritten.
    // ListFormats carries on after a refusal, so its list ends up with this one format.
    if (index != 0) return kVErrNotFound;
    *name = u"MPEG2-DVD";
    return kVOk;
}

CEncOptionsDialog::CEncOptionsDialog(uint32_t owner, uint32_t /*reserved*/) : owner_(owner) {}

// The services manager, the writer and each component hold one reference of the dialog's, given
// back here. The manager is deleted only if it was adopted; otherwise it still belongs to whoever
// set it.
CEncOptionsDialog::~CEncOptionsDialog() {
    if (services_ != nullptr) services_->Release();
    if (ownsManager_) delete manager_;
    if (writer_ != nullptr) writer_->Release();
    for (const auto& [component, object] : components_) object->Release();
}

VResult CEncOptionsDialog::SetConfigManager(CConfigManager* manager, bool adopt) {
    // Setting the same manager again must not delete it, as it stays in use; such a call changes
    // only who owns it. After A with adopt true, A with adopt false hands the ownership back to
    // the caller.
    if (ownsManager_ && manager_ != manager) delete manager_;
    manager_ = manager;
    ownsManager_ = adopt && manager != nullptr;
    return kVOk;
}

VResult CEncOptionsDialog::GetPresetsFolderPath(char16_t* buffer, uint32_t* length) const {
    if (length == nullptr) return kVErrNullPointer;
    if (manager_ == nullptr) return kVErrNotFound;
    return CopyTextTwoCall(manager_->PresetsFolderPath(), buffer, length);
}

VResult CEncOptionsDialog::SetPresetsFolderPath(const char16_t* folder) {
    return manager_ != nullptr ? manager_->SetPresetsFolderPath(folder) : kVErrNotFound;
}

VResult CEncOptionsDialog::AcquireWriter(IVWriter** writer) {
    if (writer == nullptr) return kVErrNullPointer;
    *writer = writer_;
    if (writer_ == nullptr) return kVErrNotFound;
    // The caller gets a reference of its own and has to release it. Without a writer the slot has
    // already been set to null.
    writer_->AddRef();
    return kVOk;
}

void CEncOptionsDialog::SetWriter(IVWriter* writer) {
    // The new reference is taken before the old one is dropped: when the same writer is set again,
    // its count could otherwise reach zero in between.
    if (writer != nullptr) writer->AddRef();
    if (writer_ != nullptr) writer_->Release();
    writer_ = writer;
}

VResult CEncOptionsDialog::AcquireComponentInterface(uint32_t component, const _VGUID& id, void** out) {
    if (out == nullptr) return kVErrNullPointer;
    *out = nullptr;
    // The first object registered under a number answers, since SetComponent appends. The
    // reference handed out is the one QueryInterface gives.
    for (const auto& [number, object] : components_) {
        if (number == component) return object->QueryInterface(id, out);
    }
    return kVErrNotFound;
}

void CEncOptionsDialog::SetComponent(uint32_t component, IVUnknown* object) {
    if (object == nullptr) return;
    object->AddRef();
    components_.emplace_back(component, object);
}

// Offers each name of kDialogFormats to the manager, which may rename it, refuse it or leave it
// out. A refusal skips that one entry, unlike in ListPresets, where it ends the list. The first
// format marked as selected is remembered.
void CEncOptionsDialog::ListFormats() {
    markedFormat_.clear();
    listedFormats_.clear();
    if (manager_ == nullptr) return;
    for (uint32_t i = 0; i < std::size(kDialogFormats); ++i) {
        std::u16string name = kDialogFormats[i];
        bool leaveOut = false, selected = false;
        if (manager_->OnListNextEncodingFormat(i, &name, &leaveOut, &selected) != kVOk || leaveOut) continue;
        listedFormats_.push_back(name);
        if (selected && markedFormat_.empty()) markedFormat_ = name;
    }
}

// Returns the manager's own index, in which left-out presets are counted too, so it can go
// straight to OnLoadPresetData. A wanted name is matched without regard to case, and if it is
// missing the marked preset does not take its place.
std::optional<uint32_t> CEncOptionsDialog::ListPresets(const std::u16string& wanted) {
    std::optional<uint32_t> named, marked;
    std::u16string name;
    // Only the manager's refusal ends this loop, so an override of OnListNextPresetEx must fail
    // for some index.
    for (uint32_t i = 0; manager_ != nullptr; ++i) {
        bool leaveOut = false, selected = false;
        if (manager_->OnListNextPresetEx(i, true, &name, &leaveOut, &selected) != kVOk) break;
        if (leaveOut) continue;
        if (selected && !marked) marked = i;
        if (!wanted.empty() && !named && win32::detail::EqualNoCase(name, wanted)) named = i;
    }
    return wanted.empty() ? marked : named;
}

VResult CEncOptionsDialog::DoDialog(uint32_t /*mode*/, const char16_t* /*text*/, uint32_t reserved) {
    // Runs ahead of the null check, so a manager set during the setup is still found.
    if (const VResult result = OnSetupDialog(); VFailed(result)) return result;
    if (manager_ == nullptr) return kVErrNotFound;
    if (const VResult result = manager_->OnInitEncOptionsDialog(this); VFailed(result)) return result;
    // Taken only once the setup has succeeded: a call that fails earlier leaves the answer queued
    // for the next dialog.
    const std::optional<OptionsDialogAnswer> answer = NextAnswer();
    ListFormats();
    if (answer && !answer->format.empty() && OnFormatChanged(0, answer->format.c_str())) {
        // A manager set by the change is set up as the first was.
        if (const VResult result = manager_->OnInitEncOptionsDialog(this); VFailed(result)) return result;
        // The first lists came from the manager as it was before the change, so they are made
        // again.
        ListFormats();
    }
    const std::u16string wanted = answer ? answer->preset : std::u16string();
    std::optional<uint32_t> preset = ListPresets(wanted);
    // A preset kept by LoadPresetData becomes current only when reserved is nonzero. A preset
    // named by the answer still wins, because it is loaded afterwards and replaces this one.
    if (reserved != 0 && loaded_) {
        manager_->SetCurrentPreset(*loaded_);
        if (wanted.empty()) preset.reset(); // the given preset, not the marked one
    }
    // A preset that fails to load does not end the dialog; it goes on with the current one, and
    // OnPresetChosen is not called.
    if (preset && manager_->OnLoadPresetData(*preset) == kVOk) {
        const std::u16string name = win32::detail::Utf8ToUtf16(manager_->CurrentPreset().name);
        (void)OnPresetChosen(*preset, name.c_str());
    }
    bool accept = false;
    if (answer) {
        accept = answer->accept;
    } else {
        const std::string name = manager_->CurrentPreset().name;
        accept = win32::MessageBoxA(win32::Hwnd(owner_), name.c_str(), kDialogCaption, win32::kMbOkCancel) ==
                 win32::kIdOk;
    }
    // Once a dialog has been accepted the flag stays set, even if a later one is cancelled.
    interacted_ = interacted_ || accept;
    // 0 stands for accepted, 1 for cancelled.
    return accept ? 0 : 1;
}

VResult CEncOptionsDialog::LoadPresetData(CPort& stream) {
    Preset preset;
    if (const VResult read = ReadPresetInPlace(stream, &preset); read != kVOk) return read;
    // Only kept here; the manager gets it in a later DoDialog. A failed read leaves an earlier
    // loaded preset in place.
    loaded_ = std::move(preset);
    return kVOk;
}

VResult CEncOptionsDialog::GetCurrentPresetSize(uint32_t* size) const {
    if (size == nullptr) return kVErrNullPointer;
    if (manager_ == nullptr) return kVErrNotFound;
    // The size is found by storing the whole preset, through the same helper SaveCurrentPresetData
    // uses for a stream, so the two agree as long as the preset does not change in between.
    std::vector<uint8_t> bytes;
    if (const VResult result = StoredBytes(manager_->CurrentPreset(), &bytes); result != kVOk) return result;
    *size = uint32_t(bytes.size());
    return kVOk;
}

VResult CEncOptionsDialog::SaveCurrentPresetData(CWriteStream& stream) const {
    if (manager_ == nullptr) return kVErrNotFound;
    std::vector<uint8_t> bytes;
    if (const VResult result = StoredBytes(manager_->CurrentPreset(), &bytes); result != kVOk) return result;
    return stream.WriteBytes(bytes.data(), uint32_t(bytes.size()));
}

VResult CEncOptionsDialog::Init(ServiceProvider provider) {
    // A second call replaces the services manager, so the former reference is given back first.
    if (services_ != nullptr) services_->Release();
    services_ = CreateServicesManager(provider);
    return services_ != nullptr ? kVOk : kVErrNoMemory;
}

// This form takes no queued answer: it always shows the message box, and on OK saves the preset
// into the manager's folder. Cancelling is no error, the result is kVOk with *accepted false.
VResult CEncOptionsDialog::DoDialog(uint32_t owner, bool* accepted) {
    if (accepted == nullptr) return kVErrNullPointer;
    *accepted = false;
    if (manager_ == nullptr) return kVErrNotFound;
    // Kept beyond this call, because the error messages use it as their owner window.
    owner_ = owner;
    if (const VResult result = manager_->OnInitEncOptionsDialog(this); VFailed(result)) return result;
    if (const VResult result = OnInit(); VFailed(result)) return result;
    const std::string name = manager_->CurrentPreset().name;
    const int32_t answer =
        win32::MessageBoxA(win32::Hwnd(owner), name.c_str(), kDialogCaption, win32::kMbOkCancel);
    if (answer != win32::kIdOk) return kVOk;
    interacted_ = true;
    *accepted = true;
    // By now *accepted is true, so a failed save shows in the result alone.
    return SaveCurrentPresetData();
}

VResult CEncOptionsDialog::LoadPreset(uint32_t index) {
    if (manager_ == nullptr) return kVErrNotFound;
    if (const VResult result = manager_->OnLoadPresetData(index); result != kVOk) return result;
    // Reached only after a successful load, so OnSelectPreset finds the new preset as the
    // manager's current one.
    return OnSelectPreset(index);
}

VResult CEncOptionsDialog::SaveCurrentPresetData() {
    if (manager_ == nullptr) return kVErrNotFound;
    const Preset& preset = manager_->CurrentPreset();
    if (preset.name.empty()) return kVErrNotFound;
    // The file is named after the preset's own name, not the file it came from: a preset called
    // "B" loaded from "A.preset" is saved as "B.preset".
    return manager_->OnSavePresetData(win32::detail::Utf8ToUtf16(preset.name).c_str(), preset);
}

void CEncOptionsDialog::SetVisibleElements(uint32_t elements, bool visible) {
    // Elements are bits, and those not named keep their state. With visible_ at 6, elements 3 give
    // 7 when shown and 4 when hidden.
    visible_ = visible ? (visible_ | elements) : (visible_ & ~elements);
}

void CEncOptionsDialog::SetEnabledElements(uint32_t elements, bool enabled) {
    enabled_ = enabled ? (enabled_ | elements) : (enabled_ & ~elements);
}

void CEncOptionsDialog::DisplayErrorMessage(const char* text) {
    win32::MessageBoxA(win32::Hwnd(owner_), text, kDialogCaption, win32::kMbOk | win32::kMbIconStop);
}

void CEncOptionsDialog::DisplayErrorMessage(const char16_t* title, const char16_t* text, uint32_t style) {
    // Both texts are held in locals so that the pointers passed to the message box stay valid
    // until it returns.
    const std::string caption = NarrowText(title);
    const std::string body = NarrowText(text);
    // The style can only add bits to the OK button and the stop icon, not take them away.
    win32::MessageBoxA(win32::Hwnd(owner_), body.c_str(), caption.c_str(),
                       win32::kMbOk | win32::kMbIconStop | style);
}

bool CEncOptionsDialog::OnImportPreset(CPort& stream) {
    Preset preset;
    // The preset read here is dropped; it serves only to show that the stream holds a readable
    // one. ImportPreset reads it again.
    return ReadPresetInPlace(stream, &preset) == kVOk;
}

// Works in two passes: OnImportPreset decides whether the stream is accepted, then the preset is
// read. The position is restored in between because an override may leave it elsewhere. An earlier
// import is replaced only when both succeed.
VResult CEncOptionsDialog::ImportPreset(CPort& stream) {
    const uint64_t start = stream.Tell();
    const bool accepted = OnImportPreset(stream);
    (void)stream.Seek(start);
    if (!accepted) return kVErrNotFound;
    Preset preset;
    if (const VResult read = ReadPresetInPlace(stream, &preset); read != kVOk) return read;
    imported_ = std::move(preset);
    return kVOk;
}

VResult CEncOptionsDialog::OnExistsPreset(const char16_t* name, bool* exists) {
    if (name == nullptr || exists == nullptr) return kVErrNullPointer;
    *exists = false;
    // Without a manager there are no presets, so the answer is false and not an error.
    if (manager_ == nullptr) return kVOk;
    std::u16string candidate;
    for (uint32_t i = 0; manager_->OnGetNextPresetName(i, &candidate) == kVOk; ++i) {
        if (win32::detail::EqualNoCase(candidate, name)) *exists = true;
    }
    return kVOk;
}

VResult CEncOptionsDialog::ChangeProperty(IVDependencyRegistry* registry, IVPropertyCollection* root,
                                          uint32_t key, const void* bytes, uint32_t length,
                                          IVPropertyChangeSink* sink) {
    if (registry == nullptr || root == nullptr || sink == nullptr) return kVErrNullPointer;
    IVProperty* property = nullptr;
    if (const VResult found = root->FindByKey(key, &property); found != kVOk || property == nullptr)
        return found;
    IVProperty* previous = nullptr;
    // The copy has to be made before SetData, as NotifyChange is given the old and the new state
    // side by side. If the copy or the change fails, the registry is not told.
    VResult result = property->Clone(&previous);
    if (result == kVOk) result = property->SetData(bytes, length);
    if (result == kVOk) result = registry->NotifyChange(key, previous, property, sink, kChangeModeReport);
    // Reached on success and failure alike; previous is still null when the copy could not be
    // made.
    if (previous != nullptr) previous->Release();
    property->Release();
    return result;
}

CRecordingChangeSink::~CRecordingChangeSink() {
    Clear();
}

VResult CRecordingChangeSink::PropertyChanged(IVProperty* tree, IVProperty* copy, uint32_t kind) {
    if (tree == nullptr || copy == nullptr) return kVErrNullPointer;
    uint32_t key = 0;
    tree->GetKey(&key);
    // The record outlives this call, so it holds its own reference to the copy, which Clear gives
    // back. Of the tree's property only the key is kept.
    copy->AddRef();
    changes_.push_back({key, copy, kind});
    return kVOk;
}

const CRecordingChangeSink::Change* CRecordingChangeSink::Find(uint32_t key) const {
    // Searched from the newest back, so a key changed several times gives its latest change. The
    // pointer leads into the record itself and should be used before the next PropertyChanged or
    // Clear.
    for (auto it = changes_.rbegin(); it != changes_.rend(); ++it) {
        if (it->key == key) return &*it;
    }
    return nullptr;
}

void CRecordingChangeSink::Clear() {
    // References are dropped before the list is emptied, so a second Clear, or the destructor
    // after one, finds nothing left to release.
    for (const Change& change : changes_) change.copy->Release();
    changes_.clear();
}

} // namespace Tondrel
