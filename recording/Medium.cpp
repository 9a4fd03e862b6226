// The medium classes: the disc in a drive (or an image) with its state code, identity, label settings,
// bar codes, ATIP values and suggested layout, and the label settings object a medium carries. Each
// object holds its library record by value.
#include "recording/Creators.h"
#include "recording/DiscInterfaces.h"
#include "recording/DiscSupport.h"
#include "recording/Frame.h"

#include "outside/qorvel/Layout.h"

#include <string>

namespace {
const com::DispatchMember kMediumMembers[] = {
#include "recording/members/ICdxMedium.def"
};
const com::DispatchMember kMediumLabelMembers[] = {
#include "recording/members/ICdxMediumLabel.def"
};
} // namespace
CDX_DISPATCH_TABLE(ICdxMedium, kMediumMembers, "ICdxMedium Interface")
CDX_DISPATCH_TABLE(ICdxMediumLabel, kMediumLabelMembers, "ICdxMediumLabel Interface")

namespace recording {

namespace {

using disc::Answer;
using disc::AnswerText;
using disc::AnswerTruth;
using disc::StoredFlag;

class CdxMediumLabel final : public ComObject<ICdxMediumLabel> {
public:
    explicit CdxMediumLabel(com::IUnknown* outer) : ComObject(outer) {}

    qorvel::CCdxMediumLabel& Record() { return label_; }

    HRESULT get_bsCmdLineGood(BSTR* value) override { return AnswerText(value, label_.cmdLineGood); }
    HRESULT put_bsCmdLineGood(BSTR value) override {
        label_.cmdLineGood = NarrowFromBstr(value);
        return com::kSOk;
    }
    HRESULT get_bsCmdLineBad(BSTR* value) override { return AnswerText(value, label_.cmdLineBad); }
    HRESULT put_bsCmdLineBad(BSTR value) override {
        label_.cmdLineBad = NarrowFromBstr(value);
        return com::kSOk;
    }
    HRESULT get_fRejectBadDisc(VARIANT_BOOL* value) override {
        return AnswerTruth(value, label_.rejectBadDisc);
    }
    HRESULT put_fRejectBadDisc(VARIANT_BOOL value) override {
        label_.rejectBadDisc = StoredFlag(value);
        return com::kSOk;
    }
    HRESULT get_fRejectOnPrinterError(VARIANT_BOOL* value) override {
        return AnswerTruth(value, label_.rejectOnPrinterError);
    }
    HRESULT put_fRejectOnPrinterError(VARIANT_BOOL value) override {
        label_.rejectOnPrinterError = StoredFlag(value);
        return com::kSOk;
    }
    HRESULT get_lWaitPrinter(uint32_t* value) override { return Answer(value, label_.waitPrinter); }
    HRESULT put_lWaitPrinter(uint32_t value) override {
        label_.waitPrinter = value;
        return com::kSOk;
    }

private:
    qorvel::CCdxMediumLabel label_;
};

// State-code predicates of a medium.
bool MediumIsMounted(int32_t state) {
    return state >= 0 || state == -1 || state == -2;
}

class CdxMedium final : public ComObject<ICdxMedium> {
public:
    explicit CdxMedium(com::IUnknown* outer) : ComObject(outer) {}

    qorvel::CCdxMedium& Record() { return medium_; }

    HRESULT get_fErasable(VARIANT_BOOL* value) override { return AnswerTruth(value, medium_.erasable); }
    HRESULT put_fErasable(VARIANT_BOOL value) override {
        medium_.erasable = StoredFlag(value);
        return com::kSOk;
    }
    HRESULT get_lID(int32_t* value) override { return Answer(value, medium_.id); }
    HRESULT put_lID(int32_t value) override {
        medium_.id = value;
        return com::kSOk;
    }
    HRESULT IsValid(VARIANT_BOOL* result) override { return AnswerTruth(result, medium_.id >= 0); }
    HRESULT IsMounted(VARIANT_BOOL* result) override {
        return AnswerTruth(result, MediumIsMounted(medium_.id));
    }
    HRESULT IsBlank(VARIANT_BOOL* result) override { return AnswerTruth(result, medium_.id == 0); }
    HRESULT IsErasable(VARIANT_BOOL* result) override {
        return AnswerTruth(result, MediumIsMounted(medium_.id) && medium_.erasable != 0);
    }
    HRESULT IsDVD(VARIANT_BOOL* result) override { return Answer(result, FromExactlyOne(medium_.IsDVD())); }
    HRESULT GetCDDB(int32_t* result) override { return Answer(result, medium_.GetCDDB()); }
    HRESULT GetError(int32_t* result) override { return Answer(result, medium_.id < 0 ? medium_.id : 0); }
    HRESULT IsExisting(VARIANT_BOOL* result) override {
        return AnswerTruth(result, medium_.id != qorvel::kMediumNotExisting);
    }
    HRESULT IsCompatible(VARIANT_BOOL* result) override { return AnswerTruth(result, medium_.id != -2); }
    // The long behind the pointer is read (set) or written (get); a null pointer is refused.
    HRESULT Drive(VARIANT_BOOL fSet, int32_t* plDrive) override {
        if (plDrive == nullptr) return com::kEPointer;
        medium_.Drive(IsTrue(fSet), *plDrive);
        return com::kSOk;
    }
    HRESULT Object(VARIANT_BOOL fSet, int32_t* plObject) override {
        if (plObject == nullptr) return com::kEPointer;
        medium_.Object(IsTrue(fSet), *plObject);
        return com::kSOk;
    }
    // Set: the text behind the pointer; get: a new BSTR replaces (and frees) the one there.
    HRESULT Description(VARIANT_BOOL fSet, BSTR* pbsDescription) override {
        if (pbsDescription == nullptr) return com::kEPointer;
        std::string text;
        if (IsTrue(fSet)) {
            text = NarrowFromBstr(*pbsDescription);
            medium_.Description(1, text);
            return com::kSOk;
        }
        medium_.Description(0, text);
        BSTR made = BstrFromNarrow(text);
        if (made == nullptr) return com::kEOutOfMemory;
        com::SysFreeString(*pbsDescription);
        *pbsDescription = made;
        return com::kSOk;
    }
    HRESULT Erase() override {
        medium_.id = qorvel::kMediumBlank;
        return com::kSOk;
    }
    // fClear is passed on as it comes: any non-zero value clears.
    HRESULT SetIndex(int32_t lIdx, VARIANT_BOOL fClear) override {
        medium_.SetIndex(lIdx, fClear != 0);
        return com::kSOk;
    }
    HRESULT SetName(BSTR bsName, VARIANT_BOOL fClear) override {
        medium_.SetName(NarrowFromBstr(bsName), fClear != 0);
        return com::kSOk;
    }
    // A null network object changes nothing.
    HRESULT SetNetwork(ICdxNetInfo* pINet, VARIANT_BOOL fClear) override {
        if (AnyForeign(pINet)) return com::kEInvalidArg;
        if (const qorvel::CCdxNetInfo* net = LibraryNetInfoOf(pINet)) medium_.SetNetwork(*net, fClear != 0);
        return com::kSOk;
    }
    HRESULT SetNetCopies(int32_t lCopies) override {
        medium_.SetNetCopies(lCopies);
        return com::kSOk;
    }
    HRESULT GetNetCopies(int32_t* result) override { return Answer(result, medium_.GetNetCopies()); }
    HRESULT GetIndex(int32_t* result) override { return Answer(result, medium_.index); }
    HRESULT GetName(BSTR* result) override { return AnswerText(result, medium_.GetName()); }
    HRESULT IsDisc(VARIANT_BOOL* result) override { return AnswerTruth(result, medium_.index != -1); }
    HRESULT IsFile(VARIANT_BOOL* result) override { return AnswerTruth(result, medium_.IsFile()); }
    HRESULT IsDataBase(VARIANT_BOOL* result) override { return AnswerTruth(result, medium_.IsDataBase()); }
    HRESULT IsLabel(VARIANT_BOOL* result) override { return AnswerTruth(result, medium_.IsLabel()); }
    // Only label objects of this module are taken; a null label changes nothing.
    HRESULT Label(VARIANT_BOOL fSet, ICdxMediumLabel* pILabel) override {
        if (AnyForeign(pILabel)) return com::kEInvalidArg;
        if (pILabel == nullptr) return com::kSOk;
        qorvel::CCdxMediumLabel& target = static_cast<CdxMediumLabel*>(pILabel)->Record();
        if (IsTrue(fSet)) {
            medium_.Label(1, target);
            return com::kSOk;
        }
        qorvel::CCdxMediumLabel fresh;
        medium_.Label(0, fresh);
        target = fresh;
        return com::kSOk;
    }
    HRESULT SetSuggested(int32_t enTOC, int32_t enMode, int32_t enBlock, int32_t lOffset,
                         int32_t lSize) override {
        medium_.SetSuggested(enTOC, enMode, enBlock, lOffset, lSize);
        return com::kSOk;
    }
    HRESULT GetSuggested(int32_t* penTOC, int32_t* penMode, int32_t* penBlock, int32_t* plOffset,
                         int32_t* plSize) override {
        medium_.GetSuggested(penTOC, penMode, penBlock, plOffset, plSize);
        return com::kSOk;
    }
    HRESULT SetSize(int32_t lSize) override {
        medium_.size = uint32_t(lSize);
        return com::kSOk;
    }
    HRESULT GetSize(int32_t* result) override { return Answer(result, int32_t(medium_.size)); }
    HRESULT SetType(int32_t enType) override {
        medium_.mediumType = enType;
        return com::kSOk;
    }
    HRESULT SetBarCode(int32_t lIdx, BSTR bsBarCode) override {
        medium_.SetBarCode(lIdx, NarrowFromBstr(bsBarCode));
        return com::kSOk;
    }
    HRESULT GetBarCode(int32_t lIdx, BSTR* result) override {
        std::string code;
        medium_.GetBarCode(lIdx, code);
        return AnswerText(result, code);
    }
    HRESULT ATIPReset() override {
        medium_.ATIPReset();
        return com::kSOk;
    }
    HRESULT ATIPSet(VARIANT* /*pvATIP*/) override { return com::kSOk; }
    HRESULT ATIPGet(VARIANT* /*pvATIP*/) override { return com::kSOk; }
    HRESULT ATIPIsValid(VARIANT_BOOL* result) override { return AnswerTruth(result, medium_.ATIPIsValid()); }
    HRESULT ATIPLeadInSize(int32_t* result) override { return Answer(result, medium_.ATIPLeadInSize()); }
    HRESULT ATIPWritePower(int32_t* result) override { return Answer(result, medium_.ATIPWritePower()); }
    HRESULT ATIPDiscAppCode(int32_t* result) override { return Answer(result, medium_.ATIPDiscAppCode()); }
    HRESULT ATIPWriteSpeed(int32_t* result) override { return Answer(result, medium_.ATIPWriteSpeed()); }
    HRESULT GetMediumType(int32_t* result) override { return Answer(result, medium_.mediumType); }
    HRESULT Clear() override {
        medium_.Clear();
        return com::kSOk;
    }
    // A null image data object changes nothing.
    HRESULT SetDataBase(ICdpImageData* pIFileSysNode, VARIANT_BOOL fClear) override {
        if (AnyForeign(pIFileSysNode)) return com::kEInvalidArg;
        if (const qorvel::CCdpImageData* image = LibraryImageDataOf(pIFileSysNode))
            medium_.SetDataBase(image, fClear != 0);
        return com::kSOk;
    }

private:
    qorvel::CCdxMedium medium_;
};

} // namespace

qorvel::CCdxMedium* LibraryMediumOf(ICdxMedium* medium) {
    CdxMedium* own = ModuleObjectOf<CdxMedium>(medium);
    return own != nullptr ? &own->Record() : nullptr;
}

qorvel::CCdxMediumLabel* LibraryLabelOf(ICdxMediumLabel* label) {
    CdxMediumLabel* own = ModuleObjectOf<CdxMediumLabel>(label);
    return own != nullptr ? &own->Record() : nullptr;
}

com::HRESULT CreateCdxMedium(com::IUnknown* outer, const com::GUID& iid, void** object) {
    return CreateObject<CdxMedium>(outer, iid, object);
}

com::HRESULT CreateCdxMediumLabel(com::IUnknown* outer, const com::GUID& iid, void** object) {
    return CreateObject<CdxMediumLabel>(outer, iid, object);
}

} // namespace recording
