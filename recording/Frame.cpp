// The module frame's shared pieces: object counts and aggregation, text and address conversions,
// error information, the string table and the class factory.
#include "recording/Frame.h"

#include "outside/com/Server.h"
#include "outside/win32/CodePages.h"

#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>

namespace recording {

namespace {
std::atomic<int32_t> g_liveObjects{0};
std::atomic<int32_t> g_serverLocks{0};
} // namespace

int32_t LiveObjectCount() {
    return g_liveObjects.load();
}

// ---- Enrolled objects.

namespace {
// Set once the table is destroyed (static teardown, or the module's unload): objects released after
// that are no longer looked up, and nothing counts as enrolled.
std::atomic<bool> g_enrolmentGone{false};
struct Enrolment {
    std::mutex mutex;
    std::unordered_map<const void*, const void*> kinds; // interface address -> its kind
    ~Enrolment() { g_enrolmentGone.store(true); }
};
Enrolment* Enrolled() {
    static Enrolment enrolment;
    return g_enrolmentGone.load() ? nullptr : &enrolment;
}
} // namespace

void EnrolObject(const void* address, const void* kind) {
    Enrolment* enrolment = Enrolled();
    if (enrolment == nullptr) return;
    std::lock_guard lock(enrolment->mutex);
    enrolment->kinds[address] = kind;
}

void WithdrawObject(const void* address) {
    Enrolment* enrolment = Enrolled();
    if (enrolment == nullptr) return;
    std::lock_guard lock(enrolment->mutex);
    enrolment->kinds.erase(address);
}

bool IsEnrolled(const void* address, const void* kind) {
    Enrolment* enrolment = Enrolled();
    if (enrolment == nullptr) return false;
    std::lock_guard lock(enrolment->mutex);
    const auto found = enrolment->kinds.find(address);
    return found != enrolment->kinds.end() && found->second == kind;
}

// ---- Object core.

ObjectCore::ObjectCore(com::IUnknown* outer) : outer_(outer) {
    inner_.core = this;
    ++g_liveObjects;
}

ObjectCore::~ObjectCore() {
    --g_liveObjects;
}

com::HRESULT ObjectCore::InnerQueryInterface(const com::GUID& iid, void** object) {
    if (object == nullptr) return com::kEPointer;
    if (iid == com::kIidIUnknown) {
        *object = &inner_;
        InnerAddRef();
        return com::kSOk;
    }
    void* found = FindInterface(iid);
    *object = found;
    if (found == nullptr) return com::kENoInterface;
    // The interface's own AddRef goes to the controlling unknown, as the caller will release it there.
    static_cast<com::IUnknown*>(found)->AddRef();
    return com::kSOk;
}

uint32_t ObjectCore::InnerRelease() {
    const uint32_t left = references_.fetch_sub(1) - 1;
    if (left == 0) delete this;
    return left;
}

// ---- String table.

const char* ModuleString(int32_t id) {
    switch (id) {
    case 100:
        return "Ilbrane";
    case kStringTocSession:
        return "The session number requested is bigger than the dimension of session array in this TOC";
    case kStringInterfaceInit:
        return "Error to initialize the Interface requested";
    case kStringMediumNotValid:
        return "Object Medium not valid";
    case kStringEngineInit:
        return "Unknown error happened during the QORVEL engine intiazlize";
    default:
        return nullptr;
    }
}

// ---- Text conversions.

namespace {

// The conversion code page: the thread's ANSI code page, chosen once.
uint32_t ConversionCodePage() {
    static const uint32_t codePage = win32::GetACP();
    return codePage;
}

} // namespace

std::string NarrowFromBstr(const char16_t* text) {
    if (text == nullptr) return {};
    const uint32_t units = com::SysStringLen(const_cast<char16_t*>(text));
    if (units == 0) return {};
    const uint32_t codePage = ConversionCodePage();
    const int32_t bytes = win32::WideCharToMultiByte(codePage, text, int32_t(units), nullptr, 0);
    if (bytes <= 0) return {};
    std::string result(size_t(bytes), '\0');
    win32::WideCharToMultiByte(codePage, text, int32_t(units), result.data(), bytes);
    return result;
}

com::BSTR BstrFromNarrow(const std::string& text) {
    if (text.empty()) return com::SysAllocStringLen(nullptr, 0);
    if (text.size() > 0x3FFFFFFF) return nullptr;
    const int32_t units = win32::MultiByteToWideChar(0, text.data(), int32_t(text.size()), nullptr, 0);
    if (units <= 0) return com::SysAllocStringLen(nullptr, 0);
    com::BSTR result = com::SysAllocStringLen(nullptr, uint32_t(units));
    if (result == nullptr) return nullptr;
    win32::MultiByteToWideChar(0, text.data(), int32_t(text.size()), result, units);
    return result;
}

com::BSTR BstrFromField(const char* field, size_t width) {
    if (field == nullptr) return BstrFromNarrow({});
    return BstrFromNarrow(std::string(field, strnlen(field, width)));
}

// ---- Error information.

com::HRESULT PublishError(const com::GUID& clsid, int32_t stringId) {
    const char* text = ModuleString(stringId);
    const ClassRow* row = FindClass(clsid);
    const std::string source =
        row != nullptr ? std::string(kModuleName) + "." + row->name + ".1" : std::string();
    std::u16string description;
    std::u16string sourceText;
    for (const char c : source) sourceText.push_back(char16_t(uint8_t(c)));
    if (text != nullptr) {
        const int32_t units = win32::MultiByteToWideChar(ConversionCodePage(), text, -1, nullptr, 0);
        if (units > 1) {
            description.resize(size_t(units));
            win32::MultiByteToWideChar(ConversionCodePage(), text, -1, description.data(), units);
            description.pop_back(); // the terminator
        }
    }
    com::IErrorInfo* info = nullptr;
    if (com::Succeeded(com::CreateErrorInfo(com::kIidNull, sourceText.c_str(), description.c_str(), &info))) {
        com::SetErrorInfo(0, info);
        info->Release();
    }
    return com::kEFail;
}

// ---- Class factory and entry points.

namespace {

class ClassFactory final : public com::IClassFactory {
public:
    explicit ClassFactory(CreateFunction create) : create_(create) {}

    com::HRESULT QueryInterface(const com::GUID& iid, void** object) override {
        if (object == nullptr) return com::kEPointer;
        if (iid == com::kIidIUnknown || iid == com::kIidIClassFactory) {
            *object = static_cast<com::IClassFactory*>(this);
            AddRef();
            return com::kSOk;
        }
        *object = nullptr;
        return com::kENoInterface;
    }
    uint32_t AddRef() override { return ++references_; }
    uint32_t Release() override {
        const uint32_t left = --references_;
        if (left == 0) delete this;
        return left;
    }
    com::HRESULT CreateInstance(com::IUnknown* outer, const com::GUID& iid, void** object) override {
        return create_(outer, iid, object);
    }
    com::HRESULT LockServer(int32_t lock) override {
        if (lock != 0) {
            ++g_serverLocks;
        } else if (g_serverLocks.load() > 0) {
            --g_serverLocks;
        }
        return com::kSOk;
    }

private:
    ~ClassFactory() = default;
    CreateFunction create_;
    std::atomic<uint32_t> references_{1};
};

} // namespace

com::HRESULT ModuleGetClassObject(const com::GUID& clsid, const com::GUID& iid, void** object) {
    if (object == nullptr) return com::kEPointer;
    *object = nullptr;
    const ClassRow* row = FindClass(clsid);
    if (row == nullptr || row->create == nullptr) return com::kClassEClassNotAvailable;
    auto* factory = new (std::nothrow) ClassFactory(row->create);
    if (factory == nullptr) return com::kEOutOfMemory;
    const com::HRESULT result = factory->QueryInterface(iid, object);
    factory->Release();
    return result;
}

com::HRESULT ModuleCanUnloadNow() {
    return g_liveObjects.load() == 0 && g_serverLocks.load() == 0 ? com::kSOk : com::kSFalse;
}

} // namespace recording
