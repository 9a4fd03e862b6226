// Component initialiser stand-in: a table of stub procedures of the component system behind one look-up
// procedure, reference-counted error and string objects, start and end counts and the test switches.
#include "outside/belvin/Belvin.h"

#include <cstring>
#include <mutex>
#include <string_view>

#include "outside/win32/Sync.h"

namespace belvin {
namespace {

// Answers procedure look-ups from a fixed table and keeps process-wide counters that tests read
// back. A client calls InitBelvinComponents, gets StubLookup, asks it for addresses by three names
// and casts each to its real signature before calling. The error and atom procedures create heap
// objects whose own count decides when they are freed, while global totals show whether references
// balance. The ForTesting functions switch failures on and read the state the stubs leave.
struct StubAtom {
    // Starts at 1 for whoever creates the atom; inside a StubError that first reference belongs to
    // the error.
    int32_t references = 1;
    std::string text;
};

struct StubError {
    int32_t references = 1;
    StubAtom message; // owned by the error; lent to whoever asks for the message
};

// Not recursive: a function that holds it must not call another one here that locks it.
std::mutex g_mutex;
std::vector<Lookup> g_lookups;
bool g_noLookup = false;
// Holds a single pair: dropping another procedure replaces the one dropped before.
std::string g_droppedComponent, g_droppedProcedure;
int32_t g_starts = 0;
// Clients get the address of this variable, so it must keep static storage and its int32_t type.
int32_t g_unregisterCount = 0;
// Sum of references over all errors, not a number of errors: one error held twice counts 2.
int32_t g_errorReferences = 0;
int32_t g_stringReferences = 0;

// Gives table rows without behaviour a non-null address, so looking them up still succeeds.
void StubNothing() {}

int32_t* StubUnregisterCountAddr() {
    return &g_unregisterCount;
}
int32_t StubIsMultiThreaded() {
    return 1;
}
int32_t StubOffsetToPrimaryInstance() {
    return 0;
}

// Each call builds a new error, so asking twice for one number gives two objects with separate
// counts. For which = 1 the message is "core error 1". The caller gives its reference back through
// StubErrorRelease.
void* StubGetCoreError(int32_t which) {
    std::lock_guard lock(g_mutex);
    auto* error = new StubError;
    error->message.text = "core error " + std::to_string(which);
    ++g_errorReferences;
    return error;
}
void StubErrorAddRef(void* error) {
    if (error == nullptr) return;
    std::lock_guard lock(g_mutex);
    // The object's count and the global total move together; changing one alone would make the
    // total disagree with what is held.
    ++static_cast<StubError*>(error)->references;
    ++g_errorReferences;
}
void StubErrorRelease(void* error) {
    if (error == nullptr) return;
    std::lock_guard lock(g_mutex);
    auto* stub = static_cast<StubError*>(error);
    --g_errorReferences;
    // The last release also ends the message atom, which lies inside the error, so its text must
    // be used or copied before.
    if (--stub->references == 0) delete stub;
}
// Adds no reference: the atom is valid only while the error is. No lock is taken, as only an
// address is computed.
void* StubErrorMessage(void* error) {
    return error == nullptr ? nullptr : &static_cast<StubError*>(error)->message;
}

void* StubNewStringAtom(const char* text) {
    std::lock_guard lock(g_mutex);
    auto* atom = new StubAtom;
    // Replaces null first, since a std::string must not be assigned from a null pointer. The text
    // is copied, so the caller's buffer may go away.
    atom->text = text == nullptr ? "" : text;
    ++g_stringReferences;
    return atom;
}
void StubAddRefStringAtom(void* atom) {
    if (atom == nullptr) return;
    std::lock_guard lock(g_mutex);
    ++static_cast<StubAtom*>(atom)->references;
    ++g_stringReferences;
}
// Drops one reference; an atom made by NewStringAtom is freed with its last (an error's message atom
// always keeps the error's own).
void StubDeleteStringAtom(void* atom) {
    if (atom == nullptr) return;
    std::lock_guard lock(g_mutex);
    auto* stub = static_cast<StubAtom*>(atom);
    --g_stringReferences;
    if (--stub->references == 0) delete stub;
}
// The pointer leads into the atom's own text and ends with the atom. A null atom gives a literal,
// not a null pointer.
const char* StubGetCString(void* atom) {
    return atom == nullptr ? "" : static_cast<StubAtom*>(atom)->text.c_str();
}

// A row is found only by its three names together: AddRef has a row in four interfaces, and
// AddClientPurge and RemoveClientPurge share one type name.
struct StubProcedure {
    const char* component;
    const char* procedure;
    const char* type;
    void* address;
};

// Erases the signature so that functions of different types fit one column. Whoever calls the
// address must cast it back to the function's exact type first.
template <class F> void* Address(F function) {
    return reinterpret_cast<void*>(function);
}

// One row per procedure the system offers: the five core procedures under "ZVB" (type name = procedure
// name) and the methods of the five interfaces.
const StubProcedure kStubProcedures[] = {
    {"ZVB", "ZVBRegisterProcAddress", "ZVBRegisterProcAddress", Address(&StubNothing)},
    {"ZVB", "ZVBReportError", "ZVBReportError", Address(&StubNothing)},
    {"ZVB", "ZVBUnregisterInterface", "ZVBUnregisterInterface", Address(&StubNothing)},
    {"ZVB", "ZVBGetUnregisterCountAddr", "ZVBGetUnregisterCountAddr", Address(&StubUnregisterCountAddr)},
    {"ZVB", "ZVBIsMultiThreaded", "ZVBIsMultiThreaded", Address(&StubIsMultiThreaded)},
    {"ZVBCacheInterface", "NewCacheID", "ZVBCacheNewCacheIDProc", Address(&StubNothing)},
    {"ZVBCacheInterface", "AddRef", "ZVBCacheAddRefProc", Address(&StubNothing)},
    {"ZVBCacheInterface", "Release", "ZVBCacheReleaseProc", Address(&StubNothing)},
    {"ZVBCacheInterface", "Attach", "ZVBCacheAttachProc", Address(&StubNothing)},
    {"ZVBCacheInterface", "Add", "ZVBCacheAddProc", Address(&StubNothing)},
    {"ZVBCacheInterface", "MarkNoPurge", "ZVBCacheMarkNoPurgeProc", Address(&StubNothing)},
    {"ZVBCacheInterface", "MarkPurge", "ZVBCacheMarkPurgeProc", Address(&StubNothing)},
    {"ZVBCacheInterface", "GetCacheTime", "ZVBCacheGetCacheTimeProc", Address(&StubNothing)},
    {"ZVBCacheInterface", "CurrentCacheSize", "ZVBCurrentCacheSizeProc", Address(&StubNothing)},
    {"ZVBCacheInterface", "NewCachePurge", "ZVBCacheNewCachePurgeProc", Address(&StubNothing)},
    {"ZVBCacheInterface", "PurgeNextBlock", "ZVBCachePurgeNextBlockProc", Address(&StubNothing)},
    {"ZVBCacheInterface", "DeleteCachePurge", "ZVBCacheDeleteCachePurgeProc", Address(&StubNothing)},
    {"ZVBCacheInterface", "PurgeAllStaticCaches", "ZVBCachePurgeAllStaticCachesProc", Address(&StubNothing)},
    {"ZVBCacheInterface", "AddClientPurge", "ZVBCacheAddRemoveClientPurgeProc", Address(&StubNothing)},
    {"ZVBCacheInterface", "RemoveClientPurge", "ZVBCacheAddRemoveClientPurgeProc", Address(&StubNothing)},
    {"ZVBContainerInterface", "NewFullContainer", "ZVBNewFullContainerV3Proc", Address(&StubNothing)},
    {"ZVBContainerInterface", "NewContainer", "ZVBNewContainerV2Proc", Address(&StubNothing)},
    {"ZVBContainerInterface", "CloneContainer", "ZVBCloneContainerProc", Address(&StubNothing)},
    {"ZVBContainerInterface", "AddRef", "ZVBAddRefContainerV2Proc", Address(&StubNothing)},
    {"ZVBContainerInterface", "Release", "ZVBReleaseContainerProc", Address(&StubNothing)},
    {"ZVBContainerInterface", "DecrementWithoutDelete", "ZVBDecrementWithoutDeleteProc",
     Address(&StubNothing)},
    {"ZVBContainerInterface", "DeleteUnownedContainer", "ZVBDeleteUnownedContainerProc",
     Address(&StubNothing)},
    {"ZVBContainerInterface", "RegisterInterface", "ZVBRegisterInterfaceV2Proc", Address(&StubNothing)},
    {"ZVBContainerInterface", "RegisterInstance", "ZVBRegisterInstanceV2Proc", Address(&StubNothing)},
    {"ZVBContainerInterface", "GetMethod", "ZVBGetMethodV3Proc", Address(&StubNothing)},
    {"ZVBContainerInterface", "GetParentMethod", "ZVBGetParentMethodV2Proc", Address(&StubNothing)},
    {"ZVBContainerInterface", "GetInstance", "ZVBGetInstanceProc", Address(&StubNothing)},
    {"ZVBContainerInterface", "NGetInstance", "ZVBNGetInstanceProc", Address(&StubNothing)},
    {"ZVBContainerInterface", "GetSignature", "ZVBGetSignatureProc", Address(&StubNothing)},
    {"ZVBContainerInterface", "DebugGetRefCountAddr", "ZVBGetRefCountAddrProc", Address(&StubNothing)},
    {"ZVBContainerInterface", "GetOffsetToPrimaryInstance", "ZVBGetOffsetToPrimaryInstProc",
     Address(&StubOffsetToPrimaryInstance)},
    {"ZVBMemoryInterface", "Alloc", "ZVBMemAllocProc", Address(&StubNothing)},
    {"ZVBMemoryInterface", "Realloc", "ZVBMemReallocProc", Address(&StubNothing)},
    {"ZVBMemoryInterface", "Free", "ZVBMemFreeProc", Address(&StubNothing)},
    {"ZVBMemoryInterface", "GetBlockSize", "ZVBMemGetBlockSizeProc", Address(&StubNothing)},
    {"ZVBStringInterface", "NewStringAtom", "ZVBNewStringAtomProc", Address(&StubNewStringAtom)},
    {"ZVBStringInterface", "DeleteStringAtom", "ZVBDeleteStringAtomProc", Address(&StubDeleteStringAtom)},
    {"ZVBStringInterface", "GetCString", "ZVBGetCStringProc", Address(&StubGetCString)},
    {"ZVBStringInterface", "AddRef", "ZVBAddRefStringAtomProc", Address(&StubAddRefStringAtom)},
    {"ZVBErrorInterface", "NewError", "ZVBNewErrorProc", Address(&StubNothing)},
    {"ZVBErrorInterface", "GetCoreError", "ZVBGetCoreErrorProc", Address(&StubGetCoreError)},
    {"ZVBErrorInterface", "AddRef", "ZVBErrorAddRefProcV2", Address(&StubErrorAddRef)},
    {"ZVBErrorInterface", "Release", "ZVBErrorReleaseProc", Address(&StubErrorRelease)},
    {"ZVBErrorInterface", "GetErrorMessage", "ZVBErrorGetMessageProc", Address(&StubErrorMessage)},
    {"ZVBErrorInterface", "GetComponent", "ZVBErrorGetComponentProc", Address(&StubNothing)},
    {"ZVBErrorInterface", "GetID", "ZVBErrorGetIDProc", Address(&StubNothing)},
    {"ZVBErrorInterface", "GetErrorInfo", "ZVBGetErrorInfoProc", Address(&StubNothing)},
};

// Null equals nothing, not even another null, so strcmp gets two real strings and a look-up with a
// null name finds no row.
bool Same(const char* a, const char* b) {
    return a != nullptr && b != nullptr && std::strcmp(a, b) == 0;
}

void* StubLookup(const char* component, const char* procedure, const char* type) {
    std::lock_guard lock(g_mutex);
    // Logged before the drop check and the search, so look-ups that fail are recorded too.
    g_lookups.push_back({component == nullptr ? "" : component, procedure == nullptr ? "" : procedure,
                         type == nullptr ? "" : type});
    // The type is not compared, so a dropped procedure is refused under every type name while its
    // row stays in the table.
    if (Same(component, g_droppedComponent.c_str()) && Same(procedure, g_droppedProcedure.c_str()))
        return nullptr;
    for (const StubProcedure& row : kStubProcedures)
        if (Same(component, row.component) && Same(procedure, row.procedure) && Same(type, row.type))
            return row.address;
    return nullptr;
}

} // namespace

LookupProc InitBelvinComponents() {
    std::lock_guard lock(g_mutex);
    // Counted even when null is returned below, so such a start also needs its
    // TerminateBelvinComponents.
    ++g_starts;
    // The switch is read only here; a look-up pointer handed out earlier keeps working after the
    // switch is set.
    return g_noLookup ? nullptr : &StubLookup;
}

void TerminateBelvinComponents() {
    std::lock_guard lock(g_mutex);
    // Stopping at zero keeps a surplus end from cancelling a later start: start, end, end, start
    // leaves 1, not 0.
    if (g_starts > 0) --g_starts;
}

// The static is initialised once even when several threads make the first call together, so all
// callers share one section. It is separate from g_mutex.
win32::CriticalSection* GetBelvinInitializerCriticalSection() {
    static win32::CriticalSection* const section = new win32::CriticalSection; // never destroyed: callers may
                                                                               // run in exit handlers
    return section;
}

void SetNoLookupForTesting(bool none) {
    std::lock_guard lock(g_mutex);
    g_noLookup = none;
}

void DropProcedureForTesting(const char* component, const char* procedure) {
    std::lock_guard lock(g_mutex);
    g_droppedComponent = component == nullptr ? "" : component;
    g_droppedProcedure = procedure == nullptr ? "" : procedure;
}

// Changes the variable whose address StubUnregisterCountAddr returns, so a client that kept the
// pointer reads the new value. Nothing here lowers it again.
void RaiseUnregisterCountForTesting() {
    std::lock_guard lock(g_mutex);
    ++g_unregisterCount;
}

// Returns a copy made under the lock, so the caller can walk it while further look-ups extend the
// log.
std::vector<Lookup> LookupsForTesting() {
    std::lock_guard lock(g_mutex);
    return g_lookups;
}

int32_t StartsForTesting() {
    std::lock_guard lock(g_mutex);
    return g_starts;
}

int32_t ErrorReferencesForTesting() {
    std::lock_guard lock(g_mutex);
    return g_errorReferences;
}

int32_t StringReferencesForTesting() {
    std::lock_guard lock(g_mutex);
    return g_stringReferences;
}

// Also leaves g_starts and g_unregisterCount alone; open starts have to be ended one by one.
void ResetForTesting() {
    std::lock_guard lock(g_mutex);
    g_lookups.clear();
    g_noLookup = false;
    g_droppedComponent.clear();
    g_droppedProcedure.clear();
}

} // namespace belvin
