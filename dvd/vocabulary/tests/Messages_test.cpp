// Tests of the message groups against the documented records (tests/data/messages.tsv) and of the finder
// tables.
#include <atomic>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/diagnostics/TesmarMessage.h"
#include "dvd/vocabulary/BuildStatusMessages.h"
#include "dvd/vocabulary/ImageBuilderMessages.h"
#include "dvd/vocabulary/MenuCompilerMessages.h"
#include "dvd/vocabulary/MessageFileTables.h"
#include "dvd/vocabulary/MessageGroups.h"

namespace {

// One line of the table, in column order. The text is held without its surrounding quotes.
struct MessageRow {
    std::string unit, group, domain;
    int32_t code;
    std::string text;
};

std::vector<MessageRow> ReadRows() {
    std::ifstream in(std::string(CORVANE_SOURCE_DIR) + "/dvd/vocabulary/tests/data/messages.tsv");
    // An ASSERT can't be used here, since it returns without a value and this function returns
    // rows. A missing file therefore yields an empty list, and the caller's check of the row count
    // ends the test.
    EXPECT_TRUE(in.good()) << "messages.tsv not found";
    std::vector<MessageRow> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f;
        std::size_t start = 0;
        // Cuts the first four tab-separated columns: unit, group, domain and code. Each row must
        // have all four tabs. Whatever follows the fourth belongs to the text, even if it contains
        // a tab itself.
        for (int i = 0; i < 4; ++i) {
            const std::size_t tab = line.find('\t', start);
            f.push_back(line.substr(start, tab - start));
            start = tab + 1;
        }
        const std::string quoted = line.substr(start);
        // Drops the first and last character, the quotes: "MPEG" with quotes has 6 characters and
        // leaves 4. The quotes let the table hold texts that are empty or end in a space, such as
        // "Writing file: ". Nothing is unescaped.
        rows.push_back({f[0], f[1], f[2], std::stoi(f[3]), quoted.substr(1, quoted.size() - 2)});
    }
    return rows;
}

// Writes the code's four bytes as characters, highest byte first: 0x544D6572 gives 54, 4D, 65, 72,
// which is "TMer".
std::string DomainText(uint32_t d) {
    return {char(d >> 24), char(d >> 16), char(d >> 8), char(d)};
}

TEST(MessageGroups, EveryRecordMatchesTheDocumentedRowsByteForByte) {
    const std::vector<MessageRow> rows = ReadRows();
    ASSERT_EQ(rows.size(), 464u);
    // Runs on across all groups without a reset, so the table must list its rows in the same order
    // as the groups and the records within them.
    std::size_t i = 0;
    for (const MessageGroupEntry* g = AllMessageGroupsBegin(); g != AllMessageGroupsEnd(); ++g) {
        for (const TesmarMessage& m : *g) {
            // Stops before reading past the table when the groups hold more records than it has
            // rows. The check after the loops catches the opposite case, rows left over.
            ASSERT_LT(i, rows.size());
            const MessageRow& r = rows[i++];
            SCOPED_TRACE(r.unit + "/" + r.group + " " + std::to_string(r.code));
            EXPECT_EQ(g->unit, r.unit);
            EXPECT_EQ(g->name, r.group);
            EXPECT_EQ(DomainText(m.GetDomain()), r.domain);
            EXPECT_EQ(m.GetCode(), r.code);
            EXPECT_EQ(std::string(m.GetDefaultText()), r.text);
        }
    }
    EXPECT_EQ(i, rows.size());
}

// Returns the record with this code at position nth, counting from 0, or null. The count goes down
// just when the code matches, because && skips its right side otherwise: with nth 1 the first
// match lowers it to 0 and the second is returned.
const TesmarMessage* Find(const char* group, int32_t code, int nth = 0) {
    for (const MessageGroupEntry* g = AllMessageGroupsBegin(); g != AllMessageGroupsEnd(); ++g)
        if (std::string(g->name) == group)
            for (const TesmarMessage& m : *g)
                if (m.GetCode() == code && nth-- == 0) return &m;
    return nullptr;
}

TEST(MessageGroups, OddTextsAndDuplicatesAreKept) {
    struct Case {
        const char* group;
        int32_t code;
        int nth;
        const char* text;
    };
    const Case cases[] = {
        {"kProjectErrors", -45010, 0, "Can't create session file diretory in desired location"},
        {"kMenuCompilerMessages", -46001, 0, "Invalid Button Nubmering"},
        {"kComplianceMessages", -26560, 0, "MPEG2 video bitrate must not excced 9,800,000 bps"},
        {"kImagerProgressMessages", -1037, 0, "Writing file: "},
        {"kImportProgressPrefixes", -45182, 0, "Importing video: "},
        {"kStreamSessionMessages", -19907, 0, ""},
        {"kMediaKindNames", -45102, 0, "Quicktime"},
        {"kMediaKindNames", -45124, 0, "Quicktime"},
        {"kMediaKindNames", -45103, 0, "MPEG"},
        {"kMediaKindNames", -45125, 0, "MPEG"},
        {"kSurfaceMessages", -55001, 0, "Unimplemented Functionality in TesmarSurfaces"},
        {"kSvcdFormatterMessages", -19012, 0, "User cancel"},
        {"kSvcdFormatterMessages", -19024, 0, "Internal Software Error"},
        {"kDecoderErrors", -47008, 0, "Compressed streams are not supported."},
        {"kDecoderErrors", -47009, 0, "The source file for this stream is missing."},
    };
    for (const Case& c : cases) {
        const TesmarMessage* m = Find(c.group, c.code, c.nth);
        // The record is dereferenced on the next line, so a missing one has to end the test here.
        ASSERT_NE(m, nullptr) << c.group << " " << c.code;
        EXPECT_STREQ(m->GetDefaultText(), c.text) << c.code;
    }
    // Find with nth 0 would stop at the first match, so duplicates are counted separately; each
    // comparison adds 1 or 0.
    int surfaceCount = 0;
    for (const TesmarMessage& m : MenuCompilerMessages::kSurfaceMessages)
        surfaceCount += m.GetCode() == -55001;
    EXPECT_EQ(surfaceCount, 3);
    EXPECT_EQ(MenuCompilerMessages::kSurfaceMessages[0].GetDomain(), 0x544D6572u);
    // Found by a piece of its text rather than by code. The piece includes the two spaces after
    // the full stop, so tidying the text to one space would fail the test.
    const TesmarMessage* upsideDown = nullptr;
    for (const TesmarMessage& m : ImageBuilderMessages::kRecorderMessages)
        if (std::string(m.GetDefaultText()).find("upside down.  Please") != std::string::npos)
            upsideDown = &m;
    EXPECT_NE(upsideDown, nullptr);
}

TEST(MessageGroups, RecorderCodesComeFromTheBase) {
    EXPECT_EQ(ImageBuilderMessages::kRecorderBaseCode, -27200);
    // The record's code is the base minus its number: -27200 - 24 = -27224.
    const TesmarMessage* erase = Find("kRecorderMessages", -27200 - 24);
    ASSERT_NE(erase, nullptr);
    EXPECT_STREQ(erase->GetDefaultText(), "Cannot erase disk");
    EXPECT_EQ(erase->GetDomain(), 0x44566572u);
}

TEST(MessageGroups, RaisingARecordCarriesDomainCodeAndText) {
    try {
        ThrowTesmarMessage(MenuCompilerMessages::kSurfaceMessages[1]);
        // Reached only if the call returns normally, which would mean that nothing was thrown.
        FAIL();
    } catch (const KV_X& e) {
        EXPECT_EQ(e.GetDomain(), 0x544D6572u);
        EXPECT_EQ(e.GetError(), -55001);
        EXPECT_STREQ(e.what(), "Unimplemented Functionality in TesmarSurfaces");
    }
}

TEST(BuildStatus, PhaseNIsHighLevelCodeMinus800MinusN) {
    // Phase 10 gives -800 - 10 = -810.
    const TesmarMessage vobu = BuildStatusMessages::BuildPhaseMessage(10);
    EXPECT_EQ(vobu.GetCode(), -810);
    EXPECT_EQ(vobu.GetDomain(), 0x484C6572u);
    EXPECT_STREQ(vobu.GetDefaultText(), "Planning project: VOBU");
    // 19 is the highest phase accepted; 20 and -1 lie just outside the range and must throw
    // instead of giving a record.
    EXPECT_STREQ(BuildStatusMessages::BuildPhaseMessage(19).GetDefaultText(), "Build terminated in error.");
    EXPECT_THROW(BuildStatusMessages::BuildPhaseMessage(20), KV_X);
    EXPECT_THROW(BuildStatusMessages::BuildPhaseMessage(-1), KV_X);
}

TEST(MessageFiles, DomainRecordsInOrderWithSharedList) {
    using namespace MessageFileTables;
    const char* order[] = {"HLer", "FoAt", "OSer", "KVer", "TMer", "MFer", "DVer"};
    // The expected list has seven names and is indexed up to kDomainFilesCount, so a domain added
    // to the table needs an entry here too.
    for (int i = 0; i < kDomainFilesCount; ++i) EXPECT_EQ(DomainText(kDomainFiles[i].domain), order[i]);
    // Compares the pointers: both domains must use the very same list, not two lists with equal
    // contents.
    EXPECT_EQ(FindDomainFiles(FourCharCode("MFer"))->files, FindDomainFiles(FourCharCode("TMer"))->files);
    std::vector<std::string> dvd;
    // The list has no count; a null pointer marks its end.
    for (const std::string* const* f = FindDomainFiles(FourCharCode("DVer"))->files; *f; ++f)
        dvd.push_back(**f);
    EXPECT_EQ(dvd,
              (std::vector<std::string>{"DVDErrMessages.txt", "TesmarErrMessages.txt", "OSErrMessages.txt",
                                        "SCSIErrMessages.txt", "MOFSErrMessages.txt"}));
    EXPECT_EQ(FindDomainFiles(FourCharCode("EDer")), nullptr);
}

TEST(MessageFiles, LanguagesZeroToTwelveOnly) {
    using namespace MessageFileTables;
    EXPECT_TRUE(SelectLanguage(12));
    EXPECT_EQ(CurrentLanguage(), "Thai");
    // A refused index must leave the selection as it was, which is why "Thai" is checked again
    // after both refusals.
    EXPECT_FALSE(SelectLanguage(13));
    EXPECT_FALSE(SelectLanguage(-1));
    EXPECT_EQ(CurrentLanguage(), "Thai");
    // The selection is shared state that outlasts a single call, so this also decides which
    // language stays selected after the test.
    EXPECT_TRUE(SelectLanguage(0));
    EXPECT_EQ(CurrentLanguage(), "SimpleChinese");
}

// One thread switches the language while others read it: every read is one whole folder name.
// (ThreadSanitizer checks that reading and replacing the text never race.)
TEST(MessageFiles, LanguageIsReadWhileAnotherThreadSelectsOne) {
    using namespace MessageFileTables;
    // Sets a known language first, so a reader that starts before the first switch already finds a
    // listed name.
    ASSERT_TRUE(SelectLanguage(2));
    // Filled before the threads start and not changed afterwards, so the readers can search it at
    // the same time without a lock.
    std::set<std::string> names;
    for (const LanguageFolder& language : kLanguages) names.insert(*language.folder);
    constexpr int kRounds = 2000;
    constexpr int kReaders = 2;
    std::atomic<int> readersRunning{0};
    // Readers just count unexpected names here; the check itself runs on the main thread once they
    // have ended.
    std::atomic<int> strange{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < kReaders; ++t) {
        // The lambda captures by reference, so the set and both counters must outlive the threads.
        // The joins below make sure of that.
        readers.emplace_back([&] {
            ++readersRunning;
            for (int i = 0; i < kRounds; ++i)
                if (names.count(CurrentLanguage()) == 0) ++strange;
        });
    }
    // Selecting starts once the readers run, so that both go on at the same time.
    while (readersRunning < kReaders) std::this_thread::yield();
    // Goes through all languages in turn, from index 0 up to the last and round again. The result
    // is dropped because the remainder is always a valid index.
    for (int round = 0; round < kRounds; ++round) (void)SelectLanguage(round % kLanguageCount);
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(strange, 0);
    EXPECT_EQ(CurrentLanguage(), "Dutch"); // the last selection: 1999 mod 13 = 10
}

TEST(MessageFiles, FinderTexts) {
    using namespace MessageFileTables;
    // The two spaces at the end belong to the text and must be kept.
    EXPECT_STREQ(kErrorIntro.GetDefaultText(), "Could not complete the last command because:  ");
    EXPECT_EQ(kErrorIntro.GetCode(), -900);
    EXPECT_STREQ(kOtherCauses.GetDefaultText(), "possible other causes are ");
    EXPECT_EQ(kOtherCauses.GetCode(), -901);
    EXPECT_EQ(kUnknownError, "Unknown error");
}

} // namespace
