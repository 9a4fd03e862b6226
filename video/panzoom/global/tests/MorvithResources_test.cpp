// The global library's shared resources, read through its module as the importer reads them: every
// English text exactly, a Japanese copy of each chosen by the system's language, the dialog
// templates with their sizes, titles, fonts and controls, the bitmaps and the icon groups.
#include "outside/win32-ui/Dialogs.h"
#include "outside/win32/CodePages.h"
#include "outside/win32/Modules.h"
#include "outside/win32/Process.h"
#include "outside/win32/Resources.h"
#include "video/panzoom/global/skin/ZuiSkin.h"
#include "video/panzoom/global/tests/MorvithTexts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using morvithtest::kEnglishTexts;

// Loads the built library afresh for each test and compares what the resource calls return with
// tables written in the tests. Text gives strings as LoadStringA delivers them, and Resource gives
// raw bytes that the tests take apart: ReadDialog turns a template into a DialogView, while the
// bitmap and icon tests read header fields at fixed offsets. The system language and the ANSI code
// page are settings of the whole process that steer these lookups, so a test that changes them
// relies on TearDown to put them back.
class MorvithResources : public testing::Test {
protected:
    void SetUp() override {
        module_ = win32::LoadLibraryA(win32::HostPathToDriveC(MORVITH_FILE).c_str());
        // A fatal failure here skips the test body, but TearDown still runs and so has to cope
        // with a null module.
        ASSERT_NE(module_, nullptr);
    }
    void TearDown() override {
        // Restored here and not at the end of a test, because a failed ASSERT leaves the test
        // early and the next one would still run under the Japanese settings.
        win32::SetSystemDefaultLangIDForTesting(0x0409);
        win32::SetAnsiCodePage(1252);
        if (module_ != nullptr) win32::FreeLibrary(module_);
    }
    // Built from the returned length and not up to the first zero, so a zero character inside a
    // text would be kept and can be looked for. An identifier without a string gives length 0 and
    // thus an empty text.
    std::string Text(uint32_t id) const {
        char buffer[1024] = {};
        const int32_t length = win32::LoadStringA(module_, id, buffer, sizeof buffer);
        return std::string(buffer, static_cast<size_t>(length));
    }
    std::vector<uint8_t> Resource(uint16_t type, uint16_t id) const {
        win32::HRSRC found =
            win32::FindResourceA(module_, win32::MakeIntResourceA(id), win32::MakeIntResourceA(type));
        // An empty vector stands for a missing resource; the check that dialog 306 does not exist
        // depends on it.
        if (found == nullptr) return {};
        const auto* bytes = static_cast<const uint8_t*>(win32::LoadResource(module_, found));
        return std::vector<uint8_t>(bytes, bytes + win32::SizeofResource(module_, found));
    }
    win32::HMODULE module_ = nullptr;
};

TEST_F(MorvithResources, EveryEnglishTextIsExact) {
    for (const auto& row : kEnglishTexts) EXPECT_EQ(Text(row.id), row.text) << row.id;
    // Filter texts keep their "@" separators; they become zero characters only where they are used.
    EXPECT_EQ(Text(305), "Configuration@*.fix@");
    EXPECT_EQ(Text(300).find('\0'), std::string::npos);
    // 310 lies in a gap of the table, between 309 and 312.
    EXPECT_EQ(Text(310), "");
}

TEST_F(MorvithResources, JapaneseTextsAreChosenWithTheSystemsLanguage) {
    // LoadStringA converts the resource's UTF-16 to the ANSI code page, and 1252 has no Japanese
    // characters, so 932 must be in force before the texts are read.
    ASSERT_TRUE(win32::SetAnsiCodePage(932));
    win32::SetSystemDefaultLangIDForTesting(0x0411);
    // The translations are not pinned: a row passes when its Japanese text is there and differs
    // from the English one.
    for (const auto& row : kEnglishTexts) {
        const std::string text = Text(row.id);
        EXPECT_FALSE(text.empty()) << row.id;
        EXPECT_NE(text, row.text) << row.id;
    }
    // The format fields survive the translation.
    EXPECT_NE(Text(514).find("%i x %i"), std::string::npos);
    EXPECT_NE(Text(508).find("(%s)"), std::string::npos);
    EXPECT_NE(Text(305).find("@*.fix@"), std::string::npos);
    // Switching back without reloading the library shows that the language is looked up at each
    // call. The code page is still 932, which makes no difference to a plain ASCII text.
    win32::SetSystemDefaultLangIDForTesting(0x0409);
    EXPECT_EQ(Text(401), "Initialization failed.");
}

// A dialog template as the platform lays it out: the header with its menu, class, title and font,
// then the items, each on a 4-byte boundary.
struct ItemView {
    uint32_t style = 0;
    // Sign-extended from 16 bits, so 0xFFFF in the template reads as -1, as for the "Effect" item
    // of dialog 301.
    int32_t id = 0;
    std::string className;
    std::string text;
};
struct DialogView {
    bool valid = false;
    uint32_t style = 0;
    int32_t cx = 0, cy = 0;
    std::string title;
    uint16_t points = 0;
    std::string font;
    std::vector<ItemView> items;
};

// Walks the template with one cursor, at, which the small readers below share and move. A read
// past the end clears ok, returns 0 and leaves the cursor where it is, so the following reads fail
// too and the view comes back invalid. Empty input fails at the first read.
DialogView ReadDialog(const std::vector<uint8_t>& bytes) {
    DialogView view;
    size_t at = 0;
    bool ok = true;
    auto u16 = [&]() -> uint16_t {
        if (at + 2 > bytes.size()) {
            ok = false;
            return 0;
        }
        const uint16_t value = static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
        at += 2;
        return value;
    };
    auto u32 = [&]() { return uint32_t{u16()} | uint32_t{u16()} << 16; };
    auto text = [&]() {
        std::string out;
        while (ok) {
            const uint16_t unit = u16();
            if (unit == 0) break;
            // Units outside ASCII become a question mark, so Japanese captions can be walked
            // through without a conversion.
            out += unit < 0x80 ? static_cast<char>(unit) : '?';
        }
        return out;
    };
    auto classOrText = [&]() -> std::string {
        // 0xFFFF announces a number in place of a string. It is looked at without moving the
        // cursor, so that an ordinary string is still read from its first unit.
        if (at + 2 <= bytes.size() && bytes[at] == 0xFF && bytes[at + 1] == 0xFF) {
            u16();
            static const std::map<uint16_t, std::string> kClasses = {{0x80, "button"},    {0x81, "edit"},
                                                                     {0x82, "static"},    {0x83, "listbox"},
                                                                     {0x84, "scrollbar"}, {0x85, "combobox"}};
            const uint16_t atom = u16();
            return kClasses.count(atom) ? kClasses.at(atom) : "#" + std::to_string(atom);
        }
        return text();
    };
    // This is the plain DLGTEMPLATE layout. An extended template starts with a version and a
    // signature instead of the style and would be misread here.
    view.style = u32();
    u32();
    const uint16_t count = u16();
    u16();
    u16();
    view.cx = static_cast<int16_t>(u16());
    view.cy = static_cast<int16_t>(u16());
    // Menu and class are dropped but must be read, because their length varies and the title
    // starts right behind them.
    classOrText(); // menu
    classOrText(); // class
    view.title = text();
    // 0x40 is DS_SETFONT. Without it the template has no point size and font name, and reading
    // them would eat into the first item.
    if (view.style & 0x40) {
        view.points = u16();
        view.font = text();
    }
    for (uint16_t i = 0; i < count && ok; ++i) {
        // Counted from the start of the template: 53 moves to 56, and 56 stays.
        at = (at + 3) & ~size_t{3};
        ItemView item;
        item.style = u32();
        u32();
        for (int k = 0; k < 4; ++k) u16();
        item.id = static_cast<int16_t>(u16());
        item.className = classOrText();
        item.text = classOrText();
        const uint16_t extra = u16();
        at += extra;
        view.items.push_back(item);
    }
    // For empty input the count and the list are both 0, so ok is what tells that case from a
    // dialog without items.
    view.valid = ok && view.items.size() == count;
    return view;
}

TEST_F(MorvithResources, DialogTemplatesHaveTheirSizesTitlesAndControls) {
    struct Row {
        uint16_t id;
        int32_t cx, cy;
        const char* title;
    };
    const Row rows[] = {{301, 253, 120, ""},
                        {302, 255, 120, ""},
                        {303, 255, 120, ""},
                        {304, 255, 110, ""},
                        {305, 255, 120, ""},
                        {307, 388, 267, "Key Color"},
                        {308, 255, 121, "Settings File"},
                        {309, 255, 120, ""},
                        {310, 150, 294, ""},
                        {311, 255, 120, ""},
                        {312, 142, 260, ""},
                        {313, 255, 120, ""},
                        {314, 255, 120, ""},
                        {315, 255, 120, ""},
                        {316, 255, 120, ""},
                        {317, 255, 120, ""},
                        {318, 279, 173, "Text Input Test"}};
    std::map<uint16_t, DialogView> dialogs;
    for (const Row& row : rows) {
        const DialogView view = ReadDialog(Resource(5, row.id));
        ASSERT_TRUE(view.valid) << row.id;
        EXPECT_EQ(view.cx, row.cx) << row.id;
        EXPECT_EQ(view.cy, row.cy) << row.id;
        EXPECT_EQ(view.title, row.title) << row.id;
        EXPECT_EQ(view.font, "MS Sans Serif") << row.id;
        EXPECT_EQ(view.points, 8) << row.id;
        // Pages without a title are child windows.
        EXPECT_EQ((view.style & 0x40000000u) != 0, std::string(row.title).empty()) << row.id;
        dialogs[row.id] = view;
    }
    EXPECT_TRUE(Resource(5, 306).empty());
    // Controls by dialog: identifier, class and caption.
    struct Control {
        uint16_t dialog;
        int32_t id;
        const char* className;
        const char* text;
    };
    const Control controls[] = {
        {301, 3101, "static", ""},
        {301, -1, "button", "Effect"},
        {302, 3214, "button", ">"},
        {302, 3220, "msctls_trackbar32", ""},
        {302, 3212, "msctls_updown32", ""},
        {302, 3213, "static", "% Transition"},
        {303, 3157, "button", "C&ustom"},
        {303, 3155, "listbox", ""},
        {304, 3164, "button", "Color S&etting..."},
        {305, 3173, "button", "Co&lor"},
        {307, 3300, "ZUIBmpView", ""},
        {307, 3301, "ZUIBmpView", ""},
        {307, 3324, "scrollbar", ""},
        {307, 3323, "button", "&Invert Mask"},
        {307, 1, "button", "Ok"},
        {307, 2, "button", "Cancel"},
        {308, 2, "button", "&Cancel"},
        {309, 3187, "SysTabControl32", ""},
        {310, 3187, "SysTabControl32", ""},
        {311, 3381, "button", "A&dvanced >>"},
        {312, 3347, "button", ""},
        {312, 3362, "button", "Loo&p"},
        {313, 3405, "ZUIAngle3D", ""},
        {314, 3409, "static", "&Glare:"},
        {315, 3463, "static", "Virtual Light &Position:"},
        {316, 3480, "button", "Render with &trails (No effect when using a background image)"},
        {317, 3511, "ZUIRange", ""},
        {317, 3503, "button", "&Depth"},
        {318, 3558, "RichEdit20A", ""},
        {318, 3561, "button", "&Undeline"},
        {318, 1, "button", "&OK"},
    };
    for (const Control& control : controls) {
        const DialogView& view = dialogs[control.dialog];
        bool found = false;
        // The three fields must match on the same item, since an identifier such as -1 need not be
        // unique within a dialog.
        for (const ItemView& item : view.items)
            found = found || (item.id == control.id && item.className == control.className &&
                              item.text == control.text);
        EXPECT_TRUE(found) << control.dialog << " " << control.id << " " << control.text;
    }
    // Counts of the pages whose every control the list above does not name.
    EXPECT_EQ(dialogs[307].items.size(), 41u);
    EXPECT_EQ(dialogs[312].items.size(), 22u);
    // The Japanese copies: the same controls under a Japanese font.
    win32::SetSystemDefaultLangIDForTesting(0x0411);
    // dialogs still holds the English views, read before the language changed.
    for (const Row& row : rows) {
        const DialogView view = ReadDialog(Resource(5, row.id));
        ASSERT_TRUE(view.valid) << row.id;
        EXPECT_EQ(view.font, "MS UI Gothic") << row.id;
        EXPECT_EQ(view.items.size(), dialogs[row.id].items.size()) << row.id;
    }
}

// What the page's controls say when it shows, read at its initialisation.
std::string g_seen;

// Records what it finds at initialisation and ends the dialog at once, so the modal call returns
// without a user.
intptr_t ReadAndEnd(win32::Hwnd dialog, uint32_t message, win32::WParam, win32::LParam lParam) {
    if (message != win32::kWmInitDialog) return 0;
    char text[64] = {};
    win32::GetWindowTextA(dialog, text, sizeof text);
    g_seen = std::string(text) + "|" + std::to_string(lParam);
    for (const int32_t id : {3150, 3152, 3153, 2}) {
        win32::GetWindowTextA(win32::GetDlgItem(dialog, id), text, sizeof text);
        g_seen += "|" + std::to_string(id) + "=" + text;
    }
    win32::GetClassNameA(win32::GetDlgItem(dialog, 3155), text, sizeof text);
    g_seen += "|3155:" + std::string(text);
    // This 2 becomes the result of the modal call, which the test compares.
    win32::EndDialog(dialog, 2);
    return 1;
}

// The settings-file dialog shown from the library's template through the plain form of the skinned
// dialog function: the system's modal dialog with the template's title and controls.
TEST_F(MorvithResources, SettingsFileDialogShowsWithItsControls) {
    zui::Unbind();
    EXPECT_EQ(ZCDialogBox(module_, win32::MakeIntResourceA(308), 0, ReadAndEnd), 2);
    EXPECT_EQ(g_seen, "Settings File|0|3150=&Load|3152=&Save|3153=&Delete|2=&Cancel|3155:listbox");
}

TEST_F(MorvithResources, BitmapsHaveTheirSizesAndDepths) {
    struct Row {
        uint16_t id;
        int32_t width, height;
        uint16_t bits;
    };
    const Row rows[] = {{350, 110, 45, 24}, {352, 110, 45, 24}, {354, 30, 5, 24},
                        {356, 16, 8, 24},   {357, 96, 16, 24},  {358, 8, 42, 24},
                        {360, 32, 128, 8},  {361, 256, 256, 8}, {362, 64, 16, 8}};
    for (const Row& row : rows) {
        const std::vector<uint8_t> bytes = Resource(2, row.id);
        ASSERT_GE(bytes.size(), 40u) << row.id;
        auto le32 = [&](size_t at) {
            return int32_t(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24);
        };
        EXPECT_EQ(le32(0), 40);
        EXPECT_EQ(le32(4), row.width) << row.id;
        EXPECT_EQ(le32(8), row.height) << row.id;
        EXPECT_EQ(bytes[14] | bytes[15] << 8, row.bits) << row.id;
        // Rows are padded to 4 bytes: 110 pixels of 24 bits take 330 bytes and occupy 332.
        const size_t rowBytes = (static_cast<size_t>(row.width) * row.bits / 8 + 3) & ~size_t{3};
        const size_t palette = row.bits == 8 ? 1024 : 0;
        // Bitmap 350 must have 40 + 0 + 332 * 45 = 14980 bytes; an exact size leaves no room for a
        // shorter palette or trailing bytes.
        EXPECT_EQ(bytes.size(), 40 + palette + rowBytes * static_cast<size_t>(row.height)) << row.id;
    }
}

TEST_F(MorvithResources, SeventyFourIconGroups) {
    std::vector<uint16_t> want;
    const std::pair<uint16_t, uint16_t> ranges[] = {{400, 413}, {450, 451}, {460, 465}, {470, 478},
                                                    {480, 481}, {483, 485}, {487, 489}, {500, 503},
                                                    {510, 518}, {520, 541}};
    for (const auto& [first, last] : ranges)
        for (uint16_t id = first; id <= last; ++id) want.push_back(id);
    ASSERT_EQ(want.size(), 74u);
    std::vector<uint16_t> groups;
    ASSERT_TRUE(win32::EnumResourceNamesA(
        module_, win32::MakeIntResourceA(14),
        [](win32::HMODULE, const char*, const char* name, intptr_t list) {
            // A numbered resource carries its identifier in the name pointer itself, which is
            // therefore converted and not read as a string. The vector arrives through the list
            // parameter, as a callback without captures cannot reach it otherwise.
            reinterpret_cast<std::vector<uint16_t>*>(list)->push_back(
                uint16_t(reinterpret_cast<uintptr_t>(name)));
            return true;
        },
        reinterpret_cast<intptr_t>(&groups)));
    // Compared as sequences, so the enumeration must also deliver the groups in ascending order.
    EXPECT_EQ(groups, want);
    // Each group names one image that is there, of the size it states.
    for (const uint16_t group : want) {
        const std::vector<uint8_t> bytes = Resource(14, group);
        // A header of 6 bytes and one entry of 14. Within the entry the image's size lies at 8 and
        // its identifier at 12, which gives the offsets 14 and 18 below.
        ASSERT_EQ(bytes.size(), 20u) << group;
        EXPECT_EQ(bytes[4] | bytes[5] << 8, 1);
        const uint32_t size =
            uint32_t(bytes[14] | bytes[15] << 8 | bytes[16] << 16 | uint32_t(bytes[17]) << 24);
        const uint16_t image = uint16_t(bytes[18] | bytes[19] << 8);
        EXPECT_EQ(Resource(3, image).size(), size) << group;
    }
}

} // namespace
