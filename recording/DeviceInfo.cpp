// The device information class: one library device record inside each object, its texts and
// values as read-only properties, the library's answers about it and the capability answers computed
// from its capability words.
#include "recording/CdxInterfaces.h"
#include "recording/Creators.h"
#include "recording/Frame.h"
#include "recording/LibraryObjects.h"

#include "outside/qorvel/Library.h"

#include <string>

namespace {
const com::DispatchMember kDeviceInfoMembers[] = {
#include "recording/members/ICdxDeviceInfo.def"
};
} // namespace
CDX_DISPATCH_TABLE(ICdxDeviceInfo, kDeviceInfoMembers, "ICdxDeviceInfo Interface")

namespace recording {

namespace {

// Capability answers: VARIANT_TRUE when the word masked is non-zero.
struct CapabilityMask {
    int32_t qorvel::CCdxDeviceInfo::*word;
    uint32_t mask;
};
constexpr CapabilityMask kCapaCapaExact = {&qorvel::CCdxDeviceInfo::flags, 0x00020000};
constexpr CapabilityMask kCapaWriteISRCUPC = {&qorvel::CCdxDeviceInfo::flagsWrite, 0x0E020000};
constexpr CapabilityMask kCapaWriteIndex = {&qorvel::CCdxDeviceInfo::flagsWrite, 0x0E040000};
constexpr CapabilityMask kCapaWriteCDTEXT = {&qorvel::CCdxDeviceInfo::flagsWrite, 0x08080000};
constexpr CapabilityMask kCapaWriteRW = {&qorvel::CCdxDeviceInfo::flagsWrite, 0x0C010000};
constexpr CapabilityMask kCapaWriteTAO = {&qorvel::CCdxDeviceInfo::flagsWrite, 0x00000200};
constexpr CapabilityMask kCapaWriteDAO = {&qorvel::CCdxDeviceInfo::flagsWrite, 0x0E000C00};
constexpr CapabilityMask kCapaWriteSAO = {&qorvel::CCdxDeviceInfo::flagsWrite, 0x0E000400};
constexpr CapabilityMask kCapaWriteRAWSDAO = {&qorvel::CCdxDeviceInfo::flagsWrite, 0x01000000};
constexpr CapabilityMask kCapaWriteRAWMMC = {&qorvel::CCdxDeviceInfo::flagsWrite, 0x0E000000};
constexpr CapabilityMask kCapaWriteRAWMMC1 = {&qorvel::CCdxDeviceInfo::flagsWrite, 0x02000000};
constexpr CapabilityMask kCapaWriteRAWMMC2 = {&qorvel::CCdxDeviceInfo::flagsWrite, 0x04000000};
constexpr CapabilityMask kCapaWriteRAWMMC3 = {&qorvel::CCdxDeviceInfo::flagsWrite, 0x08000000};
constexpr CapabilityMask kCapaWriteTest = {&qorvel::CCdxDeviceInfo::flagsWrite, 0x00100000};
constexpr CapabilityMask kCapaWriteVerify = {&qorvel::CCdxDeviceInfo::flagsWrite, 0x00200000};
constexpr CapabilityMask kCapaWriteBurnProof = {&qorvel::CCdxDeviceInfo::flagsWrite, 0x20000000};

class CdxDeviceInfo final : public ComObject<ICdxDeviceInfo> {
public:
    explicit CdxDeviceInfo(com::IUnknown* outer) : ComObject(outer) {}

    qorvel::CCdxDeviceInfo& Record() { return record_; }

    HRESULT Clear() override {
        record_.Clear();
        return com::kSOk;
    }
    // The library's Read gets an empty text; on true the (empty) text is handed back.
    HRESULT Read(BSTR* pbsInf, VARIANT_BOOL* result) override {
        if (result == nullptr) return com::kEPointer;
        std::string text;
        const int32_t answer = record_.Read(text);
        *result = FromAnswer(answer);
        if (answer != 0 && pbsInf != nullptr) {
            com::SysFreeString(*pbsInf);
            *pbsInf = BstrFromNarrow(text);
        }
        return com::kSOk;
    }
    // A new object; the library combines this record with the new one's (which it leaves as is).
    HRESULT Minimum(ICdxDeviceInfo** result) override {
        if (result == nullptr) return com::kEPointer;
        const com::HRESULT made = CreateByClass(CLSID_CdxDeviceInfo, IID_ICdxDeviceInfo, result);
        if (com::Failed(made)) return made;
        record_.Minimum(*DeviceRecordOf(*result));
        return made;
    }
    HRESULT Name(BSTR* pbsName, VARIANT_BOOL fAlias, VARIANT_BOOL fSuffix) override {
        if (pbsName == nullptr) return com::kEPointer;
        std::string text;
        record_.Name(text, IsTrue(fAlias), IsTrue(fSuffix));
        *pbsName = BstrFromNarrow(text);
        return com::kSOk;
    }
    HRESULT GetVersion(BSTR* pbsVersion, VARIANT_BOOL fV, VARIANT_BOOL fNewest) override {
        if (pbsVersion == nullptr) return com::kEPointer;
        std::string text;
        if (record_.GetVersion(text, IsTrue(fV), IsTrue(fNewest)) != 0) *pbsVersion = BstrFromNarrow(text);
        return com::kSOk;
    }
    HRESULT Registry(VARIANT_BOOL /*fSet*/, BSTR* /*pbsAlias*/, BSTR* /*pbsLocation*/) override {
        return com::kSOk;
    }
    HRESULT AffinityReader(ICdxDeviceInfo** info) override {
        return Affinity(info, &qorvel::CCdxDeviceInfo::AffinityReader);
    }
    HRESULT AffinityWriter(ICdxDeviceInfo** info) override {
        return Affinity(info, &qorvel::CCdxDeviceInfo::AffinityWriter);
    }
    HRESULT AffinityRobotics(ICdxDeviceInfo** info) override {
        return Affinity(info, &qorvel::CCdxDeviceInfo::AffinityRobotics);
    }
    HRESULT Virtual(VARIANT_BOOL* result) override {
        return StoreOut(result, FromExactlyOne(record_.Virtual()));
    }
    HRESULT Network(VARIANT_BOOL* result) override {
        return StoreOut(result, FromExactlyOne(record_.Network()));
    }
    HRESULT Reader(int32_t lExclude, VARIANT_BOOL* result) override {
        return StoreOut(result, FromAnswer(record_.Reader(lExclude)));
    }
    HRESULT Writer(int32_t lExclude, VARIANT_BOOL* result) override {
        return StoreOut(result, FromAnswer(record_.Writer(lExclude)));
    }
    HRESULT Rewritable(int32_t lExclude, VARIANT_BOOL* result) override {
        return StoreOut(result, FromAnswer(record_.Rewritable(lExclude)));
    }
    HRESULT ReaderCD(VARIANT_BOOL* result) override {
        return StoreOut(result, FromAnswer(record_.ReaderCD()));
    }
    HRESULT WriterCD(VARIANT_BOOL* result) override {
        return StoreOut(result, FromAnswer(record_.WriterCD()));
    }
    HRESULT RewritableCD(VARIANT_BOOL* result) override {
        return StoreOut(result, FromAnswer(record_.RewritableCD()));
    }
    HRESULT ReaderDDCD(VARIANT_BOOL* result) override {
        return StoreOut(result, FromAnswer(record_.ReaderDDCD()));
    }
    HRESULT WriterDDCD(VARIANT_BOOL* result) override {
        return StoreOut(result, FromAnswer(record_.WriterDDCD()));
    }
    HRESULT RewritableDDCD(VARIANT_BOOL* result) override {
        return StoreOut(result, FromAnswer(record_.RewritableDDCD()));
    }
    HRESULT ReaderDVD(VARIANT_BOOL* result) override {
        return StoreOut(result, FromAnswer(record_.ReaderDVD()));
    }
    HRESULT WriterDVDMinusR(VARIANT_BOOL* result) override {
        return StoreOut(result, FromAnswer(record_.WriterDVDMinusR()));
    }
    HRESULT WriterDVDPlusR(VARIANT_BOOL* result) override {
        return StoreOut(result, FromAnswer(record_.WriterDVDPlusR()));
    }
    HRESULT RewritableDVDMinusRW(VARIANT_BOOL* result) override {
        return StoreOut(result, FromAnswer(record_.RewritableDVDMinusRW()));
    }
    HRESULT RewritableDVDPlusRW(VARIANT_BOOL* result) override {
        return StoreOut(result, FromAnswer(record_.RewritableDVDPlusRW()));
    }
    HRESULT RewritableDVDRAM(VARIANT_BOOL* result) override {
        return StoreOut(result, FromAnswer(record_.RewritableDVDRAM()));
    }
    HRESULT HasChanger(VARIANT_BOOL* result) override {
        return StoreOut(result, FromAnswer(record_.HasChanger()));
    }
    HRESULT HasPrinter(VARIANT_BOOL* result) override {
        return StoreOut(result, FromAnswer(record_.HasPrinter()));
    }
    HRESULT HasMailSlot(VARIANT_BOOL* result) override {
        return StoreOut(result, FromAnswer(record_.HasMailSlot()));
    }
    HRESULT HasBarcodeReader(VARIANT_BOOL* result) override {
        return StoreOut(result, FromAnswer(record_.HasBarcodeReader()));
    }
    HRESULT HasAlarm(VARIANT_BOOL* result) override {
        return StoreOut(result, FromAnswer(record_.HasAlarm()));
    }
    HRESULT IsPrintBeforeOnly(VARIANT_BOOL* result) override {
        return StoreOut(result, FromAnswer(record_.IsPrintBeforeOnly()));
    }
    HRESULT RandomChanger(VARIANT_BOOL* result) override {
        return StoreOut(result, FromAnswer(record_.RandomChanger()));
    }
    HRESULT RemoveCDRead() override {
        record_.RemoveCDRead();
        return com::kSOk;
    }
    HRESULT RemoveDVDRead() override {
        record_.RemoveDVDRead();
        return com::kSOk;
    }
    HRESULT RemoveCDWrite() override {
        record_.RemoveCDWrite();
        return com::kSOk;
    }
    HRESULT RemoveDVDWrite() override {
        record_.RemoveDVDWrite();
        return com::kSOk;
    }
    HRESULT Changer(int32_t* result) override { return StoreOut(result, record_.Changer()); }
    HRESULT Cluster(int32_t* result) override { return StoreOut(result, record_.Cluster()); }
    HRESULT CapaExact(VARIANT_BOOL* result) override { return Capability(result, kCapaCapaExact); }
    HRESULT WriteISRCUPC(VARIANT_BOOL* result) override { return Capability(result, kCapaWriteISRCUPC); }
    HRESULT WriteIndex(VARIANT_BOOL* result) override { return Capability(result, kCapaWriteIndex); }
    HRESULT WriteCDTEXT(VARIANT_BOOL* result) override { return Capability(result, kCapaWriteCDTEXT); }
    HRESULT WriteRW(VARIANT_BOOL* result) override { return Capability(result, kCapaWriteRW); }
    HRESULT WriteTAO(VARIANT_BOOL* result) override { return Capability(result, kCapaWriteTAO); }
    HRESULT WriteDAO(VARIANT_BOOL* result) override { return Capability(result, kCapaWriteDAO); }
    HRESULT WriteSAO(VARIANT_BOOL* result) override { return Capability(result, kCapaWriteSAO); }
    HRESULT WriteRAWSDAO(VARIANT_BOOL* result) override { return Capability(result, kCapaWriteRAWSDAO); }
    HRESULT WriteRAWMMC(VARIANT_BOOL* result) override { return Capability(result, kCapaWriteRAWMMC); }
    HRESULT WriteRAWMMC1(VARIANT_BOOL* result) override { return Capability(result, kCapaWriteRAWMMC1); }
    HRESULT WriteRAWMMC2(VARIANT_BOOL* result) override { return Capability(result, kCapaWriteRAWMMC2); }
    HRESULT WriteRAWMMC3(VARIANT_BOOL* result) override { return Capability(result, kCapaWriteRAWMMC3); }
    HRESULT WriteTest(VARIANT_BOOL* result) override { return Capability(result, kCapaWriteTest); }
    HRESULT WriteVerify(VARIANT_BOOL* result) override { return Capability(result, kCapaWriteVerify); }
    HRESULT WriteBurnProof(VARIANT_BOOL* result) override { return Capability(result, kCapaWriteBurnProof); }
    HRESULT ReadCapabilities(SCdxDeviceReadCapa* /*capabilities*/) override { return com::kSOk; }
    HRESULT WriteSpeedFlag(int32_t lSpeed, VARIANT_BOOL fRewrite, VARIANT_BOOL fDVD,
                           int32_t* result) override {
        return StoreOut(result, record_.WriteSpeedFlag(lSpeed, IsTrue(fRewrite), IsTrue(fDVD)));
    }
    HRESULT IsWriteSpeedValid(int32_t lSpeed, VARIANT_BOOL fRewrite, VARIANT_BOOL fDVD,
                              VARIANT_BOOL* result) override {
        return StoreOut(result,
                        FromAnswer(record_.IsWriteSpeedValid(lSpeed, IsTrue(fRewrite), IsTrue(fDVD))));
    }
    HRESULT ReadSpeedMax(VARIANT_BOOL fAudio, VARIANT_BOOL fDVD, int32_t* result) override {
        return StoreOut(result, record_.ReadSpeedMax(IsTrue(fAudio), IsTrue(fDVD)));
    }
    HRESULT WriteSpeedRange(VARIANT_BOOL fMin, VARIANT_BOOL fRewrite, VARIANT_BOOL fDVD,
                            int32_t* result) override {
        return StoreOut(result, record_.WriteSpeedRange(IsTrue(fMin), IsTrue(fRewrite), IsTrue(fDVD)));
    }
    HRESULT get_lParam1(int32_t* value) override { return StoreOut(value, record_.param1); }
    HRESULT get_lParam2(int32_t* value) override { return StoreOut(value, record_.param2); }
    HRESULT get_lParam3(int32_t* value) override { return StoreOut(value, record_.param3); }
    HRESULT get_lIdx(int32_t* value) override { return StoreOut(value, record_.idx); }
    HRESULT get_lCluster(int32_t* value) override { return StoreOut(value, record_.cluster); }
    HRESULT get_lChanger(int32_t* value) override { return StoreOut(value, record_.changer); }
    HRESULT get_enIO(int32_t* value) override { return StoreOut(value, record_.io); }
    HRESULT get_enClass(int32_t* value) override { return StoreOut(value, record_.deviceClass); }
    HRESULT get_lAffinity(int32_t* value) override { return StoreOut(value, record_.affinity); }
    HRESULT get_lDriveLetter(int32_t* value) override { return StoreOut(value, record_.driveLetter); }
    HRESULT get_lFlags(int32_t* value) override { return StoreOut(value, record_.flags); }
    HRESULT get_lFlagsRead(int32_t* value) override { return StoreOut(value, record_.flagsRead); }
    HRESULT get_lFlagsWrite(int32_t* value) override { return StoreOut(value, record_.flagsWrite); }
    HRESULT get_lSpeedRead(int32_t* value) override { return StoreOut(value, record_.speedRead); }
    HRESULT get_lSpeedWrite(int32_t* value) override { return StoreOut(value, record_.speedWrite); }
    HRESULT get_lSpeedRewrite(int32_t* value) override { return StoreOut(value, record_.speedRewrite); }
    HRESULT get_lSeekTime(int32_t* value) override { return StoreOut(value, record_.seekTime); }
    HRESULT get_lChacheSize(int32_t* value) override { return StoreOut(value, record_.cacheSize); }
    HRESULT get_lBlocksMax(int32_t* value) override { return StoreOut(value, record_.blocksMax); }
    HRESULT get_lMediumMax(int32_t* value) override { return StoreOut(value, record_.mediumMax); }
    HRESULT get_lDriveMax(int32_t* value) override { return StoreOut(value, record_.driveMax); }
    HRESULT get_lMagazineSize(int32_t* value) override { return StoreOut(value, record_.magazineSize); }
    HRESULT get_lRejectMax(int32_t* value) override { return StoreOut(value, record_.rejectMax); }
    HRESULT get_bsIdVendor(BSTR* value) override {
        return Text(value, record_.idVendor, sizeof record_.idVendor);
    }
    HRESULT get_bsIdProduct(BSTR* value) override {
        return Text(value, record_.idProduct, sizeof record_.idProduct);
    }
    HRESULT get_bsIdRom(BSTR* value) override { return Text(value, record_.idRom, sizeof record_.idRom); }
    HRESULT get_bsVersion(BSTR* value) override {
        return Text(value, record_.version, sizeof record_.version);
    }
    HRESULT get_bsAlias(BSTR* value) override { return Text(value, record_.alias, sizeof record_.alias); }
    HRESULT get_bsLocation(BSTR* value) override {
        return Text(value, record_.location, sizeof record_.location);
    }
    HRESULT get_bsDescription(BSTR* value) override {
        return Text(value, record_.description, sizeof record_.description);
    }
    HRESULT get_bsLastVersion(BSTR* value) override {
        return Text(value, record_.lastVersion, sizeof record_.lastVersion);
    }

private:
    HRESULT Capability(VARIANT_BOOL* result, const CapabilityMask& capability) const {
        return StoreOut(result, FromAnswer(int32_t(uint32_t(record_.*capability.word) & capability.mask)));
    }
    static HRESULT Text(BSTR* out, const char* field, size_t width) {
        if (out == nullptr) return com::kEPointer;
        *out = BstrFromField(field, width);
        return *out != nullptr ? com::kSOk : com::kEOutOfMemory;
    }
    // Delivers the caller's object or a new one; on a false answer it is released and the slot null.
    HRESULT Affinity(ICdxDeviceInfo** info,
                     int32_t (qorvel::CCdxDeviceInfo::*ask)(qorvel::CCdxDeviceInfo&) const) {
        if (info == nullptr) return com::kEPointer;
        if (AnyForeign(*info)) return com::kEInvalidArg;
        com::HRESULT made = com::kSOk;
        if (*info == nullptr) made = CreateByClass(CLSID_CdxDeviceInfo, IID_ICdxDeviceInfo, info);
        if (com::Failed(made)) return made;
        if ((record_.*ask)(*DeviceRecordOf(*info)) == 0) {
            (*info)->Release();
            *info = nullptr;
        }
        return made;
    }

    qorvel::CCdxDeviceInfo record_;
};

} // namespace

qorvel::CCdxDeviceInfo* DeviceRecordOf(ICdxDeviceInfo* info) {
    CdxDeviceInfo* own = ModuleObjectOf<CdxDeviceInfo>(info);
    return own != nullptr ? &own->Record() : nullptr;
}

com::HRESULT CreateCdxDeviceInfo(com::IUnknown* outer, const com::GUID& iid, void** object) {
    return CreateObject<CdxDeviceInfo>(outer, iid, object);
}

} // namespace recording
