// The track, session and table-of-contents classes. A track or session object either owns its library
// record or, handed out by its parent's GetTrack / GetSession, is a live view of the parent's list
// element; everything put into a list is copied.
#include "recording/Creators.h"
#include "recording/DiscInterfaces.h"
#include "recording/DiscSupport.h"
#include "recording/Frame.h"

#include "outside/qorvel/Layout.h"

#include <cstddef>
#include <string>
#include <vector>

namespace {
// Presents the library's nested records as COM objects: a TOC holds sessions, a session holds
// tracks, a track holds index points. Held hides whether a track or session object owns its record
// or shows an element of its parent's list, so the property macros and methods work the same for
// both. Insertion, appending and removal go through shared helpers that check the range before
// changing a list. These changes can move elements in memory, so a view obtained earlier has to be
// fetched again afterwards. The Library...Of functions give code elsewhere the record behind an
// interface pointer.
const com::DispatchMember kTrackMembers[] = {
#include "recording/members/ICdxTrack.def"
};
const com::DispatchMember kSessionMembers[] = {
#include "recording/members/ICdxSession.def"
};
const com::DispatchMember kTocMembers[] = {
#include "recording/members/ICdxTOC.def"
};
} // namespace
CDX_DISPATCH_TABLE(ICdxTrack, kTrackMembers, "ICdxTrack Interface")
CDX_DISPATCH_TABLE(ICdxSession, kSessionMembers, "ICdxSession Interface")
CDX_DISPATCH_TABLE(ICdxTOC, kTocMembers, "ICdxTOC Interface")

namespace recording {

namespace {

using disc::Answer;
using disc::AnswerText;
using disc::AnswerTruth;
using disc::StoredFlag;

// A library record that the object owns, or an element of a parent's list that it only shows.
template <class Record> class Held {
public:
    // Starts out owning a fresh record, so an object created by class id can be used at once. For
    // a view this record is thrown away again by Attach.
    Held() : record_(new Record) {}
    // Two holders of one record would both delete it, so copying and assignment are ruled out.
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held() {
        // An attached element lies inside the parent's vector, which frees it; deleting it here
        // would free memory that was not allocated on its own.
        if (!attached_) delete record_;
    }
    // Shows element from now on (the parent keeps it); the record made at construction is destroyed.
    void Attach(Record* element) {
        // Tested before the flag is set, so the record from the constructor is freed once. A
        // second Attach finds the flag set and leaves the former element to its parent.
        if (!attached_) delete record_;
        record_ = element;
        attached_ = true;
    }
    Record& operator*() const { return *record_; }
    Record* operator->() const { return record_; }

private:
    Record* record_;
    bool attached_ = false;
};

// Copy of source inserted before position; a position at or past the end first grows the list with
// new elements up to it. E_INVALIDARG (nothing changed) for a negative position or one that would
// make the list longer than its kind can be: a disc's table of contents numbers its tracks and its
// sessions with one byte each (1 to 99), so a track or session list holds at most 99 elements (a
// far position would otherwise make hundreds of megabytes of empty records); index points, plain
// numbers, keep the library's larger bound.
template <class Record> inline constexpr int32_t kMaxListElements = 0x100000;
template <> inline constexpr int32_t kMaxListElements<qorvel::CCdxTrack> = 99;
template <> inline constexpr int32_t kMaxListElements<qorvel::CCdxSession> = 99;
template <class Record>
HRESULT InsertCopy(std::vector<Record>& list, int32_t position, const Record& source) {
    // Position and present length are bounded separately, so a list can reach its limit exactly.
    // For tracks, position 98 in an empty list gives 99 elements and position 99 is refused; a
    // list of 99 refuses even position 0.
    if (position < 0 || position >= kMaxListElements<Record> ||
        list.size() >= size_t(kMaxListElements<Record>))
        return com::kEInvalidArg;
    // Has to precede the resize below, which may move the elements and leave source referring to
    // freed storage.
    const Record copy = source; // the source may be an element of this very list
    // Position 4 in a list of 2: resize adds empty elements at 2 and 3, then push_back places the
    // copy at 4, giving length 5. With a position equal to the length, resize has nothing to add.
    if (size_t(position) >= list.size()) {
        list.resize(size_t(position));
        list.push_back(copy);
    } else {
        list.insert(list.begin() + position, copy);
    }
    return com::kSOk;
}
// Keeps the same bound as InsertCopy: a list of 98 tracks takes one more, a list of 99 answers
// E_INVALIDARG and stays as it is.
template <class Record> HRESULT AppendCopy(std::vector<Record>& list, const Record& source) {
    if (list.size() >= size_t(kMaxListElements<Record>)) return com::kEInvalidArg;
    const Record copy = source;
    list.push_back(copy);
    return com::kSOk;
}
// Removes the element at position; E_INVALIDARG (nothing changed) outside the list.
template <class Record> HRESULT RemoveAt(std::vector<Record>& list, int32_t position) {
    if (position < 0 || size_t(position) >= list.size()) return com::kEInvalidArg;
    // Later elements move down by one, so position numbers a caller has noted shift as well.
    // Removing 0 and then 1 from a list of three takes out the first and the last.
    list.erase(list.begin() + position);
    return com::kSOk;
}

// Makes a new medium object (by class id) holding a copy of medium.
HRESULT NewMediumCopy(const qorvel::CCdxMedium& medium, ICdxMedium** result) {
    // The class made here is the module's own, so LibraryMediumOf can be dereferenced without a
    // test once creation has succeeded. The new object belongs to the caller of this function.
    const HRESULT made = CreateByClass(CLSID_CdxMedium, IID_ICdxMedium, result);
    if (com::Failed(made)) return made;
    *LibraryMediumOf(*result) = medium;
    return com::kSOk;
}

// Generates a getter and a putter that go through record_, so on a view they read and write the
// parent's element itself. CDX_PLAIN_PROPERTY(lSize, int32_t, size) gives get_lSize and put_lSize
// over record_->size. The putter stores the value without a range check.
#define CDX_PLAIN_PROPERTY(name, Type, member)                                                               \
    HRESULT get_##name(Type* value) override {                                                               \
        return Answer(value, record_->member);                                                               \
    }                                                                                                        \
    HRESULT put_##name(Type value) override {                                                                \
        record_->member = value;                                                                             \
        return com::kSOk;                                                                                    \
    }
// VARIANT_TRUE is -1 while the record keeps its own form of a flag, so this macro converts both
// ways where the plain one assigns directly.
#define CDX_FLAG_PROPERTY(name, member)                                                                      \
    HRESULT get_##name(VARIANT_BOOL* value) override {                                                       \
        return AnswerTruth(value, record_->member);                                                          \
    }                                                                                                        \
    HRESULT put_##name(VARIANT_BOOL value) override {                                                        \
        record_->member = StoredFlag(value);                                                                 \
        return com::kSOk;                                                                                    \
    }
// The record holds narrow text. The putter stores a converted copy, so the caller's BSTR is not
// kept.
#define CDX_TEXT_PROPERTY(name, member)                                                                      \
    HRESULT get_##name(BSTR* value) override {                                                               \
        return AnswerText(value, record_->member);                                                           \
    }                                                                                                        \
    HRESULT put_##name(BSTR value) override {                                                                \
        record_->member = NarrowFromBstr(value);                                                             \
        return com::kSOk;                                                                                    \
    }

// Owns its record unless CdxSession::GetTrack has attached it to an element of a session. The same
// methods then edit the session's track in place.
class CdxTrack final : public ComObject<ICdxTrack> {
public:
    explicit CdxTrack(com::IUnknown* outer) : ComObject(outer) {}

    qorvel::CCdxTrack& Record() { return *record_; }
    void Attach(qorvel::CCdxTrack* element) { record_.Attach(element); }

    CDX_FLAG_PROPERTY(fNewMedium, newMedium)
    CDX_TEXT_PROPERTY(bsUserData, userData)
    CDX_PLAIN_PROPERTY(enMode, int32_t, mode)
    CDX_PLAIN_PROPERTY(enStatus, int32_t, status)
    CDX_PLAIN_PROPERTY(lSession, int32_t, session)
    CDX_PLAIN_PROPERTY(lTrack, int32_t, track)
    CDX_PLAIN_PROPERTY(lAddress, int32_t, address)
    CDX_PLAIN_PROPERTY(lSize, int32_t, size)
    CDX_PLAIN_PROPERTY(lLink, int32_t, link)
    CDX_PLAIN_PROPERTY(lFake, int32_t, fake)
    CDX_PLAIN_PROPERTY(lPacketSize, int32_t, packetSize)
    CDX_PLAIN_PROPERTY(lFlags, int32_t, flags)
    CDX_PLAIN_PROPERTY(bCtrl, uint8_t, ctrl)
    CDX_PLAIN_PROPERTY(lOffset, int32_t, offset)
    CDX_PLAIN_PROPERTY(lRegion, int32_t, region)
    CDX_FLAG_PROPERTY(fISRCValid, isrcValid)
    CDX_PLAIN_PROPERTY(lDummy, int32_t, dummy)
    CDX_PLAIN_PROPERTY(enFileType, int32_t, fileType)

    HRESULT IndexOffset(int32_t lIdx, int32_t* result) override {
        return Answer(result, record_->IndexOffset(lIdx));
    }
    HRESULT ImageSizeKB(VARIANT_BOOL fRaw, VARIANT_BOOL fRWAudio, VARIANT_BOOL fRWData,
                        int32_t* result) override {
        return Answer(result, record_->ImageSizeKB(IsTrue(fRaw), IsTrue(fRWAudio), IsTrue(fRWData)));
    }
    // For a single track the answer is the flag that fNewMedium reads and writes; sessions and
    // TOCs leave the question to the library.
    HRESULT NeedProcessing(VARIANT_BOOL* result) override { return AnswerTruth(result, record_->newMedium); }
    // A new, independent copy on every call.
    HRESULT get_pIMedium(ICdxMedium** value) override {
        if (value == nullptr) return com::kEPointer;
        // Changing the returned object does not change the track. To bring a change back, the
        // caller has to hand the object to put_pIMedium.
        return NewMediumCopy(record_->medium, value);
    }
    // A null medium changes nothing.
    HRESULT put_pIMedium(ICdxMedium* value) override {
        if (AnyForeign(value)) return com::kEInvalidArg;
        // The contents are copied into the record and no reference to the caller's object is kept,
        // so later changes to that object do not reach the track.
        if (const qorvel::CCdxMedium* medium = LibraryMediumOf(value)) record_->medium = *medium;
        return com::kSOk;
    }
    // Positions: InsertIndex from 0 (past the end grows the list with zeros); RemoveIndex, GetIndex
    // and SetIndex from 0 to IndexTot - 1. Other positions answer E_INVALIDARG and change nothing.
    HRESULT InsertIndex(int32_t lPosition, int32_t lIndex) override {
        // Index points are int32_t, so the general bound of 0x100000 applies: 1048575 is the last
        // position accepted.
        return InsertCopy(record_->indexes, lPosition, lIndex);
    }
    HRESULT AddIndex(int32_t lIndex) override { return AppendCopy(record_->indexes, lIndex); }
    HRESULT RemoveIndex(int32_t lPosition) override { return RemoveAt(record_->indexes, lPosition); }
    HRESULT GetIndex(int32_t lPosition, int32_t* result) override {
        if (result == nullptr) return com::kEPointer;
        // *result is not written for a bad position, so the caller must look at the HRESULT before
        // using the value.
        if (lPosition < 0 || size_t(lPosition) >= record_->indexes.size()) return com::kEInvalidArg;
        *result = record_->indexes[size_t(lPosition)];
        return com::kSOk;
    }
    HRESULT SetIndex(int32_t lPosition, int32_t lIndex) override {
        if (lPosition < 0 || size_t(lPosition) >= record_->indexes.size()) return com::kEInvalidArg;
        record_->indexes[size_t(lPosition)] = lIndex;
        return com::kSOk;
    }
    HRESULT Copy(ICdxTrack* pITrack, VARIANT_BOOL* result) override {
        if (AnyForeign(pITrack)) return com::kEInvalidArg;
        if (result == nullptr) return com::kEPointer;
        *result = com::kVariantFalse;
        if (pITrack == nullptr) return com::kSOk;
        // The temporary covers the case that pITrack shows the same record as this object, be it
        // the same object or another view of one element. AnyForeign has to come first, because
        // the cast relies on the class.
        const qorvel::CCdxTrack copy = static_cast<CdxTrack*>(pITrack)->Record();
        *record_ = copy;
        *result = com::kVariantTrue;
        return com::kSOk;
    }
    HRESULT IndexTot(uint32_t* result) override { return Answer(result, uint32_t(record_->indexes.size())); }
    HRESULT RemoveAllIndexes() override {
        // Positions start anew after this: InsertIndex at 3 then puts zeros at 0 to 2 ahead of the
        // new value.
        record_->indexes.clear();
        return com::kSOk;
    }

private:
    // Its destructor decides whether the record is freed, which is why the class has no destructor
    // of its own.
    Held<qorvel::CCdxTrack> record_;
};

// Owns its record or, attached by CdxTOC::GetSession, shows a session of a TOC. GetTrack on such a
// view leads two levels down: the track it returns is an element inside the TOC.
class CdxSession final : public ComObject<ICdxSession> {
public:
    explicit CdxSession(com::IUnknown* outer) : ComObject(outer) {}

    qorvel::CCdxSession& Record() { return *record_; }
    void Attach(qorvel::CCdxSession* element) { record_.Attach(element); }

    CDX_TEXT_PROPERTY(bsUserData, userData)
    CDX_PLAIN_PROPERTY(enType, int32_t, type)
    CDX_PLAIN_PROPERTY(lFlags, int32_t, flags)

    HRESULT SessionSize(int32_t* result) override { return Answer(result, record_->SessionSize()); }
    HRESULT TrackOffset(int32_t lTrk, int32_t* result) override {
        return Answer(result, record_->TrackOffset(lTrk));
    }
    HRESULT TrackTot(int32_t* result) override { return Answer(result, record_->TrackTot()); }
    HRESULT ImageSizeKB(VARIANT_BOOL fRaw, VARIANT_BOOL fRWAudio, VARIANT_BOOL fRWData,
                        int32_t* result) override {
        return Answer(result, record_->ImageSizeKB(IsTrue(fRaw), IsTrue(fRWAudio), IsTrue(fRWData)));
    }
    HRESULT NeedProcessing(VARIANT_BOOL* result) override {
        return AnswerTruth(result, record_->NeedProcessing());
    }
    HRESULT InsertTrack(int32_t lPosition, ICdxTrack* pITrack) override {
        if (AnyForeign(pITrack)) return com::kEInvalidArg;
        // A missing track answers E_FAIL, a bad position E_INVALIDARG from InsertCopy; the list is
        // unchanged in both cases.
        if (pITrack == nullptr) return com::kEFail;
        // The session stores a copy, so later changes to pITrack do not reach it; GetTrack gives
        // access to the stored one. The source may itself be a view of a track in this session,
        // since InsertCopy copies before it changes the list.
        return InsertCopy(record_->tracks, lPosition, *LibraryTrackOf(pITrack));
    }
    HRESULT AddTrack(ICdxTrack* pITrack) override {
        if (AnyForeign(pITrack)) return com::kEInvalidArg;
        if (pITrack == nullptr) return com::kEFail;
        return AppendCopy(record_->tracks, *LibraryTrackOf(pITrack));
    }
    HRESULT RemoveTrack(int32_t lPosition) override { return RemoveAt(record_->tracks, lPosition); }
    // A view of the element: valid while this session lives and its track list is not changed.
    HRESULT GetTrack(int32_t lTrack, ICdxTrack** result) override {
        if (result == nullptr) return com::kEPointer;
        *result = nullptr;
        // A bad position is E_FAIL here, where CdxTrack::GetIndex answers E_INVALIDARG. *result is
        // already null at this point.
        if (lTrack < 0 || size_t(lTrack) >= record_->tracks.size()) return com::kEFail;
        const HRESULT made = CreateByClass(CLSID_CdxTrack, IID_ICdxTrack, result);
        if (com::Failed(made)) return made;
        // The new object gives up its own record and points at the element. No reference is taken
        // on the session, so holding the track does not keep the session alive.
        static_cast<CdxTrack*>(*result)->Attach(&record_->tracks[size_t(lTrack)]);
        return com::kSOk;
    }
    HRESULT Copy(ICdxSession* pISession) override {
        if (AnyForeign(pISession)) return com::kEInvalidArg;
        if (pISession == nullptr) return com::kEFail;
        // The temporary serves the case that both objects show the same record. The assignment
        // replaces the track list too, so track views taken from this session before are no longer
        // valid.
        const qorvel::CCdxSession copy = static_cast<CdxSession*>(pISession)->Record();
        *record_ = copy;
        return com::kSOk;
    }

private:
    Held<qorvel::CCdxSession> record_;
};

// The root of the nesting: a TOC is not an element of another list, so it holds its record by
// value and has no Attach.
class CdxTOC final : public ComObject<ICdxTOC> {
public:
    explicit CdxTOC(com::IUnknown* outer) : ComObject(outer) {
        // A new TOC begins with one open session, so GetSession(0) works at once and tracks can be
        // added to it without inserting a session first.
        qorvel::CCdxSession open;
        open.type = qorvel::kSessionOpen;
        toc_.sessions.push_back(open);
    }
    ~CdxTOC() override {
        // Gives back the TOC's own reference, which exists once get_pIMedium has succeeded.
        // Callers still holding the medium object keep theirs.
        if (mediumCopy_ != nullptr) mediumCopy_->Release();
    }

    qorvel::CCdxTOC& Record() { return toc_; }

    HRESULT get_lOuterLeadOut(int32_t* value) override { return Answer(value, toc_.outerLeadOut); }
    HRESULT put_lOuterLeadOut(int32_t value) override {
        toc_.outerLeadOut = value;
        return com::kSOk;
    }
    HRESULT get_bsVolumeName(BSTR* value) override { return AnswerText(value, toc_.volumeName); }
    HRESULT put_bsVolumeName(BSTR value) override {
        toc_.volumeName = NarrowFromBstr(value);
        return com::kSOk;
    }
    HRESULT get_bsUserData(BSTR* value) override { return AnswerText(value, toc_.userData); }
    HRESULT put_bsUserData(BSTR value) override {
        toc_.userData = NarrowFromBstr(value);
        return com::kSOk;
    }
    HRESULT Clear() override {
        // Affects the record alone; a medium object already handed out by get_pIMedium stays as it
        // is.
        toc_.Clear();
        return com::kSOk;
    }
    // The address of the TOC's own CD-Text bytes goes into the variant's pointer member (its type is
    // left as it is); the bytes stay the TOC's.
    HRESULT CDTextGet(VARIANT* pbText, int32_t* plTextSize, VARIANT_BOOL* result) override {
        if (pbText == nullptr || plTextSize == nullptr || result == nullptr) return com::kEPointer;
        // Starts as null so that the variant gets a null address if the library sets none.
        uint8_t* text = nullptr;
        const int answer = toc_.CDTextGet(text, *plTextSize);
        // Written whatever the answer is, so the caller should look at *result before following
        // the address, and copy the bytes out before changing or releasing the TOC.
        pbText->byref = text;
        *result = FromAnswer(answer);
        return com::kSOk;
    }
    HRESULT CDTextSet(VARIANT bText, int32_t lTextSize, VARIANT_BOOL* result) override {
        // The address is read from byref whatever type the variant states. This matches CDTextGet,
        // which fills byref and leaves the type alone, so a variant filled there can be passed in
        // here.
        return AnswerTruth(result, toc_.CDTextSet(static_cast<const uint8_t*>(bText.byref), lTextSize));
    }
    HRESULT CDTextEncode(VARIANT_BOOL* result) override { return AnswerTruth(result, toc_.CDTextEncode()); }
    HRESULT CDTextDecode(VARIANT_BOOL* result) override { return AnswerTruth(result, toc_.CDTextDecode()); }
    HRESULT CDTextIsAvailable(VARIANT_BOOL* result) override {
        return AnswerTruth(result, toc_.CDTextIsAvailable());
    }
    HRESULT FlatLayout() override { return com::kSOk; }
    HRESULT SessionFirstTrack(int32_t lSess, int32_t* result) override {
        return Answer(result, toc_.SessionFirstTrack(lSess));
    }
    HRESULT SessionFirstTrackNum(int32_t lSess, int32_t* result) override {
        return Answer(result, toc_.SessionFirstTrackNum(lSess));
    }
    HRESULT SessionAddress(int32_t lSess, int32_t* result) override {
        return Answer(result, toc_.SessionAddress(lSess));
    }
    HRESULT SessionTot(int32_t* result) override { return Answer(result, toc_.SessionTot()); }
    HRESULT TrackAddress(int32_t lSess, int32_t lTrsck, int32_t* result) override {
        return Answer(result, toc_.TrackAddress(lSess, lTrsck));
    }
    HRESULT TrackTot(int32_t* result) override { return Answer(result, toc_.TrackTot()); }
    HRESULT IndexAddress(int32_t lSess, int32_t lTrk, int32_t lIdx, int32_t* result) override {
        return Answer(result, toc_.IndexAddress(lSess, lTrk, lIdx));
    }
    HRESULT TOCType(int32_t* result) override { return Answer(result, toc_.TOCType()); }
    HRESULT TOCSize(int32_t* plFree, int32_t* plSize) override {
        // Both pointers are needed: the library writes the free size through a reference and
        // returns the size itself.
        if (plFree == nullptr || plSize == nullptr) return com::kEPointer;
        *plSize = toc_.TOCSize(*plFree);
        return com::kSOk;
    }
    HRESULT ImageSizeKB(VARIANT_BOOL fRaw, VARIANT_BOOL fRWAudio, VARIANT_BOOL fRWData,
                        int32_t* result) override {
        return Answer(result, toc_.ImageSizeKB(IsTrue(fRaw), IsTrue(fRWAudio), IsTrue(fRWData)));
    }
    HRESULT ChopSize(int32_t lMaxBlocks, int32_t* result) override {
        return Answer(result, toc_.ChopSize(lMaxBlocks));
    }
    HRESULT UpdateMedium(ICdxMedium* pIMedium, VARIANT_BOOL* result) override {
        if (AnyForeign(pIMedium)) return com::kEInvalidArg;
        if (result == nullptr) return com::kEPointer;
        *result = com::kVariantFalse;
        if (pIMedium == nullptr) return com::kSOk;
        // The library call gives no answer, so the true set below says just that it was made. A
        // null medium has already left with S_OK and false.
        toc_.UpdateMedium(*LibraryMediumOf(pIMedium));
        *result = com::kVariantTrue;
        return com::kSOk;
    }
    HRESULT NeedProcessing(VARIANT_BOOL* result) override {
        return AnswerTruth(result, toc_.NeedProcessing());
    }
    HRESULT IsCopyProtected(VARIANT_BOOL* result) override {
        return AnswerTruth(result, toc_.IsCopyProtected());
    }
    HRESULT IsWritable(VARIANT_BOOL* result) override { return AnswerTruth(result, toc_.IsWritable()); }
    HRESULT IsDVDCompatible(VARIANT_BOOL* result) override {
        return AnswerTruth(result, toc_.IsDVDCompatible());
    }
    // Answered by the medium stored in the TOC's record, not by the sessions and not by the object
    // that get_pIMedium hands out.
    HRESULT IsDVD(VARIANT_BOOL* result) override { return AnswerTruth(result, toc_.medium.IsDVD()); }
    HRESULT Description(BSTR* pbsNum, BSTR* pbsDesc, BSTR* pbsStart, BSTR* pbsSize, int32_t lSession,
                        int32_t lTrack, int32_t lIndex, VARIANT_BOOL fExtended) override {
        // All four pointers are checked before the first text is made, so E_POINTER leaves no
        // string behind for the caller to free.
        if (pbsNum == nullptr || pbsDesc == nullptr || pbsStart == nullptr || pbsSize == nullptr)
            return com::kEPointer;
        std::string texts[4];
        toc_.Description(texts[0], texts[1], texts[2], texts[3], lSession, lTrack, lIndex, fExtended != 0);
        BSTR* const outs[4] = {pbsNum, pbsDesc, pbsStart, pbsSize};
        // The order of outs has to match the order of texts in the call above: texts[2] goes to
        // pbsStart, texts[3] to pbsSize. The strings are new and the caller frees them.
        for (int i = 0; i < 4; ++i) *outs[i] = BstrFromNarrow(texts[i]);
        return com::kSOk;
    }
    HRESULT get_lFirstSessionNum(int32_t* value) override { return Answer(value, toc_.firstSessionNum); }
    HRESULT put_lFirstSessionNum(int32_t value) override {
        toc_.firstSessionNum = value;
        return com::kSOk;
    }
    HRESULT get_lFirstTrackNum(int32_t* value) override { return Answer(value, toc_.firstTrackNum); }
    HRESULT put_lFirstTrackNum(int32_t value) override {
        toc_.firstTrackNum = value;
        return com::kSOk;
    }
    HRESULT get_fUPCValid(VARIANT_BOOL* value) override { return AnswerTruth(value, toc_.upcValid); }
    HRESULT put_fUPCValid(VARIANT_BOOL value) override {
        toc_.upcValid = StoredFlag(value);
        return com::kSOk;
    }
    HRESULT get_lFlags(int32_t* value) override { return Answer(value, toc_.flags); }
    HRESULT put_lFlags(int32_t value) override {
        toc_.flags = value;
        return com::kSOk;
    }
    HRESULT InsertSession(int32_t lPosition, ICdxSession* pISession) override {
        if (AnyForeign(pISession)) return com::kEInvalidArg;
        if (pISession == nullptr) return com::kEFail;
        // The same growth as for tracks: position 3 in a new TOC, which has its one open session
        // at 0, adds empty sessions at 1 and 2 and puts the copy at 3.
        return InsertCopy(toc_.sessions, lPosition, *LibrarySessionOf(pISession));
    }
    HRESULT AddSession(ICdxSession* pISession) override {
        if (AnyForeign(pISession)) return com::kEInvalidArg;
        if (pISession == nullptr) return com::kEFail;
        // In a new TOC the first session added lands at position 1, because the constructor has
        // already placed one at 0. The limit of 99 counts that one too.
        return AppendCopy(toc_.sessions, *LibrarySessionOf(pISession));
    }
    HRESULT RemoveSession(int32_t lSession) override { return RemoveAt(toc_.sessions, lSession); }
    // A view of the element: valid while this TOC lives and its session list is not changed.
    HRESULT GetSession(int32_t lSession, ICdxSession** result) override {
        if (result == nullptr) return com::kEPointer;
        *result = nullptr;
        // A bad position publishes error information under this class, which CdxSession::GetTrack
        // does not do. *result stays null.
        if (lSession < 0 || size_t(lSession) >= toc_.sessions.size())
            return PublishError(CLSID_CdxTOC, kStringTocSession);
        const HRESULT made = CreateByClass(CLSID_CdxSession, IID_ICdxSession, result);
        if (com::Failed(made)) {
            // Called for the published text; its return value is dropped so that the caller gets
            // the more exact code from the creation.
            PublishError(CLSID_CdxTOC, kStringInterfaceInit);
            return made;
        }
        // The view points into toc_.sessions and takes no reference on the TOC. Inserting, adding
        // or removing a session, or copying another TOC over this one, makes it invalid.
        static_cast<CdxSession*>(*result)->Attach(&toc_.sessions[size_t(lSession)]);
        return com::kSOk;
    }
    // The same medium object on every call, copied from the TOC's medium at the first one.
    HRESULT get_pIMedium(ICdxMedium** value) override {
        if (value == nullptr) return com::kEPointer;
        *value = nullptr;
        if (mediumCopy_ == nullptr) {
            // A local keeps mediumCopy_ null when creation fails, so the next call tries again.
            ICdxMedium* made = nullptr;
            if (com::Failed(NewMediumCopy(toc_.medium, &made)))
                return PublishError(CLSID_CdxTOC, kStringInterfaceInit);
            mediumCopy_ = made;
        }
        // The reference from creation stays with the TOC and each caller gets one more: after two
        // calls the object counts three, one for mediumCopy_ and one per caller. Without this, a
        // caller's Release would take away the TOC's own reference.
        mediumCopy_->AddRef();
        *value = mediumCopy_;
        return com::kSOk;
    }
    HRESULT put_pIMedium(ICdxMedium* /*value*/) override { return com::kSOk; }
    HRESULT Copy(ICdxTOC* pITOC, VARIANT_BOOL* result) override {
        if (AnyForeign(pITOC)) return com::kEInvalidArg;
        if (result == nullptr) return com::kEPointer;
        *result = com::kVariantFalse;
        if (pITOC == nullptr) return com::kSOk;
        // Taken before the assignment so that copying a TOC onto itself works. Session views, and
        // track views below them, end with the old lists, while mediumCopy_ is not refreshed.
        const qorvel::CCdxTOC copy = static_cast<CdxTOC*>(pITOC)->Record();
        toc_ = copy;
        *result = com::kVariantTrue;
        return com::kSOk;
    }

private:
    qorvel::CCdxTOC toc_;
    // Null before the first successful get_pIMedium, afterwards one counted reference that the
    // destructor releases.
    ICdxMedium* mediumCopy_ = nullptr;
};

#undef CDX_PLAIN_PROPERTY
#undef CDX_FLAG_PROPERTY
#undef CDX_TEXT_PROPERTY

} // namespace

// For a view this is the parent's element itself, so whoever writes through the pointer changes
// the parent's list. The pointer then depends on that list staying unchanged, not just on the
// track object.
qorvel::CCdxTrack* LibraryTrackOf(ICdxTrack* track) {
    CdxTrack* own = ModuleObjectOf<CdxTrack>(track);
    return own != nullptr ? &own->Record() : nullptr;
}

// Null when no CdxSession is found behind the pointer. InsertSession and AddSession dereference
// the result directly and so make their own checks first.
qorvel::CCdxSession* LibrarySessionOf(ICdxSession* session) {
    CdxSession* own = ModuleObjectOf<CdxSession>(session);
    return own != nullptr ? &own->Record() : nullptr;
}

// The address lies inside the object and is good while the object lives. CdxCDReader::TOC uses it
// to let the library fill a TOC object it has just created.
qorvel::CCdxTOC* LibraryTocOf(ICdxTOC* toc) {
    CdxTOC* own = ModuleObjectOf<CdxTOC>(toc);
    return own != nullptr ? &own->Record() : nullptr;
}

com::HRESULT CreateCdxTrack(com::IUnknown* outer, const com::GUID& iid, void** object) {
    return CreateObject<CdxTrack>(outer, iid, object);
}

com::HRESULT CreateCdxSession(com::IUnknown* outer, const com::GUID& iid, void** object) {
    return CreateObject<CdxSession>(outer, iid, object);
}

// The constructor runs within this call, so a TOC made through the class table also starts with
// its one open session.
com::HRESULT CreateCdxTOC(com::IUnknown* outer, const com::GUID& iid, void** object) {
    return CreateObject<CdxTOC>(outer, iid, object);
}

} // namespace recording
