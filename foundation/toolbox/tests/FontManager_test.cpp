// Tests of the Font Manager: the start-up numbering, new faces in the first free slot, one cached
// entry per (number, size, style), the error codes, locking, shut-down with a locked font, and the
// faces the font stand-in picks judged against fc-match.
#include "ToolboxTestSupport.h"

#include "foundation/toolbox/FontManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string NameOf(int16_t number) {
    uint8_t name[256] = {};
    GetFontName(number, name);
    return std::string(reinterpret_cast<char*>(name + 1), name[0]);
}

std::string Pascal(const std::string& text) {
    return std::string(1, char(text.size())) + text;
}

std::string FcMatch(const std::string& pattern) {
    const std::string command = "fc-match -f '%{family[0]}' '" + pattern + "' 2>&1";
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return "";
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    EXPECT_EQ(pclose(pipe), 0) << command << ": " << out;
    return out;
}

class FontManagerTest : public toolboxtest::ToolboxTest {
protected:
    void SetUp() override {
        ToolboxTest::SetUp();
        ASSERT_EQ(InitFonts(), 0);
    }
    void TearDown() override {
        EMUL_ShutdownFonts();
        ToolboxTest::TearDown();
    }
};

TEST_F(FontManagerTest, StartUpNumbering) {
    EXPECT_EQ(NameOf(0), "TqvJMLg");
    EXPECT_EQ(NameOf(1), "TqvJMLg");
    for (int16_t number : {2, 9, 11, 12, 20, 24, 10, 13, 19, 25, 400})
        EXPECT_EQ(NameOf(number), "") << number;
    int16_t number = -1;
    EXPECT_EQ(GetFNum(reinterpret_cast<const uint8_t*>(Pascal("Helvetica").c_str()), &number), 0);
    EXPECT_EQ(number, 10) << "the first free slot";
    EXPECT_EQ(FMGetFontFamilyFromName(reinterpret_cast<const uint8_t*>(Pascal("Helvetica").c_str())), 10);
    EXPECT_EQ(FMGetFontFamilyFromName(reinterpret_cast<const uint8_t*>(Pascal("TqvJMLg").c_str())), 0);
    number = 77;
    EXPECT_EQ(GetFNum(reinterpret_cast<const uint8_t*>("\0"), &number), 0);
    EXPECT_EQ(number, 77) << "an empty name leaves the number";
    // Slots run out: the table grows by 25.
    for (int i = 0; i < 20; ++i)
        GetFNum(reinterpret_cast<const uint8_t*>(Pascal("Face" + std::to_string(i)).c_str()), &number);
    EXPECT_GE(number, 25);
    EXPECT_EQ(NameOf(number), "Face19");
}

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
    EXPECT_EQ(EMUL_GetHFntFromFacename(std::string(32, 'x').c_str(), 12, 0, &first), 5);
    EXPECT_EQ(EMUL_GetHFntFromFacename(std::string(31, 'y').c_str(), 12, 0, &first), 0);
    gdi::HFONT font = nullptr;
    EXPECT_EQ(EMUL_LockHFnt(nullptr, &font), 3);
    EXPECT_EQ(EMUL_UnlockHFnt(bold), 4) << "not locked";
    EXPECT_EQ(EMUL_LockHFnt(bold, &font), 0);
    EXPECT_EQ(font, bold->font);
    EXPECT_EQ(EMUL_ShutdownFonts(), 8) << "a locked font";
    EXPECT_EQ(EMUL_UnlockHFnt(bold), 0);
    EXPECT_EQ(EMUL_ShutdownFonts(), 0);
    EXPECT_EQ(NameOf(0), "");
}

TEST_F(FontManagerTest, SmallFontIsMadeAndLockedOnce) {
    EMUL_SetSmallFont(2, 9, 0);
    gdi::HFONT first = nullptr, second = nullptr;
    ASSERT_EQ(EMUL_GetSmallHFnt(&first), 0);
    ASSERT_EQ(EMUL_GetSmallHFnt(&second), 0);
    EXPECT_EQ(first, second);
    EXPECT_EQ(EMUL_ShutdownFonts(), 0) << "the small font is unlocked first";
}

TEST_F(FontManagerTest, FacesAsFontconfigMatchesThem) {
    gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    int16_t helvetica = 0;
    GetFNum(reinterpret_cast<const uint8_t*>(Pascal("Helvetica").c_str()), &helvetica);
    const struct {
        int16_t number;
        std::string pattern;
    } rows[] = {{helvetica, "Helvetica"}, {2, ""}, {0, "TqvJMLg"}};
    for (const auto& row : rows) {
        FontEntry* entry = nullptr;
        ASSERT_EQ(EMUL_GetHFntFromFNum(row.number, 12, 0, &entry), 0) << row.pattern;
        gdi::HFONT previous = gdi::SelectObject(dc, entry->font);
        char face[64] = {};
        gdi::GetTextFaceA(dc, sizeof face, face);
        EXPECT_EQ(std::string(face), FcMatch(row.pattern)) << "pattern '" << row.pattern << "'";
        gdi::SelectObject(dc, previous);
    }
    gdi::DeleteDC(dc);
}

} // namespace
