// The title envelope over the fake environment: the written bytes against a golden envelope typed from
// the format, sizes and refusals of the writer, xmllint reading what is written, the reader's round
// trip, byte orders, version rule, element search and value readers, the host's handle, and the bad
// envelopes a project may hold, each a named fixture.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "title/entry/EntryStartUp.h"
#include "title/entry/TitleCaches.h"
#include "title/entry/TitleEnvelope.h"
#include "title/entry/TitleImplementation.h"
#include "title/entry/tests/EntryTesting.h"
#include "title/entry/tests/FakeEnvironment.h"

namespace entry_tests {
namespace {

namespace fs = std::filesystem;

// Units are written low byte first by hand, so the bytes come out little-endian whatever the
// host's own order: `<` (0x003C) becomes 3C 00. With `mark` the bytes FF FE go in front. Tests
// that give a bare span to the searches or value readers pass false, because the offsets they
// check count from the first unit.
std::vector<uint8_t> Utf16(const std::u16string& text, bool mark = true) {
    std::vector<uint8_t> bytes;
    if (mark) bytes = {0xFF, 0xFE};
    for (const char16_t unit : text) {
        bytes.push_back(uint8_t(unit & 0xFF));
        bytes.push_back(uint8_t(unit >> 8));
    }
    return bytes;
}

// A file that cannot be opened gives an empty vector rather than an error, so a test that compares
// against the result has to check first that it holds something.
std::vector<uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads the file anew on each call, so a test may cut or swap the bytes it gets without affecting
// another test.
std::vector<uint8_t> Golden() {
    return ReadFile(fs::path(CORVANE_SOURCE_DIR) / "title/entry/tests/data/envelope-fake-layout.xml");
}

// The envelope text around the fake layout with the given motion elements (between the
// Motion_Settings tags) and version element.
std::vector<uint8_t> Envelope(const std::u16string& version, const std::u16string& motion,
                              const std::u16string& layout = kFakeLayoutXml) {
    // The motion text goes in as it is, unescaped and unchecked, so a caller can also close the
    // Motion_Settings element inside it and open a second one. The result starts with the byte
    // order mark.
    return Utf16(u"<?xml version=\"1.0\" encoding=\"UTF-16\" ?><Corvane_Root><Corvane_Title>" + version +
                 u"<Motion_Settings>" + motion + u"</Motion_Settings></Corvane_Title>" + layout +
                 u"</Corvane_Root>");
}

// A complete set of the seven settings, for envelopes whose refusal must come from something other
// than a missing setting.
const std::u16string kAllSeven =
    u"<Play_Forward>false</Play_Forward><Start_on_Screen>true</Start_on_Screen>"
    u"<Pre_Roll>1</Pre_Roll><Ease_In>5</Ease_In><End_off_Screen>false</End_off_Screen>"
    u"<Post_Roll>2</Post_Roll><Ease_Out>9</Ease_Out>";

// Gives each test a reset fake environment and new caches, so counts such as `imports` and the
// cache's `Count()` start from nothing. It owns the titles that tests hand to `Keep`, and offers
// the helpers that read an envelope through a host handle or pass a written one to xmllint.
class TitleEnvelope : public ::testing::Test {
protected:
    void SetUp() override {
        ResetFake();
        // A fatal failure here makes gtest skip the test body, so no test runs without its caches.
        // TearDown still runs.
        ASSERT_TRUE(CG::CreateCaches());
    }
    void TearDown() override {
        // The titles are released while the caches still exist; the caches go last.
        for (CG::Title* title : made_) title->Release();
        CG::FreeCaches();
    }
    // Takes over one reference, which TearDown releases, so call it once for each reference
    // received; keeping the same one twice would release it twice. Null passes through unrecorded,
    // which lets the answer of a failed read be wrapped directly.
    CG::Title* Keep(CG::Title* title) {
        if (title != nullptr) made_.push_back(title);
        return title;
    }
    // These values must agree with envelope-fake-layout.xml, since the written bytes are compared
    // with that file: a change here needs the same change there. They include a negative roll and
    // the largest int32_t, so that the sign and all ten digits have to survive the writing.
    CG::Title* GoldenTitle() {
        CG::Title* title = nullptr;
        EXPECT_EQ(CG_CreateEmptyTitle(&title, 1, 720, 480, 1.0), 0);
        CG::MotionSettings motion;
        motion.Play_Forward = 0;
        motion.Start_on_Screen = 1;
        motion.Pre_Roll = 12;
        motion.Ease_In = 3;
        motion.Post_Roll = -4;
        motion.Ease_Out = 2147483647;
        title->SetMotionSettings(&motion);
        return Keep(title);
    }
    // Reads the bytes through the host's handle: the title (kept) or null, and the answer.
    CG::Title* Reconstruct(const std::vector<uint8_t>& bytes, int32_t* answer = nullptr) {
        HostHandle handle(bytes);
        // The out pointer starts as a non-null address that is no title, so a null after a failed
        // call shows that the call itself cleared it.
        CG::Title* title = reinterpret_cast<CG::Title*>(&handle);
        const int32_t result = CG_ReconstructTitle(&title, &handle);
        if (answer != nullptr) *answer = result;
        // Holds for good and bad envelopes alike: the handle ends unlocked after exactly one
        // unlock, and a title comes back exactly when the answer is 0.
        EXPECT_EQ(handle.locked, 0);
        EXPECT_EQ(handle.unlocks, 1);
        EXPECT_EQ(result == 0, title != nullptr);
        return Keep(title);
    }
    static CG::MotionSettings MotionOf(CG::Title* title) {
        CG::MotionSettings motion;
        title->GetMotionSettings(&motion);
        return motion;
    }
    // Runs a program over the file; its standard output without the final line break, and whether it
    // exited with 0.
    static std::string Run(const std::string& command, bool* ok) {
        std::string out;
        // popen passes the command to a shell, so redirections and quotes in it work. A program
        // that is not installed makes the shell exit with a non-zero status, which then shows as
        // `*ok` being false.
        FILE* const pipe = popen(command.c_str(), "r");
        if (pipe == nullptr) {
            *ok = false;
            return out;
        }
        // The pipe is read until fread gives 0 before pclose waits for the program, so the program
        // can write all its output. pclose gives 0 only for a normal exit with status 0. The
        // trimming turns "12\n" into "12" for the comparisons.
        char buffer[256];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
        *ok = pclose(pipe) == 0;
        while (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }
    // The process id in the folder name keeps test processes that run at the same time apart.
    // Within one process, a second file of the same name replaces the first.
    static fs::path Written(const std::vector<uint8_t>& bytes, const char* name) {
        const fs::path folder = fs::temp_directory_path() / ("title-entry-tests-" + std::to_string(getpid()));
        fs::create_directories(folder);
        const fs::path file = folder / name;
        // The stream is a temporary that is destroyed at the end of this statement, which flushes
        // and closes the file before its path is handed to another program.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return file;
    }
    // Runs once after the last test of a suite. The path must be built just as in `Written`, or
    // the files stay behind; removing a folder that was never made is no error.
    static void TearDownTestSuite() {
        fs::remove_all(fs::temp_directory_path() / ("title-entry-tests-" + std::to_string(getpid())));
    }

    // One owned reference per entry, released in TearDown.
    std::vector<CG::Title*> made_;
};

TEST_F(TitleEnvelope, WrittenBytesAreTheGoldenEnvelope) {
    CG::Title* const title = GoldenTitle();
    const std::vector<uint8_t> golden = Golden();
    ASSERT_FALSE(golden.empty());
    uint32_t size = 0;
    ASSERT_EQ(title->GetSerializedSize(&size), 0);
    ASSERT_EQ(size, golden.size());
    // The 0x5A filling makes a byte that the writer skipped show up as a difference from the
    // golden bytes.
    std::vector<uint8_t> written(size, 0x5A);
    ASSERT_EQ(title->SerializeAndCache(int32_t(size), written.data()), 0);
    EXPECT_EQ(written, golden);
    // The size is the layout's export plus the envelope's own.
    auto* const implementation = dynamic_cast<CG::TitleImplementation*>(title);
    // Serialize belongs to the implementation class, so the cast is needed to ask for it. Called
    // with no room and no buffer, it answers the byte count of the envelope without the layout, to
    // which the export adds two bytes per unit.
    ASSERT_NE(implementation, nullptr);
    EXPECT_EQ(size, kFakeLayoutXml.size() * 2 + uint32_t(implementation->Serialize(0, nullptr)));
    // xmllint reads it and finds the values.
    const fs::path file = Written(written, "golden.xml");
    bool ok = false;
    Run("xmllint --noout " + file.string() + " 2>&1", &ok);
    EXPECT_TRUE(ok) << "xmllint (scripts/packages.txt) refused or is missing";
    EXPECT_EQ(Run("xmllint --xpath 'string(//Pre_Roll)' " + file.string(), &ok), "12");
    EXPECT_EQ(Run("xmllint --xpath 'string(//Ease_Out)' " + file.string(), &ok), "2147483647");
    EXPECT_EQ(Run("xmllint --xpath 'string(//Corvane_Title/Version)' " + file.string(), &ok), "7.0");
}

// The answers tell two kinds of refusal apart: 4 for a count of zero or below or a null buffer, 1
// for a buffer that is too small, even by a single byte, or a layout whose export size cannot be
// had.
TEST_F(TitleEnvelope, WriterRefusalsLeaveTheBufferUntouched) {
    CG::Title* const title = GoldenTitle();
    uint32_t size = 0;
    ASSERT_EQ(title->GetSerializedSize(&size), 0);
    std::vector<uint8_t> buffer(size, 0x5A);
    EXPECT_EQ(title->SerializeAndCache(0, buffer.data()), 4);
    EXPECT_EQ(title->SerializeAndCache(-3, buffer.data()), 4);
    EXPECT_EQ(title->SerializeAndCache(int32_t(size), nullptr), 4);
    EXPECT_EQ(title->SerializeAndCache(int32_t(size) - 1, buffer.data()), 1);
    EXPECT_EQ(buffer, std::vector<uint8_t>(size, 0x5A));
    Fake().exportSizeAnswer = -1;
    EXPECT_EQ(title->GetSerializedSize(&size), 1);
    // `size` was handed to the call that has just failed, so from here on the counts come from the
    // buffer itself.
    EXPECT_EQ(title->SerializeAndCache(int32_t(buffer.size()), buffer.data()), 1);
    EXPECT_EQ(buffer, std::vector<uint8_t>(buffer.size(), 0x5A));
    // None of the refused writes may leave a cache entry.
    EXPECT_EQ(CG::TitleCache()->Count(), 0u);
}

TEST_F(TitleEnvelope, RoomBeyondTheLayoutIsSpacesAndTheRootEndsAtTheCapacity) {
    CG::Title* const title = GoldenTitle();
    std::vector<uint8_t> golden = Golden();
    // The closing tag has 15 units, so the tail is 30 bytes.
    const size_t tail = std::u16string(u"</Corvane_Root>").size() * 2;
    std::vector<uint8_t> written(golden.size() + 7, 0x5A);
    ASSERT_EQ(title->SerializeAndCache(int32_t(written.size()), written.data()), 0);
    std::vector<uint8_t> want(golden.begin(), golden.end() - std::ptrdiff_t(tail));
    // The seven extra bytes hold three whole spaces (20 00) and one left-over byte, written as 0.
    // The closing tag then starts at an odd offset and still ends exactly at the capacity.
    for (const uint8_t b : {0x20, 0, 0x20, 0, 0x20, 0, 0}) want.push_back(b);
    want.insert(want.end(), golden.end() - std::ptrdiff_t(tail), golden.end());
    EXPECT_EQ(written, want);
    // Takes out the single left-over zero, which brings the closing tag back to an even offset;
    // otherwise its units would be read shifted by one byte.
    written.erase(written.end() - std::ptrdiff_t(tail) - 1); // xmllint reads whole units
    bool ok = false;
    Run("xmllint --noout " + Written(written, "roomy.xml").string() + " 2>&1", &ok);
    EXPECT_TRUE(ok);
}

TEST_F(TitleEnvelope, WriteThenReadGivesTheSameTitleAndASecondReadComesFromTheCache) {
    CG::Title* const title = GoldenTitle();
    uint32_t size = 0;
    ASSERT_EQ(title->GetSerializedSize(&size), 0);
    std::vector<uint8_t> written(size);
    auto* const implementation = dynamic_cast<CG::TitleImplementation*>(title);
    // Calling Serialize directly goes round SerializeAndCache, so the first read below has to
    // import the layout, and the import count of 1 can be checked.
    ASSERT_EQ(implementation->Serialize(int32_t(size), written.data()), int32_t(size)); // not cached
    CG::Title* const read = Reconstruct(written);
    ASSERT_NE(read, nullptr);
    const CG::MotionSettings a = MotionOf(title), b = MotionOf(read);
    // Comparing raw memory includes the record's padding. That works because both records were
    // filled by GetMotionSettings, which writes the padding as zeros.
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
    EXPECT_EQ(static_cast<FakeLayout*>(read->GetLayout())->xml, kFakeLayoutXml);
    EXPECT_EQ(Fake().imports, 1);
    CG::Title* const again = Reconstruct(written);
    ASSERT_NE(again, nullptr);
    // A read served from the cache gives a title object of its own, not the earlier one; only the
    // import is saved.
    EXPECT_NE(again, read);
    EXPECT_EQ(Fake().imports, 1);
    const CG::MotionSettings c = MotionOf(again);
    EXPECT_EQ(std::memcmp(&a, &c, sizeof a), 0);
}

TEST_F(TitleEnvelope, BigEndianTextReadsLikeItsLittleEndianForm) {
    std::vector<uint8_t> swapped = Golden();
    // Swaps both bytes of each unit, the mark included, so FF FE becomes FE FF and the reader has
    // to find the order from it.
    for (size_t i = 0; i + 1 < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
    ASSERT_EQ(swapped[0], 0xFE);
    CG::Title* const read = Reconstruct(swapped);
    ASSERT_NE(read, nullptr);
    const CG::MotionSettings motion = MotionOf(read);
    EXPECT_EQ(motion.Play_Forward, 0);
    EXPECT_EQ(motion.Pre_Roll, 12);
    EXPECT_EQ(motion.Post_Roll, -4);
    EXPECT_EQ(motion.Ease_Out, 2147483647);
    EXPECT_TRUE(CG::IsLittleEndianText(2, Golden().data()));
    // Only two bytes are looked at here: FF FF is not taken as little-endian, while `<` followed
    // by 0 is, even without a mark.
    const uint8_t ffff[2] = {0xFF, 0xFF}, plain[2] = {'<', 0};
    EXPECT_FALSE(CG::IsLittleEndianText(2, ffff));
    EXPECT_TRUE(CG::IsLittleEndianText(2, plain));
}

TEST_F(TitleEnvelope, OlderVersionsStoredBackwardSettingsExchanged) {
    struct Row {
        const char16_t* version; // the element, or empty
        const char16_t* forward;
        bool swapped;
    };
    // A backward title has its ends exchanged unless its version is exactly the text 7.0. The
    // version is not compared as a number, so 7.00 counts as older, as do an empty and an absent
    // element. For such a row, start true and end false become 0 and 1, and eases 5 and 9 become 9
    // and 5. A forward title stays as stored whatever its version.
    const Row rows[] = {
        {u"<Version>6.0</Version>", u"false", true},  {u"", u"false", true},
        {u"<Version>6.0</Version>", u"true", false},  {u"<Version>7.0</Version>", u"false", false},
        {u"<Version>7.00</Version>", u"false", true}, {u"<Version></Version>", u"false", true},
    };
    for (const Row& row : rows) {
        const std::u16string motion =
            u"<Play_Forward>" + std::u16string(row.forward) +
            u"</Play_Forward><Start_on_Screen>true</Start_on_Screen><Pre_Roll>0</Pre_Roll>"
            u"<Ease_In>5</Ease_In><End_off_Screen>false</End_off_Screen>"
            u"<Post_Roll>0</Post_Roll><Ease_Out>9</Ease_Out>";
        CG::Title* const read = Reconstruct(Envelope(row.version, motion));
        ASSERT_NE(read, nullptr);
        const CG::MotionSettings m = MotionOf(read);
        EXPECT_EQ(m.Start_on_Screen, row.swapped ? 0 : 1);
        EXPECT_EQ(m.End_off_Screen, row.swapped ? 1 : 0);
        EXPECT_EQ(m.Ease_In, row.swapped ? 9 : 5);
        EXPECT_EQ(m.Ease_Out, row.swapped ? 5 : 9);
    }
}

TEST_F(TitleEnvelope, BooleansAreReadByTheirFirstWord) {
    struct Row {
        const char16_t* text;
        bool value;
    };
    // Only `true` and `True` count, so `TRUE` and `tru` give false. Blanks in front are skipped,
    // and `no, true` gives true although it does not begin with that word.
    const Row rows[] = {{u"true", true},     {u"True", true}, {u"false", false}, {u"yes", false},
                        {u"  true", true},   {u"tru", false}, {u"TRUE", false},  {u"xfalse true", false},
                        {u"no, true", true}, {u"", false}};
    for (const Row& row : rows) {
        const std::vector<uint8_t> text = Utf16(u"<Flag>" + std::u16string(row.text) + u"</Flag>", false);
        // Starts as the opposite of the expected value, so a reader that finds the element but
        // leaves the value alone fails. An empty element still counts as found and gives false.
        bool value = !row.value;
        ASSERT_TRUE(CG::ReadBoolean(u"Flag", int32_t(text.size()), text.data(), &value));
        EXPECT_EQ(value, row.value) << std::string(row.text,
                                                   row.text + std::char_traits<char16_t>::length(row.text));
    }
    // Without Play_Forward the sequence plays forward.
    const std::u16string motion =
        u"<Start_on_Screen>true</Start_on_Screen><Pre_Roll>0</Pre_Roll><Ease_In>5</Ease_In>"
        u"<End_off_Screen>false</End_off_Screen><Post_Roll>0</Post_Roll><Ease_Out>9</Ease_Out>";
    // Version 6.0 would exchange the ends of a backward title, so Ease_In staying 5 shows that the
    // missing element was taken as forward before that rule was applied.
    CG::Title* const read = Reconstruct(Envelope(u"<Version>6.0</Version>", motion));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(MotionOf(read).Play_Forward, 1);
    EXPECT_EQ(MotionOf(read).Ease_In, 5);
}

TEST_F(TitleEnvelope, IntegersSaturateAndStopAtTheFirstOtherUnit) {
    struct Row {
        const char16_t* text;
        int32_t value;
    };
    // Blanks and one sign may come before the digits, reading stops at the first unit that is no
    // digit, and no digits at all give 0. Values out of range stop at the int32_t limits:
    // 2147483648 gives 2147483647. The lowest value is written as a subtraction because 2147483648
    // does not fit an int literal.
    const Row rows[] = {{u"12", 12},
                        {u"  -7x", -7},
                        {u"+5", 5},
                        {u"99999999999999999999", 2147483647},
                        {u"-99999999999999999999", -2147483647 - 1},
                        {u"2147483648", 2147483647},
                        {u"abc", 0},
                        {u"", 0}};
    for (const Row& row : rows) {
        const std::vector<uint8_t> text = Utf16(u"<N>" + std::u16string(row.text) + u"</N>", false);
        // No row expects -1, so a value that was never written is noticed.
        int32_t value = -1;
        ASSERT_TRUE(CG::ReadInteger(u"N", int32_t(text.size()), text.data(), &value));
        EXPECT_EQ(value, row.value);
    }
}

TEST_F(TitleEnvelope, ElementSearchSkipsNamesNotBehindAnOpeningBracket) {
    // The name occurs first as the version's text, behind `>` rather than `<`, and must be passed
    // over there. Both tags of the real element have white space before their `>`, which the
    // search must accept.
    const std::vector<uint8_t> text = Utf16(
        u"<Corvane_Title><Version>Motion_Settings</Version><Motion_Settings ><A>1</A></Motion_Settings\t\n>"
        u"</Corvane_Title>",
        false);
    const uint8_t* start = nullptr;
    // The answer is the element's length in bytes from its `<` through the `>` of its end tag,
    // here 46 units or 92 bytes, and `start` points at that `<`, 98 bytes into the text.
    const int32_t bytes = CG::FindUtf16Element(&start, u"Motion_Settings", int32_t(text.size()), text.data());
    const std::u16string element = u"<Motion_Settings ><A>1</A></Motion_Settings\t\n>";
    EXPECT_EQ(bytes, int32_t(element.size() * 2));
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start - text.data(),
              int32_t(std::u16string(u"<Corvane_Title><Version>Motion_Settings</Version>").size() * 2));
    EXPECT_EQ(CG::FindUtf16Element(&start, u"Missing", int32_t(text.size()), text.data()), 0);
    // A name at the very start of the span has no "<" before it; one without an end is absent.
    const std::vector<uint8_t> bare = Utf16(u"Name>x</Name>", false), open = Utf16(u"<Name>x", false);
    EXPECT_EQ(CG::FindUtf16Element(&start, u"Name", int32_t(bare.size()), bare.data()), 0);
    EXPECT_EQ(CG::FindUtf16Element(&start, u"Name", int32_t(open.size()), open.data()), 0);
    // And the reader takes the element behind the version text.
    const std::u16string motion =
        u"<Play_Forward>true</Play_Forward><Start_on_Screen>true</Start_on_Screen>"
        u"<Pre_Roll>4</Pre_Roll><Ease_In>5</Ease_In><End_off_Screen>false</End_off_Screen>"
        u"<Post_Roll>0</Post_Roll><Ease_Out>9</Ease_Out>";
    // The version text is not 7.0, but the title plays forward, so nothing is exchanged and the
    // settings can be read as written.
    CG::Title* const read = Reconstruct(Envelope(u"<Version>Motion_Settings</Version>", motion));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(MotionOf(read).Pre_Roll, 4);
}

TEST_F(TitleEnvelope, NameSearchFindsOccurrencesOverlappingAPartialMatch) {
    const std::vector<uint8_t> text = Utf16(u"baaab_aab", false);
    // Positions and lengths count units, not bytes, and -1 means not found. For `aab`, the try at
    // 1 matches two units and fails on the third; the search must go on at 2, where the match
    // begins, and not behind the failed units.
    EXPECT_EQ(CG::FindUtf16Name(u"aaa", text.data(), int64_t(text.size() / 2)), 1);
    EXPECT_EQ(CG::FindUtf16Name(u"aab", text.data(), int64_t(text.size() / 2)), 2);
    EXPECT_EQ(CG::FindUtf16Name(u"b_a", text.data(), int64_t(text.size() / 2)), 4);
    EXPECT_EQ(CG::FindUtf16Name(u"abc", text.data(), int64_t(text.size() / 2)), -1);
    // Units that share a low byte are told apart by the comparison.
    const std::vector<uint8_t> wide = Utf16(u"\u0141b\u0041b", false);
    // U+0141 has the low byte 0x41, the same as `A`, so a search that compared low bytes alone
    // would answer 0 instead of 2.
    EXPECT_EQ(CG::FindUtf16Name(u"Ab", wide.data(), 4), 2);
}

TEST_F(TitleEnvelope, HeaderlessXmlGetsTheMarkAndDeclarationBeforeIt) {
    const std::vector<uint8_t> xml = Utf16(kFakeLayoutXml, false);
    Lumaret::Layout* layout = nullptr;
    ASSERT_EQ(CG_CreateLayoutFromHeaderlessXML(&layout, int32_t(xml.size()),
                                               reinterpret_cast<const char16_t*>(xml.data())),
              0);
    ASSERT_NE(layout, nullptr);
    std::vector<uint8_t> want = Utf16(u"<?xml version=\"1.0\" encoding=\"UTF-16\" ?>");
    // The mark takes 2 bytes and the declaration's 40 units take 80.
    ASSERT_EQ(want.size(), 82u);
    want.insert(want.end(), xml.begin(), xml.end());
    EXPECT_EQ(Fake().lastImport, want);
    // The caller owns the layout it receives and has to release it.
    layout->Release();
    // These three are refused before the factory is asked, which the import count still being 1
    // confirms.
    EXPECT_EQ(CG_CreateLayoutFromHeaderlessXML(nullptr, 2, u"<"), -1);
    EXPECT_EQ(CG_CreateLayoutFromHeaderlessXML(&layout, 2, nullptr), -1);
    EXPECT_EQ(CG_CreateLayoutFromHeaderlessXML(&layout, -2, u"<"), -1);
    EXPECT_EQ(Fake().imports, 1);
    // The factory's refusal is answered as it is.
    EXPECT_EQ(CG_CreateLayoutFromHeaderlessXML(&layout, 2, u"<"), -30);
}

// One fault is set at a time and taken back before the next, so each refusal has a single cause.
// No refused call unlocks the handle, so the one unlock counted at the end belongs to the call
// that succeeded.
TEST_F(TitleEnvelope, TheHostsHandleIsLockedOnceAndAlwaysUnlocked) {
    HostHandle handle(Golden());
    CG::Title* title = nullptr;
    EXPECT_EQ(CG_ReconstructTitle(nullptr, &handle), -30);
    EXPECT_EQ(CG_ReconstructTitle(&title, nullptr), -30);
    // A failing size query ends the call before any lock is tried.
    handle.sizeAnswer = 5;
    EXPECT_EQ(CG_ReconstructTitle(&title, &handle), -1);
    EXPECT_EQ(handle.locks, 0);
    handle.sizeAnswer = 0;
    handle.locked = 1; // locked already: answered as the lock's 9
    EXPECT_EQ(CG_ReconstructTitle(&title, &handle), -1);
    EXPECT_EQ(handle.locks, 0);
    handle.locked = 0;
    // A lock that was refused must not be followed by an unlock, as there is nothing to give back.
    handle.lockAnswer = 3;
    EXPECT_EQ(CG_ReconstructTitle(&title, &handle), -1);
    EXPECT_EQ(handle.locked, 0);
    EXPECT_EQ(handle.unlocks, 0);
    handle.lockAnswer = 0;
    ASSERT_EQ(CG_ReconstructTitle(&title, &handle), 0);
    Keep(title);
    EXPECT_EQ(handle.locked, 0);
    EXPECT_EQ(handle.unlocks, 1);
    // The unlock must receive the address of the handle's own data, not a pointer advanced during
    // reading.
    EXPECT_EQ(handle.unlockedPointer, handle.data.data());
}

// Envelopes a project may hold that give no title; each leaves the cache as it was.
struct BadEnvelope {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must be unique in the table.
    const char* name;
    // A function rather than the bytes themselves, so the golden file is read and the texts are
    // built while the test runs, not when the table is initialized.
    std::vector<uint8_t> (*bytes)();
};

const BadEnvelope kBadEnvelopes[] = {
    {"truncated_in_the_motion_settings",
     [] {
         std::vector<uint8_t> b = Golden();
         b.resize(b.size() / 3);
         return b;
     }},
    {"truncated_to_an_odd_size_in_the_layout",
     [] {
         // The 41 bytes are the 30 of the closing root tag and 11 more, so the cut falls inside
         // the text before that tag and leaves half a unit at the end.
         std::vector<uint8_t> b = Golden();
         b.resize(b.size() - 41);
         return b;
     }},
    {"missing_post_roll",
     [] {
         // Only Post_Roll is absent. Unlike Play_Forward, which has a default, it makes the
         // envelope unusable when it is missing.
         return Envelope(
             u"<Version>7.0</Version>",
             u"<Play_Forward>true</Play_Forward><Start_on_Screen>true</Start_on_Screen><Pre_Roll>1</Pre_Roll>"
             u"<Ease_In>5</Ease_In><End_off_Screen>false</End_off_Screen><Ease_Out>9</Ease_Out>");
     }},
    {"missing_motion_settings",
     [] {
         // Built by hand because `Envelope` always writes the Motion_Settings tags.
         return Utf16(u"<Corvane_Root><Corvane_Title><Version>7.0</Version></Corvane_Title>" +
                      kFakeLayoutXml + u"</Corvane_Root>");
     }},
    {"missing_title", [] { return Utf16(u"<Corvane_Root>" + kFakeLayoutXml + u"</Corvane_Root>"); }},
    {"missing_layout", [] { return Envelope(u"<Version>7.0</Version>", kAllSeven, u""); }},
    {"layout_the_factory_refuses",
     [] { return Envelope(u"<Version>7.0</Version>", kAllSeven, u"<LumaretLayouts></LumaretLayouts >"); }},
    {"repeated_motion_settings_the_first_incomplete",
     [] {
         // Closes the first element after Pre_Roll alone and opens a complete second one. The
         // reader must judge the first and not go on to the second, nor gather settings from both.
         return Envelope(u"<Version>7.0</Version>",
                         u"<Pre_Roll>1</Pre_Roll></Motion_Settings><Motion_Settings>" + kAllSeven);
     }},
    {"names_inside_values_without_their_elements",
     [] {
         // Ease_Out and Post_Roll occur only as text inside another value, so a search for the
         // bare names would wrongly find them.
         return Envelope(u"<Version>7.0</Version>",
                         u"<Play_Forward>Ease_Out Post_Roll</Play_Forward><Pre_Roll>1"
                         u"</Pre_Roll>");
     }},
    {"one_byte", [] { return std::vector<uint8_t>{0xFF}; }},
    {"empty", [] { return std::vector<uint8_t>{}; }},
};

// Runs the one test below for each row of the table, with the fixture's fresh caches and fake each
// time.
class BadEnvelopes : public TitleEnvelope, public ::testing::WithParamInterface<BadEnvelope> {};

TEST_P(BadEnvelopes, GiveNoTitleAndLeaveTheCache) {
    // Starts as the success value, so the -1 has to come from the call.
    int32_t answer = 0;
    EXPECT_EQ(Reconstruct(GetParam().bytes(), &answer), nullptr);
    EXPECT_EQ(answer, -1);
    EXPECT_EQ(CG::TitleCache()->Count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, BadEnvelopes, ::testing::ValuesIn(kBadEnvelopes),
                         [](const ::testing::TestParamInfo<BadEnvelope>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(TitleEnvelope, ValuesAreEscapedAndEndAtANul) {
    // Quotes stay as they are, since the values are written as element text and not as attributes.
    EXPECT_EQ(CG::EscapeValue(u"a&b<c>d\"e'f"), u"a&amp;b&lt;c&gt;d\"e'f");
    // The length 8 is given because a string built from the literal alone would already stop at
    // the NUL, and the cut made by EscapeValue would not be tested.
    EXPECT_EQ(CG::EscapeValue(std::u16string(u"cut\0here", 8)), u"cut");
    EXPECT_EQ(CG::EscapeValue(u""), u"");
}

TEST_F(TitleEnvelope, CountsOfZeroOrBelowGiveNoTitle) {
    const std::vector<uint8_t> golden = Golden();
    EXPECT_EQ(CG::ParseTitleEnvelope(0, golden.data()), nullptr);
    EXPECT_EQ(CG::ParseTitleEnvelope(-4, golden.data()), nullptr);
    EXPECT_EQ(CG::ParseTitleEnvelope(4, nullptr), nullptr);
    // All three calls must be refused before any layout import is tried.
    EXPECT_EQ(Fake().imports, 0);
}

} // namespace
} // namespace entry_tests
