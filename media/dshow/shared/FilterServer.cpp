// Class factories and registration of the filter libraries.
#include "media/dshow/shared/FilterServer.h"

#include "outside/win32/Registry.h"
#include "outside/win32/files/FileErrors.h"

#include <cstring>

#include <new>

namespace media::dshow {

namespace {

// The library's own counts (each library links its own copy of this source).
std::atomic<int32_t> g_objects{0};
std::atomic<int32_t> g_locks{0};

// The factory counts itself through CountedByServer, so a client that still holds one keeps
// CanUnloadNow at S_FALSE even before any object is made.
class ClassFactory final : public com::IClassFactory, CountedByServer {
public:
    explicit ClassFactory(CreateFunction create) : create_(create) {}

    HRESULT QueryInterface(const GUID& iid, void** object) override {
        if (object == nullptr) return com::kEPointer;
        *object = nullptr;
        if (iid != com::kIidIUnknown && iid != com::kIidIClassFactory) return com::kENoInterface;
        *object = static_cast<com::IClassFactory*>(this);
        AddRef();
        return com::kSOk;
    }
    uint32_t AddRef() override { return ++references_; }
    uint32_t Release() override {
        // The new count is kept in a local because the members are gone after delete; only the
        // call that brings the count to 0 deletes.
        const uint32_t left = --references_;
        if (left == 0) delete this;
        return left;
    }

    HRESULT CreateInstance(com::IUnknown* outer, const GUID& iid, void** object) override {
        if (object == nullptr) return com::kEPointer;
        *object = nullptr;
        // COM aggregation rule: the outer object must receive the inner object's own unknown, so
        // any other interface is refused when outer is given.
        if (outer != nullptr && iid != com::kIidIUnknown) return com::kClassENoAggregation;
        HRESULT result = com::kSOk;
        com::IUnknown* made = create_(outer, &result);
        // A creation function that returns null without setting a failure is reported as
        // E_OUTOFMEMORY, so null does not go out with a success code.
        if (made == nullptr) return com::Failed(result) ? result : com::kEOutOfMemory;
        if (com::Failed(result)) {
            made->Release();
            return result;
        }
        // create_ hands over one reference and a successful QueryInterface adds the caller's. The
        // Release below drops the first, which leaves the caller's, or lets the object go when the
        // interface is not supported.
        result = made->QueryInterface(iid, object);
        made->Release();
        return result;
    }
    HRESULT LockServer(int32_t lock) override {
        ServerCounts::Lock(lock != 0);
        return com::kSOk;
    }

private:
    CreateFunction create_;
    std::atomic<uint32_t> references_{1};
};

// Writes one string value below HKEY_CLASSES_ROOT and returns the Win32 status, 0 for success.
// RegCreateKeyA opens the key or creates it with its missing parents; a null name writes the key's
// default value.
uint32_t SetText(const std::string& key, const char* name, const std::string& value) {
    win32::HKey opened = nullptr;
    uint32_t status = win32::RegCreateKeyA(win32::kHKeyClassesRoot, key.c_str(), &opened);
    if (status != 0) return status;
    status =
        win32::RegSetValueExA(opened, name, 0, win32::kRegSz, reinterpret_cast<const uint8_t*>(value.c_str()),
                              uint32_t(value.size() + 1));
    win32::RegCloseKey(opened);
    return status;
}

uint32_t SetNumber(const std::string& key, const char* name, uint32_t value) {
    win32::HKey opened = nullptr;
    uint32_t status = win32::RegCreateKeyA(win32::kHKeyClassesRoot, key.c_str(), &opened);
    if (status != 0) return status;
    // REG_DWORD data is little-endian, so the bytes are laid out low first: 0x12345678 becomes 78
    // 56 34 12.
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                              uint8_t(value >> 24)};
    status = win32::RegSetValueExA(opened, name, 0, win32::kRegDword, bytes, 4);
    win32::RegCloseKey(opened);
    return status;
}

// A missing key counts as removed.
uint32_t RemoveTree(const std::string& key) {
    const uint32_t status = win32::RegDeleteTreeA(win32::kHKeyClassesRoot, key.c_str());
    return status == win32::kErrorFileNotFound ? 0 : status;
}

// Wraps a Win32 status as an HRESULT of facility 7, keeping the low 16 bits: 5 (access denied)
// becomes 0x80070005.
HRESULT FromRegistry(uint32_t status) {
    return status == 0 ? com::kSOk : int32_t(0x80070000u | (status & 0xFFFFu));
}

std::string GuidOrAny(const ::dshow::Guid* guid) {
    GUID plain;
    if (guid != nullptr) {
        plain.data1 = guid->data1;
        plain.data2 = guid->data2;
        plain.data3 = guid->data3;
        std::memcpy(plain.data4, guid->data4, sizeof plain.data4);
    }
    return com::GuidToString(plain);
}

uint32_t RegisterFilter(const SetupFilter& setup) {
    const std::string key = FilterKey(*setup.clsid);
    // The old entry is removed first so that pins or types dropped from the setup data do not
    // linger in the registry.
    uint32_t status = RemoveTree(key);
    // Keeps the first failure. The argument is evaluated before the call, so later writes are
    // still tried after an error: results 0, 5, 0 leave status at 5.
    auto step = [&](uint32_t result) {
        if (status == 0) status = result;
    };
    step(SetText(key, "FriendlyName", setup.name));
    step(SetText(key, "CLSID", com::GuidToString(*setup.clsid)));
    step(SetNumber(key, "Merit", setup.merit));
    for (int p = 0; p < setup.pinCount; ++p) {
        const SetupPin& pin = setup.pins[p];
        const std::string pinKey = key + "\\Pins\\" + pin.name;
        step(SetNumber(pinKey, "Direction", pin.output ? 1 : 0));
        step(SetNumber(pinKey, "IsRendered", pin.rendered ? 1 : 0));
        step(SetNumber(pinKey, "AllowedZero", pin.zero ? 1 : 0));
        step(SetNumber(pinKey, "AllowedMany", pin.many ? 1 : 0));
        for (int t = 0; t < pin.typeCount; ++t) {
            const SetupMediaType& type = pin.types[t];
            step(SetText(pinKey + "\\Types\\" + GuidOrAny(type.major) + "\\" + GuidOrAny(type.subtype),
                         nullptr, ""));
        }
    }
    return status;
}

} // namespace

void ServerCounts::ObjectMade() {
    ++g_objects;
}

void ServerCounts::ObjectGone() {
    --g_objects;
}

int32_t ServerCounts::Objects() {
    return g_objects.load();
}

void ServerCounts::Lock(bool on) {
    on ? ++g_locks : --g_locks;
}

HRESULT ServerCounts::CanUnloadNow() {
    return g_objects.load() == 0 && g_locks.load() == 0 ? com::kSOk : com::kSFalse;
}

std::string ClassKey(const GUID& clsid) {
    return "CLSID\\" + com::GuidToString(clsid);
}

std::string FilterKey(const GUID& clsid) {
    return "CLSID\\" + com::GuidToString(kFilterCategory) + "\\Instance\\" + com::GuidToString(clsid);
}

HRESULT GetServerClassObject(const FactoryTemplate* templates, int count, const GUID& clsid, const GUID& iid,
                             void** object) {
    if (object == nullptr) return com::kEPointer;
    *object = nullptr;
    for (int i = 0; i < count; ++i) {
        if (*templates[i].clsid != clsid) continue;
        auto* factory = new (std::nothrow) ClassFactory(templates[i].create);
        if (factory == nullptr) return com::kEOutOfMemory;
        // The factory starts with one reference. If it does not support iid, the Release below
        // drops that only reference and deletes it; otherwise the caller's reference remains.
        const HRESULT result = factory->QueryInterface(iid, object);
        factory->Release();
        return result;
    }
    return com::kClassEClassNotAvailable;
}

// Stops at the first failing step and returns it as an HRESULT; keys written before that stay in
// the registry.
HRESULT RegisterServer(const FactoryTemplate* templates, int count, const std::string& file) {
    uint32_t status = 0;
    for (int i = 0; i < count && status == 0; ++i) {
        const std::string key = ClassKey(*templates[i].clsid);
        status = RemoveTree(key);
        if (status == 0) status = SetText(key, nullptr, templates[i].name);
        if (status == 0) status = SetText(key + "\\InprocServer32", nullptr, file);
        if (status == 0) status = SetText(key + "\\InprocServer32", "ThreadingModel", "Both");
        if (status == 0 && templates[i].setup != nullptr) status = RegisterFilter(*templates[i].setup);
    }
    return FromRegistry(status);
}

HRESULT UnregisterServer(const FactoryTemplate* templates, int count) {
    uint32_t status = 0;
    for (int i = 0; i < count && status == 0; ++i) {
        status = RemoveTree(ClassKey(*templates[i].clsid));
        // The key comes from the template's class here but from the setup's class in
        // RegisterFilter, so both must be the same for the entry to be found.
        if (status == 0 && templates[i].setup != nullptr) status = RemoveTree(FilterKey(*templates[i].clsid));
    }
    return FromRegistry(status);
}

} // namespace media::dshow
