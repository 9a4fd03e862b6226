// The file-system image classes: the nodes of the tree of files and folders to be written, the
// volume data of the image, and the data, DVD and VCD file-system builders over such a tree.
#include "recording/Creators.h"
#include "recording/DiscInterfaces.h"
#include "recording/DiscSupport.h"
#include "recording/Frame.h"
#include "recording/LibraryObjects.h"

#include "outside/qorvel/FileSys.h"
#include "outside/win32/SystemTime.h"
#include "outside/win32/files/Files.h"

#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <string>

namespace {
const com::DispatchMember kFileSysNodeMembers[] = {
#include "recording/members/ICdpFileSysNode.def"
};
const com::DispatchMember kImageDataMembers[] = {
#include "recording/members/ICdpImageData.def"
};
const com::DispatchMember kDataBuilderMembers[] = {
#include "recording/members/ICdpDBFSysInterface.def"
};
const com::DispatchMember kDvdBuilderMembers[] = {
#include "recording/members/ICdpDvdFileSysInterface.def"
};
const com::DispatchMember kVcdBuilderMembers[] = {
#include "recording/members/ICdpVcdFileSysInterface.def"
};
} // namespace
CDX_DISPATCH_TABLE(ICdpFileSysNode, kFileSysNodeMembers, "ICdpFileSysNode Interface")
CDX_DISPATCH_TABLE(ICdpImageData, kImageDataMembers, "ICdpImageData Interface")
CDX_DISPATCH_TABLE(ICdpDBFSysInterface, kDataBuilderMembers, "ICdpDBFSysInterface Interface")
CDX_DISPATCH_TABLE(ICdpDvdFileSysInterface, kDvdBuilderMembers, "ICdpDvdFileSysInterface Interface")
CDX_DISPATCH_TABLE(ICdpVcdFileSysInterface, kVcdBuilderMembers, "ICdpVcdFileSysInterface Interface")

namespace recording {

namespace {

using disc::Answer;
using disc::AnswerText;
using disc::AnswerTruth;
using disc::DateOfFileTime;
using disc::FileTimeOfDate;
using disc::StoredFlag;

constexpr uint32_t kNodeAttributeMask = 0xFF;
constexpr uint32_t kNodeNotFoundSize = 0xFFFFFFFF;
constexpr uint32_t kNodeClosingValue = 63;

// The C runtime's time-zone offset in minutes east of UTC.
int16_t RuntimeZoneMinutes() {
    tzset();
    return int16_t(-timezone / 60);
}

uint64_t FileTimeValue(const win32::FileTime& time) {
    return uint64_t(time.highDateTime) << 32 | time.lowDateTime;
}

// A 32-bit size in a caller's VARIANT: the value member only, its type left as it is.
com::HRESULT AnswerLowSize(VARIANT* out, uint64_t size) {
    if (out == nullptr) return com::kEPointer;
    out->ullVal = uint32_t(size);
    return com::kSOk;
}

class CdpFileSysNode final : public ComObject<ICdpFileSysNode> {
public:
    explicit CdpFileSysNode(com::IUnknown* outer) : ComObject(outer), node_(new qorvel::CCdpFileSysNode) {}
    ~CdpFileSysNode() override {
        if (!linked_ && !borrowed_) delete node_;
    }

    qorvel::CCdpFileSysNode* Node() { return node_; }
    // Shows a node of another object's tree from now on; the object's own empty node is destroyed.
    void Borrow(qorvel::CCdpFileSysNode* node) {
        if (!linked_ && !borrowed_) delete node_;
        node_ = node;
        borrowed_ = true;
    }

    HRESULT get_bsSource(BSTR* value) override { return AnswerText(value, node_->source); }
    HRESULT put_bsSource(BSTR value) override { return PutText(node_->source, value); }
    HRESULT get_bsName(BSTR* value) override { return AnswerText(value, node_->name); }
    HRESULT put_bsName(BSTR value) override { return PutText(node_->name, value); }
    HRESULT get_bsShortName(BSTR* value) override { return AnswerText(value, node_->shortName); }
    HRESULT put_bsShortName(BSTR value) override { return PutText(node_->shortName, value); }
    HRESULT get_dCreation(com::DATE* value) override {
        return Answer(value, DateOfFileTime(node_->creation));
    }
    HRESULT put_dCreation(com::DATE value) override { return PutTime(node_->creation, value); }
    HRESULT get_dModify(com::DATE* value) override { return Answer(value, DateOfFileTime(node_->modify)); }
    HRESULT put_dModify(com::DATE value) override { return PutTime(node_->modify, value); }
    HRESULT get_dAccess(com::DATE* value) override { return Answer(value, DateOfFileTime(node_->access)); }
    HRESULT put_dAccess(com::DATE value) override { return PutTime(node_->access, value); }
    HRESULT get_iTimeZone(int16_t* value) override { return Answer(value, node_->timeZone); }
    HRESULT put_iTimeZone(int16_t value) override {
        node_->timeZone = value;
        return com::kSOk;
    }
    HRESULT get_lAttributes(int32_t* value) override { return Answer(value, int32_t(node_->attributes)); }
    HRESULT put_lAttributes(int32_t value) override {
        node_->attributes = uint32_t(value);
        return com::kSOk;
    }
    HRESULT get_lLength(VARIANT* value) override { return AnswerLowSize(value, node_->size); }
    HRESULT put_lLength(VARIANT value) override {
        node_->size = value.ulVal;
        return com::kSOk;
    }
    HRESULT get_lPriority(int32_t* value) override { return Answer(value, node_->priority); }
    HRESULT put_lPriority(int32_t value) override {
        node_->priority = value;
        return com::kSOk;
    }
    HRESULT get_lPosition(int32_t* value) override { return Answer(value, node_->position); }
    HRESULT put_lPosition(int32_t value) override {
        node_->position = value;
        return com::kSOk;
    }
    HRESULT SetLocation(int32_t lPosition) override { return put_lPosition(lPosition); }
    HRESULT GetLocation(int32_t* result) override { return get_lPosition(result); }
    HRESULT SetSize(VARIANT lSize) override { return put_lLength(lSize); }
    HRESULT GetSize(VARIANT* result) override { return get_lLength(result); }
    HRESULT GetTotalSize(VARIANT_BOOL fCached, VARIANT* result) override {
        return AnswerLowSize(result, node_->GetTotalSize(IsTrue(fCached)));
    }
    // Links this node under pINode's node, first among its children with fBeginning VARIANT_TRUE,
    // else last; the tree owns the node from then on. A null parent answers false and changes
    // nothing; so does a parent inside this node's own subtree (a tree cannot hold itself).
    HRESULT Add(ICdpFileSysNode* pINode, VARIANT_BOOL fBeginning, VARIANT_BOOL* result) override {
        if (AnyForeign(pINode)) return com::kEInvalidArg;
        if (result == nullptr) return com::kEPointer;
        *result = com::kVariantFalse;
        qorvel::CCdpFileSysNode* parent = LibraryNodeOf(pINode);
        if (parent == nullptr) return com::kSOk;
        for (const qorvel::CCdpFileSysNode* up = parent; up != nullptr; up = up->parent)
            if (up == node_) return com::kSOk;
        node_->timeZone = RuntimeZoneMinutes();
        if (!node_->source.empty()) {
            win32::FindDataA found;
            const win32::Handle search = win32::FindFirstFileA(node_->source.c_str(), &found);
            if (search == win32::kInvalidHandleValue) {
                node_->attributes = 0;
                node_->size = kNodeNotFoundSize;
            } else {
                if (node_->shortName.empty()) node_->shortName = found.alternateFileName;
                node_->attributes = found.fileAttributes & kNodeAttributeMask;
                node_->size = found.fileSizeLow;
                if (uint32_t(node_->creation >> 32) == 0xFFFFFFFF) {
                    node_->creation = FileTimeValue(found.creationTime);
                    node_->access = FileTimeValue(found.lastAccessTime);
                    node_->modify = FileTimeValue(found.lastWriteTime);
                }
                win32::FindClose(search);
            }
        } else {
            node_->attributes |= qorvel::kAttributeFolder;
            node_->size = 0;
        }
        node_->priority = -1;
        node_->position = -1;
        node_->closing[0] = 0;
        node_->closing[1] = kNodeClosingValue;
        if (node_->Add(parent, IsTrue(fBeginning)) == 0) return com::kSOk;
        linked_ = true;
        *result = com::kVariantTrue;
        return com::kSOk;
    }
    // Unlinks the node from its tree; the object that made it owns it (and what hangs below it) again.
    // A borrowing object stays borrowing: it never deletes the node, so two borrowers, or a borrower and
    // the maker, cannot free it twice.
    HRESULT Remove() override {
        node_->Remove();
        linked_ = false;
        return com::kSOk;
    }
    HRESULT Next(ICdpFileSysNode** result) override { return Borrowing(node_->next, result); }
    HRESULT Prev(ICdpFileSysNode** result) override { return Borrowing(node_->prev, result); }
    HRESULT Child(ICdpFileSysNode** result) override { return Borrowing(node_->child, result); }
    HRESULT Parent(ICdpFileSysNode** result) override { return Borrowing(node_->parent, result); }
    HRESULT Exist(VARIANT_BOOL* result) override { return Answer(result, com::kVariantTrue); }
    HRESULT SearchFileSystem(BSTR bsInfo, ICdpFileSysNode** result) override {
        return Borrowing(node_->SearchFileSystem(NarrowFromBstr(bsInfo)), result);
    }

private:
    static HRESULT PutText(std::string& field, BSTR value) {
        field = NarrowFromBstr(value);
        return com::kSOk;
    }
    // A DATE that cannot be converted leaves the time as it was.
    static HRESULT PutTime(uint64_t& field, com::DATE value) {
        uint64_t converted = 0;
        if (FileTimeOfDate(value, converted)) field = converted;
        return com::kSOk;
    }
    // A new object borrowing node; S_OK and null when there is none.
    static HRESULT Borrowing(qorvel::CCdpFileSysNode* node, ICdpFileSysNode** result) {
        if (result == nullptr) return com::kEPointer;
        *result = nullptr;
        if (node == nullptr) return com::kSOk;
        const HRESULT made = CreateByClass(CLSID_CdpFileSysNode, IID_ICdpFileSysNode, result);
        if (com::Failed(made)) return made;
        static_cast<CdpFileSysNode*>(*result)->Borrow(node);
        return com::kSOk;
    }

    qorvel::CCdpFileSysNode* node_;
    bool linked_ = false;
    bool borrowed_ = false;
};

class CdpDBFSysInterface final : public ComObject<ICdpDBFSysInterface> {
public:
    explicit CdpDBFSysInterface(com::IUnknown* outer) : ComObject(outer) {}
    ~CdpDBFSysInterface() override {
        builder_.reset();
        if (root_ != nullptr) root_->Release();
    }

    qorvel::CCdpFileSysBuilder* Builder() { return builder_.get(); }

    HRESULT GetDataBase(ICdpFileSysNode** result) override {
        if (result == nullptr) return com::kEPointer;
        if (root_ != nullptr) root_->AddRef();
        *result = root_;
        return com::kSOk;
    }
    HRESULT SetDataBase(ICdpFileSysNode* pclDataBase, ICdxLog* pILog) override {
        if (AnyForeign(pclDataBase, pILog)) return com::kEInvalidArg;
        builder_.reset();
        if (pclDataBase != nullptr) pclDataBase->AddRef();
        if (root_ != nullptr) root_->Release();
        root_ = pclDataBase;
        builder_.reset(new (std::nothrow)
                           qorvel::CCdpDBFSysInterface(LibraryNodeOf(root_), LibraryLogOf(pILog)));
        return builder_ != nullptr ? com::kSOk : com::kEFail;
    }
    HRESULT Size(int32_t* result) override {
        return Answer(result, builder_ != nullptr ? builder_->Size() : 0);
    }

private:
    ICdpFileSysNode* root_ = nullptr;
    std::unique_ptr<qorvel::CCdpDBFSysInterface> builder_;
};

// A text property over a fixed field of the volume record: longer texts are cut to the field.
#define CDX_IMAGE_TEXT(name, field)                                                                          \
    HRESULT get_##name(BSTR* value) override {                                                               \
        return AnswerText(value, qorvel::TextOfField(record_.field));                                        \
    }                                                                                                        \
    HRESULT put_##name(BSTR value) override {                                                                \
        qorvel::CopyTextField(record_.field, NarrowFromBstr(value));                                         \
        return com::kSOk;                                                                                    \
    }
#define CDX_IMAGE_VALUE(name, Type, field)                                                                   \
    HRESULT get_##name(Type* value) override {                                                               \
        return Answer(value, record_.field);                                                                 \
    }                                                                                                        \
    HRESULT put_##name(Type value) override {                                                                \
        record_.field = value;                                                                               \
        return com::kSOk;                                                                                    \
    }

class CdpImageData final : public ComObject<ICdpImageData> {
public:
    explicit CdpImageData(com::IUnknown* outer) : ComObject(outer) {}
    ~CdpImageData() override {
        if (fileSystem_ != nullptr) fileSystem_->Release();
    }

    qorvel::CCdpImageData& Record() { return record_; }

    CDX_IMAGE_VALUE(lImageFlags, int32_t, imageFlags)
    CDX_IMAGE_VALUE(lBaseAddress, int32_t, baseAddress)
    CDX_IMAGE_VALUE(lMaxBlocks, int32_t, maxBlocks)
    CDX_IMAGE_VALUE(lPostGap, int32_t, postGap)
    HRESULT get_stVolumeTime(com::DATE* value) override {
        const com::SYSTEMTIME time = disc::AutomationTimeOf(record_.volumeTime);
        com::DATE date = 0.0;
        if (com::SystemTimeToVariantTime(&time, &date) == 0) date = 0.0;
        return Answer(value, date);
    }
    // The day of the week is stored counted from 1 for Sunday; every field -1 for a DATE that cannot
    // be split.
    HRESULT put_stVolumeTime(com::DATE value) override {
        com::SYSTEMTIME time;
        win32::SystemTime& to = record_.volumeTime;
        if (com::VariantTimeToSystemTime(value, &time) == 0) {
            to.year = to.month = to.dayOfWeek = to.day = to.hour = to.minute = to.second = 0xFFFF;
            return com::kSOk;
        }
        const uint16_t milliseconds = to.milliseconds;
        to = disc::CalendarTimeOf(time);
        to.dayOfWeek = uint16_t(time.wDayOfWeek + 1);
        to.milliseconds = milliseconds;
        return com::kSOk;
    }
    HRESULT get_stTime(com::DATE* value) override { return Answer(value, DateOfFileTime(record_.time)); }
    HRESULT put_stTime(com::DATE value) override {
        uint64_t converted = 0;
        if (FileTimeOfDate(value, converted)) record_.time = converted;
        return com::kSOk;
    }
    CDX_IMAGE_VALUE(wTimeZone, int16_t, timeZone)
    CDX_IMAGE_TEXT(bsSytem, system)
    CDX_IMAGE_TEXT(bsVolume, volume)
    CDX_IMAGE_VALUE(lVolumeSet, int32_t, volumeSetSize)
    CDX_IMAGE_VALUE(lVolumeNumber, int32_t, volumeNumber)
    CDX_IMAGE_TEXT(bsVolumeSet, volumeSet)
    CDX_IMAGE_TEXT(bsPublisher, publisher)
    CDX_IMAGE_TEXT(bsPreparer, preparer)
    CDX_IMAGE_TEXT(bsApplication, application)
    CDX_IMAGE_TEXT(bsCopyright, copyright)
    CDX_IMAGE_TEXT(bsAbstract, abstractFile)
    CDX_IMAGE_TEXT(bsBibliography, bibliography)
    HRESULT get_abApplicationUse(VARIANT* value) override { return GetLead(record_.applicationUse, value); }
    HRESULT put_abApplicationUse(VARIANT value) override { return PutLead(record_.applicationUse, value); }
    HRESULT get_MacVolumeInfo(VARIANT* value) override { return GetLead(record_.macVolumeInfo, value); }
    HRESULT put_MacVolumeInfo(VARIANT value) override { return PutLead(record_.macVolumeInfo, value); }
    CDX_IMAGE_TEXT(bsStartupDirXA, startupDirXA)

    HRESULT Clear() override {
        record_.Clear();
        return com::kSOk;
    }
    HRESULT SetVolumeName(BSTR bsName) override {
        record_.SetVolumeName(NarrowFromBstr(bsName));
        return com::kSOk;
    }
    HRESULT SetFileSystemInterface(ICdpDBFSysInterface* pIFsi) override {
        if (AnyForeign(pIFsi)) return com::kEInvalidArg;
        if (pIFsi != nullptr) pIFsi->AddRef();
        if (fileSystem_ != nullptr) fileSystem_->Release();
        fileSystem_ = pIFsi;
        record_.fileSystem = LibraryBuilderOf(pIFsi);
        return com::kSOk;
    }
    HRESULT GetFileSystemInterface(ICdpDBFSysInterface** result) override {
        if (result == nullptr) return com::kEPointer;
        if (fileSystem_ != nullptr) fileSystem_->AddRef();
        *result = fileSystem_;
        return com::kSOk;
    }
    HRESULT SetEngine(com::IDispatch* /*pIEngine*/) override { return com::kSOk; }
    HRESULT GetEngine(com::IDispatch** result) override { return Answer(result, nullptr); }

private:
    // The first 4 bytes of a byte field travel through the caller's buffer, whose address the
    // VARIANT's value carries (the whole 64-bit address); E_FAIL for address 0.
    static constexpr size_t kLeadBytes = 4;
    template <size_t N> static HRESULT GetLead(const uint8_t (&field)[N], VARIANT* value) {
        if (value == nullptr) return com::kEPointer;
        auto* bytes = PointerOf<uint8_t>(*value);
        if (bytes == nullptr) return com::kEFail;
        std::memcpy(bytes, field, kLeadBytes);
        return com::kSOk;
    }
    template <size_t N> static HRESULT PutLead(uint8_t (&field)[N], const VARIANT& value) {
        const auto* bytes = PointerOf<const uint8_t>(value);
        if (bytes == nullptr) return com::kEFail;
        std::memcpy(field, bytes, kLeadBytes);
        return com::kSOk;
    }

    qorvel::CCdpImageData record_;
    ICdpDBFSysInterface* fileSystem_ = nullptr;
};

#undef CDX_IMAGE_TEXT
#undef CDX_IMAGE_VALUE

// What the DVD builder's listing members answer: nothing reaches the library.
class CdpDvdFileSysInterface final : public ComObject<ICdpDvdFileSysInterface> {
public:
    explicit CdpDvdFileSysInterface(com::IUnknown* outer) : ComObject(outer) {}

    // The global time is not handed to the DVD builder.
    HRESULT Initialize(ICdpFileSysNode* pIRootFileSys, ICdpImageData* pIImageData, ICdxLog* pILog,
                       ICdxTOC* pITOC, com::DATE /*pGlobalTime*/, VARIANT_BOOL* result) override {
        if (AnyForeign(pIRootFileSys, pIImageData, pILog, pITOC)) return com::kEInvalidArg;
        if (result == nullptr) return com::kEPointer;
        builder_.reset();
        int ok = 0;
        builder_.reset(new (std::nothrow) qorvel::CCdpDvdFileSysInterface(
            ok, LibraryTocOf(pITOC), SharedDeviceManager(), LibraryLogOf(pILog), LibraryNodeOf(pIRootFileSys),
            LibraryImageDataOf(pIImageData)));
        *result = (builder_ != nullptr && ok != 0) ? com::kVariantTrue : com::kVariantFalse;
        return com::kSOk;
    }
    HRESULT FindFirst(int32_t /*lIndex*/, ICdpFileData** /*pIData*/, VARIANT* /*pvHandle*/) override {
        return com::kSOk;
    }
    HRESULT FindNext(VARIANT /*vHandle*/, ICdpFileData** /*pIData*/, VARIANT_BOOL* /*result*/) override {
        return com::kSOk;
    }
    HRESULT FindClose(VARIANT /*vFind*/, VARIANT_BOOL* /*result*/) override { return com::kSOk; }
    HRESULT Open(int32_t /*lIndex*/, VARIANT* /*pvHandle*/) override { return com::kSOk; }
    HRESULT Read(VARIANT /*vFile*/, VARIANT* /*pvBuffer*/, VARIANT /*vBytesToread*/, VARIANT* /*pvBytesRead*/,
                 VARIANT_BOOL* result) override {
        return Answer(result, com::kVariantTrue);
    }
    HRESULT Close(VARIANT /*vFile*/, VARIANT_BOOL* result) override {
        return Answer(result, com::kVariantTrue);
    }
    HRESULT GetFileSys(ICdpFileSysNode** /*result*/) override { return com::kSOk; }
    HRESULT GetTOC(ICdxTOC** /*result*/) override { return com::kSOk; }

private:
    std::unique_ptr<qorvel::CCdpDvdFileSysInterface> builder_;
};

class CdpVcdFileSysInterface final : public ComObject<ICdpVcdFileSysInterface> {
public:
    explicit CdpVcdFileSysInterface(com::IUnknown* outer) : ComObject(outer) {}

    // A global time of 0.0 means none; another is handed over as a calendar time.
    HRESULT Initialize(ICdpFileSysNode* pIRootFileSys, ICdpImageData* pIImageData, ICdxLog* pILog,
                       ICdxTOC* pITOC, com::DATE pGlobalTime, VARIANT_BOOL fMpegMargins,
                       VARIANT_BOOL* result) override {
        if (AnyForeign(pIRootFileSys, pIImageData, pILog, pITOC)) return com::kEInvalidArg;
        if (result == nullptr) return com::kEPointer;
        builder_.reset();
        std::unique_ptr<win32::SystemTime> time;
        com::SYSTEMTIME split;
        if (pGlobalTime != 0.0 && com::VariantTimeToSystemTime(pGlobalTime, &split) != 0)
            time = std::make_unique<win32::SystemTime>(disc::CalendarTimeOf(split));
        int ok = 0;
        builder_.reset(new (std::nothrow) qorvel::CCdpVcdFileSysInterface(
            ok, LibraryTocOf(pITOC), SharedDeviceManager(), LibraryLogOf(pILog), LibraryNodeOf(pIRootFileSys),
            LibraryImageDataOf(pIImageData), time.get(), IsTrue(fMpegMargins)));
        *result = (builder_ != nullptr && ok != 0) ? com::kVariantTrue : com::kVariantFalse;
        return com::kSOk;
    }
    HRESULT GetTOC(ICdxTOC** /*result*/) override { return com::kSOk; }

private:
    std::unique_ptr<qorvel::CCdpVcdFileSysInterface> builder_;
};

} // namespace

qorvel::CCdpFileSysNode* LibraryNodeOf(ICdpFileSysNode* node) {
    CdpFileSysNode* own = ModuleObjectOf<CdpFileSysNode>(node);
    return own != nullptr ? own->Node() : nullptr;
}

qorvel::CCdpImageData* LibraryImageDataOf(ICdpImageData* image) {
    CdpImageData* own = ModuleObjectOf<CdpImageData>(image);
    return own != nullptr ? &own->Record() : nullptr;
}

qorvel::CCdpFileSysBuilder* LibraryBuilderOf(ICdpDBFSysInterface* builder) {
    CdpDBFSysInterface* own = ModuleObjectOf<CdpDBFSysInterface>(builder);
    return own != nullptr ? own->Builder() : nullptr;
}

com::HRESULT CreateCdpFileSysNode(com::IUnknown* outer, const com::GUID& iid, void** object) {
    return CreateObject<CdpFileSysNode>(outer, iid, object);
}

com::HRESULT CreateCdpImageData(com::IUnknown* outer, const com::GUID& iid, void** object) {
    return CreateObject<CdpImageData>(outer, iid, object);
}

com::HRESULT CreateCdpDBFSysInterface(com::IUnknown* outer, const com::GUID& iid, void** object) {
    return CreateObject<CdpDBFSysInterface>(outer, iid, object);
}

com::HRESULT CreateCdpDvdFileSysInterface(com::IUnknown* outer, const com::GUID& iid, void** object) {
    return CreateObject<CdpDvdFileSysInterface>(outer, iid, object);
}

com::HRESULT CreateCdpVcdFileSysInterface(com::IUnknown* outer, const com::GUID& iid, void** object) {
    return CreateObject<CdpVcdFileSysInterface>(outer, iid, object);
}

} // namespace recording
