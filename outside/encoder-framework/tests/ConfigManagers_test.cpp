// Tests of the configuration managers over a presets folder on a mapped drive and of the headless
// options dialog answered from the user-interface stand-in's script.
#include "outside/encoder-framework/ConfigManagers.h"
#include "outside/encoder-framework/Ports.h"
#include "outside/win32-ui/MessageBox.h"
#include "outside/win32/CodePages.h"
#include "outside/win32/files/Drives.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Tondrel {
namespace {

namespace fs = std::filesystem;

// Sets up a presets folder on a mapped drive, then checks how managers list, load, save and delete
// presets by index and how the options dialog works through a manager. The folder holds two good
// presets, one cut short and one unrelated file, so the indices used throughout are 0 for
// "Archive", 1 for "Broken" and 2 for "DVD NTSC". A dialog's outcome is decided beforehand: a test
// queues a message box answer or an options dialog answer, then calls DoDialog and looks at what
// was loaded, logged or saved. The queues and recorded calls outlive a single dialog, so they are
// cleared between uses.
class ConfigManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("config-managers-" + std::to_string(getpid()));
        system_ = root_ / "Sarnel" / "Presets" / "System";
        fs::create_directories(system_);
        win32::DriveConfig drive;
        drive.hostFolder = root_.string();
        ASSERT_TRUE(win32::MapDrive('S', drive));
        for (const char* name : {"DVD NTSC", "Archive"}) {
            Preset preset;
            preset.name = name;
            // Declared inside the loop so that each file gets a fresh port, gone before the next
            // preset is written.
            CFilePort port;
            ASSERT_EQ(
                port.Open(("S:\\Sarnel\\Presets\\System\\" + std::string(name) + ".preset").c_str(), true),
                kVOk);
            ASSERT_EQ(WritePreset(port, preset), kVOk);
        }
        std::ofstream(system_ / "notes.txt") << "not a preset\n";
        // Four bytes are too few for a preset, but the name still matches, which gives a file that
        // is listed and cannot be loaded. The temporary stream closes at the end of the statement,
        // so the bytes are on disk before a test reads them.
        std::ofstream(system_ / "Broken.PRESET") << "TPRS";
        win32::ResetMessageBoxes();
    }
    void TearDown() override {
        win32::ResetMessageBoxes();
        win32::UnmapDrive('S');
        fs::remove_all(root_);
    }
    fs::path root_;
    fs::path system_;
};

TEST_F(ConfigManagerTest, ListsAndLoadsThePresetsOfItsFolderInEitherCase) {
    CDVDLegalConfigManager manager;
    // "...\System" and "...\system\" reach the one folder.
    ASSERT_EQ(manager.SetPresetsFolderPath(u"S:\\Sarnel\\Presets\\system"), kVOk);
    // The missing final backslash is added, and the case is kept as the caller wrote it.
    EXPECT_EQ(manager.PresetsFolderPath(), u"S:\\Sarnel\\Presets\\system\\");
    std::vector<std::u16string> names;
    std::u16string name;
    // Counts up until the manager answers something other than kVOk, which is how a caller finds
    // the end of the list.
    for (uint32_t i = 0; manager.OnGetNextPresetName(i, &name) == kVOk; ++i) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Archive", u"Broken", u"DVD NTSC"}));
    ASSERT_EQ(manager.LoadSystemPresetData(2), kVOk);
    EXPECT_EQ(manager.CurrentPreset().name, "DVD NTSC");
    EXPECT_EQ(manager.OnLoadPresetData(1), kVErrOutOfRange); // cut short; the loaded preset stays
    EXPECT_EQ(manager.CurrentPreset().name, "DVD NTSC");
    // Index 3 is one past the last preset and gives not found, unlike the damaged file at index 1,
    // which exists but cannot be read.
    EXPECT_EQ(manager.OnLoadPresetData(3), kVErrNotFound);
    EXPECT_EQ(manager.OnListNextEncodingFormat(0, &name, nullptr, nullptr), kVOk);
    EXPECT_EQ(name, u"MPEG2-DVD");
    EXPECT_EQ(manager.OnListNextEncodingFormat(1, &name, nullptr, nullptr), kVErrNotFound);
    CConfigManager plain;
    name.clear(); // the dialog has no format of its own to list here
    EXPECT_EQ(plain.OnListNextEncodingFormat(0, &name, nullptr, nullptr), kVErrNotFound);
    // A name with a path in it would put the file outside the presets folder, so it is refused.
    EXPECT_EQ(manager.OnSavePresetData(u"..\\escape", manager.CurrentPreset()), kVErrOutOfRange);
    // Deleting goes by list index and does not need a readable preset: index 1 is the damaged
    // file.
    ASSERT_EQ(manager.OnDeletePreset(1), kVOk);
    EXPECT_FALSE(fs::exists(system_ / "Broken.PRESET"));
    manager.SetActiveCategories(28);
    EXPECT_EQ(manager.GetActiveCategories(), 28u);
}

TEST_F(ConfigManagerTest, DialogAnswersComeFromTheScript) {
    CConfigManager manager;
    ASSERT_EQ(manager.SetPresetsFolderPath(u"S:\\Sarnel\\Presets\\System\\"), kVOk);
    CEncOptionsDialog dialog;
    ASSERT_EQ(dialog.Init(nullptr), kVOk);
    ASSERT_NE(dialog.GetServiceManager(), nullptr);
    // Starts as true so that the false after the cancelled dialog proves DoDialog wrote it.
    bool accepted = true;
    // The refused call shows no box either: only three calls are counted at the end, two from the
    // later dialogs and one from the error message.
    EXPECT_EQ(dialog.DoDialog(5, &accepted), kVErrNotFound); // no manager yet
    dialog.SetConfigManager(&manager);
    ASSERT_EQ(dialog.LoadPreset(0), kVOk);
    win32::QueueMessageBoxAnswer(win32::kIdCancel);
    ASSERT_EQ(dialog.DoDialog(5, &accepted), kVOk);
    EXPECT_FALSE(accepted);
    EXPECT_FALSE(dialog.UserInteracted());
    EXPECT_EQ(manager.GetDialogRef(), &dialog);
    // With the file gone, finding it again after OK can only come from the dialog saving the
    // current preset; after Cancel nothing would have shown the difference.
    fs::remove(system_ / "Archive.preset");
    win32::QueueMessageBoxAnswer(win32::kIdOk);
    ASSERT_EQ(dialog.DoDialog(5, &accepted), kVOk);
    EXPECT_TRUE(accepted);
    EXPECT_TRUE(dialog.UserInteracted());
    EXPECT_TRUE(fs::exists(system_ / "Archive.preset")); // saved again under its name
    dialog.DisplayErrorMessage("No disc");
    const std::vector<win32::MessageBoxCall> calls = win32::MessageBoxCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].text, "Archive");
    EXPECT_EQ(calls[0].caption, "Encoding Options");
    EXPECT_EQ(calls[0].style, win32::kMbOkCancel);
    EXPECT_EQ(calls[0].owner, 5u);
    EXPECT_EQ(calls[2].text, "No disc");
    EXPECT_EQ(calls[2].style, win32::kMbOk | win32::kMbIconStop);
    dialog.SetVisibleElements(1280, false);
    // All element bits start set. Hiding 1280, which is 0x500, clears those two bits and leaves
    // 0xFFFFFAFF; showing them again restores the full mask.
    EXPECT_EQ(dialog.VisibleElements(), ~1280u);
    dialog.SetVisibleElements(1280, true);
    EXPECT_EQ(dialog.VisibleElements(), 0xFFFFFFFFu);
}

// Marks the format "MPEG2" and the preset "DVD NTSC" while listing, and logs the dialog's callbacks.
class MarkingManager final : public CConfigManager {
public:
    VResult OnListNextEncodingFormat(uint32_t index, std::u16string* name, bool* leaveOut,
                                     bool* selected) override {
        // The base runs first, then the name is judged whatever the result was, because the dialog
        // offers its own formats through name. Both flags are written without a check, so callers
        // of this override must pass real pointers.
        const VResult result = CConfigManager::OnListNextEncodingFormat(index, name, leaveOut, selected);
        *leaveOut = *name == u"QuickTime";
        *selected = *name == u"MPEG2";
        return result;
    }
    VResult OnListNextPresetEx(uint32_t index, bool systemList, std::u16string* name, bool* leaveOut,
                               bool* selected) override {
        const VResult result =
            CConfigManager::OnListNextPresetEx(index, systemList, name, leaveOut, selected);
        *selected = result == kVOk && *name == u"DVD NTSC";
        return result;
    }
};

// Records the order in which the dialog calls its overridable steps, so that tests can compare the
// whole sequence, including steps that must not happen.
class LoggingDialog final : public CEncOptionsDialog {
public:
    using CEncOptionsDialog::CEncOptionsDialog;
    std::vector<std::u16string> log;

protected:
    VResult OnSetupDialog() override {
        log.push_back(u"setup");
        return kVOk;
    }
    bool OnFormatChanged(uint32_t, const char16_t* name) override {
        log.push_back(u"format " + std::u16string(name));
        return true;
    }
    bool OnPresetChosen(uint32_t number, const char16_t* name) override {
        // The number is written as a single character, which works for indices 0 to 9; preset 2
        // gives "preset DVD NTSC 2".
        log.push_back(u"preset " + std::u16string(name) + u" " + char16_t(u'0' + number));
        return true;
    }
};

TEST_F(ConfigManagerTest, ScriptedDialogListsFormatsAndPresetsThroughTheManager) {
    ClearOptionsDialogAnswers();
    // Allocated with new because the dialog takes ownership through the true passed below; a
    // manager on the stack must not be handed over that way.
    auto* manager = new MarkingManager;
    ASSERT_EQ(manager->SetPresetsFolderPath(u"S:\\Sarnel\\Presets\\system"), kVOk);
    LoggingDialog dialog(7, 0);
    ASSERT_EQ(dialog.SetConfigManager(manager, true), kVOk); // owned: freed with the dialog
    win32::QueueMessageBoxAnswer(win32::kIdCancel);
    // This overload returns 1 for a cancelled dialog and 0 for an accepted one.
    ASSERT_EQ(dialog.DoDialog(0, nullptr, 0), 1); // no answer queued: the message box cancels
    EXPECT_EQ(dialog.MarkedFormat(), u"MPEG2");
    EXPECT_EQ(manager->GetDialogRef(), &dialog);
    EXPECT_EQ(dialog.ListedFormats().size(), std::size(kDialogFormats) - 1); // QuickTime left out
    // The marked preset is loaded and reported during setup, even though the dialog is then
    // cancelled. The marked format is only remembered, with no format callback.
    EXPECT_EQ(dialog.log, (std::vector<std::u16string>{u"setup", u"preset DVD NTSC 2"}));
    uint32_t size = 0;
    ASSERT_EQ(dialog.GetCurrentPresetSize(&size), kVOk);
    std::vector<uint8_t> block(size);
    // The last argument is the number of bytes already filled: 0 for a block about to be written,
    // and the full size for the port that reads it back.
    CStaticRamFilePort port(block.data(), size, 0);
    CWriteStream stream(port, ByteOrder::kLittle);
    ASSERT_EQ(dialog.SaveCurrentPresetData(stream), kVOk);
    CStaticRamFilePort back(block.data(), size, size);
    Preset read;
    ASSERT_EQ(ReadPreset(back, &read), kVOk);
    EXPECT_EQ(read.name, "DVD NTSC");

    dialog.log.clear();
    // Asks for a format and a preset by name and accepts. The lower-case "archive" finds "Archive"
    // at index 0, and the log shows it chosen in place of the marked "DVD NTSC".
    QueueOptionsDialogAnswer({u"MPEG1", u"archive", true});
    EXPECT_EQ(dialog.DoDialog(0, nullptr, 0), 0);
    EXPECT_EQ(dialog.log, (std::vector<std::u16string>{u"setup", u"format MPEG1", u"preset Archive 0"}));
    EXPECT_TRUE(dialog.UserInteracted());
    uint32_t length = 0;
    // The first call has no buffer and only fetches the length. The extra character keeps the
    // buffer terminated, and comparing through c_str() ignores whatever follows the terminator.
    ASSERT_EQ(dialog.GetPresetsFolderPath(nullptr, &length), kVOk);
    std::u16string folder(length + 1, u'\0');
    ASSERT_EQ(dialog.GetPresetsFolderPath(folder.data(), &length), kVOk);
    EXPECT_EQ(folder.c_str(), std::u16string(u"S:\\Sarnel\\Presets\\system\\"));
    IVWriter* writer = nullptr;
    EXPECT_EQ(dialog.AcquireWriter(&writer), kVErrNotFound);
    void* object = nullptr;
    EXPECT_EQ(dialog.AcquireComponentInterface(4, kIID_IVUnknown, &object), kVErrNotFound);
}

TEST_F(ConfigManagerTest, TheDialogStartsFromAGivenPresetWhenToldOne) {
    ClearOptionsDialogAnswers();
    // Lives on the stack and is passed without ownership. It is declared before the dialog, so it
    // is destroyed after it.
    MarkingManager manager;
    ASSERT_EQ(manager.SetPresetsFolderPath(u"S:\\Sarnel\\Presets\\system"), kVOk);
    LoggingDialog dialog(0, 0);
    ASSERT_EQ(dialog.SetConfigManager(&manager), kVOk);
    Preset given;
    given.name = "Given";
    given.components = {{"Video", {}}, {"Audio", {}}};
    std::vector<uint8_t> block(4096);
    CStaticRamFilePort out(block.data(), uint32_t(block.size()), 0);
    ASSERT_EQ(WritePreset(out, given), kVOk);
    // Reads the same block, with the filled size set to what was really written, so the unused
    // rest of the 4096 bytes does not count as preset data.
    CStaticRamFilePort in(block.data(), uint32_t(block.size()), uint32_t(out.Size()));
    ASSERT_EQ(dialog.LoadPresetData(in), kVOk);
    EXPECT_EQ(in.Tell(), 0u) << "put back";
    // Told a preset was loaded: it is the current one, the marked preset is not loaded.
    QueueOptionsDialogAnswer({u"", u"", true});
    EXPECT_EQ(dialog.DoDialog(0, nullptr, 1), 0);
    EXPECT_EQ(manager.CurrentPreset().name, "Given");
    EXPECT_EQ(dialog.log, (std::vector<std::u16string>{u"setup"}));
    // A preset the answer names still replaces it; without the flag the marked one is loaded.
    dialog.log.clear();
    QueueOptionsDialogAnswer({u"", u"archive", true});
    EXPECT_EQ(dialog.DoDialog(0, nullptr, 1), 0);
    EXPECT_EQ(manager.CurrentPreset().name, "Archive");
    QueueOptionsDialogAnswer({u"", u"", false});
    // Cancelling returns 1 but does not undo the load made during setup: the marked preset has
    // replaced "Archive" as the current one.
    EXPECT_EQ(dialog.DoDialog(0, nullptr, 0), 1);
    EXPECT_EQ(manager.CurrentPreset().name, "DVD NTSC");
    // Bytes that hold no preset: refused, and the given preset stays.
    std::vector<uint8_t> junk(64, 0x5A);
    CStaticRamFilePort bad(junk.data(), uint32_t(junk.size()), uint32_t(junk.size()));
    EXPECT_NE(dialog.LoadPresetData(bad), kVOk);
    QueueOptionsDialogAnswer({u"", u"", true});
    EXPECT_EQ(dialog.DoDialog(0, nullptr, 1), 0);
    // The manager has held "Archive" and "DVD NTSC" in between, so the dialog must keep the given
    // preset apart from the manager's current one and put it back when the flag is 1.
    EXPECT_EQ(manager.CurrentPreset().name, "Given");
}

TEST(EncOptionsDialogImport, KeepsAReadablePresetAndRefusesOtherBytes) {
    Preset preset;
    preset.name = "Imported";
    preset.components = {{"Video", {}}};
    std::vector<uint8_t> block(4096);
    CStaticRamFilePort good(block.data(), uint32_t(block.size()), 0);
    ASSERT_EQ(WritePreset(good, preset), kVOk);
    // Writing leaves the position behind the preset, so it goes back to the start before the
    // import reads it.
    ASSERT_EQ(good.Seek(0), kVOk);
    CEncOptionsDialog dialog;
    EXPECT_FALSE(dialog.ImportedPreset().has_value());
    ASSERT_EQ(dialog.ImportPreset(good), kVOk);
    EXPECT_EQ(good.Tell(), 0u);
    ASSERT_TRUE(dialog.ImportedPreset().has_value());
    EXPECT_EQ(dialog.ImportedPreset()->name, "Imported");

    // Truncated bytes and an empty stream are refused; the preset imported before stays.
    for (const uint32_t filled : {uint32_t(7), uint32_t(0)}) {
        CStaticRamFilePort bad(block.data(), uint32_t(block.size()), filled);
        EXPECT_EQ(dialog.ImportPreset(bad), kVErrNotFound) << filled;
        EXPECT_EQ(bad.Tell(), 0u);
        EXPECT_EQ(dialog.ImportedPreset()->name, "Imported");
    }
}

TEST(EncOptionsDialogImport, WideErrorBoxIsShownInTheCodePage) {
    ASSERT_TRUE(win32::SetAnsiCodePage(936));
    win32::ResetMessageBoxes();
    CEncOptionsDialog dialog(7);
    // In code page 936 each of these Chinese characters becomes two bytes. The emoji has no place
    // there and becomes one "?", although it takes two UTF-16 units. The extra style bit is added
    // to the usual OK and stop icon flags.
    dialog.DisplayErrorMessage(u"\u9884\u8BBE", u"\u65E0 \U0001F600", 0x1000); // 预设; 无 and an emoji
    dialog.DisplayErrorMessage(nullptr, nullptr, 0);
    // The code page holds for the whole process, so it is set back before the checks. The recorded
    // calls already hold converted bytes and do not change with it.
    win32::SetAnsiCodePage(1252);
    const std::vector<win32::MessageBoxCall> calls = win32::MessageBoxCalls();
    win32::ResetMessageBoxes();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].caption, "\xD4\xA4\xC9\xE8");
    EXPECT_EQ(calls[0].text, "\xCE\xDE ?");
    EXPECT_EQ(calls[0].style, win32::kMbOk | win32::kMbIconStop | 0x1000u);
    EXPECT_EQ(calls[0].owner, 7u);
    EXPECT_EQ(calls[1].caption, "");
    EXPECT_EQ(calls[1].text, "");
}

} // namespace
} // namespace Tondrel
