// The reader class: one device opened for reading by the device manager. It refers to the library
// reader that the manager's CDReaderOpen made (the manager owns it until CDReaderClose); an object
// created directly by class id holds none and answers E_FAIL where it would need one.
#include "recording/CdxInterfaces.h"
#include "recording/Creators.h"
#include "recording/DiscInterfaces.h"
#include "recording/DriveObject.h"
#include "recording/Frame.h"
#include "recording/LibraryObjects.h"

#include "outside/qorvel/Library.h"

namespace {
// Forwards the calls of a reader object to the library reader behind drive_, turning COM arguments
// into library ones on the way in and integer answers into results on the way out. Interface
// arguments pass AnyForeign first, because the record accessors used afterwards are dereferenced
// directly. Ready, MediumMount, ReadTrack and BufferRead report a library refusal as false
// together with S_OK, while UnitInfo and Control have no truth result and return E_FAIL. MediumGet
// and TOC create a fresh object through Filled and hand it out after the library has filled it.
const com::DispatchMember kReaderMembers[] = {
#include "recording/members/ICdxCDReader.def"
};
} // namespace
CDX_DISPATCH_TABLE(ICdxCDReader, kReaderMembers, "ICdxCDReader Interface")

namespace recording {

namespace {

class CdxCDReader final : public DriveObject<ICdxCDReader, qorvel::CCdxCDReader> {
public:
    explicit CdxCDReader(com::IUnknown* outer) : DriveObject(outer) {}

    HRESULT UnitInfo(ICdxDeviceInfo* pIInfo, VARIANT_BOOL fRescan) override {
        // Must stay ahead of DeviceRecordOf, whose result is dereferenced below without a test of
        // its own.
        if (AnyForeign(pIInfo)) return com::kEInvalidArg;
        if (pIInfo == nullptr || drive_ == nullptr) return com::kEFail;
        // A refusal by the library, a missing info object and a missing reader all end in E_FAIL,
        // so the caller cannot tell them apart.
        return drive_->UnitInfo(*DeviceRecordOf(pIInfo), IsTrue(fRescan)) != 0 ? com::kSOk : com::kEFail;
    }
    // Without a medium: error information "Object Medium not valid" and E_FAIL. The mounted flag is
    // handed to the library as read, not copied back.
    HRESULT Ready(int32_t lTimeout, ICdxMedium* pIMedium, VARIANT_BOOL fLogError, VARIANT_BOOL* pfMounted,
                  VARIANT_BOOL* result) override {
        // E_INVALIDARG leaves *result unwritten; once both pointer checks have passed, the caller
        // finds a defined false there even if the call fails.
        if (AnyForeign(pIMedium)) return com::kEInvalidArg;
        if (result == nullptr) return com::kEPointer;
        *result = com::kVariantFalse;
        // The medium is tested before the reader, so an object that has neither publishes the
        // medium error instead of returning a bare E_FAIL.
        if (pIMedium == nullptr) return PublishError(CLSID_CdxCDReader, kStringMediumNotValid);
        if (drive_ == nullptr) return com::kEFail;
        // Three cases reach the library: no flag pointer gives nullptr, a false flag a pointer to
        // 0, a true flag a pointer to 1.
        const int32_t mounted = pfMounted != nullptr && IsTrue(*pfMounted) ? 1 : 0;
        *result = FromAnswer(drive_->Ready(lTimeout, *LibraryMediumOf(pIMedium), IsTrue(fLogError),
                                           pfMounted != nullptr ? &mounted : nullptr));
        // S_OK says that the library was asked; its answer is in *result alone.
        return com::kSOk;
    }
    HRESULT MediumMount(ICdxMedium* pIMedium, int32_t lAction, VARIANT_BOOL* result) override {
        if (AnyForeign(pIMedium)) return com::kEInvalidArg;
        if (result == nullptr) return com::kEPointer;
        *result = com::kVariantFalse;
        if (pIMedium == nullptr) return PublishError(CLSID_CdxCDReader, kStringMediumNotValid);
        if (drive_ == nullptr) return com::kEFail;
        *result = FromAnswer(drive_->MediumMount(*LibraryMediumOf(pIMedium), lAction));
        return com::kSOk;
    }
    HRESULT MediumUnmount(int32_t lUnload, VARIANT_BOOL* result) override {
        // The lambda receives the reader as a reference and this method tests nothing itself, so
        // the checks of result and drive_ belong to Answer.
        return Answer(result, [&](qorvel::CCdxCDReader& reader) { return reader.MediumUnmount(lUnload); });
    }
    HRESULT Control(int32_t lCmd, int32_t lParam, int32_t lParam2, int32_t lParam3) override {
        if (drive_ == nullptr) return com::kEFail;
        return drive_->Control(lCmd, lParam, lParam2, lParam3) != 0 ? com::kSOk : com::kEFail;
    }
    HRESULT MediumLoad(VARIANT_BOOL* result) override {
        return Answer(result, [](qorvel::CCdxCDReader& reader) { return reader.MediumLoad(); });
    }
    HRESULT MediumUnload(VARIANT_BOOL* result) override {
        return Answer(result, [](qorvel::CCdxCDReader& reader) { return reader.MediumUnload(); });
    }
    HRESULT Initialize(VARIANT_BOOL fQuick, VARIANT_BOOL* result) override {
        return Answer(result,
                      [&](qorvel::CCdxCDReader& reader) { return reader.Initialize(IsTrue(fQuick)); });
    }
    // A new medium or table of contents filled by the library; false: null and E_FAIL.
    HRESULT MediumGet(ICdxMedium** medium) override {
        // The lambda may use drive_ untested because Filled calls it after its own null check.
        return Filled(CLSID_CdxMedium, IID_ICdxMedium, medium,
                      [this](ICdxMedium* made) { return drive_->MediumGet(*LibraryMediumOf(made)); });
    }
    HRESULT TOC(int32_t lFlags, ICdxTOC** toc) override {
        return Filled(CLSID_CdxTOC, IID_ICdxTOC, toc,
                      [&](ICdxTOC* made) { return drive_->TOC(*LibraryTocOf(made), lFlags); });
    }
    HRESULT ReadTrack(VARIANT_BOOL fStart, ICdxTrack* pITrack, int32_t enBlock, int32_t lBlocks,
                      VARIANT_BOOL* result) override {
        if (AnyForeign(pITrack)) return com::kEInvalidArg;
        if (result == nullptr) return com::kEPointer;
        *result = com::kVariantFalse;
        // Unlike a missing medium in Ready or MediumMount, a missing track publishes no error
        // information.
        if (pITrack == nullptr || drive_ == nullptr) return com::kEFail;
        *result = FromAnswer(drive_->ReadTrack(IsTrue(fStart), LibraryTrackOf(pITrack), enBlock, lBlocks));
        return com::kSOk;
    }
    HRESULT BufferGet(int32_t* plBlocks, VARIANT* buffer) override {
        if (plBlocks == nullptr || buffer == nullptr) return com::kEPointer;
        if (drive_ == nullptr) return com::kEFail;
        // Frees what the caller's variant held before it is overwritten. Clearing reads the
        // variant's type, so the variant has to arrive initialized.
        com::VariantClear(buffer);
        *buffer = VariantOfAddress(drive_->BufferGet(plBlocks));
        return com::kSOk;
    }
    HRESULT BufferRelease(VARIANT_BOOL* result) override {
        return Answer(result, [](qorvel::CCdxCDReader& reader) { return reader.BufferRelease(); });
    }
    HRESULT BufferRead(VARIANT pvBuffer, int32_t* plBlocks, VARIANT_BOOL* result) override {
        if (result == nullptr) return com::kEPointer;
        *result = com::kVariantFalse;
        void* buffer = PointerOf<void>(pvBuffer);
        // Comes before the reader test: without a reader, a null buffer gives S_OK and false, a
        // real buffer E_FAIL.
        if (buffer == nullptr) return com::kSOk;
        if (drive_ == nullptr) return com::kEFail;
        *result = FromAnswer(drive_->BufferRead(buffer, plBlocks));
        return com::kSOk;
    }
    // No library call: S_OK for a non-zero buffer address, E_FAIL otherwise.
    HRESULT BufferReadRandom(VARIANT* pvBuffer, int32_t /*lAddress*/, int32_t /*lBlocks*/) override {
        return pvBuffer != nullptr && AddressOf(*pvBuffer) != 0 ? com::kSOk : com::kEFail;
    }

private:
    // Creates an object of class clsid, lets fill have the library write into it, and publishes it
    // in *out after a non-zero answer. On any failure past the pointer check *out is null; on
    // success the reference from CreateByClass passes to the caller.
    template <class Interface, class Fill>
    HRESULT Filled(const com::GUID& clsid, const com::GUID& iid, Interface** out, Fill fill) {
        if (out == nullptr) return com::kEPointer;
        *out = nullptr;
        if (drive_ == nullptr) return com::kEFail;
        Interface* made = nullptr;
        const com::HRESULT created = CreateByClass(clsid, iid, &made);
        if (com::Failed(created)) return created;
        if (fill(made) == 0) {
            // The caller never sees the refused object, so its reference is given up here;
            // otherwise each refused MediumGet or TOC would leak one object.
            reinterpret_cast<com::IUnknown*>(made)->Release();
            return com::kEFail;
        }
        *out = made;
        return com::kSOk;
    }
};

} // namespace

// Returns drive_ itself by reference, so that a caller can set or clear it as well as read it. The
// cast is unchecked: reader must be a non-null object of this class, which
// CdxReaderImport::Initialize ensures by its tests beforehand.
qorvel::CCdxCDReader*& LibraryReaderOf(ICdxCDReader* reader) {
    return static_cast<CdxCDReader*>(reader)->Drive();
}

com::HRESULT CreateCdxCDReader(com::IUnknown* outer, const com::GUID& iid, void** object) {
    return CreateObject<CdxCDReader>(outer, iid, object);
}

} // namespace recording
