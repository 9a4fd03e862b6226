// The codec object: references and destruction through the Memory Service, formats and names,
// input properties, settings root, output and index paths, DVD compliance, re-encode range and
// user data.
#include "encoder/gildane/codec/CodecObject.h"

#include <cstring>
#include <string_view>

#include "encoder/gildane/codec/CodecExtras.h"
#include "encoder/gildane/codec/CodecTexts.h"
#include "encoder/gildane/codec/FrameFormat.h"
#include "encoder/gildane/codec/InputCaps.h"
#include "encoder/gildane/codec/InputProperties.h"
#include "encoder/gildane/codec/LibraryCallbacks.h"
#include "encoder/gildane/codec/MarkerList.h"
#include "encoder/gildane/codec/PresetLoading.h"
#include "encoder/gildane/codec/SettingsImport.h"
#include "encoder/gildane/codec/SettingsTree.h"
#include "encoder/gildane/plugin/CountedLock.h"
#include "encoder/gildane/properties/ChoiceProperties.h"
#include "encoder/gildane/properties/PropertyCollection.h"
#include "encoder/gildane/properties/PropertyText.h"
#include "encoder/gildane/rules/ChangeHandlers.h"
#include "outside/win32/Modules.h"

namespace gildane {

using namespace Tondrel;

namespace {

// The position in this list is the index GetFormatName takes: 4 answers DVD and 5 is
// kVErrOutOfRange. GetFormatCount takes its length from here, so an added name is counted by
// itself, while reordering changes what an index means to callers.
constexpr std::u16string_view kFormatNames[] = {u"MPEG1", u"VCD", u"MPEG2", u"SVCD", u"DVD"};
constexpr char kEncoderLibrary[] = "mpgvout.dll";
constexpr uint32_t kVideoTypeKey = 406;
constexpr uint32_t kUnselectedFormatKey = 202;
constexpr uint32_t kFlagsShownFixed = 13;

// A path getter: a null length answers 1, else the two-call rule.
VResult GivePath(const char16_t* path, char16_t* buffer, uint32_t* length) {
    if (length == nullptr) return 1;
    // A path that was never set is given as empty text, so the getters need no case of their own
    // for it.
    return CopyTextTwoCall(path == nullptr ? std::u16string_view() : std::u16string_view(path), buffer,
                           length);
}

} // namespace

// Only keeps and references the two framework objects, either of which may be null. The steps that
// can fail are left to Initialise, which has an answer to report them with.
CCodecObject::CCodecObject(IVServicesManager* services, IVUnknown* registry)
    : services_(services), registry_(registry) {
    if (services_ != nullptr) services_->AddRef();
    if (registry_ != nullptr) registry_->AddRef();
}

// Also clears up after an Initialise that stopped half way, hence the tests for null. The guard
// ends with the body, so the lock is let go before lock_ itself is destroyed.
CCodecObject::~CCodecObject() {
    CountedLockGuard guard(lock_, &lockDepth_);
    ClosePass(true);
    // The list holds bare pointers to the copies AddUserData made, so clearing it alone would leak
    // them.
    for (UserData& entry : userData_) FreeBuffer(entry.bytes);
    userData_.clear();
    if (IVDependencyRegistry* registry = Registry(); registry != nullptr) {
        // The handlers were registered with context_, so they are withdrawn before it is freed.
        // Otherwise a property change could still reach a context that is gone.
        for (uint32_t handle : handles_) (void)registry->Unregister(handle);
        registry->Release();
    }
    handles_.clear();
    if (context_ != nullptr) {
        // The context holds references of its own besides those in root_, strings_ and services_,
        // so the same objects are released here and once more below.
        if (context_->root != nullptr) context_->root->Release();
        if (context_->strings != nullptr) context_->strings->Release();
        if (context_->services != nullptr) context_->services->Release();
        FreeObject(context_);
    }
    // The string service made strings_, so the table goes before the service is given back, and
    // the service goes back while services_ is still held.
    if (strings_ != nullptr) strings_->Release();
    if (stringService_ != nullptr && services_ != nullptr) {
        void* slot = const_cast<StringResourceService*>(stringService_);
        services_->ReleaseService(kStringResourceServiceName, 0, &slot);
    }
    FreeBuffer(name_);
    FreeBuffer(description_);
    if (registry_ != nullptr) registry_->Release();
    if (services_ != nullptr) services_->Release();
    if (inputProps_ != nullptr) inputProps_->Release();
    if (root_ != nullptr) root_->Release();
    if (markers_ != nullptr) markers_->Release();
    if (frameFormat_ != nullptr) frameFormat_->Release();
    FreeBuffer(outputPath_);
    FreeBuffer(alternatePath_);
    FreeBuffer(indexPath_);
    // Comes last because calls_ was filled from this library, and nothing may call into it once it
    // is unloaded.
    if (library_ != nullptr) win32::FreeLibrary(library_);
}

void CCodecObject::Destroy(uint32_t flags) {
    DestroyObject(this, flags);
}

// Each query for the extras interface makes a new tear-off, so two queries give two different
// pointers. Its first reference passes to the caller, and it holds a reference to this codec,
// which therefore outlives it. Other interfaces are left to AnswerInterface.
VResult CCodecObject::QueryInterface(const _VGUID& iid, void** out) {
    if (out != nullptr && iid == kIID_IVCodecExtras) {
        CCodecExtras* extras = CCodecExtras::Create(this, services_);
        *out = static_cast<IVCodecExtras*>(extras);
        // If no tear-off could be made, *out has already been set to null.
        return extras == nullptr ? kVErrNoMemory : kVOk;
    }
    return AnswerInterface(static_cast<IVCodecInfo*>(this), kIID_IVCodecInfo, iid, out);
}

uint32_t CCodecObject::AddRef() {
    return AddReference(references_, lock_, &lockDepth_);
}

uint32_t CCodecObject::Release() {
    return DropReference(this, references_, lock_, &lockDepth_);
}

VResult CCodecObject::GetFormatCount(uint32_t* count) {
    if (count == nullptr) return kVErrNullPointer;
    *count = uint32_t(std::size(kFormatNames));
    return kVOk;
}

VResult CCodecObject::GetFormatName(uint32_t index, char16_t* buffer, uint32_t* length) {
    if (index >= std::size(kFormatNames)) return kVErrOutOfRange;
    // The length is passed on just as CopyTextTwoCall leaves it, while GetName and
    // GetSettingsFileExtension take one off.
    return CopyTextTwoCall(kFormatNames[index], buffer, length);
}

// Looks up a list property in the settings tree by key 406, or by key 202 when index is -1, and
// selects the value there. The property's flags change only after a successful selection. Without
// a root the answer is kVErrNotFound.
VResult CCodecObject::SelectFormat(int32_t index) {
    CountedLockGuard guard(lock_, &lockDepth_);
    if (root_ == nullptr) return kVErrNotFound;
    IVProperty* property = nullptr;
    const VResult found = root_->FindByKey(index == -1 ? kUnselectedFormatKey : kVideoTypeKey, &property);
    if (found != kVOk) return found;
    void* out = nullptr;
    VResult answer = property->QueryInterface(kIID_IVListProperty, &out);
    // The query gave a reference of its own, so the one from FindByKey is dropped here whether the
    // query succeeded or not.
    property->Release();
    if (answer != kVOk) return answer;
    // The tree holds only the codec's own property kinds.
    auto* list = static_cast<CListProperty*>(static_cast<IVListProperty*>(out));
    answer = list->SelectValue(uint32_t(index));
    if (answer == kVOk) list->Core()->SetFlags(kFlagsShownFixed);
    list->Release();
    return answer;
}

VResult CCodecObject::GetName(char16_t* buffer, uint32_t* length) {
    if (length == nullptr) return kVErrNullPointer;
    CountedLockGuard guard(lock_, &lockDepth_);
    const VResult answer = CopyTextTwoCall(name_ == nullptr ? u"" : name_, buffer, length);
    // Takes one off the reported length. The test keeps an unsigned 0 from wrapping round to
    // 4294967295.
    if (answer == kVOk && *length > 0) --*length;
    return answer;
}

VResult CCodecObject::GetDescription(char16_t* buffer, uint32_t* length) {
    if (length == nullptr) return kVErrNullPointer;
    if (buffer == nullptr) return kVOk;
    CountedLockGuard guard(lock_, &lockDepth_);
    return CopyTextTwoCall(description_ == nullptr ? u"" : description_, buffer, length);
}

// The first letter sits in the highest byte: 0x4D is M, 0x43 C, 0x56 V and 0x64 d. On a
// little-endian machine the bytes therefore lie in memory as d, V, C, M.
VResult CCodecObject::GetFourCC(uint32_t* tag) {
    if (tag == nullptr) return kVErrNullPointer;
    *tag = 0x4D435664; // 'MCVd'
    return kVOk;
}

VResult CCodecObject::ConfigureDialog(void*) {
    return kVNotSupported;
}

// The one input is video with index 0. Type and index are judged before the pointer, so a wrong
// media type with a null count answers kVErrOutOfRange.
VResult CCodecObject::GetInputCount(uint32_t mediaType, uint32_t index, uint32_t* count) {
    if (mediaType != kMediaVideo || index != 0) return kVErrOutOfRange;
    if (count == nullptr) return kVErrNullPointer;
    *count = 1;
    return kVOk;
}

VResult CCodecObject::GetInputProps(uint32_t mediaType, uint32_t index, IVInputProps** props) {
    if (mediaType != kMediaVideo || index != 0) return kVErrOutOfRange;
    if (props == nullptr) return kVErrNullPointer;
    CountedLockGuard guard(lock_, &lockDepth_);
    *props = inputProps_;
    // The caller gets a reference of its own and has to release it. If the member is not made yet,
    // the answer is still kVOk, with a null pointer. GetSettingsRoot, GetMarkerList and
    // GetFrameFormat keep the same rule.
    if (inputProps_ != nullptr) inputProps_->AddRef();
    return kVOk;
}

VResult CCodecObject::GetSettingsRoot(IVUnknown** root) {
    if (root == nullptr) return kVErrNullPointer;
    CountedLockGuard guard(lock_, &lockDepth_);
    *root = root_;
    if (root_ != nullptr) root_->AddRef();
    return kVOk;
}

VResult CCodecObject::Reserved16(void*, void*, void*, void*, void*) {
    CountedLockGuard guard(lock_, &lockDepth_);
    return kVNotSupported;
}

VResult CCodecObject::Reserved17() {
    CountedLockGuard guard(lock_, &lockDepth_);
    return kVNotSupported;
}

VResult CCodecObject::Reserved18(void*) {
    CountedLockGuard guard(lock_, &lockDepth_);
    return kVNotSupported;
}

VResult CCodecObject::Reserved19(void*, void*) {
    return kVNotSupported;
}

VResult CCodecObject::Reserved20(void*, void*) {
    return kVNotSupported;
}

// Does the work of the three path setters. With checked set, as for the output and alternate
// paths, a null path is refused and the kCapabilityOutputPath bit is required. Without it, as for
// the index path, null clears the stored path.
VResult CCodecObject::ReplacePath(char16_t** field, const char16_t* path, bool checked) {
    CountedLockGuard guard(lock_, &lockDepth_);
    if (checked) {
        if (path == nullptr) return kVErrNullPointer;
        if ((capabilities_ & kCapabilityOutputPath) == 0) return kVNotSupported;
    }
    char16_t* copy = nullptr;
    if (path != nullptr) {
        copy = CopyWideText(path, WideLength(path));
        if (copy == nullptr) return kVErrNoMemory;
    }
    // The old text is freed only once the copy exists. Running out of memory thus leaves the
    // former path in place, and path may even point at the stored text itself.
    FreeBuffer(*field);
    *field = copy;
    return kVOk;
}

VResult CCodecObject::SetOutputPath(const char16_t* path) {
    return ReplacePath(&outputPath_, path, true);
}

VResult CCodecObject::GetOutputPath(char16_t* buffer, uint32_t* length) {
    CountedLockGuard guard(lock_, &lockDepth_);
    return GivePath(outputPath_, buffer, length);
}

VResult CCodecObject::GetMarkerList(IVUnknown** markers) {
    if (markers == nullptr) return kVErrNullPointer;
    CountedLockGuard guard(lock_, &lockDepth_);
    *markers = static_cast<IVMarkerList*>(markers_);
    if (markers_ != nullptr) markers_->AddRef();
    return kVOk;
}

VResult CCodecObject::GetFrameFormat(IVUnknown** format) {
    if (format == nullptr) return kVErrNullPointer;
    CountedLockGuard guard(lock_, &lockDepth_);
    *format = static_cast<IVFrameFormat*>(frameFormat_);
    if (frameFormat_ != nullptr) frameFormat_->AddRef();
    return kVOk;
}

VResult CCodecObject::LoadPreset(IVUnknown* reader) {
    if (reader == nullptr) return kVErrNullPointer;
    CountedLockGuard guard(lock_, &lockDepth_);
    return LoadPresetTree(root_, reader);
}

VResult CCodecObject::GetInputCaps(uint32_t code, void*, void* buffer, uint32_t* size, void* preferred,
                                   uint32_t* preferredSize) {
    CountedLockGuard guard(lock_, &lockDepth_);
    return AnswerInputCaps(root_, capabilities_, code, buffer, size, preferred, preferredSize);
}

// Loads the dialog library for this one import. ImportSettingsFile has many early returns, so
// loading and unloading are kept out here, where each of them still leads to FreeLibrary. A failed
// load is not judged here; the null module is passed on.
VResult CCodecObject::LoadSettingsFile(const char16_t* path) {
    CountedLockGuard guard(lock_, &lockDepth_);
    if (path == nullptr) return kVErrNullPointer;
    void* module = win32::LoadLibraryA(kDialogLibrary);
    VResult status = ImportSettingsFile(module, path);
    if (module != nullptr) win32::FreeLibrary(module);
    return status;
}

VResult CCodecObject::ImportSettingsFile(void* dialogLibrary, const char16_t* path) {
    // Kept in a local because the library behind these calls is unloaded as soon as the import
    // returns.
    DialogCalls calls;
    if (!LoadDialogCalls(dialogLibrary, &calls)) return kVErrEncoderLibrary;
    std::vector<uint8_t> block(vivezudadev::kDialogBlockSize);
    if (const VResult read = ReadSettingsBlock(calls, path, TreeFormat(root_), block.data()); read != kVOk)
        return read;
    // A file that does not fit the present tree is turned down before anything in the codec has
    // changed.
    if (root_ != nullptr && !BlockFitsTree(root_, block.data())) return kVSettingsOtherFormat;
    // Of the imported values only these two go into record_. The others reach the new tree through
    // the local record further down.
    record_.SetU32(vivezudadev::field::kOnlineFlag, BlockOnline(block.data()));
    record_.SetU32(vivezudadev::field::kPerformanceLevel, BlockLevel(block.data()));
    // A new, empty root takes the place of the old one, in the handlers' context too.
    CPropertyCollection* root = nullptr;
    try {
        root = CPropertyCollection::Create(services_);
    } catch (...) {
        root = nullptr;
    }
    // The new root is finished before root_ is touched, so a failure here keeps the old tree. A
    // root that was made but could not take its version is released again.
    if (root == nullptr || root->SetVersion(u"1.2") != kVOk) {
        if (root != nullptr) root->Release();
        return kVErrRootNotMade;
    }
    if (root_ != nullptr) root_->Release();
    root_ = root;
    if (context_ != nullptr) {
        if (context_->root != nullptr) context_->root->Release();
        // The context object stays and only its root is exchanged, so handlers that were given its
        // address find the new tree. It needs a reference of its own, because the destructor
        // releases this one and root_ separately.
        context_->root = root_;
        root_->AddRef();
    }
    vivezudadev::SettingsRecord imported;
    // The settings record is the leading part of the block, so its first bytes are copied as they
    // stand.
    std::memcpy(imported.Bytes(), block.data(), vivezudadev::kSettingsRecordSize);
    // Code 3 sets pal_ to 1; another code, such as 4, sets it to 0.
    pal_ = imported.U32(vivezudadev::field::kFrameRateCode) == 3 ? 1 : 0;
    TreeSource source;
    source.record = &imported;
    source.passes = 2;
    source.pal = pal_;
    source.online = BlockOnline(block.data());
    source.level = BlockLevel(block.data());
    if (const VResult built = BuildSettingsTree(root_, strings_, source, services_); built != kVOk)
        return built;
    return RegisterHandlers();
}

// Asks the host service for the codecs folder and the language and has LanguageFilePath join them.
// services_ must not be null here, which Initialise makes sure of; it also catches what the string
// work may throw.
VResult CCodecObject::LanguagePath(std::string* path) {
    void* slot = nullptr;
    if (services_->GetService(kHostServiceName, 0, &slot) != kVOk || slot == nullptr)
        return kVErrNoCodecsFolder;
    const auto* host = static_cast<const HostService*>(slot);
    std::u16string folder;
    uint32_t length = 0;
    // The first call asks for the length, the second fetches the text. The length counts the
    // terminator: a folder called Codecs is reported as 7 units and cut back to 6. If the second
    // call fails, the folder ends up empty and is answered with kVErrNoCodecsFolder.
    if (host->codecsFolder != nullptr && host->codecsFolder(nullptr, &length) == kVOk && length > 0) {
        folder.assign(length, u'\0');
        if (host->codecsFolder(folder.data(), &length) != kVOk) length = 0;
        folder.resize(length > 0 ? length - 1 : 0);
    }
    uint32_t language = 0, subCode = 0;
    if (host->language != nullptr) (void)host->language(&language, &subCode);
    // The service is given back before the folder is judged, so the error return below has nothing
    // left to release. host must not be used from here on.
    services_->ReleaseService(kHostServiceName, 0, &slot);
    if (folder.empty()) return kVErrNoCodecsFolder;
    uint32_t narrowLength = 0;
    ToNarrow(folder.c_str(), nullptr, &narrowLength);
    std::string narrow(narrowLength, '\0');
    ToNarrow(folder.c_str(), narrow.data(), &narrowLength);
    // Cuts at the first zero byte, in case the narrow length counts the terminator too. Otherwise
    // that zero would stay inside the string handed to LanguageFilePath.
    narrow.resize(narrow.find('\0') == std::string::npos ? narrow.size() : narrow.find('\0'));
    *path = LanguageFilePath(narrow, language);
    return kVOk;
}

// Only a failed copy of a text is an error. Without the string service, or without a table from
// it, the codec goes on with null texts, and GetName gives empty text.
VResult CCodecObject::MakeTexts(const std::string& languagePath) {
    void* slot = nullptr;
    if (services_->GetService(kStringResourceServiceName, 0, &slot) == kVOk && slot != nullptr) {
        // Kept even if create is null, because the destructor gives the service back through this
        // pointer.
        stringService_ = static_cast<const StringResourceService*>(slot);
        if (stringService_->create != nullptr)
            strings_ =
                stringService_->create(kTextComponent, kTextResourceId, DefaultTexts(), languagePath.c_str());
    }
    if (strings_ == nullptr) return kVOk;
    name_ = NewWideFromNarrow(strings_->GetString(1));
    description_ = NewWideFromNarrow(strings_->GetString(2));
    // If only one of the two copies was made, it stays in its field and the destructor frees it.
    if (name_ == nullptr || description_ == nullptr) return kVErrNoMemory;
    return kVOk;
}

// The steps build on each other. Texts come first because the context and the tree take strings_,
// then the parts, then the starting record, then the tree that shows it, and last the handlers. A
// failure returns at once and leaves what was already made to the destructor.
VResult CCodecObject::Initialise() {
    CountedLockGuard guard(lock_, &lockDepth_);
    if (services_ == nullptr) return kVNoServices;
    std::string languagePath;
    try {
        // Building the path allocates strings, so an exception is turned into an answer here.
        if (const VResult status = LanguagePath(&languagePath); status != kVOk) return status;
    } catch (...) {
        return kVErrStoreFailed;
    }
    if (const VResult status = MakeTexts(languagePath); status != kVOk) return status;
    capabilities_ |= kInitialCapabilities;
    inputProps_ = CInputProperties::Create(services_);
    root_ = CPropertyCollection::Create(services_);
    context_ = NewObject<CodecContext>(CodecContext{root_, strings_, services_});
    // The context was given bare pointers. Its references are added only if it exists, since the
    // destructor releases them only through context_.
    if (context_ != nullptr) {
        if (root_ != nullptr) root_->AddRef();
        if (strings_ != nullptr) strings_->AddRef();
        services_->AddRef();
    }
    markers_ = CMarkerList::Create(services_);
    frameFormat_ = CFrameFormat::Create(services_);
    // The parts are judged together after each was tried. Those that were made stay in their
    // members for the destructor.
    if (inputProps_ == nullptr || root_ == nullptr || context_ == nullptr || markers_ == nullptr ||
        frameFormat_ == nullptr)
        return kVErrNoMemory;
    if (root_->SetVersion(u"1.2") != kVOk) return kVErrNoMemory;
    passes_ = 2;
    currentPass_ = 1;
    pal_ = 0;
    // Set before the library is asked for the starting record, the first call made into it here.
    calls_.resourceCallback = &EncoderResourceCallback;
    library_ = win32::LoadLibraryA(kEncoderLibrary);
    // A missing encoder library does not stop the set-up: record_ keeps the values it had, and the
    // tree is built from them.
    if (LoadEncoderCalls(library_, &calls_)) (void)InitialSettingsRecord(calls_, &record_);
    // Adds bits 14 and 18 to those set above, whether or not the library could be loaded.
    capabilities_ |= 0x44000;
    // The tree shows the starting record; the performance the library stored there gives Quality.
    TreeSource source;
    source.record = &record_;
    source.passes = passes_;
    source.pal = pal_;
    source.online = record_.U32(vivezudadev::field::kOnlineFlag);
    source.level = record_.U32(vivezudadev::field::kPerformanceLevel);
    if (const VResult built = BuildSettingsTree(root_, strings_, source, services_); built != kVOk)
        return built;
    return RegisterHandlers();
}

// The pointer carries a reference from QueryInterface, so whoever calls this must release it. Null
// stands both for no registry object and for one without this interface.
IVDependencyRegistry* CCodecObject::Registry() {
    void* out = nullptr;
    if (registry_ == nullptr || registry_->QueryInterface(kIID_IVDependencyRegistry, &out) != kVOk)
        return nullptr;
    return static_cast<IVDependencyRegistry*>(out);
}

// Passes context_ along with the handlers and collects the handles the destructor later
// unregisters. The context must therefore exist by now and outlast the registrations.
VResult CCodecObject::RegisterHandlers() {
    IVDependencyRegistry* registry = Registry();
    // A framework without a dependency registry shows the tree without dependency rules.
    if (registry == nullptr) return kVOk;
    VResult status = kVOk;
    // Caught on the spot so that the registry is released on this way out too.
    try {
        status = RegisterChangeHandlers(registry, ChangeHandlers(), context_, &handles_);
    } catch (...) {
        status = kVErrNoMemory;
    }
    registry->Release();
    return status;
}

// Replaces the whole set of bits, where Initialise only adds to it. Without the
// kCapabilityOutputPath bit the output and alternate path setters answer kVNotSupported.
void CCodecObject::SetCapabilities(uint32_t flags) {
    CountedLockGuard guard(lock_, &lockDepth_);
    capabilities_ = flags;
}

uint32_t CCodecObject::Capabilities() {
    CountedLockGuard guard(lock_, &lockDepth_);
    return capabilities_;
}

VResult CCodecObject::SetIndexPath(const char16_t* path) {
    return ReplacePath(&indexPath_, path, false);
}

VResult CCodecObject::GetIndexPath(char16_t* buffer, uint32_t* length) {
    CountedLockGuard guard(lock_, &lockDepth_);
    return GivePath(indexPath_, buffer, length);
}

VResult CCodecObject::SetAlternateOutputPath(const char16_t* path) {
    return ReplacePath(&alternatePath_, path, true);
}

VResult CCodecObject::GetAlternateOutputPath(char16_t* buffer, uint32_t* length) {
    CountedLockGuard guard(lock_, &lockDepth_);
    return GivePath(alternatePath_, buffer, length);
}

VResult CCodecObject::GetDvdCompliance(uint8_t* compliant) {
    CountedLockGuard guard(lock_, &lockDepth_);
    return QueryDvdCompliance(root_, calls_, compliant);
}

// Both times must have form 3 and the second must start with the value 0. If second.values[0] is
// 1, the answer is kVRangeNotAccepted and a range set earlier stays as it was. Only arguments are
// read before the lock is taken.
VResult CCodecObject::SetReencodeRange(TonvelTimeCode first, TonvelTimeCode second, void*, uint8_t option) {
    if (first.form != 3 || second.form != 3 || second.values[0] != 0) return kVRangeNotAccepted;
    CountedLockGuard guard(lock_, &lockDepth_);
    reencodeFirst_ = first;
    reencodeSecond_ = second;
    reencode_ = true;
    reencodeOption_ = option;
    return kVOk;
}

VResult CCodecObject::ClearReencodeRange() {
    CountedLockGuard guard(lock_, &lockDepth_);
    // Only the flag is lowered. The times and the option keep their last values, so they count
    // only while reencode_ is true.
    reencode_ = false;
    return kVOk;
}

// Stores a copy, so the caller may reuse its buffer at once. A size of 0 still adds an entry, with
// a null block, and it counts in GetUserDataCount; the buffer must not be null even then.
VResult CCodecObject::AddUserData(const void* buffer, uint32_t size, uint32_t flags) {
    if (buffer == nullptr) return kVErrNullPointer;
    CountedLockGuard guard(lock_, &lockDepth_);
    void* copy = size == 0 ? nullptr : CopyBlock(buffer, size);
    if (size != 0 && copy == nullptr) return kVErrNoMemory;
    try {
        userData_.push_back({copy, size, flags});
    } catch (...) {
        // The entry did not get into the list, so nothing else would free the copy.
        FreeBuffer(copy);
        return kVErrNoMemory;
    }
    return kVOk;
}

VResult CCodecObject::RemoveUserData(uint32_t index) {
    CountedLockGuard guard(lock_, &lockDepth_);
    if (index >= userData_.size()) return kVErrOutOfRange;
    // The block is freed first because erase drops only the pointer. Later entries move down: with
    // three entries, removing index 1 makes the former index 2 the new index 1.
    FreeBuffer(userData_[index].bytes);
    userData_.erase(userData_.begin() + index);
    return kVOk;
}

VResult CCodecObject::GetUserDataCount(uint32_t* count) {
    if (count == nullptr) return kVErrNullPointer;
    CountedLockGuard guard(lock_, &lockDepth_);
    *count = uint32_t(userData_.size());
    return kVOk;
}

// Size and flags are given even without a buffer, so a first call can ask for the size. The buffer
// must then hold at least that many bytes, because the value in *size on entry is not read.
VResult CCodecObject::GetUserData(uint32_t index, void* buffer, uint32_t* size, uint32_t* flags) {
    if (size == nullptr || flags == nullptr) return kVErrNullPointer;
    CountedLockGuard guard(lock_, &lockDepth_);
    if (index >= userData_.size()) return kVErrOutOfRange;
    const UserData& entry = userData_[index];
    *size = entry.size;
    *flags = entry.flags;
    // An entry of size 0 has a null block, which must not be handed to memcpy.
    if (buffer != nullptr && entry.size != 0) std::memcpy(buffer, entry.bytes, entry.size);
    return kVOk;
}

VResult CCodecObject::GetSettingsFileExtension(char16_t* buffer, uint32_t* length) {
    if (length == nullptr) return kVErrNullPointer;
    const VResult answer = CopyTextTwoCall(u"ini", buffer, length);
    // The same step as in GetName, with the same guard against wrapping below zero.
    if (answer == kVOk && *length > 0) --*length;
    return answer;
}

} // namespace gildane
