// Tests of the other start-up objects: message records, enumeration tables, name records and
// prototype slots, keys made from globals, and lock-free reading from several threads.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/diagnostics/TesmarMessage.h"
#include "dvd/vocabulary/EntryPointKeys.h"
#include "dvd/vocabulary/ProgramChainKeys.h"
#include "dvd/vocabulary/ProjectRootKeys.h"
#include "dvd/vocabulary/RegisterBitFieldKeys.h"
#include "dvd/vocabulary/SessionFileKeys.h"
#include "dvd/vocabulary/TrackKeys.h"
#include "dvd/vocabulary/VideoEncoderRecordKeys.h"
#include "dvd/vocabulary/tests/VocabularyTestSupport.h"

namespace {

using namespace vocabtest;

// Globals declared before the keys that read them, as a unit of the vocabulary declares them:
// the keys see the values the globals hold when the keys are made.
const int32_t kGlobalCount = 19;
const std::string kGlobalText = "VideoParams";
const std::string kReferencedText = std::string("ab\0cd", 5);
const AVTreeKey kCountFromGlobal = AVTreeKey::MakeIntFromGlobal("count", kGlobalCount);
const AVTreeKey kTextFromGlobal = AVTreeKey::MakeStringFromGlobal("text", kGlobalText);
const AVTreeKey kTextByReference = AVTreeKey::MakeStringRef("reference", kReferencedText, 3);

TEST(StartUp, KeysMadeFromGlobalsSeeTheGlobalsValues) {
    EXPECT_EQ(kCountFromGlobal.GetDefault<int32_t>(), 19);
    EXPECT_EQ(kCountFromGlobal.GetSlotIndex(), -1);
    EXPECT_EQ(kCountFromGlobal.GetFlags(), 0);
    EXPECT_EQ(kTextFromGlobal.GetDefault<std::string>(), "VideoParams");
    EXPECT_EQ(kTextFromGlobal.GetSlotIndex(), -1);
    EXPECT_EQ(kTextByReference.GetDefault<std::string>(), std::string("ab\0cd", 5));
    EXPECT_EQ(kTextByReference.GetSlotIndex(), 3);
    EXPECT_EQ(kTextByReference.GetFlags(), 0);
}

// Message records: code, domain and default text as documented, raised as the engine exception.
TEST(Records, MessagesCarryTheirCodeDomainAndText) {
    struct Expected {
        const TesmarMessage* record;
        int32_t code;
        const char* text;
    };
    const Expected expected[] = {
        {&TalquorMacros::kUnknownError, -48000, "Talquor Macros Uknown Error"},
        {&TalquorMacros::kNotEditableTextItem, -48001,
         "This Menu Item is not a valid Talquor editable Text Item"},
        {&TalquorMacros::kInvalidLinkMovie, -48002, "Can not link button to an invalid movie"},
        {&TalquorMacros::kNoMovieToDelete, -48003, "Could not find a valid movie to delete"},
        {&TalquorMacros::kNotProjectFile, -48004, "This is not a valid Talquor project file"},
        {&TalquorMacros::kSlideshowNotCreated, -48005, "Could not create slideshow"},
        {&DravelCore::kIllegalGPRMIndex, -54000, "Illegal GPRM Index"},
    };
    for (const Expected& e : expected) {
        EXPECT_EQ(e.record->GetCode(), e.code);
        EXPECT_EQ(e.record->GetDomain(), 0x44566572u) << e.code; // 'DVer'
        ASSERT_NE(e.record->GetDefaultText(), nullptr);
        EXPECT_STREQ(e.record->GetDefaultText(), e.text);
        bool raisedIt = false;
        try {
            ThrowTesmarMessage(*e.record);
        } catch (const KV_X& raised) {
            raisedIt = true;
            EXPECT_EQ(raised.GetDomain(), 0x44566572u);
            EXPECT_EQ(raised.GetError(), e.code);
            EXPECT_STREQ(raised.what(), e.text);
        }
        EXPECT_TRUE(raisedIt) << e.code;
    }
}

// The enumerations stored as text, as documented (text, code).
TEST(Records, EnumerationTablesMatchTheirDocumentedRows) {
    auto rows = [](const auto& table) {
        std::string text;
        for (const EnumText& row : table)
            text += std::string(row.text) + "=" + std::to_string(row.code) + ";";
        return text;
    };
    EXPECT_EQ(rows(DravelCore::TrackKeys::kDecodeTypeTexts), "PANSCAN=0;WIDE=1;LETTERBOX=2;NONE=3;");
    EXPECT_EQ(rows(DravelCore::TrackKeys::kTrackTypeTexts),
              "NONE=0;VIDEO=1;AUDIO=2;SUBPICTURE=3;HILITE=4;BITRATE=5;TIMELINEVIDEO=6;TIMELINEAUDIO=7;");
    EXPECT_EQ(rows(DravelCore::EntryPointKeys::kBPointTypeTexts), "PGENTRY=2;JUMPPT=3;");
    EXPECT_EQ(rows(DravelCore::PGCKeys::kDomainTexts), "FP=1;VMGM=2;VTSM=3;VTS=4;AMGM=6;AG=7;");
    EXPECT_EQ(DravelCore::PGCKeys::kOtherDomainCode, 5);
    // The default of "decodeType" is a text of its table ("NONE", code 3); the empty default of
    // "trackType" and "domain" is none.
    EXPECT_EQ(DravelCore::TrackKeys::decodeType.GetDefault<std::string>(),
              DravelCore::TrackKeys::kDecodeTypeTexts[3].text);
    EXPECT_EQ(DravelCore::TrackKeys::trackType.GetDefault<std::string>(), "");
    EXPECT_EQ(DravelCore::PGCKeys::domain.GetDefault<std::string>(), "");
}

TEST(Records, NameRecordsHoldCopiesOfTheirTextsAndNoPrototype) {
    const NameRecord* records[] = {&DravelCore::DRKeys::PGCElement,
                                   &DravelCore::DRKeys::sessionFilesElement,
                                   &DravelCore::DRKeys::VTSElement,
                                   &Stream::SessionFileKeys::StreamFileArrayElement,
                                   &Stream::MPVEPARAMKeys::MPVSTATIC_ARRAYElement,
                                   &DravelCore::SegmentKeys::buttonsElement,
                                   &Stream::SessionFileKeys::kNodeName,
                                   &Stream::uniqueCountsKeys::kNodeName};
    const char* texts[] = {"pgc", "sf", "vts", "S", "me", "btn", "SessionFile", "uniqueCounts"};
    for (std::size_t i = 0; i < std::size(records); ++i) {
        EXPECT_EQ(records[i]->Text(), texts[i]);
        EXPECT_STREQ(records[i]->c_str(), texts[i]);
        EXPECT_EQ(records[i]->GetPrototype(), nullptr);
    }
}

// Stand-in editors: the slot only stores and deletes them, through the deleter given with each.
struct FakeEditor {
    int* deletions;
};
void DeleteFake(EditorBase* editor) noexcept {
    auto* fake = reinterpret_cast<FakeEditor*>(editor);
    ++*fake->deletions;
    delete fake;
}
EditorBase* NewFake(int* deletions) {
    return reinterpret_cast<EditorBase*>(new FakeEditor{deletions});
}

TEST(Records, APrototypeSlotOwnsItsEditor) {
    int first = 0;
    int second = 0;
    {
        PrototypeSlot slot;
        EXPECT_EQ(slot.Get(), nullptr);
        EditorBase* editor = NewFake(&first);
        slot.Reset(editor, DeleteFake);
        EXPECT_EQ(slot.Get(), editor);
        slot.Reset(editor, DeleteFake); // the same editor again: kept, not deleted
        EXPECT_EQ(first, 0);
        slot.Reset(NewFake(&second), DeleteFake); // a replacement deletes the earlier one
        EXPECT_EQ(first, 1);
        EXPECT_EQ(second, 0);
    } // unload deletes the one held
    EXPECT_EQ(second, 1);

    int third = 0;
    {
        NameRecord record("pgc");
        record.Prototype().Reset(NewFake(&third), DeleteFake);
        EXPECT_NE(record.GetPrototype(), nullptr);
    }
    EXPECT_EQ(third, 1);

    int emptied = 0;
    PrototypeSlot slot;
    slot.Reset(NewFake(&emptied), DeleteFake);
    slot.Reset();
    EXPECT_EQ(emptied, 1);
    EXPECT_EQ(slot.Get(), nullptr);
}

// After start-up every read is lock-free: several threads read names, defaults and tables and
// read keys on nodes of their own, bound and unbound.
TEST(Concurrency, SeveralThreadsReadTheVocabularyAtOnce) {
    constexpr int kThreads = 4;
    std::vector<std::thread> threads;
    std::vector<std::size_t> sums(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &sums] {
            std::size_t sum = 0;
            for (const KeyGroupEntry& entry : AllGroups()) {
                const KeyGroup& group = *entry.group;
                NodePtr named = NewTree(group.nodeName->Text());
                NodePtr bound = NewTree(group.nodeName->Text());
                bound.AsTree()->SetStatic(group.begin(), group.end(), 0);
                sum += group.nodeName->Text().size() + (group.prototype->Get() == nullptr ? 1 : 0);
                for (const AVTreeKey* key : group) {
                    const NameAtom name = key->GetName();
                    sum += name.Text().size() + static_cast<std::size_t>(key->GetSlotIndex());
                    if (!IsScalar(*key)) continue;
                    const Value def = DefaultOf(*key);
                    sum += Read(*key, *named, def) == def ? 1 : 0;
                    sum += Read(*key, *bound, def) == def ? 1 : 0;
                }
                for (const ElementRecord* e = group.firstElement; e != group.lastElement; ++e) {
                    sum += e->name->Text().size();
                }
            }
            sums[static_cast<std::size_t>(t)] = sum;
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 1; t < kThreads; ++t) EXPECT_EQ(sums[static_cast<std::size_t>(t)], sums[0]);
    EXPECT_GT(sums[0], 0u);
}

} // namespace
