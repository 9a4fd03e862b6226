// Renaming fonts and file references through a layout object that holds a real document-library
// layout: one question pair per distinct old name and pass, writes only for changed names, the
// font-name field's limit, and a callback that fills every unit it was given.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/ByteOrder.h"
#include "outside/ruskade/tests/TestFontFolder.h"
#include "title/document/Restrel.h"
#include "title/document/model/Layout.h"
#include "title/framework/MutexThreadSafe.h"
#include "title/framework/TransactionSafety.h"
#include "title/framework/document/FontList.h"
#include "title/framework/document/LayoutRenaming.h"

namespace layout_renaming_test {
namespace {

using Lumaret::Implementation::RemapFileReferences;
using Lumaret::Implementation::RemapFontNames;

// A layout object over a document-library layout, locked with a mutex of its own.
class TestLayout final
    : public Lumaret::Layout,
      public Lumaret::Implementation::HasLayoutRec,
      public Lumaret::Implementation::ReferenceCount,
      public Lumaret::Implementation::TransactionSafety_base<Lumaret::Implementation::MutexThreadSafe> {
public:
    // The object owns the library layout: made here, lent out by GetLayoutRec and destroyed with
    // the object. The tests pass 1 where they add content and 0 for the layout that has to stay
    // empty.
    explicit TestLayout(uint8_t setUp) : ReferenceCount("TestLayout"), handle(LDCreateLayout(setUp)) {}
    ~TestLayout() override { LDDestroyLayout(handle); }
    LDLayout GetLayoutRec() override { return handle; }
    // The passes reach the document only; the layout's own operations are not called.
    int32_t AttachOwner(Lumaret::LayoutOwner*) override { return -1; }
    int32_t GetLayoutKind() override { return -1; }
    int32_t GetWidth() override { return 0; }
    int32_t GetHeight() override { return 0; }
    int32_t GetTotalWidth() override { return 0; }
    int32_t GetTotalHeight() override { return 0; }
    double GetScreenAspect() override { return 1.0; }
    int32_t SetLayoutKind(int32_t) override { return -1; }
    int32_t ExtendLayout(double, double, double, double, uint32_t) override { return -1; }
    int32_t GetContentWidth() override { return 0; }
    int32_t GetContentHeight() override { return 0; }
    void GetContentExtent(Lumaret::Box*) override {}
    LDLayout handle;
};

// The callback's answers by old name (without terminator): the new name and the size it gives.
struct Answers {
    // The size is kept apart from the name so that a test can announce more or fewer units than
    // the text needs. With its terminator "DejaVuSans" takes 11.
    std::map<std::u16string, std::pair<std::u16string, int32_t>> table;
    std::vector<std::string> asked; // "size name" and "text name"
};

std::string Narrow(const std::u16string& text) {
    return std::string(text.begin(), text.end());
}

// Plays both halves of the question pair: a null buffer asks for the size, and a second call with
// a buffer asks for the text. Each call is logged first, so names without an answer are recorded
// too.
int32_t Answer(const char16_t* oldName, char16_t* buffer, int32_t capacity, void* user) {
    auto* const answers = static_cast<Answers*>(user);
    const std::u16string old(oldName);
    answers->asked.push_back((buffer == nullptr ? "size " : "text ") + Narrow(old));
    const auto found = answers->table.find(old);
    // A size of 0 means the name stays, and the tests expect no text question after it.
    if (found == answers->table.end()) return 0;
    const auto& [name, size] = found->second;
    if (buffer == nullptr) return size;
    // Writes the letters only, never a terminator. With "DejaVuSans" and size 13 it fills 10 units
    // and leaves the other three as the caller prepared them.
    for (int32_t i = 0; i < capacity && size_t(i) < name.size(); ++i) buffer[i] = name[size_t(i)];
    return size;
}

// Lists the paths in the library's own order, with one entry per reference, so a path used twice
// appears twice.
std::vector<std::string> Paths(LDLayout layout) {
    std::vector<std::string> paths;
    LDIterator* const it = LDBeginFileReferences(layout);
    // The size query doubles as the end test: 0 units means no reference is left. The iterator
    // moves on only after the path has been fetched with a second call.
    for (uint32_t n = LDGetFileReferencePath(it, nullptr, 0); n != 0;
         n = LDGetFileReferencePath(it, nullptr, 0)) {
        std::u16string path(n, u'\0');
        LDGetFileReferencePath(it, path.data(), n);
        // Going through c_str cuts the path at its first zero unit, so a terminator counted in n
        // does not end up in the string.
        paths.push_back(Narrow(path.c_str()));
        LDNextFileReference(it);
    }
    LDEndFileReferences(it);
    return paths;
}

// The type record's font name (offset 88, 64 units) and the whole field.
constexpr size_t kFontNameAt = 88, kFamilyAt = 80 + 136, kFontKeyAt = 80 + 284;
std::u16string FontField(LDLayout layout, uint32_t id) {
    // The record states its own size in the first word and 3 in the second before the library is
    // asked to fill it.
    std::vector<uint8_t> record(368, 0);
    byteorder::PutLE32(record.data(), 368);
    byteorder::PutLE32(record.data() + 4, 3);
    EXPECT_EQ(LDGetTypeSpec(layout, record.data(), id, 1), 1);
    // All 64 units are returned, zeros included; callers that want just the name cut it with
    // c_str.
    std::u16string field;
    for (size_t i = 0; i < 64; ++i)
        field.push_back(char16_t(byteorder::GetLE16(record.data() + kFontNameAt + 2 * i)));
    return field;
}

// Gives the text description the installed font of that family (the library resolves by family).
void SetFont(LDLayout layout, uint32_t id, const std::u16string& family) {
    // Reads the current record, changes three fields and writes it back, so the other settings of
    // the description are kept.
    std::vector<uint8_t> record(368, 0);
    byteorder::PutLE32(record.data(), 368);
    byteorder::PutLE32(record.data() + 4, 3);
    ASSERT_EQ(LDGetTypeSpec(layout, record.data(), id, 1), 1);
    // The old font name and the font key are cleared so that the family alone decides the font.
    // The name covers bytes 88 to 215, directly before the family at 216, and the key is the last
    // four bytes of the record.
    for (size_t i = 0; i < 64; ++i) byteorder::PutLE16(record.data() + kFontNameAt + 2 * i, 0);
    byteorder::PutLE32(record.data() + kFontKeyAt, 0);
    // The family field has 32 units and is padded with zeros: "DejaVu Sans" takes 11 and the other
    // 21 are cleared, so nothing of a longer old family remains.
    for (size_t i = 0; i < 32; ++i)
        byteorder::PutLE16(record.data() + kFamilyAt + 2 * i, i < family.size() ? family[i] : 0);
    ASSERT_EQ(LDSetTypeSpec(layout, id, record.data(), 1), 1);
}

struct Writes {
    int count = 0;
};
// Counts calls and ignores which description changed. The context has to be the Writes object
// given in the hook record.
void CountWrite(restrel::LayoutRecord*, const uint32_t*, void* context) {
    ++static_cast<Writes*>(context)->count;
}

class LayoutRenaming : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(ruskade_test::InstallTestFontFolder().Ready());
        ASSERT_EQ(LDInitialize(), 0);
    }
    static void TearDownTestSuite() { LDTerminate(); }
};

// "/a/one.png" is added twice, as a logo and as a texture, to show that one question pair serves
// both uses.
TEST_F(LayoutRenaming, FileReferencesAskOncePerNameAndKeepWhatStays) {
    TestLayout layout(1);
    ASSERT_NE(LDAddLogoFileReference(layout.handle, u"/a/one.png"), 0);
    ASSERT_NE(LDAddTextureFileReference(layout.handle, u"/a/two.png"), 0);
    ASSERT_NE(LDAddTextureFileReference(layout.handle, u"/a/one.png"), 0);
    ASSERT_NE(LDAddLogoFileReference(layout.handle, u"/a/kept.png"), 0);
    // Taken before the pass, so the expected list follows whatever order the library iterates in.
    const std::vector<std::string> before = Paths(layout.handle);
    Answers answers;
    // "xyz" fills all three units it sizes: no terminator of its own.
    answers.table = {{u"/a/one.png", {u"xyz", 3}}, {u"/a/two.png", {u"/a/two.png", 11}}};
    RemapFileReferences(&layout, Answer, &answers);
    std::vector<std::string> expected;
    // Every use of the renamed path changes and the rest stay. "/a/two.png" is answered with
    // itself in 11 units, ten letters and a terminator, and so reads the same afterwards.
    for (const std::string& path : before) expected.push_back(path == "/a/one.png" ? "xyz" : path);
    EXPECT_EQ(Paths(layout.handle), expected);
    // Sorted because the test fixes which questions are asked, not their order. The kept path has
    // no text question since its size answer was 0.
    std::vector<std::string> asked = answers.asked;
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<std::string>{"size /a/kept.png", "size /a/one.png", "size /a/two.png",
                                               "text /a/one.png", "text /a/two.png"}));

    TestLayout empty(0);
    RemapFileReferences(&empty, Answer, &answers);
    RemapFontNames(&empty, Answer, &answers);
    EXPECT_EQ(answers.asked.size(), 5u) << "an empty layout asks nothing";
    // A null layout and a null callback are both accepted; the calls only have to return.
    RemapFileReferences(nullptr, Answer, &answers);
    RemapFileReferences(&layout, nullptr, &answers);
}

TEST_F(LayoutRenaming, FontNamesOnePairPerFontAndWritesOnlyChanges) {
    TestLayout layout(1);
    std::vector<uint32_t> ids;
    for (int i = 0; i < 3; ++i) {
        ids.push_back(LDCreateTextDescription(layout.handle, 0));
        SetFont(layout.handle, ids.back(), u"DejaVu Sans");
    }
    // The library has turned the family "DejaVu Sans" into the font name "DejaVuSans", which is
    // the old name the callback will be asked about.
    ASSERT_EQ(Narrow(FontField(layout.handle, ids[0]).c_str()), "DejaVuSans");
    Writes writes;
    // Installed after the descriptions are set up, so the writes made by SetFont are not counted.
    restrel::HookRecord hook{reinterpret_cast<void*>(&CountWrite), &writes};
    LDSetTextDescriptionChangedHook(layout.handle, &hook);

    Answers same;
    same.table = {{u"DejaVuSans", {u"DejaVuSans", 11}}};
    RemapFontNames(&layout, Answer, &same);
    EXPECT_EQ(writes.count, 0) << "an equal answer writes nothing";
    EXPECT_EQ(std::count(same.asked.begin(), same.asked.end(), "size DejaVuSans"), 1);

    Answers longer;
    // The letters are unchanged, but the size is 13 where name and terminator need 11. The
    // difference in length alone makes the pass treat the name as changed.
    longer.table = {{u"DejaVuSans", {u"DejaVuSans", 13}}};
    RemapFontNames(&layout, Answer, &longer);
    EXPECT_GE(writes.count, 3) << "a longer answer with zero units writes every use";

    Answers renamed;
    renamed.table = {{u"DejaVuSans", {u"DejaVuSans-Bold", 16}}};
    // The previous pass has already counted writes, so the counter restarts to measure this one
    // alone.
    writes.count = 0;
    RemapFontNames(&layout, Answer, &renamed);
    // Three descriptions share the font, yet each question comes exactly once. That it is still
    // asked as "DejaVuSans" also shows that the longer answer left the visible name as it was.
    EXPECT_EQ(std::count(renamed.asked.begin(), renamed.asked.end(), "size DejaVuSans"), 1);
    EXPECT_EQ(std::count(renamed.asked.begin(), renamed.asked.end(), "text DejaVuSans"), 1);
    EXPECT_GE(writes.count, 3) << "every use is written";
}

// A description whose record cannot be read (its missing font is not in the layout's list) ends the
// pass: the font of the description after it is never asked.
TEST_F(LayoutRenaming, AnUnreadableTypeRecordEndsTheFontPass) {
    // The three descriptions are made in the order the pass is expected to visit them: readable,
    // broken, readable.
    TestLayout layout(1);
    const uint32_t first = LDCreateTextDescription(layout.handle, 0);
    const uint32_t broken = LDCreateTextDescription(layout.handle, 0);
    const uint32_t after = LDCreateTextDescription(layout.handle, 0);
    SetFont(layout.handle, first, u"DejaVu Sans");
    SetFont(layout.handle, after, u"Nimbus Sans");
    // Makes sure the last description really has a different font; with the same one its missing
    // question would prove nothing.
    ASSERT_EQ(Narrow(FontField(layout.handle, after).c_str()), "NimbusSans-Regular");
    // Set directly in the library's table, because the description has to point at a missing font
    // number that the layout does not list.
    layout.handle->tables.textDescriptions.Find(broken)->missingFont = 99;
    Answers answers;
    // The answer table is empty, so every name stays and only the log of questions matters.
    RemapFontNames(&layout, Answer, &answers);
    EXPECT_EQ(std::count(answers.asked.begin(), answers.asked.end(), "size DejaVuSans"), 1);
    EXPECT_EQ(std::count(answers.asked.begin(), answers.asked.end(), "size NimbusSans-Regular"), 0);
}

// Works on plain bytes, so it needs neither the fixture nor an initialised library.
TEST(FontNameField, ALongNameKeepsSixtyThreeUnitsAndAZero) {
    // The filler differs from anything the name writes, so a byte touched outside the field is
    // noticed.
    std::vector<uint8_t> record(368, 0xAB);
    const std::u16string seventy(70, u'w');
    Lumaret::Implementation::WriteFontName(record.data(), seventy.c_str());
    std::u16string field;
    for (size_t i = 0; i < 64; ++i)
        field.push_back(char16_t(byteorder::GetLE16(record.data() + kFontNameAt + 2 * i)));
    EXPECT_EQ(field, seventy.substr(0, 63) + u'\0');
    // The bytes at 87 and 216 are the direct neighbours of the 128-byte field; both have to keep
    // the filler.
    EXPECT_EQ(record[kFontNameAt - 1], 0xAB);
    EXPECT_EQ(record[kFontNameAt + 128], 0xAB);
    // Written over the long name: unit 2 held a "w" before and now has to be zero, or the old
    // letters would follow the new name. The last unit has to stay zero as well.
    Lumaret::Implementation::WriteFontName(record.data(), u"ab");
    EXPECT_EQ(byteorder::GetLE16(record.data() + kFontNameAt + 2 * 2), 0);
    EXPECT_EQ(byteorder::GetLE16(record.data() + kFontNameAt + 2 * 63), 0);
}

} // namespace
} // namespace layout_renaming_test
