// Tests of the module's layout classes: medium and label, track, session and table of contents, the
// CD-database records, the text album and the reader import without a reader.
#include "recording/DiscInterfaces.h"
#include "recording/tests/DiscTestSupport.h"

#include "outside/com/Automation.h"
#include "outside/com/Com.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace recording {
namespace {

using testing::DiscClasses;
using testing::kFalse;
using testing::kOne;
using testing::kTrue;
using testing::Make;
using testing::TakeText;
using testing::Text;

using LayoutClasses = DiscClasses;

// The caller owns the one reference returned and must release it.
ICdxMedium* NewMedium() {
    return Make<ICdxMedium>(CLSID_CdxMedium, IID_ICdxMedium);
}

// Checks that the state code and the erasable flag together decide what the medium's query methods
// answer.
TEST_F(LayoutClasses, MediumStateCodesAnswerOneTable) {
    // The first two fields are the input, the others the expected answers. The flag alone does not
    // make a medium erasable: with -3 and -5 it is set, yet the answer is false. The error is the
    // state itself when negative, otherwise 0.
    struct Row {
        int32_t state;
        bool erasableFlag;
        bool valid, mounted, blank, erasable, existing, compatible;
        int32_t error;
    } const rows[] = {
        {5, true, true, true, false, true, true, true, 0},
        {0, false, true, true, true, false, true, true, 0},
        {-1, false, false, true, false, false, true, true, -1},
        {-2, true, false, true, false, true, true, false, -2},
        {-3, true, false, false, false, false, true, true, -3},
        {-5, true, false, false, false, false, false, true, -5},
    };
    ICdxMedium* medium = NewMedium();
    ASSERT_NE(medium, nullptr);
    // One medium serves for the whole table. Both inputs are written for each row, so nothing
    // carries over from the row before.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.state);
        ASSERT_EQ(medium->put_lID(row.state), com::kSOk);
        ASSERT_EQ(medium->put_fErasable(row.erasableFlag ? kTrue : kFalse), com::kSOk);
        // 1 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so an answer that was not written
        // would fail the first check.
        com::VARIANT_BOOL answer = kOne;
        medium->IsValid(&answer);
        EXPECT_EQ(answer, row.valid ? kTrue : kFalse);
        medium->IsMounted(&answer);
        EXPECT_EQ(answer, row.mounted ? kTrue : kFalse);
        medium->IsBlank(&answer);
        EXPECT_EQ(answer, row.blank ? kTrue : kFalse);
        medium->IsErasable(&answer);
        EXPECT_EQ(answer, row.erasable ? kTrue : kFalse);
        medium->IsExisting(&answer);
        EXPECT_EQ(answer, row.existing ? kTrue : kFalse);
        medium->IsCompatible(&answer);
        EXPECT_EQ(answer, row.compatible ? kTrue : kFalse);
        // 99 occurs in no row, so a value left unwritten is noticed.
        int32_t error = 99;
        medium->GetError(&error);
        EXPECT_EQ(error, row.error);
    }
    // Erase only writes the blank state.
    ASSERT_EQ(medium->Erase(), com::kSOk);
    // The last row left the state at -5, and Erase must turn it into 0. The start value -9 shows
    // that the getter really wrote.
    int32_t state = -9;
    medium->get_lID(&state);
    EXPECT_EQ(state, 0);
    medium->Release();
}

// Covers the medium's strict flags, the ATIP call that changes nothing, the DVD test by type, and
// the exchange of a label in both directions.
TEST_F(LayoutClasses, MediumFlagsAtipAndLabel) {
    ICdxMedium* medium = NewMedium();
    ASSERT_NE(medium, nullptr);
    com::VARIANT_BOOL flag = kOne;
    medium->put_fErasable(kTrue);
    medium->put_fErasable(kOne); // 1 is not VARIANT_TRUE: the flag is cleared
    medium->get_fErasable(&flag);
    EXPECT_EQ(flag, kFalse);

    com::VARIANT atip;
    atip.vt = com::kVtI4;
    atip.lVal = 1234;
    // ATIPGet reports success but leaves the caller's variant as it came in, with type and value
    // unchanged.
    EXPECT_EQ(medium->ATIPGet(&atip), com::kSOk);
    EXPECT_EQ(atip.vt, com::kVtI4);
    EXPECT_EQ(atip.lVal, 1234);

    // DVD only for the DVD medium types.
    medium->SetType(0x380010);
    medium->IsDVD(&flag);
    EXPECT_EQ(flag, kTrue);
    medium->SetType(0x900000);
    medium->IsDVD(&flag);
    EXPECT_EQ(flag, kFalse);

    ICdxMediumLabel* label = Make<ICdxMediumLabel>(CLSID_CdxMediumLabel, IID_ICdxMediumLabel);
    ASSERT_NE(label, nullptr);
    Text good("print good"), bad("print bad");
    label->put_bsCmdLineGood(good.get());
    label->put_bsCmdLineBad(bad.get());
    com::BSTR text = nullptr;
    label->get_bsCmdLineGood(&text);
    EXPECT_EQ(TakeText(text), "print good");
    label->get_bsCmdLineBad(&text);
    EXPECT_EQ(TakeText(text), "print bad");
    // The label follows the same strict rule as the medium's erasable flag: 1 is stored as false.
    label->put_fRejectBadDisc(kOne);
    label->get_fRejectBadDisc(&flag);
    EXPECT_EQ(flag, kFalse);
    // The highest unsigned value must come back unchanged, without being cut or treated as a
    // negative number.
    label->put_lWaitPrinter(0xFFFFFFFF);
    uint32_t wait = 0;
    label->get_lWaitPrinter(&wait);
    EXPECT_EQ(wait, 0xFFFFFFFFu);

    // Label with fSet false fills the caller's label from the medium and leaves the medium as it is.
    medium->IsLabel(&flag);
    EXPECT_EQ(flag, kFalse);
    ASSERT_EQ(medium->Label(kFalse, label), com::kSOk);
    // The label held "print good" before the call. It is now empty because the medium had no label
    // to give, so the call overwrites the caller's texts.
    label->get_bsCmdLineGood(&text);
    EXPECT_EQ(TakeText(text), "");
    medium->IsLabel(&flag);
    EXPECT_EQ(flag, kFalse);
    // The text has to be set again, since the call above emptied it.
    label->put_bsCmdLineGood(good.get());
    ASSERT_EQ(medium->Label(kTrue, label), com::kSOk);
    medium->IsLabel(&flag);
    EXPECT_EQ(flag, kTrue);
    // Setting a null label is accepted and reported as success.
    EXPECT_EQ(medium->Label(kTrue, nullptr), com::kSOk);
    label->Release();
    medium->Release();
}

// Covers the texts the medium stores, its bar codes by position, the suggested values and the
// attached image data, including null and out-of-range input.
TEST_F(LayoutClasses, MediumTextsIdentityAndBarCodes) {
    ICdxMedium* medium = NewMedium();
    ASSERT_NE(medium, nullptr);
    com::BSTR text = nullptr;
    medium->SetName(nullptr, kFalse); // a null BSTR reads as the empty text
    medium->GetName(&text);
    EXPECT_EQ(TakeText(text), "");
    Text name("disc.iso");
    medium->SetName(name.get(), kFalse);
    // Here 1 does count as true, unlike in put_fErasable, where it clears the flag. The name
    // "disc.iso" set just before is therefore gone, while the index 4 is stored.
    medium->SetIndex(4, kOne); // fClear passed on as it comes: 1 clears the file name
    medium->GetName(&text);
    EXPECT_EQ(TakeText(text), "");
    int32_t index = 0;
    medium->GetIndex(&index);
    EXPECT_EQ(index, 4);

    // Description: set from the text behind the pointer; get replaces it with a new BSTR.
    Text description("Blank DVD-R");
    com::BSTR in = description.get();
    // The first argument chooses the direction: true reads the string behind the pointer, false
    // writes a new one there. The caller's own string stays in place when setting.
    ASSERT_EQ(medium->Description(kTrue, &in), com::kSOk);
    com::BSTR out = nullptr;
    ASSERT_EQ(medium->Description(kFalse, &out), com::kSOk);
    EXPECT_EQ(TakeText(out), "Blank DVD-R");
    // A null pointer is refused with an error code, in contrast to the null text accepted by
    // SetName.
    EXPECT_EQ(medium->Description(kFalse, nullptr), com::kEPointer);

    Text code("4006381333931");
    medium->SetBarCode(1, code.get());
    medium->GetBarCode(1, &text);
    EXPECT_EQ(TakeText(text), "4006381333931");
    // Reading a bar code at a position out of range, below or above, gives an empty text and not
    // the code stored at position 1.
    medium->GetBarCode(-1, &text);
    EXPECT_EQ(TakeText(text), "");
    medium->GetBarCode(1000, &text);
    EXPECT_EQ(TakeText(text), "");

    medium->SetSuggested(2, 2, 1, 150, 3000);
    int32_t values[5] = {};
    medium->GetSuggested(&values[0], &values[1], &values[2], &values[3], &values[4]);
    // Folds three values into one check: 2 * 10000 + 2 * 1000 + 1 * 100 = 22100. A swap of the
    // third value with one of the others would change the sum.
    EXPECT_EQ(values[0] * 10000 + values[1] * 1000 + values[2] * 100, 22100);
    EXPECT_EQ(values[3], 150);
    EXPECT_EQ(values[4], 3000);

    ICdpImageData* image = Make<ICdpImageData>(CLSID_CdpImageData, IID_ICdpImageData);
    com::VARIANT_BOOL flag = kTrue;
    // Passing null attaches nothing, so IsDataBase must turn the preset true into false.
    medium->SetDataBase(nullptr, kFalse);
    medium->IsDataBase(&flag);
    EXPECT_EQ(flag, kFalse);
    medium->SetDataBase(image, kFalse);
    medium->IsDataBase(&flag);
    EXPECT_EQ(flag, kTrue);
    // The medium is cleared while the test still holds its own reference to the image, so the
    // image outlives this call.
    medium->Clear();
    image->Release();
    medium->Release();
}

// As with NewMedium, the caller must release the returned track.
ICdxTrack* NewTrack() {
    return Make<ICdxTrack>(CLSID_CdxTrack, IID_ICdxTrack);
}

// Reads the whole index list through the public calls, so a test can compare it in one step. It
// uses EXPECT because ASSERT cannot be used in a function that returns a value.
std::vector<int32_t> IndexesOf(ICdxTrack* track) {
    uint32_t count = 0;
    track->IndexTot(&count);
    std::vector<int32_t> values;
    for (uint32_t i = 0; i < count; ++i) {
        // A failed GetIndex leaves -1 in the result, which then stands out in the comparison.
        int32_t value = -1;
        EXPECT_EQ(track->GetIndex(int32_t(i), &value), com::kSOk);
        values.push_back(value);
    }
    return values;
}

// Checks how the index list grows and shrinks, and that refused positions leave both the list and
// the output value alone.
TEST_F(LayoutClasses, TrackIndexListAndBadPositions) {
    ICdxTrack* track = NewTrack();
    ASSERT_NE(track, nullptr);
    // Inserting at position 5 of an empty list first fills positions 0 to 4 with zeros, which
    // gives six entries.
    ASSERT_EQ(track->InsertIndex(5, 7), com::kSOk);
    EXPECT_EQ(IndexesOf(track), (std::vector<int32_t>{0, 0, 0, 0, 0, 7}));
    // Inserting 3 at position 1 gives 0 3 0 0 0 0 7, and adding puts 9 at the end. Setting
    // position 0 gives 1 3 0 0 0 0 7 9, and removing position 2 takes out one of the zeros.
    track->InsertIndex(1, 3);
    track->AddIndex(9);
    track->SetIndex(0, 1);
    track->RemoveIndex(2);
    EXPECT_EQ(IndexesOf(track), (std::vector<int32_t>{1, 3, 0, 0, 0, 7, 9}));
    // Positions outside the list are refused and change nothing.
    int32_t value = 42;
    EXPECT_EQ(track->RemoveIndex(-1), com::kEInvalidArg);
    // The list has seven entries, so 6 is the last valid position and 7 the first refused one for
    // removing, setting and reading.
    EXPECT_EQ(track->RemoveIndex(7), com::kEInvalidArg);
    EXPECT_EQ(track->SetIndex(7, 1), com::kEInvalidArg);
    EXPECT_EQ(track->SetIndex(-3, 1), com::kEInvalidArg);
    EXPECT_EQ(track->GetIndex(7, &value), com::kEInvalidArg);
    EXPECT_EQ(track->InsertIndex(-1, 1), com::kEInvalidArg);
    // Insertion may go past the end, but not without limit: padding up to this position would need
    // more than two billion zeros, so it is refused.
    EXPECT_EQ(track->InsertIndex(0x7FFFFFFF, 1), com::kEInvalidArg);
    // The failed GetIndex above must not have touched the output value.
    EXPECT_EQ(value, 42);
    EXPECT_EQ(IndexesOf(track), (std::vector<int32_t>{1, 3, 0, 0, 0, 7, 9}));
    track->RemoveAllIndexes();
    EXPECT_EQ(IndexesOf(track), std::vector<int32_t>{});
    track->Release();
}

// Checks the track's flags and control byte, and that a medium passes in and out of a track as a
// copy.
TEST_F(LayoutClasses, TrackPropertiesAndMediumCopies) {
    ICdxTrack* track = NewTrack();
    ASSERT_NE(track, nullptr);
    com::VARIANT_BOOL flag = kTrue;
    track->put_fISRCValid(kOne);
    track->get_fISRCValid(&flag);
    EXPECT_EQ(flag, kFalse);
    track->NeedProcessing(&flag);
    EXPECT_EQ(flag, kFalse);
    // A fresh track needs no processing, as checked above; marking its medium as new is enough to
    // change the answer.
    track->put_fNewMedium(kTrue);
    track->NeedProcessing(&flag);
    EXPECT_EQ(flag, kTrue);
    uint8_t control = 0;
    track->put_bCtrl(0x41);
    track->get_bCtrl(&control);
    EXPECT_EQ(control, 0x41);

    ICdxMedium* given = NewMedium();
    given->put_lID(3);
    given->SetSize(1000);
    track->put_pIMedium(given);
    // The test drops its reference at once. The state 3 read below shows that the track keeps the
    // medium's data by itself.
    given->Release();
    ICdxMedium* first = nullptr;
    ICdxMedium* second = nullptr;
    ASSERT_EQ(track->get_pIMedium(&first), com::kSOk);
    ASSERT_EQ(track->get_pIMedium(&second), com::kSOk);
    // Two gets return two separate objects, so both need a Release. The table of contents behaves
    // differently and returns the same medium twice.
    EXPECT_NE(first, second);
    int32_t a = 0, b = 0;
    first->get_lID(&a);
    second->get_lID(&b);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 3);
    first->put_lID(-5); // a copy: the track's medium stays
    // A third get after the change to the first copy still reads 3, not -5.
    ICdxMedium* third = nullptr;
    track->get_pIMedium(&third);
    third->get_lID(&a);
    EXPECT_EQ(a, 3);
    first->Release();
    second->Release();
    third->Release();

    ICdxTrack* other = NewTrack();
    // Copying from null is no error code here; the result is S_OK with a false flag.
    EXPECT_EQ(other->Copy(nullptr, &flag), com::kSOk);
    EXPECT_EQ(flag, kFalse);
    ASSERT_EQ(other->Copy(track, &flag), com::kSOk);
    EXPECT_EQ(flag, kTrue);
    other->get_bCtrl(&control);
    EXPECT_EQ(control, 0x41);
    other->Release();
    track->Release();
}

// Returns -1 when get_lSize writes nothing, so a failed read differs from the 0 of an empty track.
int32_t SizeOf(ICdxTrack* track) {
    int32_t size = -1;
    track->get_lSize(&size);
    return size;
}

// Shows the two ways a session handles tracks: AddTrack and InsertTrack store copies, while
// GetTrack returns an object that writes through to the stored element.
TEST_F(LayoutClasses, SessionTrackViewsAndCopies) {
    ICdxSession* session = Make<ICdxSession>(CLSID_CdxSession, IID_ICdxSession);
    ICdxTrack* track = NewTrack();
    ASSERT_NE(session, nullptr);
    track->put_lSize(100);
    ASSERT_EQ(session->AddTrack(track), com::kSOk);
    track->put_lSize(555); // added as a copy: the session's element keeps 100
    ICdxTrack* view = nullptr;
    ASSERT_EQ(session->GetTrack(0, &view), com::kSOk);
    EXPECT_EQ(SizeOf(view), 100);
    view->put_lSize(250); // a view: the element changes
    // The view is released before the size is read, so the new value must sit in the session
    // itself.
    view->Release();
    int32_t size = 0;
    session->SessionSize(&size);
    // With one track in the session, the session size equals that track's 250.
    EXPECT_EQ(size, 250);

    // Two past the end: two new empty tracks, then the copy.
    ASSERT_EQ(session->InsertTrack(3, track), com::kSOk);
    int32_t count = 0;
    session->TrackTot(&count);
    // The one track at position 0, the fillers at 1 and 2, and the copy at 3 make four.
    EXPECT_EQ(count, 4);
    int32_t sizes[4] = {};
    for (int32_t i = 0; i < 4; ++i) {
        ICdxTrack* element = nullptr;
        ASSERT_EQ(session->GetTrack(i, &element), com::kSOk);
        sizes[i] = SizeOf(element);
        element->Release();
    }
    EXPECT_EQ(sizes[0], 250);
    EXPECT_EQ(sizes[1], 0);
    EXPECT_EQ(sizes[2], 0);
    EXPECT_EQ(sizes[3], 555);

    // Starts with a valid pointer to prove that a failed GetTrack writes null. It is a plain copy
    // without a reference of its own, so overwriting it leaks nothing.
    ICdxTrack* none = track;
    EXPECT_EQ(session->GetTrack(4, &none), com::kEFail);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(session->GetTrack(-1, &none), com::kEFail);
    // A null track gives E_FAIL, while a bad position for RemoveTrack gives E_INVALIDARG.
    EXPECT_EQ(session->InsertTrack(0, nullptr), com::kEFail);
    EXPECT_EQ(session->AddTrack(nullptr), com::kEFail);
    EXPECT_EQ(session->RemoveTrack(-1), com::kEInvalidArg);
    EXPECT_EQ(session->RemoveTrack(4), com::kEInvalidArg);
    // Removes one of the two fillers, so three tracks remain.
    ASSERT_EQ(session->RemoveTrack(1), com::kSOk);
    session->TrackTot(&count);
    EXPECT_EQ(count, 3);

    ICdxSession* copy = Make<ICdxSession>(CLSID_CdxSession, IID_ICdxSession);
    // A session has no flag to report a refused copy, so null gives E_FAIL here, unlike in the
    // track's Copy.
    EXPECT_EQ(copy->Copy(nullptr), com::kEFail);
    ASSERT_EQ(copy->Copy(session), com::kSOk);
    copy->TrackTot(&count);
    EXPECT_EQ(count, 3);
    copy->Release();
    track->Release();
    session->Release();
}

// The description of the thread's error information, which is taken.
std::string TakeErrorDescription(std::string* source = nullptr) {
    com::IErrorInfo* info = nullptr;
    if (com::GetErrorInfo(0, &info) != com::kSOk || info == nullptr) return "<none>";
    com::BSTR text = nullptr;
    info->GetDescription(&text);
    // The source is read just when the caller asks for it. On the early return above the caller's
    // string is left unchanged.
    if (source != nullptr) {
        com::BSTR from = nullptr;
        info->GetSource(&from);
        *source = TakeText(from);
    }
    info->Release();
    return TakeText(text);
}

// Covers the open session that a new table of contents already holds, the error text of a failed
// request, and the sharing of its medium object.
TEST_F(LayoutClasses, TocSessionsErrorsAndMedium) {
    ICdxTOC* toc = Make<ICdxTOC>(CLSID_CdxTOC, IID_ICdxTOC);
    ASSERT_NE(toc, nullptr);
    ICdxSession* last = nullptr;
    // Session 0 can be fetched although nothing was inserted. It has type 4 and no tracks.
    ASSERT_EQ(toc->GetSession(0, &last), com::kSOk);
    int32_t type = 0, tracks = -1;
    last->get_enType(&type);
    last->TrackTot(&tracks);
    EXPECT_EQ(type, 4);
    EXPECT_EQ(tracks, 0);
    ICdxTrack* none = nullptr;
    EXPECT_EQ(last->GetTrack(0, &none), com::kEFail);
    last->Release();
    int32_t sessions = -1;
    toc->SessionTot(&sessions);
    EXPECT_EQ(sessions, 0); // the trailing open session is not counted

    ICdxSession* missing = nullptr;
    // Just past the open session at 0, so the request fails, nulls the output and leaves error
    // information on the thread.
    EXPECT_EQ(toc->GetSession(1, &missing), com::kEFail);
    EXPECT_EQ(missing, nullptr);
    std::string source;
    // Read directly after the failing call, because a later call could replace or clear the
    // thread's error information.
    EXPECT_EQ(TakeErrorDescription(&source),
              "The session number requested is bigger than the dimension of session array in this TOC");
    EXPECT_EQ(source, "Ilbrane.CdxTOC.1");

    EXPECT_EQ(toc->InsertSession(0, nullptr), com::kEFail);
    EXPECT_EQ(toc->AddSession(nullptr), com::kEFail);
    EXPECT_EQ(toc->RemoveSession(-1), com::kEInvalidArg);
    // Position 1 is past the open session and is refused; the fetch below confirms that session 0
    // is still there.
    EXPECT_EQ(toc->RemoveSession(1), com::kEInvalidArg);
    ICdxSession* session = nullptr;
    ASSERT_EQ(toc->GetSession(0, &session), com::kSOk);
    session->Release();

    // The medium: one object for every get, copied once.
    ICdxMedium* first = nullptr;
    ICdxMedium* second = nullptr;
    ASSERT_EQ(toc->get_pIMedium(&first), com::kSOk);
    ASSERT_EQ(toc->get_pIMedium(&second), com::kSOk);
    // Unlike a track, the table of contents hands out the same medium object on both calls.
    EXPECT_EQ(first, second);
    ICdxMedium* update = NewMedium();
    update->put_lID(7);
    com::VARIANT_BOOL flag = kFalse;
    ASSERT_EQ(toc->UpdateMedium(update, &flag), com::kSOk);
    EXPECT_EQ(flag, kTrue);
    // A null medium is answered with S_OK and a false flag, which replaces the true left by the
    // update before.
    EXPECT_EQ(toc->UpdateMedium(nullptr, &flag), com::kSOk);
    EXPECT_EQ(flag, kFalse);
    update->Release();
    int32_t state = 0;
    first->get_lID(&state);
    // The medium object was made at the first get, so the state 7 from UpdateMedium does not reach
    // it.
    EXPECT_EQ(state, -5); // copied before the update
    EXPECT_EQ(toc->put_pIMedium(nullptr), com::kSOk);
    EXPECT_EQ(toc->FlatLayout(), com::kSOk);
    // Both pointers name one object, but both gets added a reference, so two releases are needed.
    first->Release();
    second->Release();
    toc->Release();
}

// Checks that CD text is stored as a copy of the caller's bytes, and that a copied table of
// contents takes over the text and the session type.
TEST_F(LayoutClasses, TocCdTextAndCopy) {
    ICdxTOC* toc = Make<ICdxTOC>(CLSID_CdxTOC, IID_ICdxTOC);
    ASSERT_NE(toc, nullptr);
    // Four bytes come before the text and five letters follow, nine bytes in total. That is why
    // the text is read back at offset 4.
    uint8_t bytes[] = {0x80, 0x00, 0x00, 0x00, 'A', 'l', 'b', 'u', 'm'};
    com::VARIANT in;
    in.vt = com::kVtI4; // the type is not looked at
    in.byref = bytes;
    com::VARIANT_BOOL flag = kFalse;
    ASSERT_EQ(toc->CDTextSet(in, int32_t(sizeof bytes), &flag), com::kSOk);
    EXPECT_EQ(flag, kTrue);
    com::VARIANT out;
    out.vt = com::kVtEmpty;
    int32_t size = 0;
    ASSERT_EQ(toc->CDTextGet(&out, &size, &flag), com::kSOk);
    EXPECT_EQ(flag, kTrue);
    // CDTextGet fills the address and the size but leaves the variant's type as the caller set it,
    // so the type cannot tell whether there is data.
    EXPECT_EQ(out.vt, com::kVtEmpty);
    ASSERT_EQ(size, int32_t(sizeof bytes));
    // A different address shows that the bytes were copied and the caller's array is not handed
    // back.
    EXPECT_NE(out.byref, static_cast<void*>(bytes));
    EXPECT_EQ(std::string(static_cast<const char*>(out.byref) + 4, 5), "Album");

    ICdxSession* session = Make<ICdxSession>(CLSID_CdxSession, IID_ICdxSession);
    // The type is set before the session is inserted, and TOCType of the copied table of contents
    // later reports this 1.
    session->put_enType(1);
    ASSERT_EQ(toc->InsertSession(0, session), com::kSOk);
    session->Release();
    ICdxTOC* copy = Make<ICdxTOC>(CLSID_CdxTOC, IID_ICdxTOC);
    // The flag is still true from CDTextGet, so the false below must come from the refused copy.
    EXPECT_EQ(copy->Copy(nullptr, &flag), com::kSOk);
    EXPECT_EQ(flag, kFalse);
    ASSERT_EQ(copy->Copy(toc, &flag), com::kSOk);
    EXPECT_EQ(flag, kTrue);
    int32_t type = -1;
    copy->TOCType(&type);
    EXPECT_EQ(type, 1);
    copy->CDTextIsAvailable(&flag);
    EXPECT_EQ(flag, kTrue);
    copy->Release();
    toc->Release();
}

// Checks that the CD-database objects keep separate data, accept null texts, and can be emptied
// and filled again.
TEST_F(LayoutClasses, CddbRecordsOfTheirOwn) {
    ICdxCDDBInfo* info = Make<ICdxCDDBInfo>(CLSID_CdxCDDBInfo, IID_ICdxCDDBInfo);
    // The second object exists to show that a value set in the first does not appear in it.
    ICdxCDDBInfo* other = Make<ICdxCDDBInfo>(CLSID_CdxCDDBInfo, IID_ICdxCDDBInfo);
    ASSERT_NE(info, nullptr);
    com::VARIANT_BOOL flag = kTrue;
    info->put_fLocal(kOne);
    info->get_fLocal(&flag);
    EXPECT_EQ(flag, kFalse);
    info->put_fLocal(kTrue);
    info->get_fLocal(&flag);
    EXPECT_EQ(flag, kTrue);
    other->get_fLocal(&flag);
    EXPECT_EQ(flag, kFalse); // each object has its own record
    // A null string is stored and read back as the empty text.
    info->put_bsURL(nullptr);
    com::BSTR text = nullptr;
    info->get_bsURL(&text);
    EXPECT_EQ(TakeText(text), "");
    Text proxy("proxy.example:8080");
    info->put_bsProxyServer(proxy.get());
    info->get_bsProxyServer(&text);
    EXPECT_EQ(TakeText(text), "proxy.example:8080");
    other->Release();
    info->Release();

    ICdxCDDBEntry* entry = Make<ICdxCDDBEntry>(CLSID_CdxCDDBEntry, IID_ICdxCDDBEntry);
    // A new entry counts as empty. One text is enough to change that, and Empty brings the state
    // back.
    entry->IsEmpty(&flag);
    EXPECT_EQ(flag, kTrue);
    Text title("Title");
    entry->put_bsTitleDisc(title.get());
    entry->IsEmpty(&flag);
    EXPECT_EQ(flag, kFalse);
    entry->Empty();
    entry->IsEmpty(&flag);
    EXPECT_EQ(flag, kTrue);
    // A text longer than 255 characters comes back whole.
    const std::string longTitle(1000, 't');
    Text longText(longTitle);
    entry->put_bsTitleDisc(longText.get());
    com::BSTR back = nullptr;
    entry->get_bsTitleDisc(&back);
    EXPECT_EQ(TakeText(back), longTitle);
    entry->Release();
}

// Checks that the album's numbers and texts land in fields of their own and that fields left unset
// read as 0 or empty.
TEST_F(LayoutClasses, TextAlbumHoldsItsOwnRecord) {
    ICdxTextAlbum* album = Make<ICdxTextAlbum>(CLSID_CdxTextAlbum, IID_ICdxTextAlbum);
    ASSERT_NE(album, nullptr);
    album->put_lGenre(7);
    album->put_lLanguage(9);
    Text title("Title"), info4("Last");
    album->put_bsTitle(title.get());
    album->put_bsInfo4(info4.get());
    uint32_t value = 0;
    album->get_lGenre(&value);
    EXPECT_EQ(value, 7u);
    album->get_lLanguage(&value);
    EXPECT_EQ(value, 9u);
    // Nothing wrote this number, so 0 replaces the 9 left in the variable by the language check.
    album->get_lText(&value);
    EXPECT_EQ(value, 0u);
    com::BSTR text = nullptr;
    album->get_bsTitle(&text);
    EXPECT_EQ(TakeText(text), "Title");
    album->get_bsInfo4(&text);
    EXPECT_EQ(TakeText(text), "Last");
    // Info3 was not set and must stay empty although its neighbour Info4 holds "Last".
    album->get_bsInfo3(&text);
    EXPECT_EQ(TakeText(text), "");
    album->Release();
}

// Before a successful Initialize, the calls Open, Read and Close all return S_OK and report the
// failure through the flag alone.
TEST_F(LayoutClasses, ReaderImportWithoutImportAnswersFalse) {
    ICdxReaderImport* import = Make<ICdxReaderImport>(CLSID_CdxReaderImport, IID_ICdxReaderImport);
    ASSERT_NE(import, nullptr);
    com::VARIANT a, b, c;
    com::VARIANT_BOOL flag = kTrue;
    EXPECT_EQ(import->Open(&a, &b, &c, &flag), com::kSOk);
    EXPECT_EQ(flag, kFalse);
    // The flag goes back to true before the next call; otherwise the false left by the previous
    // one would hide a call that writes nothing.
    flag = kTrue;
    EXPECT_EQ(import->Read(&a, b, 1, &flag), com::kSOk);
    EXPECT_EQ(flag, kFalse);
    flag = kTrue;
    EXPECT_EQ(import->Close(&flag), com::kSOk);
    EXPECT_EQ(flag, kFalse);
    ICdxTOC* toc = Make<ICdxTOC>(CLSID_CdxTOC, IID_ICdxTOC);
    flag = kTrue;
    // A table of contents alone is not enough: without a reader and a log, Initialize answers
    // false.
    EXPECT_EQ(import->Initialize(nullptr, toc, 0, 0, nullptr, &flag), com::kSOk);
    EXPECT_EQ(flag, kFalse);
    toc->Release();
    import->Release();
}

} // namespace
} // namespace recording
