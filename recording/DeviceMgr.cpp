// The device manager class: starts and ends the module's one library device manager, counts and
// describes devices, opens and closes readers and writers, allocates transfer queues and passes
// command blocks to devices.
#include "recording/CdxInterfaces.h"
#include "recording/Creators.h"
#include "recording/DiscInterfaces.h"
#include "recording/Frame.h"
#include "recording/LibraryObjects.h"

#include "outside/qorvel/Library.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {
// Gives COM clients access to the recording library through one library manager that the whole
// module shares. Initialize creates that manager and Close ends it; the methods that need the
// library fetch it through SharedDeviceManager and answer E_FAIL while there is none. A typical
// method checks its interface arguments, turns them into library objects, calls the library and
// turns the answer back into an automation type. Readers, writers and records are created as
// module objects first and then joined to, or filled by, the library. S_OK alone does not mean
// that the library agreed: where there is an answer parameter, the outcome is in it.
const com::DispatchMember kDeviceMgrMembers[] = {
#include "recording/members/ICdxDeviceMgr.def"
};
} // namespace
// Stands at global scope, outside recording, and after the array it names. The array's entries
// come from the .def list, so an entry there and the matching override in CdxDeviceMgr have to
// change together.
CDX_DISPATCH_TABLE(ICdxDeviceMgr, kDeviceMgrMembers, "ICdxDeviceMgr Interface")

namespace recording {

namespace {

// The module's library device manager. A second Initialize without Close replaces the current one;
// the one it replaces is kept (readers and writers it opened may still be used) until the module
// is unloaded.
struct SharedManagerState {
    // Null before the first Initialize and after Close; this null is what makes the methods answer
    // E_FAIL.
    std::unique_ptr<qorvel::CCdxDeviceMgr> current;
    // Grows by one with each Initialize that finds a current manager, and Close does not empty it.
    // After Initialize, Initialize, Close the first manager is in here, the second is destroyed
    // and current is null.
    std::vector<std::unique_ptr<qorvel::CCdxDeviceMgr>> replaced;
};

// Guards the module's reference (the library's readers may report on their own threads).
std::mutex& SharedMutex() {
    // Built on first use, which the language makes thread-safe. The mutex is not recursive, so
    // code that holds it must not call SharedDeviceManager, which locks it again.
    static std::mutex mutex;
    return mutex;
}

// Takes no lock itself; a caller must hold SharedMutex while it reads or changes the members of
// the state.
SharedManagerState& Shared() {
    static SharedManagerState state; // destroyed, with every manager, when the module is unloaded
    return state;
}

// Holds no manager of its own: all instances work on the shared one. Initialize or Close on one
// object therefore takes effect for the others too, and releasing an object does not end the
// library manager.
class CdxDeviceMgr final : public ComObject<ICdxDeviceMgr> {
public:
    explicit CdxDeviceMgr(com::IUnknown* outer) : ComObject(outer) {}

    HRESULT IsDriveFilteringAvailable(VARIANT_BOOL* result) override {
        // The five status methods differ only in the library field they name; Flag does the null
        // checks and the conversion through a pointer to member.
        return Flag(result, &qorvel::CCdxDeviceMgr::driveFilteringAvailable);
    }
    HRESULT IsASPIUsed(VARIANT_BOOL* result) override {
        return Flag(result, &qorvel::CCdxDeviceMgr::aspiUsed);
    }
    HRESULT IsBroadcastUsed(VARIANT_BOOL* result) override {
        return Flag(result, &qorvel::CCdxDeviceMgr::broadcastUsed);
    }
    HRESULT IsNetworkScan(VARIANT_BOOL* result) override {
        return Flag(result, &qorvel::CCdxDeviceMgr::networkScan);
    }
    HRESULT IsNetworkDevice(VARIANT_BOOL* result) override {
        return Flag(result, &qorvel::CCdxDeviceMgr::networkDevices);
    }
    HRESULT NetService(VARIANT_BOOL fStart, VARIANT_BOOL fBackground, VARIANT_BOOL* result) override {
        // Has to come before Manager, which writes false through this pointer when there is no
        // manager.
        if (result == nullptr) return com::kEPointer;
        qorvel::CCdxDeviceMgr* manager = Manager(result);
        if (manager == nullptr) return com::kEFail;
        *result = FromAnswer(manager->NetService(IsTrue(fStart), IsTrue(fBackground)));
        return com::kSOk;
    }
    // A new settings record filled by the library; when it answers false: null and the creation result.
    HRESULT CDDBInit(ICdxLog* pILog, ICdxCDDBInfo** info) override {
        // LibraryLogOf cannot be relied on to tell a foreign object from no log at all, so a
        // foreign one is refused here, before any object is made.
        if (AnyForeign(pILog)) return com::kEInvalidArg;
        return CreateFilled(CLSID_CdxCDDBInfo, IID_ICdxCDDBInfo, info,
                            [&](qorvel::CCdxDeviceMgr& manager, ICdxCDDBInfo* made) {
                                // The dereference relies on made being an object of this module's
                                // class, for which LibraryCddbInfoOf has a library record;
                                // CreateFilled has just created it.
                                return manager.CDDBInit(*LibraryCddbInfoOf(made), LibraryLogOf(pILog));
                            });
    }
    HRESULT CDDBDeinit() override {
        qorvel::CCdxDeviceMgr* manager = SharedDeviceManager();
        if (manager == nullptr) return com::kEFail;
        manager->CDDBDeinit();
        return com::kSOk;
    }
    // The entry object shows the first of the library's answers; none (or a null TOC): null and the
    // creation result.
    HRESULT CDDBQuery(ICdxTOC* pITOC, VARIANT_BOOL fFly, ICdxCDDBEntry** entry) override {
        if (AnyForeign(pITOC)) return com::kEInvalidArg;
        return CreateFilled(CLSID_CdxCDDBEntry, IID_ICdxCDDBEntry, entry,
                            [&](qorvel::CCdxDeviceMgr& manager, ICdxCDDBEntry* made) {
                                // Local to the call, so the chosen entry has to be copied into the
                                // object before the lambda returns.
                                std::vector<qorvel::CCdxCDDBEntry> entries;
                                // Both tests are needed: front() on an empty vector is undefined,
                                // whatever count the library reported. With three answers the
                                // first is copied and the other two are dropped.
                                if (manager.CDDBQuery(LibraryTocOf(pITOC), entries, IsTrue(fFly)) == 0 ||
                                    entries.empty())
                                    return 0;
                                *LibraryCddbEntryOf(made) = entries.front();
                                return 1;
                            });
    }
    HRESULT CDDBDecode(ICdxTOC* /*pITOC*/, ICdxCDDBEntry* /*pIEntry*/, VARIANT_BOOL /*fFly*/) override {
        return com::kSOk;
    }
    HRESULT IsWMAAvailable(VARIANT_BOOL fWrite, VARIANT_BOOL fMemory, VARIANT_BOOL* result) override {
        if (result == nullptr) return com::kEPointer;
        qorvel::CCdxDeviceMgr* manager = Manager(result);
        if (manager == nullptr) return com::kEFail;
        *result = FromAnswer(manager->IsWMAAvailable(IsTrue(fWrite), IsTrue(fMemory)));
        return com::kSOk;
    }
    HRESULT IsMP3Available(VARIANT_BOOL fWrite, VARIANT_BOOL fMemory, VARIANT_BOOL* result) override {
        if (result == nullptr) return com::kEPointer;
        qorvel::CCdxDeviceMgr* manager = Manager(result);
        if (manager == nullptr) return com::kEFail;
        *result = FromAnswer(manager->IsMP3Available(IsTrue(fWrite), IsTrue(fMemory)));
        return com::kSOk;
    }
    HRESULT FilterDrive(int32_t lIdx, VARIANT_BOOL fStart, ICdxLog* pILog, VARIANT_BOOL* result) override {
        // Comes ahead of the pointer check, so a foreign log together with a null result answers
        // E_INVALIDARG. On this path the answer is not written.
        if (AnyForeign(pILog)) return com::kEInvalidArg;
        if (result == nullptr) return com::kEPointer;
        qorvel::CCdxDeviceMgr* manager = Manager(result);
        if (manager == nullptr) return com::kEFail;
        *result = FromAnswer(manager->FilterDrive(lIdx, IsTrue(fStart), LibraryLogOf(pILog)));
        return com::kSOk;
    }
    HRESULT DeviceTot(VARIANT_BOOL fChanger, ICdxLog* pILog, int32_t* result) override {
        if (AnyForeign(pILog)) return com::kEInvalidArg;
        if (result == nullptr) return com::kEPointer;
        *result = 0;
        // Fetched directly because Manager writes a VARIANT_BOOL; the zero set above is the count
        // a caller finds next to E_FAIL.
        qorvel::CCdxDeviceMgr* manager = SharedDeviceManager();
        if (manager == nullptr) return com::kEFail;
        *result = manager->DeviceTot(IsTrue(fChanger), LibraryLogOf(pILog));
        return com::kSOk;
    }
    // An index without entry answers S_OK and null. Any non-zero fChanger asks for changers.
    HRESULT DeviceGet(int32_t lIdx, VARIANT_BOOL fChanger, ICdxLog* pILog, ICdxDeviceInfo** info) override {
        if (AnyForeign(pILog)) return com::kEInvalidArg;
        if (info == nullptr) return com::kEPointer;
        *info = nullptr;
        qorvel::CCdxDeviceMgr* manager = SharedDeviceManager();
        if (manager == nullptr) return com::kEFail;
        // The object must exist before the library call, since the library writes into the record
        // inside it.
        const com::HRESULT made = CreateByClass(CLSID_CdxDeviceInfo, IID_ICdxDeviceInfo, info);
        if (com::Failed(made)) return made;
        // fChanger goes on as a number and not through IsTrue, so VARIANT_TRUE reaches the library
        // as -1, not 1. The index is not checked here; an answer of 0 releases the new object, and
        // the caller sees S_OK with null.
        if (manager->DeviceGet(lIdx, *DeviceRecordOf(*info), int32_t(fChanger), LibraryLogOf(pILog)) == 0) {
            (*info)->Release();
            *info = nullptr;
        }
        return made;
    }
    HRESULT DeviceIsLocked(int32_t lIdx, ICdxLog* pILog, VARIANT_BOOL* result) override {
        if (AnyForeign(pILog)) return com::kEInvalidArg;
        if (result == nullptr) return com::kEPointer;
        // The answer below goes through FromExactlyOne, as in Flag, while most other methods use
        // FromAnswer; keep the two apart when copying a method.
        qorvel::CCdxDeviceMgr* manager = Manager(result);
        if (manager == nullptr) return com::kEFail;
        *result = FromExactlyOne(manager->DeviceIsLocked(lIdx, LibraryLogOf(pILog)));
        return com::kSOk;
    }
    // The text is handed back only when the library answers true.
    HRESULT ChangerDescription(ICdxDeviceInfo* pIInfo, ICdxLog* pILog, BSTR* text) override {
        if (AnyForeign(pIInfo, pILog)) return com::kEInvalidArg;
        if (text == nullptr) return com::kEPointer;
        qorvel::CCdxDeviceMgr* manager = SharedDeviceManager();
        // A missing device record counts as a failure here, unlike a null reader or writer in the
        // close methods, which answers S_OK and false.
        if (manager == nullptr || pIInfo == nullptr) return com::kEFail;
        std::string description;
        // When the library declines, the result is still S_OK and *text keeps its old value, so a
        // caller should set it to null first to tell the cases apart.
        if (manager->ChangerDescription(*DeviceRecordOf(pIInfo), description, LibraryLogOf(pILog)) != 0)
            *text = BstrFromNarrow(description);
        return com::kSOk;
    }
    HRESULT CDReaderOpen(int32_t lIdx, int32_t lMaxTransfer, ICdxCDChangerRange* pIRange, ICdxLog* pILog,
                         VARIANT vAbort, ICdxCDReader** reader) override {
        if (AnyForeign(pIRange, pILog)) return com::kEInvalidArg;
        if (reader == nullptr) return com::kEPointer;
        *reader = nullptr;
        qorvel::CCdxDeviceMgr* manager = SharedDeviceManager();
        if (manager == nullptr) return com::kEFail;
        // Created before the device is opened: if creation fails, no library reader is open yet
        // that would have to be closed again.
        const com::HRESULT made = CreateByClass(CLSID_CdxCDReader, IID_ICdxCDReader, reader);
        if (com::Failed(made)) return made;
        qorvel::CCdxCDReader* opened = manager->CDReaderOpen(lIdx, lMaxTransfer, ChangerRangeOf(pIRange),
                                                             LibraryLogOf(pILog), PointerOf<void>(vAbort));
        // The creation result is handed on although the open failed, so a caller has to test the
        // reader pointer and not just the HRESULT.
        if (opened == nullptr) {
            (*reader)->Release();
            *reader = nullptr;
            return made;
        }
        // LibraryReaderOf gives a reference to the pointer inside the object, so this assignment
        // is what joins the object to the open reader.
        LibraryReaderOf(*reader) = opened;
        return made;
    }
    HRESULT CDReaderClose(ICdxCDReader* pIReader, ICdxLog* pILog, VARIANT_BOOL* result) override {
        if (AnyForeign(pIReader, pILog)) return com::kEInvalidArg;
        if (result == nullptr) return com::kEPointer;
        qorvel::CCdxDeviceMgr* manager = Manager(result);
        if (manager == nullptr) return com::kEFail;
        if (pIReader == nullptr) {
            *result = com::kVariantFalse;
            return com::kSOk;
        }
        // Bound by reference so that the object's own pointer can be cleared below. If the library
        // answers false the pointer stays, and the close can be tried again.
        qorvel::CCdxCDReader*& held = LibraryReaderOf(pIReader);
        *result = FromAnswer(manager->CDReaderClose(held, LibraryLogOf(pILog)));
        if (*result == com::kVariantTrue) held = nullptr; // closed: the object answers E_FAIL from now on
        return com::kSOk;
    }
    // The device indices come from a SAFEARRAY of long, read from index 0 until reading fails; an
    // array of another element type is refused with E_INVALIDARG.
    HRESULT CDWriterOpen(SAFEARRAY* paIdx, int32_t lMin, int32_t lMax, int32_t lMaxTransfer,
                         ICdxCDChangerRange* pIRange, ICdxLog* pILog, VARIANT vAbort,
                         ICdxCDWriter** writer) override {
        if (AnyForeign(pIRange, pILog)) return com::kEInvalidArg;
        if (writer == nullptr) return com::kEPointer;
        *writer = nullptr;
        qorvel::CCdxDeviceMgr* manager = SharedDeviceManager();
        if (manager == nullptr) return com::kEFail;
        std::vector<int32_t> units;
        // A null array is accepted and gives an empty unit list, which still goes to the library.
        if (paIdx != nullptr) {
            uint16_t vt = com::kVtEmpty;
            // The element type must be checked first, because SafeArrayGetElement copies a whole
            // element into the four bytes of unit. Returning here is simple, as the writer object
            // does not exist yet.
            if (com::Failed(com::SafeArrayGetVartype(paIdx, &vt)) || vt != com::kVtI4)
                return com::kEInvalidArg;
            // Stops after 32 units, so later elements are ignored.
            for (int32_t index = 0; index < kMaxUnits; ++index) {
                int32_t unit = 0;
                // A failed read ends the list instead of failing the call. For an array with
                // bounds 0 to 2, indices 0, 1 and 2 are read and index 3 fails, which leaves three
                // units.
                if (com::Failed(com::SafeArrayGetElement(paIdx, &index, &unit))) break;
                units.push_back(unit);
            }
        }
        const com::HRESULT made = CreateByClass(CLSID_CdxCDWriter, IID_ICdxCDWriter, writer);
        if (com::Failed(made)) return made;
        qorvel::CCdxCDWriter* opened =
            manager->CDWriterOpen(units, lMin, lMax, lMaxTransfer, ChangerRangeOf(pIRange),
                                  LibraryLogOf(pILog), PointerOf<void>(vAbort));
        // As with readers, the unused object is released and the caller gets a success code with a
        // null writer.
        if (opened == nullptr) {
            (*writer)->Release();
            *writer = nullptr;
            return made;
        }
        LibraryWriterOf(*writer) = opened;
        return made;
    }
    HRESULT CDWriterClose(ICdxCDWriter* pIWriter, ICdxLog* pILog, VARIANT_BOOL* result) override {
        if (AnyForeign(pIWriter, pILog)) return com::kEInvalidArg;
        if (result == nullptr) return com::kEPointer;
        qorvel::CCdxDeviceMgr* manager = Manager(result);
        if (manager == nullptr) return com::kEFail;
        if (pIWriter == nullptr) {
            *result = com::kVariantFalse;
            return com::kSOk;
        }
        // A reference into the writer object, used in the same way as in CDReaderClose.
        qorvel::CCdxCDWriter*& held = LibraryWriterOf(pIWriter);
        *result = FromAnswer(manager->CDWriterClose(held, LibraryLogOf(pILog)));
        if (*result == com::kVariantTrue) held = nullptr; // closed: the object answers E_FAIL from now on
        return com::kSOk;
    }
    // The library is always asked for 128-byte alignment. A null queue leaves the answer as it was.
    HRESULT QueueAllocate(int32_t lChunkTot, int32_t lChunkSize, ICdxLog* pILog, VARIANT_BOOL fBurnProof,
                          VARIANT* queue) override {
        if (AnyForeign(pILog)) return com::kEInvalidArg;
        if (queue == nullptr) return com::kEPointer;
        qorvel::CCdxDeviceMgr* manager = SharedDeviceManager();
        if (manager == nullptr) return com::kEFail;
        void* made = manager->QueueAllocate(lChunkTot, lChunkSize, kQueueAlignment, LibraryLogOf(pILog),
                                            IsTrue(fBurnProof));
        if (made != nullptr) {
            // Frees what the caller's variant held before it is overwritten, and only once there
            // is a queue to store. The variant must have been initialized, since clearing it reads
            // its type.
            com::VariantClear(queue);
            *queue = VariantOfAddress(made);
        }
        return com::kSOk;
    }
    // A zero address answers false without asking the library.
    HRESULT QueueFree(VARIANT vQueue, ICdxLog* pILog, VARIANT_BOOL* result) override {
        if (AnyForeign(pILog)) return com::kEInvalidArg;
        if (result == nullptr) return com::kEPointer;
        qorvel::CCdxDeviceMgr* manager = Manager(result);
        if (manager == nullptr) return com::kEFail;
        // Reads back the address that QueueAllocate stored in its variant.
        void* queue = PointerOf<void>(vQueue);
        *result = queue != nullptr ? FromAnswer(manager->QueueFree(queue, LibraryLogOf(pILog)))
                                   : com::kVariantFalse;
        return com::kSOk;
    }
    HRESULT Initialize(ICdxLog* pILog, VARIANT_BOOL fNetworkDevices, VARIANT_BOOL* result) override {
        if (AnyForeign(pILog)) return com::kEInvalidArg;
        if (result == nullptr) return com::kEPointer;
        *result = com::kVariantFalse;
        int32_t success = 0;
        // Constructed before the lock is taken, so the library's start-up does not run under the
        // mutex. nothrow turns a failed allocation into null; it does not catch exceptions from
        // the constructor.
        std::unique_ptr<qorvel::CCdxDeviceMgr> made(new (std::nothrow) qorvel::CCdxDeviceMgr(
            &success, 0xFFFFFFFFu, LibraryLogOf(pILog), IsTrue(fNetworkDevices) ? kNetworkOptions : 0u));
        // Leaves before the shared state is touched, so an earlier manager stays current.
        if (made == nullptr) return PublishError(CLSID_CdxDeviceMgr, kStringEngineInit);
        SharedManagerState& state = Shared();
        std::lock_guard lock(SharedMutex());
        // The old manager must be moved away first; assigning over it would destroy it.
        if (state.current != nullptr) state.replaced.push_back(std::move(state.current));
        // Done whatever value success has: a false answer still leaves the new manager as the
        // current one.
        state.current = std::move(made);
        *result = FromAnswer(success);
        return com::kSOk;
    }
    HRESULT Close() override {
        // Declared outside the inner block so that the manager is destroyed after the mutex is
        // free. Under the lock, a library thread that asks for the manager would have to wait for
        // the whole shutdown.
        std::unique_ptr<qorvel::CCdxDeviceMgr> ending;
        {
            std::lock_guard lock(SharedMutex());
            // Leaves current null, so a second Close moves a null pointer and also answers S_OK.
            ending = std::move(Shared().current);
        }
        return com::kSOk;
    }
    // A zero command-block address answers E_FAIL and leaves the answer alone; any variant type.
    HRESULT DevicePassThrough(VARIANT vCmd, uint32_t* result) override {
        if (result == nullptr) return com::kEPointer;
        void* block = PointerOf<void>(vCmd);
        // Tested before the manager is fetched, so a zero address answers E_FAIL whether or not
        // Initialize has run.
        if (block == nullptr) return com::kEFail;
        qorvel::CCdxDeviceMgr* manager = SharedDeviceManager();
        if (manager == nullptr) return com::kEFail;
        *result = manager->DevicePassThrough(block);
        return com::kSOk;
    }

private:
    static constexpr int32_t kQueueAlignment = 128;
    static constexpr int32_t kMaxUnits = 32; // units of one writer
    static constexpr uint32_t kNetworkOptions = 24;

    // The shared manager, or null with the answer set to false.
    static qorvel::CCdxDeviceMgr* Manager(VARIANT_BOOL* result) {
        qorvel::CCdxDeviceMgr* manager = SharedDeviceManager();
        // Callers must have checked result for null. With a manager present the answer is not
        // written here, and the caller sets it.
        if (manager == nullptr) *result = com::kVariantFalse;
        return manager;
    }
    // The flag parameter selects an int32_t field of the library manager, which is read at the
    // time of the call and not kept.
    static HRESULT Flag(VARIANT_BOOL* result, int32_t qorvel::CCdxDeviceMgr::*flag) {
        if (result == nullptr) return com::kEPointer;
        qorvel::CCdxDeviceMgr* manager = Manager(result);
        if (manager == nullptr) return com::kEFail;
        *result = FromExactlyOne(manager->*flag);
        return com::kSOk;
    }
    // Creates an object of a class whose library side is not joined here; answers the creation
    // result, the object released.
    // A new object of clsid that fill(manager, object) fills; without a manager null and E_FAIL,
    // when fill answers 0 null and the creation result.
    template <class Interface, class Fill>
    static HRESULT CreateFilled(const com::GUID& clsid, const com::GUID& iid, Interface** object, Fill fill) {
        if (object == nullptr) return com::kEPointer;
        *object = nullptr;
        qorvel::CCdxDeviceMgr* manager = SharedDeviceManager();
        if (manager == nullptr) return com::kEFail;
        // Held locally until fill has succeeded, so that *object stays null on each failing path.
        Interface* made = nullptr;
        const com::HRESULT created = CreateByClass(clsid, iid, &made);
        if (com::Failed(created)) return created;
        if (fill(*manager, made) == 0) {
            // Valid because the interfaces used here derive singly from IDispatch, which puts
            // their IUnknown part at the start of the object. Another Interface has to keep that
            // layout.
            reinterpret_cast<com::IUnknown*>(made)->Release();
            return created;
        }
        *object = made;
        return created;
    }
};

} // namespace

// Returns a borrowed pointer, null without a manager; callers must not delete it.
qorvel::CCdxDeviceMgr* SharedDeviceManager() {
    std::lock_guard lock(SharedMutex());
    return Shared().current.get();
}

// Makes only the COM object. The library manager comes into being with Initialize.
com::HRESULT CreateCdxDeviceMgr(com::IUnknown* outer, const com::GUID& iid, void** object) {
    return CreateObject<CdxDeviceMgr>(outer, iid, object);
}

} // namespace recording
