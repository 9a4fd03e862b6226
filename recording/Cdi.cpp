// The disc image reader classes: the reader of an existing ISO 9660 image through a reader import,
// and the record of one file entry it finds.
#include "recording/Creators.h"
#include "recording/DiscInterfaces.h"
#include "recording/DiscSupport.h"
#include "recording/Frame.h"

#include "outside/qorvel/FileSys.h"
#include "outside/qorvel/ImageReader.h"

namespace {
const com::DispatchMember kCdiMembers[] = {
#include "recording/members/ICdi.def"
};
const com::DispatchMember kFileDataMembers[] = {
#include "recording/members/ICdpFileData.def"
};
} // namespace
CDX_DISPATCH_TABLE(ICdi, kCdiMembers, "ICdi Interface")
CDX_DISPATCH_TABLE(ICdpFileData, kFileDataMembers, "ICdpFileData Interface")

namespace recording {

namespace {

using disc::Answer;
using disc::AnswerText;
using disc::DateOfFileTime;

#define CDX_ENTRY_VALUE(name, Type, field)                                                                   \
    HRESULT get_##name(Type* value) override {                                                               \
        return Answer(value, entry_.field);                                                                  \
    }                                                                                                        \
    HRESULT put_##name(Type value) override {                                                                \
        entry_.field = value;                                                                                \
        return com::kSOk;                                                                                    \
    }
#define CDX_ENTRY_TEXT(name, field)                                                                          \
    HRESULT get_##name(BSTR* value) override {                                                               \
        return AnswerText(value, qorvel::TextOfField(entry_.field));                                         \
    }                                                                                                        \
    HRESULT put_##name(BSTR value) override {                                                                \
        qorvel::CopyTextField(entry_.field, NarrowFromBstr(value));                                          \
        return com::kSOk;                                                                                    \
    }
// Putting a time is accepted and stores nothing.
#define CDX_ENTRY_TIME(name, field)                                                                          \
    HRESULT get_##name(com::DATE* value) override {                                                          \
        return Answer(value, DateOfFileTime(entry_.field));                                                  \
    }                                                                                                        \
    HRESULT put_##name(com::DATE /*value*/) override {                                                       \
        return com::kSOk;                                                                                    \
    }

class CdpFileData final : public ComObject<ICdpFileData> {
public:
    explicit CdpFileData(com::IUnknown* outer) : ComObject(outer) {}

    qorvel::CCdpFileData& Entry() { return entry_; }

    CDX_ENTRY_TIME(stTimeCreation, timeCreation)
    CDX_ENTRY_TIME(stTimeLastAccess, timeLastAccess)
    CDX_ENTRY_TIME(stTimeLastWrite, timeLastWrite)
    CDX_ENTRY_VALUE(wTimeZone, int16_t, timeZone)
    CDX_ENTRY_TEXT(bsName, name)
    CDX_ENTRY_TEXT(bsNameISO, nameIso)
    CDX_ENTRY_VALUE(lAttributes, int32_t, attributes)
    CDX_ENTRY_VALUE(lIndex, int32_t, index)
    CDX_ENTRY_VALUE(lOrder, int32_t, order)
    CDX_ENTRY_VALUE(lPosition, int32_t, position)

private:
    qorvel::CCdpFileData entry_;
};

#undef CDX_ENTRY_VALUE
#undef CDX_ENTRY_TEXT
#undef CDX_ENTRY_TIME

// A new file entry object; its entry, or null with the creation's failure in made.
qorvel::CCdpFileData* NewFileData(ICdpFileData** object, HRESULT& made) {
    made = CreateByClass(CLSID_CdpFileData, IID_ICdpFileData, object);
    return com::Succeeded(made) ? &static_cast<CdpFileData*>(*object)->Entry() : nullptr;
}

class Cdi final : public ComObject<ICdi> {
public:
    explicit Cdi(com::IUnknown* outer) : ComObject(outer) {}
    ~Cdi() override {
        reader_.Deinitialize();
        HoldImport(nullptr);
    }

    // The library reader keeps the import's record: the import object is held as long as it may be
    // read, so a caller releasing its own reference early leaves nothing dangling.
    HRESULT Initialize(ICdxReaderImport* pIReader, VARIANT_BOOL fDetectBaseAddress,
                       int32_t* result) override {
        if (AnyForeign(pIReader)) return com::kEInvalidArg;
        HoldImport(pIReader);
        return Answer(result, reader_.Initialize(LibraryImportOf(pIReader), IsTrue(fDetectBaseAddress)));
    }
    HRESULT Deinitialize(int32_t* result) override {
        const HRESULT answer = Answer(result, reader_.Deinitialize());
        HoldImport(nullptr);
        return answer;
    }
    // The volume record is read into a record of its own; the entry handed out carries the volume
    // name as its name.
    HRESULT GetInfo(ICdpFileData** pImageData, int32_t* result) override {
        if (pImageData == nullptr || result == nullptr) return com::kEPointer;
        HRESULT made = com::kSOk;
        qorvel::CCdpFileData* entry = NewFileData(pImageData, made);
        if (entry == nullptr) return made;
        qorvel::CCdpImageData volume;
        *result = reader_.GetInfo(volume);
        qorvel::CopyTextField(entry->name, qorvel::TextOfField(volume.volume));
        return com::kSOk;
    }
    // Copies the 2048 bytes of the primary volume descriptor to the address that pvBuffer's value
    // carries (the whole 64-bit address).
    HRESULT GetPVD(VARIANT* pvBuffer, int32_t* result) override {
        if (pvBuffer == nullptr) return com::kEPointer;
        return Answer(result, reader_.GetPVD(PointerOf<void>(*pvBuffer)));
    }
    HRESULT FindFirst(int32_t lIndex, ICdpFileData** pIData, VARIANT* pvHandle) override {
        if (pIData == nullptr || pvHandle == nullptr) return com::kEPointer;
        HRESULT made = com::kSOk;
        qorvel::CCdpFileData* entry = NewFileData(pIData, made);
        if (entry == nullptr) return made;
        *pvHandle = VariantOfAddress(reader_.FindFirst(lIndex, *entry));
        return com::kSOk;
    }
    // Past the last entry (or for a handle not made here) the answer is false and the new object
    // stays empty.
    HRESULT FindNext(VARIANT vHandle, ICdpFileData** pIData, VARIANT_BOOL* result) override {
        if (pIData == nullptr || result == nullptr) return com::kEPointer;
        HRESULT made = com::kSOk;
        qorvel::CCdpFileData* entry = NewFileData(pIData, made);
        if (entry == nullptr) return made;
        *result = FromAnswer(reader_.FindNext(PointerOf<void>(vHandle), *entry));
        return com::kSOk;
    }
    HRESULT FindClose(VARIANT vFind, VARIANT_BOOL* result) override {
        return disc::AnswerTruth(result, reader_.FindClose(PointerOf<void>(vFind)));
    }
    // No file is opened: the handle's type becomes VT_UI8, its value is left as it is.
    HRESULT Open(int32_t /*lIndex*/, VARIANT* pvHandle) override {
        if (pvHandle == nullptr) return com::kEPointer;
        pvHandle->vt = com::kVtUI8;
        return com::kSOk;
    }
    // Reads into the address that pvBuffer's value carries; the count read goes into the value of
    // pvBytesRead. A handle not made by this reader reads nothing.
    HRESULT Read(VARIANT vFile, VARIANT* pvBuffer, VARIANT vBytesToread, VARIANT* pvBytesRead,
                 VARIANT_BOOL* result) override {
        if (pvBuffer == nullptr || pvBytesRead == nullptr || result == nullptr) return com::kEPointer;
        uint32_t read = 0;
        *result = FromAnswer(
            reader_.Read(PointerOf<void>(vFile), PointerOf<void>(*pvBuffer), vBytesToread.ulVal, &read));
        pvBytesRead->ullVal = read;
        return com::kSOk;
    }
    HRESULT Close(VARIANT vFile, VARIANT_BOOL* result) override {
        return disc::AnswerTruth(result, reader_.Close(PointerOf<void>(vFile)));
    }

private:
    void HoldImport(ICdxReaderImport* import) {
        if (import != nullptr) import->AddRef();
        if (import_ != nullptr) import_->Release();
        import_ = import;
    }

    ICdxReaderImport* import_ = nullptr;
    qorvel::CCdi reader_;
};

} // namespace

com::HRESULT CreateCdpFileData(com::IUnknown* outer, const com::GUID& iid, void** object) {
    return CreateObject<CdpFileData>(outer, iid, object);
}

com::HRESULT CreateCdi(com::IUnknown* outer, const com::GUID& iid, void** object) {
    return CreateObject<Cdi>(outer, iid, object);
}

} // namespace recording
