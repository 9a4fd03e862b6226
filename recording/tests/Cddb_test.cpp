// Tests of the device manager's CD-database members: the settings record CDDBInit fills, the entry
// CDDBQuery finds for a table of contents by its disc id, and the answers without a manager, a
// source, a table of contents or a match.
#include "recording/DiscInterfaces.h"
#include "recording/tests/RecordingTestSupport.h"

#include <string>

namespace recording_test {
namespace {

class CddbTest : public ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        manager_ = Make<ICdxDeviceMgr>(CLSID_CdxDeviceMgr, IID_ICdxDeviceMgr);
    }
    void TearDown() override {
        qorvel::SetCddbDatabase({});
        manager_->Close();
        manager_->Release();
        ModuleTest::TearDown();
    }
    void Initialize() {
        com::VARIANT_BOOL ready = com::kVariantFalse;
        ASSERT_EQ(manager_->Initialize(nullptr, com::kVariantFalse, &ready), com::kSOk);
        ASSERT_EQ(ready, com::kVariantTrue);
    }
    // A TOC object of one session holding tracks of (first block, blocks).
    ICdxTOC* MakeToc(std::initializer_list<std::pair<int32_t, int32_t>> tracks) {
        ICdxTOC* toc = Make<ICdxTOC>(CLSID_CdxTOC, IID_ICdxTOC);
        qorvel::CCdxSession session;
        for (const auto& [address, size] : tracks) {
            qorvel::CCdxTrack track;
            track.address = address;
            track.size = size;
            session.tracks.push_back(track);
        }
        recording::LibraryTocOf(toc)->sessions = {session};
        return toc;
    }

    ICdxDeviceMgr* manager_ = nullptr;
};

// Three tracks at blocks 0, 15000, 35000 and a lead-out at 45000: start seconds 2, 202, 468 (digit
// sums 2 + 4 + 18 = 24 = 0x18), 602 - 2 = 600 (0x258) seconds, 3 tracks.
constexpr const char* kThreeTrackDiscId = "18025803";

qorvel::CCdxCDDBEntry Record(const char* category, const char* id, const char* title, const char* author) {
    qorvel::CCdxCDDBEntry entry;
    entry.category = category;
    entry.idDisc = id;
    entry.titleDisc = title;
    entry.authorDisc = author;
    return entry;
}

TEST_F(CddbTest, DiscIdOfALayout) {
    ICdxTOC* toc = MakeToc({{0, 15000}, {15000, 20000}, {35000, 10000}});
    EXPECT_EQ(qorvel::CddbDiscId(*recording::LibraryTocOf(toc)), 0x18025803u);
    toc->Release();
    EXPECT_EQ(qorvel::CddbDiscId(qorvel::CCdxTOC()), 0u);
}

TEST_F(CddbTest, InitFillsTheSettingsAndQueryTheFirstMatchingEntry) {
    ICdxCDDBInfo* info = reinterpret_cast<ICdxCDDBInfo*>(uintptr_t{1});
    EXPECT_EQ(manager_->CDDBInit(nullptr, &info), com::kEFail); // no manager yet
    EXPECT_EQ(info, nullptr);
    Initialize();
    ASSERT_EQ(manager_->CDDBInit(nullptr, &info), com::kSOk); // no source set up: no settings
    EXPECT_EQ(info, nullptr);

    qorvel::CddbDatabase database;
    database.settings.useLocal = 1;
    database.settings.local = "/music/cddb";
    database.settings.url = "cddb.example.org";
    database.settings.proxyServer = "proxy:8080";
    database.records = {Record("misc", "00000001", "Other", "Someone"),
                        Record("rock", kThreeTrackDiscId, "First Album", "The Band"),
                        Record("blues", kThreeTrackDiscId, "Second Answer", "Another Band")};
    qorvel::SetCddbDatabase(database);
    ASSERT_EQ(manager_->CDDBInit(nullptr, &info), com::kSOk);
    ASSERT_NE(info, nullptr);
    com::VARIANT_BOOL flag = com::kVariantTrue;
    ASSERT_EQ(info->get_fURL(&flag), com::kSOk);
    EXPECT_EQ(flag, com::kVariantFalse);
    ASSERT_EQ(info->get_fLocal(&flag), com::kSOk);
    EXPECT_EQ(flag, com::kVariantTrue);
    com::BSTR text = nullptr;
    ASSERT_EQ(info->get_bsLocal(&text), com::kSOk);
    EXPECT_EQ(TakeText(text), "/music/cddb");
    ASSERT_EQ(info->get_bsProxyServer(&text), com::kSOk);
    EXPECT_EQ(TakeText(text), "proxy:8080");

    ICdxTOC* toc = MakeToc({{0, 15000}, {15000, 20000}, {35000, 10000}});
    ICdxCDDBEntry* entry = nullptr;
    ASSERT_EQ(manager_->CDDBQuery(toc, com::kVariantFalse, &entry), com::kSOk);
    ASSERT_NE(entry, nullptr);
    struct TextRow {
        com::HRESULT (ICdxCDDBEntry::*get)(com::BSTR*);
        const char* expected;
    };
    const TextRow rows[] = {{&ICdxCDDBEntry::get_bsCategory, "rock"},
                            {&ICdxCDDBEntry::get_bsIDDisc, kThreeTrackDiscId},
                            {&ICdxCDDBEntry::get_bsTitleDisc, "First Album"},
                            {&ICdxCDDBEntry::get_bsAuthorDisc, "The Band"}};
    for (const TextRow& row : rows) {
        ASSERT_EQ((entry->*row.get)(&text), com::kSOk);
        EXPECT_EQ(TakeText(text), row.expected);
    }
    flag = com::kVariantTrue;
    ASSERT_EQ(entry->IsEmpty(&flag), com::kSOk);
    EXPECT_EQ(flag, com::kVariantFalse);

    // A second answer is an object of its own.
    ICdxCDDBEntry* again = nullptr;
    ASSERT_EQ(manager_->CDDBQuery(toc, com::kVariantTrue, &again), com::kSOk);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, entry);
    com::BSTR changed = Text("Changed");
    ASSERT_EQ(again->put_bsTitleDisc(changed), com::kSOk);
    com::SysFreeString(changed);
    ASSERT_EQ(entry->get_bsTitleDisc(&text), com::kSOk);
    EXPECT_EQ(TakeText(text), "First Album");
    again->Release();
    entry->Release();
    info->Release();

    // No match, no table of contents, a trackless one, and after CDDBDeinit: S_OK and null.
    ICdxTOC* other = MakeToc({{0, 1000}});
    ICdxTOC* empty = Make<ICdxTOC>(CLSID_CdxTOC, IID_ICdxTOC);
    for (ICdxTOC* asked : {other, static_cast<ICdxTOC*>(nullptr), empty}) {
        entry = reinterpret_cast<ICdxCDDBEntry*>(uintptr_t{1});
        EXPECT_EQ(manager_->CDDBQuery(asked, com::kVariantFalse, &entry), com::kSOk);
        EXPECT_EQ(entry, nullptr);
    }
    ASSERT_EQ(manager_->CDDBDeinit(), com::kSOk);
    entry = reinterpret_cast<ICdxCDDBEntry*>(uintptr_t{1});
    EXPECT_EQ(manager_->CDDBQuery(toc, com::kVariantFalse, &entry), com::kSOk);
    EXPECT_EQ(entry, nullptr);
    empty->Release();
    other->Release();
    toc->Release();
}

} // namespace
} // namespace recording_test
