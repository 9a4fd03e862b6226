// The helper class: the recording library's conversions of BCD bytes, MSF addresses, speeds,
// multiples and block sizes for COM clients. It holds no state.
#include "recording/CdxInterfaces.h"
#include "recording/Creators.h"
#include "recording/Frame.h"

#include "outside/qorvel/Library.h"

namespace {
const com::DispatchMember kHelperMembers[] = {
#include "recording/members/ICdxHelper.def"
};
} // namespace
CDX_DISPATCH_TABLE(ICdxHelper, kHelperMembers, "ICdxHelper Interface: set of utility functions")

namespace recording {

namespace {

class CdxHelper final : public ComObject<ICdxHelper> {
public:
    explicit CdxHelper(com::IUnknown* outer) : ComObject(outer) {}

    HRESULT CdxBCDToBin(uint8_t bBCD, uint8_t* result) override {
        return StoreOut(result, qorvel::CdxBCDToBin(bBCD));
    }
    HRESULT CdxBinToBCD(uint8_t bBin, uint8_t* result) override {
        return StoreOut(result, qorvel::CdxBinToBCD(bBin));
    }

    // The MSF bytes come from the variant's pointer member whatever its type; a null pointer calls
    // nothing and leaves the answer as it was.
    HRESULT CdxMSFToBlocks(VARIANT vBuf, VARIANT_BOOL fWrap, uint32_t* result) override {
        const auto* msf = static_cast<const uint8_t*>(vBuf.byref);
        if (msf == nullptr) return com::kSOk;
        return StoreOut(result, qorvel::CdxMSFToBlocks(msf, IsTrue(fWrap)));
    }
    HRESULT CdxHexMSFToBlocks(VARIANT vBuf, VARIANT_BOOL fWrap, uint32_t* result) override {
        const auto* msf = static_cast<const uint8_t*>(vBuf.byref);
        if (msf == nullptr) return com::kSOk;
        return StoreOut(result, qorvel::CdxHexMSFToBlocks(msf, IsTrue(fWrap)));
    }
    HRESULT CdxBlocksToMSF(int32_t lBlocks, uint8_t* minute, uint8_t* second, uint8_t* frame) override {
        qorvel::CdxBlocksToMSF(lBlocks, minute, second, frame);
        return com::kSOk;
    }
    // Writes 3 bytes into the caller's buffer named by the variant's pointer member; the variant
    // itself is not changed.
    HRESULT CdxBlocksToHexMSF(int32_t lBlocks, VARIANT* pvBuf) override {
        if (pvBuf == nullptr || pvBuf->byref == nullptr) return com::kSOk;
        qorvel::CdxBlocksToHexMSF(lBlocks, static_cast<uint8_t*>(pvBuf->byref));
        return com::kSOk;
    }
    HRESULT CdxBlocksToHMSF(int32_t lBlocks, uint8_t* hour, uint8_t* minute, uint8_t* second,
                            uint8_t* frame) override {
        qorvel::CdxBlocksToHMSF(lBlocks, hour, minute, second, frame);
        return com::kSOk;
    }
    HRESULT CdxSpeedToKBSec(int32_t lSpeed, VARIANT_BOOL fDVD, uint32_t* result) override {
        return StoreOut(result, qorvel::CdxSpeedToKBSec(lSpeed, IsTrue(fDVD)));
    }
    HRESULT CdxKBSecToSpeed(int32_t lKBSec, VARIANT_BOOL fDVD, uint32_t* result) override {
        return StoreOut(result, qorvel::CdxKBSecToSpeed(lKBSec, IsTrue(fDVD)));
    }
    HRESULT CdxRoundToNearMultiple(int32_t lVal, int32_t lMultiple, uint32_t* result) override {
        return StoreOut(result, qorvel::CdxRoundToNearMultiple(lVal, lMultiple));
    }
    HRESULT CdxRoundToPrevMultiple(int32_t lVal, int32_t lMultiple, uint32_t* result) override {
        return StoreOut(result, qorvel::CdxRoundToPrevMultiple(lVal, lMultiple));
    }
    HRESULT CdxRoundToNextMultiple(int32_t lVal, int32_t lMultiple, uint32_t* result) override {
        return StoreOut(result, qorvel::CdxRoundToNextMultiple(lVal, lMultiple));
    }
    HRESULT CdxBlockSizeFromType(int32_t enBlock, uint32_t* result) override {
        return StoreOut(result, qorvel::CdxBlockSizeFromType(enBlock));
    }
};

} // namespace

com::HRESULT CreateCdxHelper(com::IUnknown* outer, const com::GUID& iid, void** object) {
    return CreateObject<CdxHelper>(outer, iid, object);
}

} // namespace recording
