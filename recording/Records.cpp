// Small record classes: the CD-database settings and answer, the CD-Text album, the network record and
// the reader import (the blocks of one track of a disc, the source of the disc image reader). Each
// object owns its library record.
#include "recording/Creators.h"
#include "recording/DiscInterfaces.h"
#include "recording/DiscSupport.h"
#include "recording/Frame.h"
#include "recording/LibraryObjects.h"

#include "outside/qorvel/ImageReader.h"
#include "outside/qorvel/Layout.h"

#include <memory>
#include <string>

namespace {
// Wraps library records in COM objects and gives access to their fields property by property. Two
// macros generate the getters and putters for flags and texts, while the album finds its field by
// the position of the property name in a shared list. The Library...Of functions go the other way,
// from an interface pointer to the record inside the object; that pointer is good for as long as
// the object lives. The reader import differs in that it starts empty: Initialize has to succeed
// before Open, Read and Close reach the library.
const com::DispatchMember kCddbInfoMembers[] = {
#include "recording/members/ICdxCDDBInfo.def"
};
const com::DispatchMember kCddbEntryMembers[] = {
#include "recording/members/ICdxCDDBEntry.def"
};
const com::DispatchMember kTextAlbumMembers[] = {
#include "recording/members/ICdxTextAlbum.def"
};
const com::DispatchMember kReaderImportMembers[] = {
#include "recording/members/ICdxReaderImport.def"
};
} // namespace
CDX_DISPATCH_TABLE(ICdxCDDBInfo, kCddbInfoMembers, "ICdxCDDBInfo Interface")
CDX_DISPATCH_TABLE(ICdxCDDBEntry, kCddbEntryMembers, "ICdxCDDBEntry Interface")
CDX_DISPATCH_TABLE(ICdxTextAlbum, kTextAlbumMembers, "ICdxTextAlbum Interface")
CDX_DISPATCH_TABLE(ICdxReaderImport, kReaderImportMembers, "ICdxReaderImport Interface")
template <> const com::DispatchTable& recording::TableOf<ICdxNetInfo>() {
    // Written out by hand because this interface has no members: the macro form takes an array,
    // and C++ has no arrays of length zero. The local static is built at the first call and
    // outlives every reference returned.
    static const com::DispatchTable table = {IID_ICdxNetInfo, "ICdxNetInfo", "ICdxNetInfo Interface", nullptr,
                                             0};
    return table;
}

namespace recording {

namespace {

using disc::Answer;
using disc::AnswerText;
using disc::AnswerTruth;
using disc::StoredFlag;

// Generates the getter and putter of one flag: CDX_RECORD_FLAG(fURL, useUrl) gives get_fURL and
// put_fURL over record_.useUrl. The record has its own form of a flag, so both directions convert.
#define CDX_RECORD_FLAG(name, member)                                                                        \
    HRESULT get_##name(VARIANT_BOOL* value) override {                                                       \
        return AnswerTruth(value, record_.member);                                                           \
    }                                                                                                        \
    HRESULT put_##name(VARIANT_BOOL value) override {                                                        \
        record_.member = StoredFlag(value);                                                                  \
        return com::kSOk;                                                                                    \
    }
// The text counterpart. The putter stores a narrow copy, so the caller keeps its BSTR and may free
// it right after the call.
#define CDX_RECORD_TEXT(name, member)                                                                        \
    HRESULT get_##name(BSTR* value) override {                                                               \
        return AnswerText(value, record_.member);                                                            \
    }                                                                                                        \
    HRESULT put_##name(BSTR value) override {                                                                \
        record_.member = NarrowFromBstr(value);                                                              \
        return com::kSOk;                                                                                    \
    }

// Flags and texts come in pairs (fURL with bsURL, fLocal with bsLocal, fUser with bsUser), but the
// halves are stored independently: putting bsURL does not set fURL, and clearing fURL keeps the
// text.
class CdxCDDBInfo final : public ComObject<ICdxCDDBInfo> {
public:
    explicit CdxCDDBInfo(com::IUnknown* outer) : ComObject(outer) {}
    qorvel::CCdxCDDBInfo& Record() { return record_; }

    CDX_RECORD_FLAG(fURL, useUrl)
    CDX_RECORD_TEXT(bsURL, url)
    CDX_RECORD_FLAG(fLocal, useLocal)
    CDX_RECORD_TEXT(bsLocal, local)
    CDX_RECORD_FLAG(fUser, useUser)
    CDX_RECORD_TEXT(bsUser, user)
    CDX_RECORD_TEXT(bsProxyServer, proxyServer)
    CDX_RECORD_TEXT(bsProxyUsername, proxyUsername)
    CDX_RECORD_TEXT(bsProxyPassword, proxyPassword)

private:
    qorvel::CCdxCDDBInfo record_;
};

class CdxCDDBEntry final : public ComObject<ICdxCDDBEntry> {
public:
    explicit CdxCDDBEntry(com::IUnknown* outer) : ComObject(outer) {}
    qorvel::CCdxCDDBEntry& Record() { return record_; }

    // Empty and IsEmpty both go to the record, so what counts as an empty entry is decided in one
    // place, the library.
    HRESULT Empty() override {
        record_.Empty();
        return com::kSOk;
    }
    HRESULT IsEmpty(VARIANT_BOOL* result) override { return AnswerTruth(result, record_.IsEmpty()); }
    CDX_RECORD_TEXT(bsCategory, category)
    CDX_RECORD_TEXT(bsIDDisc, idDisc)
    CDX_RECORD_TEXT(bsTitleDisc, titleDisc)
    CDX_RECORD_TEXT(bsAuthorDisc, authorDisc)

private:
    qorvel::CCdxCDDBEntry record_;
};

// The album record's fields in property order: three codes, then the texts.
class CdxTextAlbum final : public ComObject<ICdxTextAlbum> {
public:
    explicit CdxTextAlbum(com::IUnknown* outer) : ComObject(outer) {}

// The property list is expanded twice with different meanings of this macro: here into getters and
// putters, in Field into name strings. Type selects the overload of Get and Put, so the list must
// keep its uint32_t entries at positions 0 to 2 and its BSTR entries from 3 on.
#define CDX_ALBUM_PROPERTY(Type, name)                                                                       \
    HRESULT get_##name(Type* value) override {                                                               \
        return Get(value, Field(#name));                                                                     \
    }                                                                                                        \
    HRESULT put_##name(Type value) override {                                                                \
        return Put(value, Field(#name));                                                                     \
    }
#include "recording/members/TextAlbumProperties.def"
#undef CDX_ALBUM_PROPERTY

private:
    // Position of a property in the record: 0 to 2 the codes, 3 on the texts.
    static int Field(const char* name) {
        static const char* const kNames[] = {
#define CDX_ALBUM_PROPERTY(Type, name) #name,
#include "recording/members/TextAlbumProperties.def"
#undef CDX_ALBUM_PROPERTY
        };
        // The loop has no end test; it ends because name is stringized from the same list and so
        // has a match. The fourth name fails three comparisons and yields 3, the first text.
        int at = 0;
        while (std::string(kNames[at]) != name) ++at;
        return at;
    }
    // Returns a reference so that Put can assign through it. Any field other than 0 and 1 selects
    // genre, so callers must stay within 0 to 2.
    uint32_t& Code(int field) {
        return field == 0 ? record_.language : (field == 1 ? record_.text : record_.genre);
    }
    HRESULT Get(uint32_t* value, int field) {
        return Answer(value, Code(field));
    }
    HRESULT Put(uint32_t value, int field) {
        Code(field) = value;
        return com::kSOk;
    }
    HRESULT Get(BSTR* value, int field) {
        // Texts start at position 3: field 3 reads texts[0], field 5 reads texts[2]. A smaller
        // field would wrap to a huge index in the conversion to size_t.
        return AnswerText(value, record_.texts[size_t(field - 3)]);
    }
    HRESULT Put(BSTR value, int field) {
        record_.texts[size_t(field - 3)] = NarrowFromBstr(value);
        return com::kSOk;
    }

    qorvel::SCdxTextAlbum record_;
};

// Has no properties; code elsewhere in the module gets at the record through LibraryNetInfoOf.
class CdxNetInfo final : public ComObject<ICdxNetInfo> {
public:
    explicit CdxNetInfo(com::IUnknown* outer) : ComObject(outer) {}
    qorvel::CCdxNetInfo& Record() { return record_; }

private:
    qorvel::CCdxNetInfo record_;
};

// Has no library import until Initialize makes one. Before that, Open, Read and Close answer S_OK
// with false, so a caller must look at the result and not just at the HRESULT.
class CdxReaderImport final : public ComObject<ICdxReaderImport> {
public:
    explicit CdxReaderImport(com::IUnknown* outer) : ComObject(outer) {}

    // Null without a successful Initialize. The next Initialize may destroy the import, so the
    // pointer must not be kept across that call.
    qorvel::CCdxReaderImport* Import() { return import_.get(); }

    // The three values go into the variants' value members (sign-extended to the whole member, so that
    // they read the same at any width); their types are left as they are.
    HRESULT Open(VARIANT* pvBlockSize, VARIANT* pvBlockOffset, VARIANT* pvStartAddress,
                 VARIANT_BOOL* result) override {
        if (result == nullptr) return com::kEPointer;
        *result = com::kVariantFalse;
        // Tested ahead of the variants: without an import, even null variant pointers give S_OK
        // and false instead of E_POINTER.
        if (import_ == nullptr) return com::kSOk;
        if (pvBlockSize == nullptr || pvBlockOffset == nullptr || pvStartAddress == nullptr)
            return com::kEPointer;
        // The library writes into these locals, and they are copied out whatever it answers. If it
        // refuses without writing, the caller reads zeros.
        int32_t size = 0, offset = 0, start = 0;
        *result = FromAnswer(import_->Open(size, offset, start));
        pvBlockSize->llVal = size;
        pvBlockOffset->llVal = offset;
        // A start of -150 fills the 64-bit member with 0xFFFFFFFFFFFFFF6A, whose low 32 bits still
        // read as -150.
        pvStartAddress->llVal = start;
        return com::kSOk;
    }
    // The caller's buffer address is the pointer member of pvBuffer; the block address the low 32 bits
    // of vAddress.
    HRESULT Read(VARIANT* pvBuffer, VARIANT vAddress, int32_t lBlocks, VARIANT_BOOL* result) override {
        if (result == nullptr) return com::kEPointer;
        *result = com::kVariantFalse;
        if (import_ == nullptr) return com::kSOk;
        // The block address keeps its bit pattern: a ulVal of 0xFFFFFF6A reaches the library as
        // -150, so a negative start from Open can be passed back.
        if (pvBuffer == nullptr) return com::kEPointer;
        *result = FromAnswer(import_->Read(pvBuffer->byref, int32_t(vAddress.ulVal), lBlocks));
        return com::kSOk;
    }
    // The import stays in place after closing; it is destroyed by a later Initialize or together
    // with this object.
    HRESULT Close(VARIANT_BOOL* result) override {
        if (result == nullptr) return com::kEPointer;
        *result = import_ != nullptr ? FromAnswer(import_->Close()) : com::kVariantFalse;
        return com::kSOk;
    }
    HRESULT Initialize(ICdxCDReader* pIReader, ICdxTOC* pITOC, int32_t lSession, int32_t lTrack,
                       ICdxLog* pILog, VARIANT_BOOL* result) override {
        if (AnyForeign(pIReader, pITOC, pILog)) return com::kEInvalidArg;
        if (result == nullptr) return com::kEPointer;
        *result = com::kVariantFalse;
        // Returns before the old import is dropped, so a call with a missing argument leaves the
        // former import usable.
        if (pIReader == nullptr || pITOC == nullptr || pILog == nullptr) return com::kSOk;
        // From here on the former import is gone. If the next test fails, the object has no import
        // at all, not one still bound to the earlier reader.
        import_.reset();
        qorvel::CCdxCDReader* reader = LibraryReaderOf(pIReader);
        qorvel::CCdxLog* log = LibraryLogOf(pILog);
        // A reader object that holds no library reader ends here, with S_OK and false.
        if (reader == nullptr || log == nullptr) return com::kSOk;
        // No AddRef is made on the reader, TOC or log object, so this object does not keep them
        // alive; their lifetime stays with the caller.
        import_ =
            std::make_unique<qorvel::CCdxReaderImport>(reader, LibraryTocOf(pITOC), lSession, lTrack, log);
        *result = com::kVariantTrue;
        return com::kSOk;
    }

private:
    std::unique_ptr<qorvel::CCdxReaderImport> import_;
};

#undef CDX_RECORD_FLAG
#undef CDX_RECORD_TEXT

} // namespace

// Null when ModuleObjectOf finds no CdxCDDBInfo behind the pointer, so the result has to be tested
// before use.
qorvel::CCdxCDDBInfo* LibraryCddbInfoOf(ICdxCDDBInfo* info) {
    CdxCDDBInfo* own = ModuleObjectOf<CdxCDDBInfo>(info);
    return own != nullptr ? &own->Record() : nullptr;
}

qorvel::CCdxCDDBEntry* LibraryCddbEntryOf(ICdxCDDBEntry* entry) {
    CdxCDDBEntry* own = ModuleObjectOf<CdxCDDBEntry>(entry);
    return own != nullptr ? &own->Record() : nullptr;
}

qorvel::CCdxNetInfo* LibraryNetInfoOf(ICdxNetInfo* net) {
    CdxNetInfo* own = ModuleObjectOf<CdxNetInfo>(net);
    return own != nullptr ? &own->Record() : nullptr;
}

// Null has two causes: the pointer leads to no CdxReaderImport, or that object has not been
// initialized successfully.
qorvel::CCdxReaderImport* LibraryImportOf(ICdxReaderImport* import) {
    CdxReaderImport* own = ModuleObjectOf<CdxReaderImport>(import);
    return own != nullptr ? own->Import() : nullptr;
}

// The class table stores the address of this function, so its signature has to stay that of
// CreateFunction.
com::HRESULT CreateCdxCDDBInfo(com::IUnknown* outer, const com::GUID& iid, void** object) {
    return CreateObject<CdxCDDBInfo>(outer, iid, object);
}

com::HRESULT CreateCdxCDDBEntry(com::IUnknown* outer, const com::GUID& iid, void** object) {
    return CreateObject<CdxCDDBEntry>(outer, iid, object);
}

com::HRESULT CreateCdxTextAlbum(com::IUnknown* outer, const com::GUID& iid, void** object) {
    return CreateObject<CdxTextAlbum>(outer, iid, object);
}

com::HRESULT CreateCdxNetInfo(com::IUnknown* outer, const com::GUID& iid, void** object) {
    return CreateObject<CdxNetInfo>(outer, iid, object);
}

com::HRESULT CreateCdxReaderImport(com::IUnknown* outer, const com::GUID& iid, void** object) {
    return CreateObject<CdxReaderImport>(outer, iid, object);
}

} // namespace recording
