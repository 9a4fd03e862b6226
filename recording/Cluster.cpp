// The active cluster (the units of a writer that take part in an operation) and the changer range
// classes: small library value objects held inside the COM objects.
#include "recording/CdxInterfaces.h"
#include "recording/Creators.h"
#include "recording/Frame.h"
#include "recording/LibraryObjects.h"

#include "outside/qorvel/Library.h"

namespace {
const com::DispatchMember kActiveClusterMembers[] = {
#include "recording/members/ICdxActiveCluster.def"
};
const com::DispatchMember kChangerRangeMembers[] = {
#include "recording/members/ICdxCDChangerRange.def"
};
} // namespace
CDX_DISPATCH_TABLE(ICdxActiveCluster, kActiveClusterMembers, "ICdxActiveCluster Interface")
CDX_DISPATCH_TABLE(ICdxCDChangerRange, kChangerRangeMembers, "ICdxCDChangerRange Interface")

namespace recording {

namespace {

class CdxActiveCluster final : public ComObject<ICdxActiveCluster> {
public:
    explicit CdxActiveCluster(com::IUnknown* outer) : ComObject(outer) {}
    qorvel::CCdxActiveCluster& Value() { return cluster_; }

    HRESULT IsUnitActive(int32_t lActive, VARIANT_BOOL* result) override {
        return StoreOut(result, FromExactlyOne(cluster_.IsUnitActive(lActive)));
    }
    HRESULT IsAnyUnitActive(VARIANT_BOOL* result) override {
        return StoreOut(result, FromExactlyOne(cluster_.IsAnyUnitActive()));
    }
    HRESULT ActivateUnit(int32_t lIdx) override {
        cluster_.ActivateUnit(lIdx);
        return com::kSOk;
    }
    HRESULT DeactivateUnit(int32_t lIdx) override {
        cluster_.DeactivateUnit(lIdx);
        return com::kSOk;
    }
    HRESULT ReverseSatus(int32_t lToc) override {
        cluster_.ReverseStatus(lToc);
        return com::kSOk;
    }
    HRESULT SetTotActiveUnit(int32_t lTot) override {
        cluster_.SetTotActiveUnit(lTot);
        return com::kSOk;
    }
    HRESULT GetTotActiveUnit(int32_t* result) override {
        return StoreOut(result, cluster_.GetTotActiveUnit());
    }

private:
    qorvel::CCdxActiveCluster cluster_;
};

class CdxCDChangerRange final : public ComObject<ICdxCDChangerRange> {
public:
    explicit CdxCDChangerRange(com::IUnknown* outer) : ComObject(outer) {}
    qorvel::CCdxCDChangerRange& Value() { return range_; }

    HRESULT MainSet(int32_t lMax, int32_t lFrom, VARIANT_BOOL* result) override {
        return StoreOut(result, FromAnswer(range_.MainSet(lMax, lFrom)));
    }
    HRESULT RejectSet(int32_t lMax, int32_t lFrom, VARIANT_BOOL* result) override {
        return StoreOut(result, FromAnswer(range_.RejectSet(lMax, lFrom)));
    }
    // The library writes both values straight into the caller's variables (null ones: false).
    HRESULT MainGet(int32_t* plMax, int32_t* plFrom, VARIANT_BOOL* result) override {
        return StoreOut(result, FromAnswer(range_.MainGet(plMax, plFrom)));
    }
    HRESULT RejectGet(int32_t* plMax, int32_t* plFrom, VARIANT_BOOL* result) override {
        return StoreOut(result, FromAnswer(range_.RejectGet(plMax, plFrom)));
    }
    HRESULT RejectIsValid(VARIANT_BOOL* result) override {
        return StoreOut(result, FromAnswer(range_.RejectIsValid()));
    }

private:
    qorvel::CCdxCDChangerRange range_;
};

} // namespace

qorvel::CCdxActiveCluster* ClusterOf(ICdxActiveCluster* cluster) {
    CdxActiveCluster* own = ModuleObjectOf<CdxActiveCluster>(cluster);
    return own != nullptr ? &own->Value() : nullptr;
}

qorvel::CCdxCDChangerRange* ChangerRangeOf(ICdxCDChangerRange* range) {
    CdxCDChangerRange* own = ModuleObjectOf<CdxCDChangerRange>(range);
    return own != nullptr ? &own->Value() : nullptr;
}

com::HRESULT CreateCdxActiveCluster(com::IUnknown* outer, const com::GUID& iid, void** object) {
    return CreateObject<CdxActiveCluster>(outer, iid, object);
}

com::HRESULT CreateCdxCDChangerRange(com::IUnknown* outer, const com::GUID& iid, void** object) {
    return CreateObject<CdxCDChangerRange>(outer, iid, object);
}

} // namespace recording
