// Tests of the Font Manager: the start-up numbering, new faces in the first free slot, one cached
// entry per (number, size, style), the error codes, locking, shut-down with a locked font, and the
// faces the font stand-in picks judged against fc-match.
#include "ToolboxTestSupport.h"

#include "foundation/toolbox/FontManager.h"

#include "outside/gdi/Gdi.h"
#include "outside/gdi/GdiFonts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Turns a Pascal string into a std::string: byte 0 is the length and the text starts at byte 1, so
// 256 bytes hold the longest name of 255 characters. The buffer starts zeroed, so a call that
// writes nothing reads back as an empty name.
std::string NameOf(int16_t number) {
    uint8_t name[256] = {};
    GetFontName(number, name);
    return std::string(reinterpret_cast<char*>(name + 1), name[0]);
}

using toolboxtest::Pascal;

// What a command prints; the command must succeed.
std::string Output(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return "";
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    // pclose gives the exit status, known only once the pipe has been read to its end. The text
    // read so far goes into the failure message, and because callers add 2>&1 it includes what the
    // command wrote to its error stream.
    EXPECT_EQ(pclose(pipe), 0) << command << ": " << out;
    return out;
}

// The format takes the first family name only and adds no newline, so the result compares directly
// with a face name. The pattern stands between single quotes in the shell command and so must not
// contain one.
std::string FcMatch(const std::string& pattern) {
    return Output("fc-match -f '%{family[0]}' '" + pattern + "' 2>&1");
}

class FontManagerTest : public toolboxtest::ToolboxTest {
protected:
    void SetUp() override {
        ToolboxTest::SetUp();
        // Runs after the base set-up. A failure here is fatal, so the test body does not run
        // without a font table.
        ASSERT_EQ(InitFonts(), 0);
    }
    void TearDown() override {
        // The result is not checked, because several tests have already shut the fonts down
        // themselves by this point.
        EMUL_ShutdownFonts();
        ToolboxTest::TearDown();
    }
};

TEST_F(FontManagerTest, StartUpNumbering) {
    EXPECT_EQ(NameOf(0), "TqvJMLg");
    EXPECT_EQ(NameOf(1), "TqvJMLg");
    // 10 is in this list because it has no name yet; the GetFNum call below gives that very slot
    // to Helvetica.
    for (int16_t number : {2, 9, 11, 12, 20, 24, 10, 13, 19, 25, 400})
        EXPECT_EQ(NameOf(number), "") << number;
    int16_t number = -1;
    EXPECT_EQ(GetFNum(reinterpret_cast<const uint8_t*>(Pascal("Helvetica").c_str()), &number), 0);
    EXPECT_EQ(number, 10) << "the first free slot";
    EXPECT_EQ(FMGetFontFamilyFromName(reinterpret_cast<const uint8_t*>(Pascal("Helvetica").c_str())), 10);
    EXPECT_EQ(FMGetFontFamilyFromName(reinterpret_cast<const uint8_t*>(Pascal("TqvJMLg").c_str())), 0);
    // 77 is a marker: the call below succeeds without writing the number, which would not show if
    // the variable still held 10.
    number = 77;
    EXPECT_EQ(GetFNum(reinterpret_cast<const uint8_t*>("\0"), &number), 0);
    EXPECT_EQ(number, 77) << "an empty name leaves the number";
    // Slots run out: the table grows by 25.
    for (int i = 0; i < 20; ++i)
        GetFNum(reinterpret_cast<const uint8_t*>(Pascal("Face" + std::to_string(i)).c_str()), &number);
    // Each GetFNum call overwrites number, so after the loop it holds the slot of the last face,
    // Face19. A value of 25 or more shows that the table had to grow to take it.
    EXPECT_GE(number, 25);
    EXPECT_EQ(NameOf(number), "Face19");
}

// The cache is judged by pointer identity: the same triple must give the same entry, and a changed
// style alone must give another one.
TEST_F(FontManagerTest, OneEntryPerNumberSizeAndStyle) {
    FontEntry* first = nullptr;
    FontEntry* again = nullptr;
    FontEntry* bold = nullptr;
    ASSERT_EQ(EMUL_GetHFntFromFNum(2, 12, 0, &first), 0);
    ASSERT_EQ(EMUL_GetHFntFromFNum(2, 12, 0, &again), 0);
    ASSERT_EQ(EMUL_GetHFntFromFNum(2, 12, 1, &bold), 0);
    EXPECT_EQ(first, again);
    EXPECT_NE(first, bold);
    EXPECT_EQ(bold->style, 1);
    EXPECT_EQ(EMUL_GetHFntFromFNum(13, 12, 0, &first), 6) << "an empty slot";
    // The limit is 31 characters: 32 are refused with code 5, while 31 succeed on the next line.
    // That fits a GDI face name field of 32 bytes with its terminating zero.
    EXPECT_EQ(EMUL_GetHFntFromFacename(std::string(32, 'x').c_str(), 12, 0, &first), 5);
    EXPECT_EQ(EMUL_GetHFntFromFacename(std::string(31, 'y').c_str(), 12, 0, &first), 0);
    gdi::HFONT font = nullptr;
    EXPECT_EQ(EMUL_LockHFnt(nullptr, &font), 3);
    EXPECT_EQ(EMUL_UnlockHFnt(bold), 4) << "not locked";
    EXPECT_EQ(EMUL_LockHFnt(bold, &font), 0);
    EXPECT_EQ(font, bold->font);
    // The refused shut-down must leave the entry alive, since the same pointer is unlocked on the
    // next line. Only then does a second shut-down succeed, after which family 0 has no name.
    EXPECT_EQ(EMUL_ShutdownFonts(), 8) << "a locked font";
    EXPECT_EQ(EMUL_UnlockHFnt(bold), 0);
    EXPECT_EQ(EMUL_ShutdownFonts(), 0);
    EXPECT_EQ(NameOf(0), "");
}

// A lock left on the small font would make the shut-down return 8, as it does for any locked
// entry, so the final 0 shows that the lock was released.
TEST_F(FontManagerTest, SmallFontIsMadeAndLockedOnce) {
    EMUL_SetSmallFont(2, 9, 0);
    gdi::HFONT first = nullptr, second = nullptr;
    ASSERT_EQ(EMUL_GetSmallHFnt(&first), 0);
    ASSERT_EQ(EMUL_GetSmallHFnt(&second), 0);
    EXPECT_EQ(first, second);
    EXPECT_EQ(EMUL_ShutdownFonts(), 0) << "the small font is unlocked first";
}

TEST_F(FontManagerTest, ApplicationFontIsMadeLockedAndUnlockedAtShutDown) {
    EMUL_SetAppFont(2, 13, 1);
    gdi::HFONT first = nullptr, second = nullptr;
    ASSERT_EQ(elvast::toolbox::ApplicationFont(&first), 0);
    ASSERT_EQ(elvast::toolbox::ApplicationFont(&second), 0);
    EXPECT_EQ(first, second);
    FontEntry* entry = nullptr;
    // Looks up the same triple through the cache to reach the entry behind the handle. Its lock
    // count is 1 after two ApplicationFont calls, so the lock is taken when the font is made and
    // not on each request.
    ASSERT_EQ(EMUL_GetHFntFromFNum(2, 13, 1, &entry), 0);
    EXPECT_EQ(entry->font, first);
    EXPECT_EQ(entry->locks, 1);
    EXPECT_EQ(EMUL_ShutdownFonts(), 0) << "the application font is unlocked first";
    // A triple whose family does not exist gives the Font Manager's code.
    ASSERT_EQ(InitFonts(), 0);
    // Slot 13 has no family, so ApplicationFont passes on the 6 that EMUL_GetHFntFromFNum gives
    // for an empty slot.
    EMUL_SetAppFont(13, 12, 0);
    EXPECT_EQ(elvast::toolbox::ApplicationFont(&first), 6);
    // Sets the triple back to zeros, so that the family 13 chosen above is not left behind for
    // later code.
    EMUL_SetAppFont(0, 0, 0);
}

TEST_F(FontManagerTest, FacesAsFontconfigMatchesThem) {
    gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    int16_t helvetica = 0;
    // Helvetica has no number until it is asked for, so it is registered here and the number it
    // gets is used in the table.
    GetFNum(reinterpret_cast<const uint8_t*>(Pascal("Helvetica").c_str()), &helvetica);
    const struct {
        int16_t number;
        std::string pattern;
    } rows[] = {{helvetica, "Helvetica"}, {2, ""}, {0, "TqvJMLg"}};
    for (const auto& row : rows) {
        FontEntry* entry = nullptr;
        ASSERT_EQ(EMUL_GetHFntFromFNum(row.number, 12, 0, &entry), 0) << row.pattern;
        // GetTextFaceA reports the face actually chosen for the font in the device context, not
        // the name that was requested. The previous font is selected again before the context is
        // deleted, so the cached font is not left in use.
        gdi::HFONT previous = gdi::SelectObject(dc, entry->font);
        char face[64] = {};
        gdi::GetTextFaceA(dc, sizeof face, face);
        EXPECT_EQ(std::string(face), FcMatch(row.pattern)) << "pattern '" << row.pattern << "'";
        gdi::SelectObject(dc, previous);
    }
    gdi::DeleteDC(dc);
}

} // namespace

namespace {

// Prints a line for each installed font that matches and nothing when none does, so callers test
// the output for emptiness to learn whether a face covers a language.
std::string FcList(const std::string& pattern) {
    return Output("fc-list '" + pattern + "' family 2>&1");
}

std::string FaceOf(gdi::HFONT font) {
    gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
    gdi::HFONT previous = gdi::SelectObject(dc, font);
    char face[32] = {};
    gdi::GetTextFaceA(dc, sizeof face, face);
    gdi::SelectObject(dc, previous);
    gdi::DeleteDC(dc);
    return face;
}

// Gives the height of the whole character cell as the font was realised, which depends on the face
// as well as on the requested size.
int32_t CellHeight(gdi::HFONT font) {
    gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
    gdi::HFONT previous = gdi::SelectObject(dc, font);
    gdi::TextMetricA metrics;
    gdi::GetTextMetricsA(dc, &metrics);
    gdi::SelectObject(dc, previous);
    gdi::DeleteDC(dc);
    return metrics.height;
}

int32_t CellHeightOf(const char* face, int32_t pixels) {
    gdi::LogFontA request{};
    // A negative height asks GDI for a character height rather than a cell height. The cell that
    // results varies by face, so tests compare two measured cells instead of comparing a cell with
    // the requested number.
    request.height = -pixels;
    // The name must fit the fixed faceName array together with its terminating zero.
    std::strcpy(request.faceName, face);
    gdi::HFONT font = gdi::CreateFontIndirectA(&request);
    const int32_t height = CellHeight(font);
    gdi::DeleteObject(font);
    return height;
}

class DbcsSafeModeTest : public FontManagerTest {
protected:
    void TearDown() override {
        // The mode changes every font made afterwards, so it is left before the base class shuts
        // the fonts down and other tests start.
        elvast::toolbox::LeaveDbcsSafeModeForTesting();
        FontManagerTest::TearDown();
    }
};

TEST_F(DbcsSafeModeTest, FindsADoubleByteFaceAndRemakesFamilyZero) {
    FontEntry* before = nullptr;
    // This entry must exist before the mode is switched on, so that there is a font of family 0 to
    // remake.
    ASSERT_EQ(EMUL_GetHFntFromFNum(0, 20, 0, &before), 0);
    EMUL_SetDBCSSafeModeFonts();
    const std::string face = PrefsValue("InterfaceFontName");
    ASSERT_FALSE(face.empty()) << "the found face written";
    EXPECT_EQ(NameOf(0), face);
    // The face has one of the four languages; Japanese or Korean gives the small size 10.
    const bool first =
        !FcList(":family=" + face + ":lang=ja").empty() || !FcList(":family=" + face + ":lang=ko").empty();
    EXPECT_TRUE(first || !FcList(":family=" + face + ":lang=zh-cn").empty() ||
                !FcList(":family=" + face + ":lang=zh-tw").empty());
    const int16_t small = first ? 10 : 12;
    EXPECT_EQ(PrefsValue("SmallInterfaceFontSize"), std::to_string(small));
    EXPECT_EQ(PrefsValue("MediumInterfaceFontSize"), "12");
    EXPECT_EQ(PrefsValue("LargeInterfaceFontSize"), "14");
    // Family 0's font was made again in a new entry; the old one keeps no font.
    EXPECT_EQ(before->font, nullptr);
    FontEntry* after = nullptr;
    ASSERT_EQ(EMUL_GetHFntFromFNum(0, 20, 0, &after), 0);
    EXPECT_NE(after, before);
    EXPECT_EQ(FaceOf(after->font), face);
    // Every font now: the double-byte face, sizes 9, 10 and 12 replaced, the style not applied.
    FontEntry* entry = nullptr;
    // Pairs of the size asked for and the size made. With a Japanese face 9 becomes 10, with a
    // face that has only Chinese 9 becomes 12; 10 becomes 12, 12 becomes 14, and 16 stays as it
    // is.
    const std::pair<int16_t, int16_t> sizes[] = {{9, small}, {10, 12}, {12, 14}, {16, 16}};
    for (const auto& [asked, made] : sizes) {
        ASSERT_EQ(EMUL_GetHFntFromFNum(2, asked, 1, &entry), 0);
        EXPECT_EQ(FaceOf(entry->font), face) << asked;
        EXPECT_EQ(CellHeight(entry->font), CellHeightOf(face.c_str(), made)) << asked;
        gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
        gdi::HFONT previous = gdi::SelectObject(dc, entry->font);
        gdi::TextMetricA metrics;
        gdi::GetTextMetricsA(dc, &metrics);
        // GDI reports as overhang the extra width of a synthesised bold, so zero shows that the
        // style 1 asked for above was dropped.
        EXPECT_EQ(metrics.overhang, 0) << "not bold";
        gdi::SelectObject(dc, previous);
        gdi::DeleteDC(dc);
    }
}

TEST_F(DbcsSafeModeTest, ProfileNamesTheFaceAndSizes) {
    // Must come before the switch, which reads these values. With a face named, no search is
    // needed and the profile's small size 11 replaces the 10 or 12 that would follow from the
    // languages.
    WritePrefs({{"InterfaceFontName", "IPAMincho"}, {"SmallInterfaceFontSize", "11"}});
    EMUL_SetDBCSSafeModeFonts();
    EXPECT_EQ(PrefsValue("InterfaceFontName"), "IPAMincho") << "read, not written over";
    EXPECT_EQ(NameOf(0), "IPAMincho");
    FontEntry* entry = nullptr;
    // Size 9 is the one mapped to the small size, so this font must measure like one made directly
    // at 11 pixels.
    ASSERT_EQ(EMUL_GetHFntFromFNum(0, 9, 0, &entry), 0);
    EXPECT_EQ(FaceOf(entry->font), "IPAMincho");
    EXPECT_EQ(CellHeight(entry->font), CellHeightOf("IPAMincho", 11));
}

} // namespace
