// The writer class: one or more recorders opened together by the device manager. It refers to the
// library writer that the manager's CDWriterOpen made (the manager owns it until CDWriterClose);
// an object created directly by class id holds none and answers E_FAIL where it would need one.
#include "recording/CdxInterfaces.h"
#include "recording/Creators.h"
#include "recording/DiscInterfaces.h"
#include "recording/DriveObject.h"
#include "recording/Frame.h"
#include "recording/LibraryObjects.h"

#include "outside/qorvel/Library.h"

namespace {
const com::DispatchMember kWriterMembers[] = {
#include "recording/members/ICdxCDWriter.def"
};
} // namespace
CDX_DISPATCH_TABLE(ICdxCDWriter, kWriterMembers, "ICdxCDWriter Interface")

namespace recording {

namespace {

class CdxCDWriter final : public DriveObject<ICdxCDWriter, qorvel::CCdxCDWriter> {
public:
    explicit CdxCDWriter(com::IUnknown* outer) : DriveObject(outer) {}

    HRESULT UnitTot(int32_t* result) override {
        if (result == nullptr) return com::kEPointer;
        if (drive_ == nullptr) return com::kEFail;
        *result = drive_->UnitTot();
        return com::kSOk;
    }
    // Fills the given device information (a temporary one without it); false answers E_FAIL.
    HRESULT UnitInfo(int32_t lDeviceNum, ICdxDeviceInfo* pIInfo, VARIANT_BOOL fRescan) override {
        if (AnyForeign(pIInfo)) return com::kEInvalidArg;
        if (drive_ == nullptr) return com::kEFail;
        qorvel::CCdxDeviceInfo temporary;
        qorvel::CCdxDeviceInfo& record = pIInfo != nullptr ? *DeviceRecordOf(pIInfo) : temporary;
        return drive_->UnitInfo(lDeviceNum, record, IsTrue(fRescan)) != 0 ? com::kSOk : com::kEFail;
    }
    HRESULT ClusterInfo(ICdxDeviceInfo* pIInfo, VARIANT_BOOL fRescan) override {
        if (AnyForeign(pIInfo)) return com::kEInvalidArg;
        return UnitInfo(0, pIInfo, fRescan);
    }
    HRESULT UnitActiveMask(VARIANT_BOOL /*fSet*/, ICdxActiveCluster* pIMask, VARIANT_BOOL* result) override {
        if (AnyForeign(pIMask)) return com::kEInvalidArg;
        if (result == nullptr) return com::kEPointer;
        if (pIMask == nullptr || drive_ == nullptr) return com::kEFail;
        *result = com::kVariantTrue;
        return com::kSOk;
    }
    // Without a medium a temporary one is filled and dropped (its creation failure is answered).
    HRESULT Ready(int32_t lTimeout, ICdxMedium* pIMedium, VARIANT_BOOL fLogError, VARIANT_BOOL* pfMounted,
                  VARIANT_BOOL* result) override {
        if (AnyForeign(pIMedium)) return com::kEInvalidArg;
        if (result == nullptr) return com::kEPointer;
        *result = com::kVariantFalse;
        if (drive_ == nullptr) return com::kEFail;
        return WithMedium(pIMedium, [&](qorvel::CCdxMedium& medium) {
            const int32_t mounted = pfMounted != nullptr && IsTrue(*pfMounted) ? 1 : 0;
            *result = FromAnswer(drive_->Ready(lTimeout, medium, IsTrue(fLogError),
                                               pfMounted != nullptr ? &mounted : nullptr));
        });
    }
    HRESULT MediumMount(ICdxMedium* pIMedium, int32_t lAction, VARIANT_BOOL* result) override {
        if (AnyForeign(pIMedium)) return com::kEInvalidArg;
        if (result == nullptr) return com::kEPointer;
        *result = com::kVariantFalse;
        if (drive_ == nullptr) return com::kEFail;
        return WithMedium(pIMedium, [&](qorvel::CCdxMedium& medium) {
            *result = FromAnswer(drive_->MediumMount(medium, lAction));
        });
    }
    HRESULT MediumMountAny(ICdxMedium* pIMedium, VARIANT_BOOL* result) override {
        if (AnyForeign(pIMedium)) return com::kEInvalidArg;
        return MediumMount(pIMedium, 0, result);
    }
    HRESULT MediumMountBlank(ICdxMedium* pIMedium, VARIANT_BOOL* result) override {
        if (AnyForeign(pIMedium)) return com::kEInvalidArg;
        return MediumMount(pIMedium, 1, result);
    }
    HRESULT MediumMountNonBlank(ICdxMedium* pIMedium, VARIANT_BOOL* result) override {
        if (AnyForeign(pIMedium)) return com::kEInvalidArg;
        return MediumMount(pIMedium, 2, result);
    }
    HRESULT MediumUnmount(ICdxActiveCluster* pIMask, VARIANT_BOOL* result) override {
        if (AnyForeign(pIMask)) return com::kEInvalidArg;
        return Answer(result,
                      [&](qorvel::CCdxCDWriter& writer) { return writer.MediumUnmount(ClusterOf(pIMask)); });
    }
    HRESULT Control(int32_t lCmd, int32_t lParam, int32_t lParam2, int32_t lParam3,
                    VARIANT_BOOL* result) override {
        return Answer(result, [&](qorvel::CCdxCDWriter& writer) {
            return writer.Control(lCmd, lParam, lParam2, lParam3);
        });
    }
    HRESULT MediumLoad(VARIANT_BOOL* result) override {
        return Answer(result, [](qorvel::CCdxCDWriter& writer) { return writer.MediumLoad(); });
    }
    HRESULT MediumUnload(VARIANT_BOOL* result) override {
        return Answer(result, [](qorvel::CCdxCDWriter& writer) { return writer.MediumUnload(); });
    }
    HRESULT Reset(VARIANT_BOOL* result) override {
        return Answer(result, [](qorvel::CCdxCDWriter& writer) { return writer.Reset(); });
    }
    HRESULT TOCClear(VARIANT_BOOL* result) override {
        return Answer(result, [](qorvel::CCdxCDWriter& writer) { return writer.TOCClear(); });
    }
    HRESULT BufferRelease(VARIANT_BOOL* result) override {
        return Answer(result, [](qorvel::CCdxCDWriter& writer) { return writer.BufferRelease(); });
    }
    // Without a label the library gets one as a new label object holds it.
    HRESULT MediumUpdateLabel(ICdxMediumLabel* pILabel, VARIANT_BOOL* result) override {
        if (AnyForeign(pILabel)) return com::kEInvalidArg;
        return Answer(result, [&](qorvel::CCdxCDWriter& writer) {
            return writer.MediumUpdateLabel(pILabel != nullptr ? *LibraryLabelOf(pILabel)
                                                               : qorvel::CCdxMediumLabel());
        });
    }
    HRESULT MediumUpdateBarcode(SAFEARRAY** /*barcodes*/) override { return com::kSOk; }
    HRESULT Initialize(VARIANT_BOOL fQuick, VARIANT_BOOL* result) override {
        return Answer(result,
                      [&](qorvel::CCdxCDWriter& writer) { return writer.Initialize(IsTrue(fQuick)); });
    }
    // No mounted medium: S_OK and null.
    HRESULT MediumGet(ICdxMedium** medium) override {
        if (medium == nullptr) return com::kEPointer;
        *medium = nullptr;
        if (drive_ == nullptr) return com::kEFail;
        ICdxMedium* made = nullptr;
        const com::HRESULT created = CreateByClass(CLSID_CdxMedium, IID_ICdxMedium, &made);
        if (com::Failed(created)) return created;
        if (drive_->MediumGet(*LibraryMediumOf(made)) == 0) {
            made->Release();
            return com::kSOk;
        }
        *medium = made;
        return com::kSOk;
    }
    // The cluster of pIGood (an empty one without it) is copied for the library; the copy is not
    // handed back.
    HRESULT MediumErase(int32_t lAction, ICdxActiveCluster* pIGood, VARIANT_BOOL* result) override {
        if (AnyForeign(pIGood)) return com::kEInvalidArg;
        return Answer(result, [&](qorvel::CCdxCDWriter& writer) {
            const qorvel::CCdxActiveCluster copy =
                pIGood != nullptr ? *ClusterOf(pIGood) : qorvel::CCdxActiveCluster();
            return writer.MediumErase(lAction, copy);
        });
    }
    // Fills the object in *toc or a new one; when the library answers false the object is released
    // and the slot set to null.
    HRESULT TOC(int32_t lFlags, ICdxTOC** toc) override {
        if (toc == nullptr) return com::kEPointer;
        if (AnyForeign(*toc)) return com::kEInvalidArg;
        if (*toc == nullptr) {
            const com::HRESULT created = CreateByClass(CLSID_CdxTOC, IID_ICdxTOC, toc);
            if (com::Failed(created)) return created;
        }
        if (drive_ == nullptr || drive_->TOC(*LibraryTocOf(*toc), lFlags) == 0) {
            reinterpret_cast<com::IUnknown*>(*toc)->Release();
            *toc = nullptr;
        }
        return drive_ == nullptr ? com::kEFail : com::kSOk;
    }
    HRESULT WriteMedium(VARIANT_BOOL fStart, ICdxTOC* pITOC, int32_t enFormat, VARIANT vQueue, int32_t lFlags,
                        ICdxActiveCluster* pIGood, VARIANT_BOOL* result) override {
        if (AnyForeign(pITOC, pIGood)) return com::kEInvalidArg;
        if (result == nullptr) return com::kEPointer;
        *result = com::kVariantTrue;
        if (drive_ == nullptr) {
            *result = com::kVariantFalse;
            return com::kEFail;
        }
        void* queue = PointerOf<void>(vQueue);
        if (pIGood != nullptr) {
            if (drive_->WriteMedium(IsTrue(fStart), LibraryTocOf(pITOC), enFormat, queue, lFlags,
                                    ClusterOf(pIGood)) == 0)
                *result = com::kVariantFalse;
            return com::kSOk;
        }
        if (!IsTrue(fStart)) {
            *result = com::kVariantFalse;
            return com::kEFail;
        }
        ICdxActiveCluster* cluster = nullptr;
        const com::HRESULT made = CreateByClass(CLSID_CdxActiveCluster, IID_ICdxActiveCluster, &cluster);
        if (com::Failed(made)) {
            *result = com::kVariantFalse;
            return made;
        }
        if (drive_->WriteMedium(1, LibraryTocOf(pITOC), enFormat, queue, lFlags, ClusterOf(cluster)) == 0)
            *result = com::kVariantFalse;
        cluster->Release();
        return com::kSOk;
    }
    HRESULT WriteSession(VARIANT_BOOL fStart, int32_t lIdx, VARIANT_BOOL* result) override {
        if (result == nullptr) return com::kEPointer;
        if (drive_ == nullptr) return com::kEFail;
        *result = FromAnswer(drive_->WriteSession(IsTrue(fStart), lIdx));
        return com::kSOk;
    }
    HRESULT WriteTrack(VARIANT_BOOL fStart, int32_t lIdx, int32_t* penBlock, VARIANT_BOOL* result) override {
        if (result == nullptr) return com::kEPointer;
        if (drive_ == nullptr) return com::kEFail;
        *result = FromAnswer(drive_->WriteTrack(IsTrue(fStart), lIdx, penBlock));
        return com::kSOk;
    }
    // The library may change the block count; the buffer's address is handed back as VT_UI8.
    HRESULT BufferGet(int32_t* plBlocks, VARIANT* buffer) override {
        if (plBlocks == nullptr || buffer == nullptr) return com::kEPointer;
        com::VariantClear(buffer);
        if (drive_ == nullptr) return com::kEFail;
        *buffer = VariantOfAddress(drive_->BufferGet(plBlocks));
        return com::kSOk;
    }
    HRESULT BufferWrite(VARIANT pvBuffer, int32_t lBlocks, VARIANT_BOOL* result) override {
        if (result == nullptr) return com::kEPointer;
        const void* data = PointerOf<const void>(pvBuffer);
        if (data == nullptr || drive_ == nullptr) {
            *result = com::kVariantFalse;
            return drive_ == nullptr ? com::kEFail : com::kSOk;
        }
        *result = FromAnswer(drive_->BufferWrite(data, lBlocks));
        return com::kSOk;
    }
    HRESULT CacheStatus(int32_t* plPercent, VARIANT_BOOL* result) override {
        return Answer(result, [&](qorvel::CCdxCDWriter& writer) { return writer.CacheStatus(plPercent); });
    }
    HRESULT UnitCallback(VARIANT vCallback) override {
        if (drive_ == nullptr) return com::kEFail;
        drive_->SetCallback(AddressOf(vCallback));
        return com::kSOk;
    }
    HRESULT RandomInit() override { return com::kSOk; }
    HRESULT RandomDeinit() override { return com::kSOk; }
    HRESULT RandomWrite() override { return com::kSOk; }

private:
    // Runs use(medium record of pIMedium), or of a temporary medium made for the call.
    template <class Use> HRESULT WithMedium(ICdxMedium* pIMedium, Use use) {
        if (pIMedium != nullptr) {
            use(*LibraryMediumOf(pIMedium));
            return com::kSOk;
        }
        ICdxMedium* temporary = nullptr;
        const com::HRESULT made = CreateByClass(CLSID_CdxMedium, IID_ICdxMedium, &temporary);
        if (com::Failed(made)) return made;
        use(*LibraryMediumOf(temporary));
        temporary->Release();
        return com::kSOk;
    }
};

} // namespace

qorvel::CCdxCDWriter*& LibraryWriterOf(ICdxCDWriter* writer) {
    return static_cast<CdxCDWriter*>(writer)->Drive();
}

com::HRESULT CreateCdxCDWriter(com::IUnknown* outer, const com::GUID& iid, void** object) {
    return CreateObject<CdxCDWriter>(outer, iid, object);
}

} // namespace recording
