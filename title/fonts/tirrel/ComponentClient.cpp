// The component-binding client: the names it binds, in binding order, its per-library state, the error
// holder class and the stream terminators.
#include "title/fonts/tirrel/ComponentClient.h"

#include <array>
#include <cstddef>
#include <utility>
#include <vector>

namespace ZVB_NT {

double_linked_list<CZVBStream>& SimpleStreams() {
    static double_linked_list<CZVBStream> list;
    return list;
}
double_linked_list<CZVBStream>& RewindableStreams() {
    static double_linked_list<CZVBStream> list;
    return list;
}
double_linked_list<CZVBStream>& PositionableStreams() {
    static double_linked_list<CZVBStream> list;
    return list;
}
double_linked_list<LazyTerminate>& TerminatorList() {
    static double_linked_list<LazyTerminate> list;
    return list;
}
double_linked_list<LazyTerminate>& LazyList() {
    static double_linked_list<LazyTerminate> list;
    return list;
}

namespace {

// Terminates the streams of one kind: terminating destroys every stream on its list (each destruction
// unlinks it), forgetting empties the list and leaves the streams alone.
class StreamTerminate : public LazyTerminate {
public:
    explicit StreamTerminate(double_linked_list<CZVBStream>& (*streams)())
        : LazyTerminate(TerminatorList()), streams_(streams) {}
    bool Initialize() override { return true; }
    void Terminate() override {
        while (CZVBStream* stream = streams_().first()) delete stream;
    }
    void Forget() override {
        while (CZVBStream* stream = streams_().first()) stream->Unlink();
    }

private:
    double_linked_list<CZVBStream>& (*streams_)();
};

class CZVBSimpleStreamTerminate final : public StreamTerminate {
public:
    CZVBSimpleStreamTerminate() : StreamTerminate(&SimpleStreams) {}
};
class CZVBRewindableStreamTerminate final : public StreamTerminate {
public:
    CZVBRewindableStreamTerminate() : StreamTerminate(&RewindableStreams) {}
};
class CZVBPositionableStreamTerminate final : public StreamTerminate {
public:
    CZVBPositionableStreamTerminate() : StreamTerminate(&PositionableStreams) {}
};

// Made at library load, in this order, and so linked into the terminator list in this order.
CZVBSimpleStreamTerminate g_simpleStreamTerminate;
CZVBRewindableStreamTerminate g_rewindableStreamTerminate;
CZVBPositionableStreamTerminate g_positionableStreamTerminate;

} // namespace
} // namespace ZVB_NT

namespace tirrel {
namespace {

struct ProcedureName {
    const char* method;
    const char* type;
};

constexpr const char* kCoreProcedures[] = {"ZVBRegisterProcAddress", "ZVBReportError",
                                           "ZVBUnregisterInterface", "ZVBGetUnregisterCountAddr",
                                           "ZVBIsMultiThreaded"};
constexpr size_t kUnregisterCountAddr = 3;

constexpr ProcedureName kCachePairs[] = {
    {"NewCacheID", "ZVBCacheNewCacheIDProc"},
    {"AddRef", "ZVBCacheAddRefProc"},
    {"Release", "ZVBCacheReleaseProc"},
    {"Attach", "ZVBCacheAttachProc"},
    {"Add", "ZVBCacheAddProc"},
    {"MarkNoPurge", "ZVBCacheMarkNoPurgeProc"},
    {"MarkPurge", "ZVBCacheMarkPurgeProc"},
    {"GetCacheTime", "ZVBCacheGetCacheTimeProc"},
    {"CurrentCacheSize", "ZVBCurrentCacheSizeProc"},
    {"NewCachePurge", "ZVBCacheNewCachePurgeProc"},
    {"PurgeNextBlock", "ZVBCachePurgeNextBlockProc"},
    {"DeleteCachePurge", "ZVBCacheDeleteCachePurgeProc"},
    {"PurgeAllStaticCaches", "ZVBCachePurgeAllStaticCachesProc"},
    {"AddClientPurge", "ZVBCacheAddRemoveClientPurgeProc"},
    {"RemoveClientPurge", "ZVBCacheAddRemoveClientPurgeProc"},
};
constexpr size_t kCacheAddClientPurge = 13, kCacheRemoveClientPurge = 14;

constexpr ProcedureName kContainerPairs[] = {
    {"NewFullContainer", "ZVBNewFullContainerV3Proc"},
    {"NewContainer", "ZVBNewContainerV2Proc"},
    {"CloneContainer", "ZVBCloneContainerProc"},
    {"AddRef", "ZVBAddRefContainerV2Proc"},
    {"Release", "ZVBReleaseContainerProc"},
    {"DecrementWithoutDelete", "ZVBDecrementWithoutDeleteProc"},
    {"DeleteUnownedContainer", "ZVBDeleteUnownedContainerProc"},
    {"RegisterInterface", "ZVBRegisterInterfaceV2Proc"},
    {"RegisterInstance", "ZVBRegisterInstanceV2Proc"},
    {"GetMethod", "ZVBGetMethodV3Proc"},
    {"GetParentMethod", "ZVBGetParentMethodV2Proc"},
    {"GetInstance", "ZVBGetInstanceProc"},
    {"NGetInstance", "ZVBNGetInstanceProc"},
    {"GetSignature", "ZVBGetSignatureProc"},
    {"DebugGetRefCountAddr", "ZVBGetRefCountAddrProc"},
    {"GetOffsetToPrimaryInstance", "ZVBGetOffsetToPrimaryInstProc"},
};
constexpr size_t kContainerRelease = 4, kContainerOffsetToPrimary = 15;

constexpr ProcedureName kMemoryPairs[] = {
    {"Alloc", "ZVBMemAllocProc"},
    {"Realloc", "ZVBMemReallocProc"},
    {"Free", "ZVBMemFreeProc"},
    {"GetBlockSize", "ZVBMemGetBlockSizeProc"},
};

constexpr ProcedureName kStringPairs[] = {
    {"NewStringAtom", "ZVBNewStringAtomProc"},
    {"DeleteStringAtom", "ZVBDeleteStringAtomProc"},
    {"GetCString", "ZVBGetCStringProc"},
    {"AddRef", "ZVBAddRefStringAtomProc"},
};
constexpr size_t kStringNewAtom = 0, kStringDeleteAtom = 1, kStringGetCString = 2, kStringAddRef = 3;

constexpr ProcedureName kErrorPairs[] = {
    {"NewError", "ZVBNewErrorProc"},
    {"GetCoreError", "ZVBGetCoreErrorProc"},
    {"AddRef", "ZVBErrorAddRefProcV2"},
    {"Release", "ZVBErrorReleaseProc"},
    {"GetErrorMessage", "ZVBErrorGetMessageProc"},
    {"GetComponent", "ZVBErrorGetComponentProc"},
    {"GetID", "ZVBErrorGetIDProc"},
    {"GetErrorInfo", "ZVBGetErrorInfoProc"},
};
constexpr size_t kErrorGetCore = 1, kErrorAddRef = 2, kErrorRelease = 3, kErrorGetMessage = 4;

// The version of the container interface the client is written for.
constexpr int32_t kContainerVersion = 13;

void NoReference(void*) {}
void* NoopProcedure(void (*function)(void*)) {
    return reinterpret_cast<void*>(function);
}

// Stamp of a table that was never bound (unregister counts start at 0 and only grow).
constexpr int32_t kUnboundStamp = -1;

struct InterfaceTable {
    const char* name;
    const ProcedureName* pairs;
    size_t count;
    std::vector<void*> procedures;
    int32_t stamp = kUnboundStamp;
};

struct ZVBClient {
    belvin::LookupProc lookup = nullptr;
    std::array<void*, 5> core{};
    int32_t* unregisterCount = nullptr;
    bool ready = false;
    int32_t offsetToPrimaryInstance = 0;
    InterfaceTable cache{"ZVBCacheInterface", kCachePairs, std::size(kCachePairs), {}};
    InterfaceTable container{"ZVBContainerInterface", kContainerPairs, std::size(kContainerPairs), {}};
    InterfaceTable memory{"ZVBMemoryInterface", kMemoryPairs, std::size(kMemoryPairs), {}};
    InterfaceTable string{"ZVBStringInterface", kStringPairs, std::size(kStringPairs), {}};
    InterfaceTable error{"ZVBErrorInterface", kErrorPairs, std::size(kErrorPairs), {}};
    bool memoryReady = false; // the memory table's flag: set when binding completes
    ZVB_NT::CZVBError coreErrors[2];

    ZVBClient() { ResetTables(); }
    // At the library's unload the component system may be gone: references still held are dropped
    // without a call.
    ~ZVBClient() {
        coreErrors[0].Abandon();
        coreErrors[1].Abandon();
    }
    // Every table unbound; the error table's AddRef and Release and the container table's Release do
    // nothing until their tables are bound.
    void ResetTables() {
        for (InterfaceTable* table : {&cache, &container, &memory, &string, &error}) {
            table->procedures.assign(table->count, nullptr);
            table->stamp = kUnboundStamp;
        }
        error.procedures[kErrorAddRef] = NoopProcedure(&NoReference);
        error.procedures[kErrorRelease] = NoopProcedure(&NoReference);
        container.procedures[kContainerRelease] = NoopProcedure(&NoReference);
    }
    InterfaceTable& Table(ZVBInterface which) {
        switch (which) {
        case ZVBInterface::Cache:
            return cache;
        case ZVBInterface::Container:
            return container;
        case ZVBInterface::Memory:
            return memory;
        case ZVBInterface::String:
            return string;
        case ZVBInterface::Error:
            break;
        }
        return error;
    }
};

ZVBClient& TheClient() {
    static ZVBClient client; // per loaded library, for its whole life
    return client;
}

bool BindTable(ZVBClient& client, InterfaceTable& table) {
    if (client.unregisterCount == nullptr || client.lookup == nullptr) return false;
    const int32_t current = *client.unregisterCount;
    if (table.stamp == current) return true;
    for (size_t i = table.count; i-- > 0;) {
        void* procedure = client.lookup(table.name, table.pairs[i].method, table.pairs[i].type);
        if (procedure == nullptr) {
            table.procedures[0] = nullptr;
            return false;
        }
        table.procedures[i] = procedure;
    }
    table.stamp = current;
    return true;
}

template <class F> F ZvbCast(void* procedure) {
    return reinterpret_cast<F>(procedure);
}

// Terminates the lazy list's objects when the cache purges on the client's behalf.
void WalkLazyList() {
    for (ZVB_NT::LazyTerminate* object = ZVB_NT::LazyList().first(); object != nullptr;
         object = object->next())
        object->Terminate();
}

void CallClientPurge(ZVBClient& client, size_t slot) {
    if (ZVB_NT::LazyList().empty() || !BindTable(client, client.cache)) return;
    using PurgeProc = void (*)(void (*)());
    if (void* procedure = client.cache.procedures[slot]) ZvbCast<PurgeProc>(procedure)(&WalkLazyList);
}

} // namespace

bool ZVBBindClient(belvin::LookupProc lookup) {
    ZVBClient& client = TheClient();
    if (client.memoryReady) return true;
    if (lookup == nullptr) return false;
    client.lookup = lookup;
    for (size_t i = 0; i < client.core.size(); ++i) {
        client.core[i] = lookup("ZVB", kCoreProcedures[i], kCoreProcedures[i]);
        if (client.core[i] == nullptr) return false;
    }
    client.unregisterCount = ZvbCast<belvin::UnregisterCountAddrProc>(client.core[kUnregisterCountAddr])();
    client.ready = false;

    if (kContainerVersion != 13 || !BindTable(client, client.container)) return false;
    void* offset = client.container.procedures[kContainerOffsetToPrimary];
    if (offset == nullptr) return false;
    client.offsetToPrimaryInstance = ZvbCast<belvin::OffsetToPrimaryInstanceProc>(offset)();

    if (!BindTable(client, client.error)) return false;
    const auto coreError = ZvbCast<belvin::GetCoreErrorProc>(client.error.procedures[kErrorGetCore]);
    client.coreErrors[0] = ZVB_NT::CZVBError(coreError(0));
    client.coreErrors[1] = ZVB_NT::CZVBError(coreError(1));
    // A binding that fails from here on gives the core errors back: unbinding an unbound client does
    // nothing, so that they would stay referenced until the next binding.
    const auto failed = [&client] {
        client.coreErrors[0] = ZVB_NT::CZVBError();
        client.coreErrors[1] = ZVB_NT::CZVBError();
        return false;
    };
    if (client.coreErrors[0].get() == nullptr) return failed();

    if (!BindTable(client, client.string) || !BindTable(client, client.memory)) return failed();

    client.ready = true;
    for (ZVB_NT::LazyTerminate* object = ZVB_NT::TerminatorList().first(); object != nullptr;
         object = object->next()) {
        if (object->Initialize()) continue;
        for (ZVB_NT::LazyTerminate* done = ZVB_NT::TerminatorList().first(); done != object;
             done = done->next())
            done->Terminate();
        return failed();
    }
    CallClientPurge(client, kCacheAddClientPurge);
    client.memoryReady = true;
    return true;
}

void ZVBUnbindClient() {
    ZVBClient& client = TheClient();
    if (!client.memoryReady) return;
    client.memoryReady = false;
    CallClientPurge(client, kCacheRemoveClientPurge);
    WalkLazyList();
    for (ZVB_NT::LazyTerminate* object = ZVB_NT::TerminatorList().first(); object != nullptr;
         object = object->next())
        object->Terminate();
    client.coreErrors[0] = ZVB_NT::CZVBError();
    client.coreErrors[1] = ZVB_NT::CZVBError();
    client.lookup = nullptr;
    // The system's procedures end with it: a later binding looks every table up afresh.
    client.unregisterCount = nullptr;
    client.ready = false;
    client.ResetTables();
}

bool ZVBClientBound() {
    return TheClient().memoryReady;
}

bool ZVBBindInterface(ZVBInterface which) {
    ZVBClient& client = TheClient();
    return BindTable(client, client.Table(which));
}

const ZVB_NT::CZVBError& ZVBCoreError(int32_t which) {
    return TheClient().coreErrors[which == 0 ? 0 : 1];
}

} // namespace tirrel

namespace ZVB_NT {
namespace {

// An entry of the error or string table, brought up to date first; null when it cannot be bound.
void* ErrorProcedure(size_t slot) {
    tirrel::ZVBBindInterface(tirrel::ZVBInterface::Error);
    return tirrel::TheClient().error.procedures[slot];
}
void* StringProcedure(size_t slot) {
    if (!tirrel::ZVBBindInterface(tirrel::ZVBInterface::String)) return nullptr;
    return tirrel::TheClient().string.procedures[slot];
}

} // namespace

CZVBError::CZVBError(const CZVBError& other) : std::exception(other), error_(other.error_) {
    if (error_ == nullptr) return;
    if (void* addRef = ErrorProcedure(tirrel::kErrorAddRef))
        tirrel::ZvbCast<belvin::ErrorReferenceProc>(addRef)(error_);
}

CZVBError& CZVBError::operator=(CZVBError other) noexcept {
    std::swap(error_, other.error_);
    return *this;
}

CZVBError::~CZVBError() {
    if (error_ == nullptr) return;
    if (void* release = ErrorProcedure(tirrel::kErrorRelease))
        tirrel::ZvbCast<belvin::ErrorReferenceProc>(release)(error_);
}

const char* CZVBError::what() const noexcept {
    const auto addRef = tirrel::ZvbCast<belvin::StringAtomProc>(StringProcedure(tirrel::kStringAddRef));
    const auto text = tirrel::ZvbCast<belvin::GetCStringProc>(StringProcedure(tirrel::kStringGetCString));
    const auto remove = tirrel::ZvbCast<belvin::StringAtomProc>(StringProcedure(tirrel::kStringDeleteAtom));
    const auto make = tirrel::ZvbCast<belvin::NewStringAtomProc>(StringProcedure(tirrel::kStringNewAtom));
    void* atom = nullptr;
    if (error_ != nullptr) {
        const auto message =
            tirrel::ZvbCast<belvin::ErrorMessageProc>(ErrorProcedure(tirrel::kErrorGetMessage));
        if (message != nullptr && addRef != nullptr) {
            atom = message(error_);
            if (atom != nullptr) addRef(atom);
        }
    } else if (make != nullptr) {
        atom = make("Invalid CZVBError");
    }
    if (atom == nullptr || text == nullptr) {
        message_ = "Invalid CZVBError";
    } else {
        message_ = text(atom);
    }
    if (atom != nullptr && remove != nullptr) remove(atom);
    return message_.c_str();
}

} // namespace ZVB_NT
