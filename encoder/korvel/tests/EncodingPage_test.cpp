// Tests of the Encoding page's preset list: its shape, the start entry, entries that cannot be
// chosen, the name lookup, the switch to the custom preset, a preset that cannot be loaded, and the
// owner-drawn items read back from their pixels.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "encoder/korvel/EncoderServices.h"
#include "encoder/korvel/EncodingPage.h"
#include "encoder/korvel/ExportSession.h"
#include "encoder/korvel/ExportSettings.h"
#include "encoder/korvel/tests/PageDialog.h"
#include "encoder/korvel/tests/SummaryLines.h"
#include "outside/encoder-framework/ConfigManagers.h"
#include "outside/encoder-framework/Ports.h"
#include "outside/encoder-framework/Presets.h"
#include "outside/gdi/GdiFonts.h"
#include "outside/gdi/tests/GdiTestDibs.h"
#include "outside/win32-ui/MessageBox.h"
#include "outside/win32-ui/OwnerDraw.h"
#include "outside/win32-ui/Windows.h"
#include "outside/win32/CodePages.h"
#include "outside/win32/Process.h"
#include "outside/win32/files/WinPath.h"

namespace {

namespace fs = std::filesystem;
using korvel::CEncodingControls;

// "自定义预设" and "新建..." in code page 936.
const std::string kCustomPresetText = "\xD7\xD4\xB6\xA8\xD2\xE5\xD4\xA4\xC9\xE8";
// The last escape ends at the first dot, because a dot is not a hex digit. A digit or a letter
// from a to f right after it would be taken into the escape.
const std::string kNewPresetText = "\xD0\xC2\xBD\xA8...";

// One row of the preset list as the control holds it. The defaulted comparison lets a test compare
// the whole list, order included, in one expectation.
struct Entry {
    std::string text;
    // Zero and up is the preset's position within its own list, so the first user preset and the
    // first system preset both have 0. Rows that are not presets have negative ids: -1 the custom
    // entry, -2 the new entry, -3 a separator.
    int32_t id;
    bool operator==(const Entry&) const = default;
};

// Gives each test its own preset folders on disk, a bare dialog with the page's controls and two
// managers reading those folders. The pages are locals of the test bodies, so they are gone before
// TearDown destroys the dialog, and the managers they point to outlive them.
class EncodingPageTest : public ::testing::Test {
protected:
    // A fatal failure here skips the test body, but TearDown still runs.
    void SetUp() override {
        // The expected texts are bytes of code page 936, so it has to be active before a page
        // fills its list.
        ASSERT_TRUE(win32::SetAnsiCodePage(936));
        // The process id keeps test programs running side by side apart. Tests of one process
        // share the name, which is why TearDown has to remove the folder.
        root_ = fs::temp_directory_path() / ("korvel-encoding-" + std::to_string(getpid()));
        fs::create_directories(root_ / "user");
        fs::create_directories(root_ / "system");
        fs::create_directories(root_ / "temp");
        // Written as a drive C path with a closing backslash. One test clears this value to make
        // the copy fail and then sets it again in the same form.
        korvel::Module().TemporaryFolder = win32::HostPathToDriveC((root_ / "temp").string()) + "\\";
        // Queued answers and recorded message boxes belong to the process, not to the fixture.
        // They are cleared here and in TearDown so that an unused answer can't be taken by the
        // next test.
        Tondrel::ClearOptionsDialogAnswers();
        win32::ResetMessageBoxes();
        // Each row is a window class, a style and a control id. There is no button for editing a
        // preset, so the tests that need it send its command with a window handle of 0.
        dialog = korvel_test::MakePageDialog({{"combobox", 0u, korvel::kIdPresetList},
                                              {"edit", 0u, korvel::kIdDescription},
                                              {"combobox", 0u, korvel::kIdExportRange},
                                              {"combobox", 0u, korvel::kIdFieldOrder},
                                              {"button", win32::kBsAutoCheckBox, korvel::kIdMaxBitrate},
                                              {"button", win32::kBsAutoCheckBox, korvel::kIdForceVbr},
                                              {"static", 0u, korvel::kIdComputedRate}});
        // The folders have to exist by now; the presets themselves are written later by each test,
        // before its page is created.
        Point(user_, "user");
        Point(system_, "system");
    }
    void TearDown() override {
        win32::DestroyWindow(dialog);
        korvel::Module().TemporaryFolder.clear();
        Tondrel::ClearOptionsDialogAnswers();
        win32::ResetMessageBoxes();
        fs::remove_all(root_);
        // The code page holds for the whole process, so it is set back for tests that don't use
        // this fixture.
        win32::SetAnsiCodePage(1252);
    }

    // A preset file with video and audio; fieldOrder < 0 leaves the property out.
    void WritePreset(const char* folder, const char* name, int32_t fieldOrder = -1,
                     const char* description = "") {
        Tondrel::Preset preset;
        preset.name = name;
        preset.description = description;
        // The component is copied into the preset's list below, so its properties have to be added
        // before that.
        Tondrel::PresetComponent video{"Video", {}};
        // With fieldOrder 1, Video gets a property "323" holding the integer 1, and a page that
        // loads the preset then reports fields as 1. The default of -1 writes a Video component
        // without properties.
        if (fieldOrder >= 0) video.properties.push_back({"323", Tondrel::IntegerPresetValue(fieldOrder)});
        preset.components = {video, {"Audio", {}}};
        korvel::PresetStream stream;
        // The namespace is needed: inside this class a plain WritePreset would find the helper
        // itself.
        ASSERT_EQ(Tondrel::WritePreset(stream, preset), Tondrel::kVOk);
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a page can read it. The file takes the preset's name, which means two presets of one
        // name in one folder would overwrite each other.
        std::ofstream(root_ / folder / (std::string(name) + ".preset"), std::ios::binary)
            .write(reinterpret_cast<const char*>(stream.Bytes().data()),
                   std::streamsize(stream.Bytes().size()));
    }
    // Turns the host folder into a drive C path and then into a wide string. The temporaries live
    // until the whole call ends, so the pointer passed in stays valid for its length.
    void Point(korvel::CDVDConfigManager& manager, const char* folder) {
        ASSERT_EQ(manager.SetPresetsFolderPath(
                      win32::detail::AnsiToWide(win32::HostPathToDriveC((root_ / folder).string()).c_str())
                          .c_str()),
                  Tondrel::kVOk);
    }
    win32::Hwnd Item(int32_t id) const { return win32::GetDlgItem(dialog, id); }
    // Reads the rows back through the control's own messages, so the tests compare what the user
    // would see and not the page's idea of it.
    std::vector<Entry> Entries() const {
        std::vector<Entry> entries;
        const win32::Hwnd list = Item(korvel::kIdPresetList);
        const auto count = int32_t(win32::SendMessageA(list, win32::kCbGetCount, 0, 0));
        for (int32_t i = 0; i < count; ++i) {
            // The message that fills this buffer carries no size, so texts used in these tests
            // have to stay below 300 bytes with their terminator.
            char text[300] = {};
            win32::SendMessageA(list, win32::kCbGetLbText, win32::WParam(i),
                                win32::LParam(reinterpret_cast<intptr_t>(text)));
            const auto record =
                uint64_t(win32::SendMessageA(list, win32::kCbGetItemData, win32::WParam(i), 0));
            // The id sits in the low 32 bits of the item data. Going through uint32_t drops the
            // high half, and the signed cast then turns 0xFFFFFFFF into -1.
            entries.push_back({text, int32_t(uint32_t(record))});
        }
        return entries;
    }
    // The selected row, which is not the preset's id: without user presets the first system preset
    // has id 0 but stands in row 2, after the custom entry and a separator.
    int32_t Selected() const {
        return int32_t(win32::SendMessageA(Item(korvel::kIdPresetList), win32::kCbGetCurSel, 0, 0));
    }
    // The user picks an entry of a list or clicks a box.
    void Pick(CEncodingControls& page, int32_t id, int32_t entry) {
        // Setting the selection by message sends no notification to the parent, so the change a
        // user would cause is reported to the page by hand.
        win32::SendMessageA(Item(id), win32::kCbSetCurSel, win32::WParam(entry), 0);
        // Starts at 0, so the 1 expected afterwards must have been written by the page.
        int32_t handled = 0;
        page.OnCommand(win32::kCbnSelChange, id, Item(id), &handled);
        EXPECT_EQ(handled, 1);
    }
    void Click(CEncodingControls& page, int32_t id, bool on) {
        // As with the list, setting the check mark sends no click notification, so the box is put
        // in its new state first and the click is then passed to the page.
        win32::SendMessageA(Item(id), win32::kBmSetCheck, on ? win32::kBstChecked : win32::kBstUnchecked, 0);
        int32_t handled = 0;
        page.OnCommand(uint16_t(win32::kBnClicked), id, Item(id), &handled);
        EXPECT_EQ(handled, 1);
    }

    fs::path root_;
    win32::Hwnd dialog = 0;
    korvel::CDVDConfigManager user_, system_; // over root_/user and root_/system
};

// Checks the order user presets, custom entry, separator, system presets, separator, new entry,
// and which row a fresh page starts on with user presets, with system presets alone and with no
// managers.
TEST_F(EncodingPageTest, TheListHasItsShapeAndStartsOnTheFirstChoosableEntry) {
    WritePreset("user", "Mine", -1, "my own");
    WritePreset("system", "DVD NTSC", 1, "NTSC disc");
    WritePreset("system", "DVD PAL");
    CEncodingControls page(&user_, &system_);
    page.Create(dialog);
    // One user preset, the custom entry, two separators, two system presets and the new entry make
    // seven rows. The ids start again at 0 in the system part.
    EXPECT_EQ(Entries(), (std::vector<Entry>{{"Mine", 0},
                                             {kCustomPresetText, -1},
                                             {"", -3},
                                             {"DVD NTSC", 0},
                                             {"DVD PAL", 1},
                                             {"", -3},
                                             {kNewPresetText, -2}}));
    EXPECT_EQ(Selected(), 0);
    EXPECT_EQ(page.Settings().presetName, "Mine");
    EXPECT_EQ(win32::WindowText(Item(korvel::kIdDescription)), "my own");
    ASSERT_NE(page.PresetStream(), nullptr);

    // Without user presets: no custom entry; the first system preset is chosen.
    fs::remove(root_ / "user" / "Mine.preset");
    // A second page over the same dialog and managers. Its Create has to read the folders afresh
    // and empty the list first, or the deleted preset would still be in row 0.
    CEncodingControls second(&user_, &system_);
    second.Create(dialog);
    EXPECT_EQ(Entries().front(), (Entry{kCustomPresetText, -1}));
    // Row 0 is the custom entry and row 1 the separator; neither can be the starting choice, so
    // the first system preset in row 2 is taken.
    EXPECT_EQ(Selected(), 2);
    EXPECT_EQ(second.Settings().presetName, "DVD NTSC");
    // 1 stands for the system list and 0 for the user's. The id alone would not tell the two lists
    // apart.
    EXPECT_EQ(second.Settings().presetList, 1);
    EXPECT_EQ(second.Settings().fields, 1); // the preset's upper field first
    EXPECT_EQ(win32::WindowText(Item(korvel::kIdDescription)), "NTSC disc");

    // Without managers the list is empty and nothing is loaded.
    CEncodingControls none(nullptr, nullptr);
    none.Create(dialog);
    // The combo box still held the second page's rows, so an empty list shows that Create clears
    // it even when it has nothing to put in.
    EXPECT_TRUE(Entries().empty());
    EXPECT_EQ(none.PresetStream(), nullptr);
}

TEST_F(EncodingPageTest, NamesAreFoundInAnyCaseAndUnchoosableEntriesAreSkipped) {
    WritePreset("system", "DVD NTSC");
    WritePreset("system", "DVD PAL");
    CEncodingControls page(&user_, &system_);
    // The name is set before Create, which looks it up to choose the starting row. The rows are
    // custom 0, separator 1, DVD NTSC 2, DVD PAL 3, separator 4 and new 5, so "dvd pal" leads to
    // row 3 with id 1.
    page.Settings().presetName = "dvd pal";
    page.Create(dialog);
    EXPECT_EQ(Selected(), 3);
    EXPECT_EQ(page.Settings().presetId, 1);
    // The result is a row of the list, not a preset id.
    EXPECT_EQ(page.SelectPresetByName("gone"), 2); // a name no longer listed: the first system preset
    EXPECT_EQ(page.SelectPresetByName(kCustomPresetText), 2); // the custom entry itself: two below it
    Pick(page, korvel::kIdPresetList, 0);                     // the custom entry: two down
    EXPECT_EQ(Selected(), 2);
    EXPECT_EQ(page.Settings().presetName, "DVD NTSC");
    // Moves to DVD PAL first, so that the name read after the next pick has to have changed back
    // to DVD NTSC.
    Pick(page, korvel::kIdPresetList, 3);
    Pick(page, korvel::kIdPresetList, 1); // the separator: one down
    EXPECT_EQ(Selected(), 2);
    EXPECT_EQ(page.Settings().presetName, "DVD NTSC");
    // "新建..." while the options dialog is not opened: back to the preset chosen before.
    Pick(page, korvel::kIdPresetList, 3);
    EXPECT_EQ(page.Settings().presetName, "DVD PAL");
    // Row 5 is the new entry. No answer is queued for the options dialog, so row 3 and all that
    // belongs to it have to come back.
    Pick(page, korvel::kIdPresetList, 5);
    EXPECT_EQ(Selected(), 3);
    EXPECT_EQ(page.Settings().presetId, 1);
    EXPECT_EQ(page.Settings().presetName, "DVD PAL");
}

// Runs the two ways of leaving a preset, one per round, and then checks that picking the preset
// again undoes either of them.
TEST_F(EncodingPageTest, AnotherFieldOrderOrTheMaximumRateSwitchesToTheCustomPreset) {
    WritePreset("system", "DVD NTSC", 1);
    for (const bool byFields : {true, false}) {
        CEncodingControls page(&user_, &system_);
        page.Settings().estimate.entireDuration = 3600;
        page.Create(dialog);
        // Guards the row numbers used below: custom entry 0, separator 1, DVD NTSC 2.
        ASSERT_EQ(Selected(), 2);
        if (byFields) {
            Pick(page, korvel::kIdFieldOrder, 1); // the preset's own order: no switch
            EXPECT_EQ(Selected(), 2);
            // The preset was written with order 1, so entry 2 is a real change. The entry's number
            // becomes the value of fields.
            Pick(page, korvel::kIdFieldOrder, 2);
            EXPECT_EQ(page.Settings().fields, 2);
        } else {
            // This route leaves the field order alone, so the switch to the custom entry below can
            // come from the box alone.
            Click(page, korvel::kIdMaxBitrate, true);
            EXPECT_EQ(win32::WindowText(Item(korvel::kIdComputedRate)), "8.58");
        }
        // The streamed flag tells which of the two rounds failed.
        EXPECT_EQ(Selected(), 0) << byFields;
        EXPECT_EQ(page.Settings().presetId, -1) << byFields;
        // Choosing a preset again resets the boxes and the preset's field order.
        Pick(page, korvel::kIdPresetList, 2);
        EXPECT_EQ(page.Settings().presetId, 0);
        EXPECT_EQ(page.Settings().fields, 1);
        // Asks the button itself, since resetting the setting alone would leave the user looking
        // at a checked box.
        EXPECT_EQ(win32::SendMessageA(Item(korvel::kIdMaxBitrate), win32::kBmGetCheck, 0, 0),
                  win32::kBstUnchecked);
        EXPECT_EQ(page.Settings().estimate.recomputed, 1);
    }
}

// Covers a corrupt preset, a copy without a folder, a copy that works, the release of the stream,
// and a command that the page doesn't know.
TEST_F(EncodingPageTest, AFailedLoadOrCopyKeepsThePreviousStream) {
    WritePreset("system", "A good");
    CEncodingControls page(&user_, &system_);
    page.Create(dialog);
    // Kept to compare identity: the same pointer after a failure means that the page did not swap
    // its stream.
    Tondrel::CPort* before = page.PresetStream();
    ASSERT_NE(before, nullptr);
    // Written after Create, so the list does not know this file until it is filled again. It then
    // stands in row 3, after the custom entry, a separator and "A good".
    std::ofstream(root_ / "system" / "B corrupt.preset") << "not a preset";
    page.FillPresetList();
    // Takes a row of the list and is called directly, so the combo box's own selection plays no
    // part here.
    page.LoadSelectedPreset(3); // "B corrupt"
    EXPECT_EQ(page.PresetStream(), before);
    EXPECT_EQ(page.Settings().presetName, "A good");
    // A copy without a temporary folder fails and keeps the stream; with one it replaces it.
    korvel::Module().TemporaryFolder.clear();
    EXPECT_EQ(page.CopyPresetToTempFile(), 0);
    EXPECT_EQ(page.PresetStream(), before);
    korvel::Module().TemporaryFolder = win32::HostPathToDriveC((root_ / "temp").string()) + "\\";
    // Read now, because a successful copy replaces the page's stream and the old pointer should
    // not be used after that.
    const uint64_t size = before->Size();
    EXPECT_EQ(page.CopyPresetToTempFile(), 1);
    ASSERT_NE(page.PresetStream(), nullptr);
    EXPECT_EQ(page.PresetStream()->Size(), size);
    // The new stream has to stand at its start, so that the next reader gets the whole preset.
    EXPECT_EQ(page.PresetStream()->Tell(), 0u);
    page.Cleanup();
    EXPECT_EQ(page.PresetStream(), nullptr);
    // Starts at 7, so the 0 expected below shows that the page writes the flag for a command it
    // does not take.
    int32_t handled = 7;
    EXPECT_EQ(page.OnCommand(0, 1036, 0, &handled), 0);
    EXPECT_EQ(handled, 0);
}

// "自定义", the name under which an edited preset stays the custom one.
constexpr char16_t kCustomName[] = u"\u81EA\u5B9A\u4E49";
// The same three characters as above, in the encoding in which preset files hold their names. The
// list's custom entry has a longer text, so a preset of this name and the custom entry are two
// different rows.
constexpr char kCustomNameUtf8[] = "\xE8\x87\xAA\xE5\xAE\x9A\xE4\xB9\x89";

// Cancels the new entry twice, once coming from a system preset and once from the custom entry,
// and expects the state from before in both cases.
TEST_F(EncodingPageTest, ACancelledNewPresetReturnsToThePreviousOne) {
    WritePreset("system", "DVD NTSC", 1);
    WritePreset("system", "DVD PAL", 1);
    CEncodingControls page(&user_, &system_);
    page.Create(dialog);
    // Row 3 is DVD PAL and not the first choosable preset, so returning to it can't be mistaken
    // for falling back to the default row.
    Pick(page, korvel::kIdPresetList, 3);
    Pick(page, korvel::kIdPresetList, 5); // "新建...", the dialog cancelled
    EXPECT_EQ(Selected(), 3);
    EXPECT_EQ(page.Settings().presetId, 1);
    EXPECT_EQ(page.Settings().presetName, "DVD PAL");
    // The cancelled dialog must not leave the user's manager in system list mode.
    EXPECT_FALSE(user_.GetSystemListMode());

    // From the custom preset: it is kept, with its id.
    Pick(page, korvel::kIdFieldOrder, 2);
    ASSERT_EQ(page.Settings().presetId, -1);
    // Now the choice to return to is itself the custom entry. It comes back as row 0 with id -1,
    // although picking row 0 by hand would move on to row 2.
    Pick(page, korvel::kIdPresetList, 5);
    EXPECT_EQ(Selected(), 0);
    EXPECT_EQ(page.Settings().presetId, -1);
    EXPECT_EQ(page.Settings().presetName, kCustomPresetText);
}

// The options dialog is confirmed with the custom name. The page then has to show its custom entry
// and take its data from a file in the temporary folder.
TEST_F(EncodingPageTest, AnEditKeptUnderTheCustomNameStaysCustomOverATemporaryFile) {
    // The rows become this preset 0, custom entry 1, separator 2 and DVD NTSC 3. Its field order 2
    // and its description differ from DVD NTSC's, so the checks below can tell whose data was
    // loaded.
    WritePreset("user", kCustomNameUtf8, 2, "edited");
    WritePreset("system", "DVD NTSC", 1);
    CEncodingControls page(&user_, &system_);
    page.Create(dialog);
    ASSERT_EQ(Selected(), 0); // the user's preset
    Pick(page, korvel::kIdPresetList, 3);
    ASSERT_EQ(page.Settings().presetName, "DVD NTSC");
    // Queued before the click, because the dialog opens and takes its answer inside OnCommand.
    Tondrel::QueueOptionsDialogAnswer({u"", kCustomName, true});
    int32_t handled = 0;
    page.OnCommand(uint16_t(win32::kBnClicked), korvel::kIdEditPreset, 0, &handled);
    EXPECT_EQ(handled, 1);
    // Row 1 is the custom entry. Row 0 holds a user preset of exactly the confirmed name, and the
    // page must not select that one.
    EXPECT_EQ(Selected(), 1);
    EXPECT_EQ(page.Settings().presetId, -1);
    EXPECT_EQ(page.Settings().presetName, kCustomPresetText);
    EXPECT_EQ(page.Settings().fields, 2); // the edited preset's
    EXPECT_EQ(win32::WindowText(Item(korvel::kIdDescription)), "edited");
    const std::string& path = page.Settings().tempPresetPath;
    ASSERT_FALSE(path.empty());
    EXPECT_NE(path.find("\\Ton"), std::string::npos) << path;
    ASSERT_NE(page.PresetStream(), nullptr);
    // ReadPreset below reads from where the stream stands, so the position is checked first.
    EXPECT_EQ(page.PresetStream()->Tell(), 0u);
    Tondrel::Preset read;
    ASSERT_EQ(Tondrel::ReadPreset(*page.PresetStream(), &read), Tondrel::kVOk);
    EXPECT_EQ(read.name, kCustomNameUtf8);
    // The copy made before the dialog and the dialog's preset stay in the temporary folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "temp"), fs::directory_iterator()), 2);
}

TEST_F(EncodingPageTest, TheOptionsDialogOpensOnTheChosenPreset) {
    WritePreset("user", "Mine", 2);
    WritePreset("system", "DVD NTSC", 1, "NTSC disc");
    CEncodingControls page(&user_, &system_);
    page.Create(dialog);
    Pick(page, korvel::kIdPresetList, 3); // DVD NTSC, a system preset
    ASSERT_EQ(page.Settings().presetName, "DVD NTSC");
    // Confirmed as it was shown: the dialog's preset is the page's, so it is found again.
    win32::QueueMessageBoxAnswer(win32::kIdOk);
    int32_t handled = 0;
    page.OnCommand(uint16_t(win32::kBnClicked), korvel::kIdEditPreset, 0, &handled);
    ASSERT_EQ(win32::MessageBoxCalls().size(), 1u);
    EXPECT_EQ(win32::MessageBoxCalls().back().text, "DVD NTSC") << "the dialog shows the chosen preset";
    // The confirmed name is found in the system list again, so the page stays on its row and does
    // not turn to the custom entry.
    EXPECT_EQ(Selected(), 3);
    EXPECT_EQ(page.Settings().presetName, "DVD NTSC");
    // Both files of the temporary folder (the copy made before, the dialog's preset) hold it.
    size_t files = 0;
    for (const fs::directory_entry& file : fs::directory_iterator(root_ / "temp")) {
        ++files;
        Tondrel::CFilePort port;
        ASSERT_EQ(port.Open(win32::HostPathToDriveC(file.path().string()).c_str(), false), Tondrel::kVOk);
        Tondrel::Preset read;
        ASSERT_EQ(Tondrel::ReadPreset(port, &read), Tondrel::kVOk) << file.path();
        EXPECT_EQ(read.name, "DVD NTSC") << file.path();
        EXPECT_EQ(read.description, "NTSC disc");
    }
    // The loop would pass without a single check if the folder were empty, so the number of files
    // is checked as well.
    EXPECT_EQ(files, 2u);
}

TEST_F(EncodingPageTest, ANewPresetConfirmedUnderItsNameIsSelected) {
    WritePreset("user", "Mine", 2);
    WritePreset("system", "DVD NTSC", 1);
    CEncodingControls page(&user_, &system_);
    page.Create(dialog);
    // Starts away from the preset that will be confirmed, so the later row 0, user list 0 and
    // fields 2 are all visible changes.
    Pick(page, korvel::kIdPresetList, 3); // DVD NTSC
    // The answer is written "mine" while the file is called "Mine": the lookup ignores case, and
    // the page takes over the listed spelling.
    Tondrel::QueueOptionsDialogAnswer({u"", u"mine", true});
    Pick(page, korvel::kIdPresetList, 5); // "新建..."
    EXPECT_EQ(Selected(), 0);
    EXPECT_EQ(page.Settings().presetId, 0);
    EXPECT_EQ(page.Settings().presetList, 0);
    EXPECT_EQ(page.Settings().presetName, "Mine");
    EXPECT_EQ(page.Settings().fields, 2);
}

// The page's own two categories enclose those of the preset, one for each of its components, which
// gives 1 + 2 + 1 = 4.
TEST_F(EncodingPageTest, TheSummaryIsRebuiltWithThePresetsSectionsBetweenThePagesLines) {
    WritePreset("system", "DVD NTSC", 1, "NTSC disc");
    CEncodingControls page(&user_, &system_);
    page.Create(dialog);
    for (int round = 0; round < 2; ++round) { // a second rendering has no doubled lines
        // Asked for anew in each round. If the page added to its old summary without emptying it,
        // the second round would count more than four categories.
        const korvel::CSummary& summary = *page.GetSummary();
        ASSERT_EQ(summary.GetCategoryCount(), 4u) << round;
        EXPECT_STREQ(summary.GetCategoryName(0), "\xD4\xA4\xC9\xE8"); // 预设
        EXPECT_EQ(korvel_test::LinesOf(summary, 0),
                  (korvel_test::SummaryLines{{"", "DVD NTSC"}, {"\xCB\xB5\xC3\xF7", "NTSC disc"}})); // 说明
        EXPECT_STREQ(summary.GetCategoryName(1), "Video");
        // The component's property appears under its raw name with its value as text, just as
        // WritePreset stored it.
        EXPECT_EQ(korvel_test::LinesOf(summary, 1), (korvel_test::SummaryLines{{"323", "1"}}));
        EXPECT_STREQ(summary.GetCategoryName(2), "Audio");
        EXPECT_STREQ(summary.GetCategoryName(3), "\xB1\xE0\xC2\xEB"); // 编码
        // Compared as a whole, so a missing, extra or reordered line fails too.
        EXPECT_EQ(korvel_test::LinesOf(summary, 3),
                  (korvel_test::SummaryLines{
                      {"\xCA\xE4\xB3\xF6\xB7\xB6\xCE\xA7", "\xC8\xAB\xB2\xBF\xCA\xB1\xBC\xE4\xCF\xDF"},
                      {"\xB3\xA1", "\xC9\xCF\xB0\xEB\xB3\xA1"},
                      {"\xD7\xEE\xB4\xF3\xC2\xEB\xC2\xCA", "\xB7\xF1"},
                      {"\xC7\xBF\xD6\xC6\xBF\xC9\xB1\xE4\xC2\xEB\xC2\xCA", "\xB7\xF1"}}));
    }
    // With the maximum bit rate on, the preset line reads "自定义预设".
    page.Settings().estimate.maxBitrate = 1;
    EXPECT_EQ(korvel_test::LinesOf(*page.GetSummary(), 0).front().second, kCustomPresetText);
}

// A memory dc over a 32-bit section of one list item (200 x 16), filled with a colour that no
// drawing below uses.
class ItemCanvas {
public:
    // The negative height makes a top-down bitmap, so row 0 is the top line of the item.
    ItemCanvas() : section_(gditest::TestDib(kWidth, -kHeight, 32)) {
        // At 32 bits a row needs no padding, so width times height times 4 covers the whole
        // bitmap. Each pixel then reads as 0x111111, which the last block of the drawing test
        // looks for.
        std::memset(section_.Bits(), 0x11, size_t(kWidth) * kHeight * 4);
    }
    gdi::HDC Dc() const { return section_.Dc(); }
    uint32_t Pixel(int32_t x, int32_t y) const { return gditest::ColourAt(section_.Dc(), x, y); }
    // The same size that the page reports when asked to measure an item of the preset list.
    static constexpr int32_t kWidth = 200;
    static constexpr int32_t kHeight = 16;

private:
    gditest::SectionDc section_;
};

// The pixels of the item that differ from its fill: where the text's ink lies.
struct TextInk {
    // The start values lie outside the canvas, so the first ink pixel sets all four edges. Without
    // any ink, pixels stays 0 and the edges mean nothing, so tests check pixels first.
    int32_t left = 1 << 30, right = -1, top = 1 << 30, bottom = -1, pixels = 0;
    uint32_t colour = 0;
};
// Takes every pixel that is not the fill as ink. A spot that the page failed to fill would
// therefore count too and widen the edges, so the checks on the text also cover the fill.
TextInk InkOver(const ItemCanvas& canvas, uint32_t fill) {
    TextInk ink;
    for (int32_t y = 0; y < ItemCanvas::kHeight; ++y)
        for (int32_t x = 0; x < ItemCanvas::kWidth; ++x) {
            const uint32_t pixel = canvas.Pixel(x, y);
            if (pixel == fill) continue;
            ++ink.pixels;
            // Overwritten by each ink pixel, so this ends as the colour of the last one from the
            // top left to the bottom right.
            ink.colour = pixel;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    return ink;
}

// Colours are written with blue in the highest byte and red in the lowest, so this one is red
// 0x00, green 0x78 and blue 0xD7.
constexpr uint32_t kHighlight = 0xD77800;    // the stand-in's highlight colour
constexpr uint32_t kButtonShadow = 0xA0A0A0; // and its button-shadow colour

TEST_F(EncodingPageTest, OwnerDrawnEntriesAreFilledLinedAndLabelled) {
    WritePreset("user", "Mine", 2);
    WritePreset("system", "DVD NTSC", 1);
    CEncodingControls page(&user_, &system_);
    page.Create(dialog);
    // Fixes the rows drawn below: Mine 0, custom entry 1, separator 2 and DVD NTSC 3.
    ASSERT_EQ(Entries()[2].id, korvel::kPresetSeparator);
    win32::MeasureItemStruct measure;
    // A value the page has to overwrite, so that the 16 below can't be a leftover.
    measure.itemHeight = 99;
    EXPECT_EQ(page.OnMeasureItem(korvel::kIdPresetList, &measure), 1);
    EXPECT_EQ(measure.itemWidth, 200u);
    EXPECT_EQ(measure.itemHeight, 16u);
    win32::MeasureItemStruct other;
    // The call is answered with 1 all the same, but the structure is left as it was.
    EXPECT_EQ(page.OnMeasureItem(korvel::kIdFieldOrder, &other), 1);
    EXPECT_EQ(other.itemHeight, 0u) << "not the preset list's";

    // Builds the request a combo box would send for one row. The item data comes from the real
    // list, so the page gets the same record as in a live drawing.
    const auto draw = [&](const ItemCanvas& canvas, int32_t index, uint32_t state) {
        win32::DrawItemStruct item;
        item.ctlType = win32::kOdtComboBox;
        item.ctlID = korvel::kIdPresetList;
        item.itemID = uint32_t(index);
        item.itemAction = win32::kOdaDrawEntire;
        item.itemState = state;
        item.hwndItem = Item(korvel::kIdPresetList);
        item.hDC = canvas.Dc();
        item.rcItem = {0, 0, ItemCanvas::kWidth, ItemCanvas::kHeight};
        item.itemData =
            uintptr_t(win32::SendMessageA(item.hwndItem, win32::kCbGetItemData, win32::WParam(index), 0));
        EXPECT_EQ(page.OnDrawItem(korvel::kIdPresetList, &item), 1);
    };
    // Differs from the canvas's fill, the highlight and the shadow colour, so a pixel shows which
    // of them was painted last.
    constexpr uint32_t kBackground = 0x00FF00;

    // A separator, even selected: the background, and one line at mid-height in the shadow colour.
    {
        ItemCanvas canvas;
        gdi::SetBkColor(canvas.Dc(), kBackground);
        draw(canvas, 2, win32::kOdsSelected);
        // Each line is sampled at every seventh column, from 0 to 196. The last column, 199, is
        // checked separately, so that a line ending short of the edge is noticed. The line belongs
        // at 16 / 2 = 8.
        for (int32_t y = 0; y < ItemCanvas::kHeight; ++y)
            for (int32_t x = 0; x < ItemCanvas::kWidth; x += 7)
                EXPECT_EQ(canvas.Pixel(x, y), y == 8 ? kButtonShadow : kBackground) << x << "," << y;
        EXPECT_EQ(canvas.Pixel(ItemCanvas::kWidth - 1, 8), kButtonShadow);
        // Opaque is the mode a new dc starts with, so drawing has to restore it when it changes it
        // for the text.
        EXPECT_EQ(gdi::GetBkMode(canvas.Dc()), gdi::kOpaque) << "given back";
    }
    // A selected preset: highlight fill, its text in the highlight text colour from 2 pixels in,
    // as wide as the default GUI font makes it and centred in the item's height.
    {
        ItemCanvas canvas;
        draw(canvas, 3, win32::kOdsSelected);
        const TextInk ink = InkOver(canvas, kHighlight);
        ASSERT_GT(ink.pixels, 0) << "the text";
        EXPECT_EQ(ink.colour, 0xFFFFFFu);
        // The width is measured with the font the page is expected to use, and the dc's former
        // font is put back before the canvas goes away.
        gdi::HFONT kept = gdi::SelectObject(canvas.Dc(), gdi::GetDefaultGuiFont());
        gdi::Size extent;
        ASSERT_TRUE(gdi::GetTextExtentPoint32A(canvas.Dc(), "DVD NTSC", 8, &extent));
        gdi::SelectObject(canvas.Dc(), kept);
        EXPECT_GE(ink.left, 2);
        // The three pixels of play allow for the blank margin that a glyph may have at its left
        // side.
        EXPECT_LT(ink.left, 2 + 3) << "starts at the inset";
        EXPECT_LE(ink.right, 2 + extent.cx);
        EXPECT_GT(ink.right, 2 + extent.cx / 2) << "as wide as the text";
        // For a text 13 pixels high this is (16 - 13) / 2 = 1, so ink may lie between rows 1 and
        // 14. A font taller than the item would give a negative top, hence the max with 0 below.
        const int32_t cellTop = (ItemCanvas::kHeight - extent.cy) / 2;
        EXPECT_GE(ink.top, std::max(0, cellTop));
        EXPECT_LE(ink.bottom, cellTop + extent.cy);
        EXPECT_EQ(gdi::GetTextColor(canvas.Dc()), 0u) << "the text colour given back";
    }
    // Not selected: the dc's background colour and text colour.
    {
        ItemCanvas canvas;
        gdi::SetBkColor(canvas.Dc(), kBackground);
        gdi::SetTextColor(canvas.Dc(), 0x0000FF);
        draw(canvas, 0, 0);
        const TextInk ink = InkOver(canvas, kBackground);
        ASSERT_GT(ink.pixels, 0);
        EXPECT_EQ(ink.colour, 0x0000FFu);
        // The top right corner lies beyond the short text, so it shows that the fill covers the
        // full width.
        EXPECT_EQ(canvas.Pixel(ItemCanvas::kWidth - 1, 0), kBackground);
    }
    // An empty selection field and other controls draw nothing.
    {
        ItemCanvas canvas;
        win32::DrawItemStruct none;
        none.itemID = win32::kNoItem;
        none.hDC = canvas.Dc();
        none.rcItem = {0, 0, ItemCanvas::kWidth, ItemCanvas::kHeight};
        // The answer is 1 for an empty field, for another control and for a null structure alike;
        // what counts is that the canvas below is still untouched.
        EXPECT_EQ(page.OnDrawItem(korvel::kIdPresetList, &none), 1);
        EXPECT_EQ(page.OnDrawItem(korvel::kIdFieldOrder, &none), 1);
        EXPECT_EQ(page.OnDrawItem(korvel::kIdPresetList, nullptr), 1);
        EXPECT_EQ(InkOver(canvas, 0x111111).pixels, 0);
    }
}

// A dialog window that hands the owner-draw messages to the page under test, as the dialog frame does.
CEncodingControls* g_drawingPage = nullptr;
win32::LResult DrawingDialogProc(win32::Hwnd window, uint32_t message, win32::WParam wParam,
                                 win32::LParam lParam) {
    // While no page is set, these two messages take the default path like all others.
    if (g_drawingPage != nullptr && message == win32::kWmMeasureItem)
        return g_drawingPage->OnMeasureItem(int32_t(wParam),
                                            reinterpret_cast<win32::MeasureItemStruct*>(intptr_t(lParam)));
    if (g_drawingPage != nullptr && message == win32::kWmDrawItem)
        return g_drawingPage->OnDrawItem(int32_t(wParam),
                                         reinterpret_cast<win32::DrawItemStruct*>(intptr_t(lParam)));
    return win32::DefWindowProcA(window, message, wParam, lParam);
}

// Here the messages come from a real owner-drawn combo box, from its creation to its painting, and
// are not built by the test.
TEST_F(EncodingPageTest, TheListAsksThePageToMeasureAndDrawItsItems) {
    WritePreset("system", "DVD NTSC", 1);
    CEncodingControls page(&user_, &system_);
    // Set before the windows are made, because a combo box with fixed owner drawing asks for its
    // item height while it is being created.
    g_drawingPage = &page;
    win32::WndClassA drawing{};
    drawing.windowProc = DrawingDialogProc;
    drawing.className = "KorvelDrawingDialog";
    ASSERT_NE(win32::RegisterClassA(&drawing), 0);
    const win32::Hwnd owner = win32::CreateWindowExA(0, "KorvelDrawingDialog", "", win32::kWsVisible, 0, 0,
                                                     400, 300, 0, 0, nullptr, nullptr);
    // The child's id arrives as wParam of the measure and draw messages, so it has to be the
    // preset list's. With the strings style the control keeps the texts itself and can give them
    // back.
    const win32::Hwnd list = win32::CreateWindowExA(
        0, "combobox", "",
        win32::kWsChild | win32::kWsVisible | win32::kCbsDropDownList | win32::kCbsOwnerDrawFixed |
            win32::kCbsHasStrings,
        0, 0, 200, 16, owner, win32::HMenu(uint32_t(korvel::kIdPresetList)), nullptr, nullptr);
    EXPECT_EQ(win32::SendMessageA(list, win32::kCbGetItemHeight, 0, 0), 16) << "measured by the page";
    page.Create(owner);
    ASSERT_EQ(win32::SendMessageA(list, win32::kCbGetCurSel, 0, 0), 2); // DVD NTSC
    // With the focus, the closed field is drawn in the selected state, which is what the highlight
    // check needs.
    win32::SetFocus(list);
    win32::InvalidateRect(list, nullptr, true);
    // Paints at once, so the pixels read below are those of this drawing and not of a paint still
    // waiting.
    ASSERT_TRUE(win32::UpdateWindow(list));
    const gdi::HDC dc = win32::GetDC(list);
    EXPECT_EQ(gditest::ColourAt(dc, 199, 0), kHighlight) << "the focused field's entry, highlighted";
    int32_t textPixels = 0;
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 200; ++x) textPixels += gditest::ColourAt(dc, x, y) == 0xFFFFFF ? 1 : 0;
    EXPECT_GT(textPixels, 0);
    win32::ReleaseDC(list, dc);
    win32::SetFocus(0);
    page.Cleanup();
    // Destroying the owner takes the list with it. The class can be unregistered after its last
    // window is gone, and the page pointer is cleared last, because messages may still arrive
    // during the destruction.
    win32::DestroyWindow(owner);
    win32::UnregisterClassA("KorvelDrawingDialog", nullptr);
    g_drawingPage = nullptr;
}

} // namespace
