// The player's settings: the 20-byte playback record against its table, the dialog driven through the
// user-interface stand-in as a user would, and the display switches in the registry.
#include "media/player/PlayerSettings.h"

#include "media/player/tests/PlayerTesting.h"
#include "media/support/HostServices.h"
#include "outside/host/HostRecords.h"
#include "outside/host/Marquel.h"
#include "outside/win32-ui/Dialogs.h"
#include "outside/win32-ui/Windows.h"
#include "outside/win32/Registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using delvar::PlayerSettings;

// The record's table: size 20, version 6, then bytes 8-17 and the two padding bytes.
constexpr uint8_t kDefaultBytes[20] = {20, 0, 0, 0, 6, 0, 0, 0, 1, 0, 1, 1, 1, 1, 0, 0, 1, 0, 0, 0};

// The copy into a vector lets a whole record be compared with a literal list, and gtest then
// prints both sides when they differ.
std::vector<uint8_t> BytesOf(const PlayerSettings& settings) {
    return {settings.bytes.begin(), settings.bytes.end()};
}

TEST(PlayerSettings, DefaultsAndDesktopFallBackAreTheTableBytes) {
    EXPECT_EQ(BytesOf(delvar::DefaultPlayerSettings()),
              std::vector<uint8_t>(kDefaultBytes, kDefaultBytes + 20));
    // Two flags are moved away from their defaults first, so that a byte carried over from the
    // argument can be told from one the function sets. Against the default table, bytes 9 and 15
    // become 1 and bytes 10, 11 and 16 become 0, while the tape flag set here survives.
    PlayerSettings odd = delvar::DefaultPlayerSettings();
    odd[delvar::kReservedFlag] = 0;
    odd[delvar::kTapeAudioOnHardware] = 1;
    const std::vector<uint8_t> fallback = {20, 0, 0, 0, 6, 0, 0, 0, 1, 1, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0};
    EXPECT_EQ(BytesOf(delvar::DesktopOnlySettings(odd)), fallback) << "tape bytes kept";
}

TEST(PlayerSettings, LoadTakesOnlyTwentyByteVersionSixBlocks) {
    // The block differs from the defaults in many bytes and its padding holds 7s, so a load that
    // fell back to the defaults would be noticed. Byte 12 is 0 here although a load must leave it
    // 1.
    std::vector<uint8_t> v6 = {20, 0, 0, 0, 6, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 7, 7};
    std::vector<uint8_t> v5 = v6;
    v5[4] = 5;
    // The size has to be exactly 20 and is judged before the data: the block behind the size 21
    // case really has only 20 bytes. A null block counts as "nothing stored" and gives the
    // defaults only when its size is 0; with size 20 it is refused.
    const struct {
        const char* name;
        const std::vector<uint8_t>* block;
        int32_t size;
        bool taken;
    } cases[] = {
        {"version 6", &v6, 20, true}, {"version 5", &v5, 20, false},  {"size 19", &v6, 19, false},
        {"size 21", &v6, 21, false},  {"no block", nullptr, 0, true}, {"null of size 20", nullptr, 20, false},
    };
    for (const auto& c : cases) {
        PlayerSettings target;
        // The first byte of a good record is 20, so a leftover 0xAA shows that a refused load
        // didn't write there.
        target.bytes.fill(0xAA);
        const bool taken =
            delvar::LoadSettings(&target, c.block != nullptr ? c.block->data() : nullptr, c.size);
        EXPECT_EQ(taken, c.taken) << c.name;
        if (!taken) {
            EXPECT_EQ(target.bytes[0], 0xAA) << c.name << ": unchanged";
            continue;
        }
        std::vector<uint8_t> expected =
            c.block != nullptr ? *c.block : std::vector<uint8_t>(kDefaultBytes, kDefaultBytes + 20);
        // Loading sets the audio clock byte to 1 whatever the block says. The version 6 block has
        // 0 there and must still come out as 1, while its other bytes, padding included, are
        // copied unchanged.
        expected[12] = 1;
        EXPECT_EQ(BytesOf(target), expected) << c.name;
    }
}

TEST(PlayerSettings, EqualityIgnoresTheAudioClockByteOnly) {
    const PlayerSettings base = delvar::DefaultPlayerSettings();
    for (size_t at = 0; at < 20; ++at) {
        PlayerSettings other = base;
        // Flipping the lowest bit makes the byte differ whatever its value was, so each pass tests
        // exactly one byte.
        other[at] ^= 1;
        // The padding bytes 18 and 19 are ignored as well as byte 12, so differences in 17 of the
        // 20 bytes count.
        const bool compared = at <= 17 && at != 12;
        EXPECT_EQ(delvar::SettingsEqual(base, other), !compared) << "byte " << at;
    }
}

// The host's memory functions over a map of blocks, recording disposals and allocations.
struct FakeMemory {
    // The host's memory functions are plain function pointers with no context argument, so the
    // state they share has to be static. SetUp clears it for each test.
    static inline std::map<uint32_t, std::vector<uint8_t>> blocks;
    static inline std::vector<uint32_t> disposed;
    static inline std::vector<int32_t> allocated;
    // References start at 100, clear of the 7 and 9 that the tests plant themselves and of 0,
    // which a settings record uses for no block. The counter isn't reset between tests, so a
    // reference isn't handed out twice.
    static inline uint32_t next = 100;

    static uint32_t New(int32_t size) {
        allocated.push_back(size);
        // New memory is filled with 0xEE, so any byte the dialog code forgets to store shows up
        // when the block is compared.
        blocks[next] = std::vector<uint8_t>(size_t(size), 0xEE);
        return next++;
    }
    // An unknown or disposed reference gives null here and 0 from Size. The address points into
    // the stored vector and is good until Dispose erases the entry; adding further blocks doesn't
    // move it.
    static void* Address(uint32_t reference) {
        auto found = blocks.find(reference);
        return found != blocks.end() ? found->second.data() : nullptr;
    }
    static int32_t Size(uint32_t reference) {
        auto found = blocks.find(reference);
        return found != blocks.end() ? int32_t(found->second.size()) : 0;
    }
    static void Dispose(uint32_t reference) {
        disposed.push_back(reference);
        blocks.erase(reference);
    }
};

// Tests run the real dialog code against FakeMemory and a script of user actions. The dialog is
// modal and Run returns only once it has closed, so the steps must be queued before Run, and the
// last of them has to press OK (1) or Cancel (2).
class SettingsDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        FakeMemory::blocks.clear();
        FakeMemory::disposed.clear();
        FakeMemory::allocated.clear();
        host::ClearHostLibraryRecords();
        // If this assertion fails, gtest skips the test body but still calls TearDown.
        ASSERT_TRUE(host::EnterHostLibrary());
        media::hostlib::ForgetForTesting();
        win32::ResetDialogScript();
    }
    void TearDown() override {
        win32::ResetDialogScript();
        // The class data is cleared while the host library is still entered, and before
        // LeaveHostLibrary. Left in place, the display kind would show up in later tests that
        // expect none.
        media::hostlib::SetClassData(delvar::kDisplayClassDataKey, 0);
        host::LeaveHostLibrary();
        media::hostlib::ForgetForTesting();
    }

    int32_t Run(delvar::PlaySettingsRec* record) { return delvar::RunSettingsDialog(&parms_, record); }

    // Waits for the dialog, then hands its controls' states to `look` and presses `finish`.
    void LookThenPress(std::function<void(win32::Hwnd)> look, int32_t finish) {
        // The step runs later, inside Run, when this function has long returned, so look is
        // captured by value.
        win32::QueueDialogStep([look](win32::Hwnd dialog) {
            look(dialog);
            return true;
        });
        win32::QueueDialogClick(finish);
    }

    host::MemoryFunctions memory_{&FakeMemory::New, &FakeMemory::Address, &FakeMemory::Size,
                                  &FakeMemory::Dispose};
    // Only the memory functions are supplied. The chain goes from parms_ through callbacks_ to
    // memory_ by address, so all three are members and live as long as the test.
    host::HostCallbackTable callbacks_{nullptr, nullptr, nullptr, nullptr, &memory_, nullptr, nullptr};
    host::HostStandardParams parms_{1, &callbacks_, nullptr};
};

bool IsChecked(win32::Hwnd dialog, int32_t id) {
    return win32::SendDlgItemMessageA(dialog, id, win32::kBmGetCheck, 0, 0) == 1;
}
bool IsEnabled(win32::Hwnd dialog, int32_t id) {
    return win32::IsWindowEnabled(win32::GetDlgItem(dialog, id));
}

TEST_F(SettingsDialogTest, AnOldBlockIsDisposedAndOkStoresTheDefaultsInANewOne) {
    // The size is right but the version is 5, so the load refuses the block. It differs from the
    // defaults in several bytes, which shows that its old choices aren't carried over.
    FakeMemory::blocks[7] = {20, 0, 0, 0, 5, 0, 0, 0, 1, 1, 0, 0, 1, 1, 0, 1, 0, 0, 0, 0};
    delvar::PlaySettingsRec record{};
    record.settingsBlock = 7;
    bool seen = false;
    LookThenPress(
        [&seen](win32::Hwnd dialog) {
            // The expectations in this function count only if it runs; the flag, checked after
            // Run, proves that it did.
            seen = true;
            EXPECT_EQ(win32::WindowText(dialog), "DV Playback Settings");
            EXPECT_TRUE(IsChecked(dialog, 100));
            EXPECT_TRUE(IsChecked(dialog, 150));
            EXPECT_TRUE(IsChecked(dialog, 402));
            EXPECT_TRUE(IsChecked(dialog, 600));
            EXPECT_FALSE(IsChecked(dialog, 400));
            EXPECT_EQ(win32::WindowText(win32::GetDlgItem(dialog, 402)),
                      "&Playback on DV Hardware and Desktop");
        },
        1);
    EXPECT_EQ(Run(&record), delvar::kSettingsDialogStored);
    EXPECT_TRUE(seen);
    EXPECT_EQ(FakeMemory::disposed, std::vector<uint32_t>{7});
    EXPECT_EQ(FakeMemory::allocated, std::vector<int32_t>{20});
    ASSERT_NE(record.settingsBlock, 0u);
    // The record must now refer to the new block. Block 7 is gone, and a record still naming it
    // would leave the host with a dead reference.
    EXPECT_EQ(FakeMemory::blocks[record.settingsBlock],
              std::vector<uint8_t>(kDefaultBytes, kDefaultBytes + 20));
}

TEST_F(SettingsDialogTest, UncheckingVideoLeavesDesktopOnlyAndHardwareAudioDisabled) {
    std::vector<uint8_t> start(kDefaultBytes, kDefaultBytes + 20);
    FakeMemory::blocks[9] = start;
    delvar::PlaySettingsRec record{};
    record.settingsBlock = 9;
    // The defaults have box 100 checked, so one click clears it.
    win32::QueueDialogClick(100);
    LookThenPress(
        [](win32::Hwnd dialog) {
            EXPECT_FALSE(IsChecked(dialog, 100));
            EXPECT_TRUE(IsChecked(dialog, 400)) << "Playback on Desktop &Only";
            EXPECT_TRUE(IsChecked(dialog, 151)) << "Play Audio on &Audio Hardware";
            EXPECT_FALSE(IsChecked(dialog, 150));
            EXPECT_FALSE(IsChecked(dialog, 402));
            // A disabled control keeps its mark: 151 and 400 are still checked here although the
            // user can't change them. The tape audio choice at 600 doesn't depend on the video box
            // and stays enabled.
            for (const int32_t id : {150, 151, 400, 401, 402}) EXPECT_FALSE(IsEnabled(dialog, id)) << id;
            EXPECT_TRUE(IsEnabled(dialog, 600));
        },
        2);
    EXPECT_EQ(Run(&record), delvar::kSettingsDialogCancelled);
    // The dialog works on a copy of the settings and writes to the host's block on OK alone.
    EXPECT_EQ(FakeMemory::blocks[9], start) << "Cancel stores nothing";
    EXPECT_TRUE(FakeMemory::disposed.empty());
}

TEST_F(SettingsDialogTest, DesktopOnlyDisablesTheAudioChoiceAndOkStoresIt) {
    FakeMemory::blocks[9] = std::vector<uint8_t>(kDefaultBytes, kDefaultBytes + 20);
    delvar::PlaySettingsRec record{};
    record.settingsBlock = 9;
    win32::QueueDialogClick(400);
    win32::QueueDialogClick(601);
    LookThenPress(
        [](win32::Hwnd dialog) {
            EXPECT_FALSE(IsEnabled(dialog, 150));
            EXPECT_FALSE(IsEnabled(dialog, 151));
            EXPECT_TRUE(IsChecked(dialog, 151));
            EXPECT_FALSE(IsChecked(dialog, 150));
        },
        1);
    EXPECT_EQ(Run(&record), delvar::kSettingsDialogStored);
    EXPECT_TRUE(FakeMemory::allocated.empty()) << "the host's block is reused";
    // Against the defaults, bytes 9, 14 and 15 rise to 1 and bytes 11, 13 and 16 fall to 0. Byte
    // 10 stays 1, whereas DesktopOnlySettings clears it, so choosing the desktop in the dialog
    // doesn't give the same record as that function.
    const std::vector<uint8_t> stored = {20, 0, 0, 0, 6, 0, 0, 0, 1, 1, 1, 0, 1, 0, 1, 1, 0, 0, 0, 0};
    EXPECT_EQ(FakeMemory::blocks[9], stored);
}

TEST_F(SettingsDialogTest, TheDisplayInUseIsShownFromTheClassData) {
    // Kind 0 is the state before any display has been made, and then both lines stay hidden. The
    // other two kinds show one line each.
    const struct {
        intptr_t kind;
        bool gdiShown, direct3DShown;
    } cases[] = {{0, false, false}, {1, false, true}, {2, true, false}};
    for (const auto& c : cases) {
        media::hostlib::SetClassData(delvar::kDisplayClassDataKey, c.kind);
        LookThenPress(
            [&c](win32::Hwnd dialog) {
                // The system shows a modal dialog once its loop runs; the stand-in leaves that to us.
                win32::ShowWindow(dialog, win32::kSwShow);
                const win32::Hwnd gdi = win32::GetDlgItem(dialog, 800);
                EXPECT_EQ(win32::IsWindowVisible(gdi), c.gdiShown) << c.kind;
                EXPECT_EQ(win32::IsWindowVisible(win32::GetDlgItem(dialog, 801)), c.direct3DShown) << c.kind;
                EXPECT_EQ(win32::WindowText(gdi), "Currently using GDI for Desktop Video.");
                EXPECT_EQ(win32::WindowText(win32::GetDlgItem(dialog, 801)),
                          "Currently using Direct3D\xAE for Desktop Video.");
            },
            2);
        delvar::PlaySettingsRec record{};
        EXPECT_EQ(Run(&record), delvar::kSettingsDialogCancelled);
        // The record started without a block, and Cancel must not allocate one.
        EXPECT_EQ(record.settingsBlock, 0u);
    }
}

// The values under the player's key: type and bytes, or type 0 when absent.
std::pair<uint32_t, std::vector<uint8_t>> ValueOf(const char* name) {
    win32::HKey key = nullptr;
    // A missing key and a missing value both come back as type 0, so a caller can't tell them
    // apart. A value longer than the 512-byte buffer makes the query fail and is reported as
    // absent too.
    if (win32::RegOpenKeyExA(win32::kHKeyCurrentUser, delvar::kPlayerSettingsKey, 0, win32::kKeyRead, &key) !=
        0)
        return {0, {}};
    uint8_t bytes[512] = {};
    uint32_t size = sizeof bytes;
    uint32_t type = 0;
    const bool found = win32::RegQueryValueExA(key, name, nullptr, &type, bytes, &size) == 0;
    win32::RegCloseKey(key);
    if (!found) return {0, {}};
    return {type, std::vector<uint8_t>(bytes, bytes + size)};
}

void SetDword(const char* name, uint32_t value) {
    win32::HKey key = nullptr;
    ASSERT_EQ(win32::RegCreateKeyA(win32::kHKeyCurrentUser, delvar::kPlayerSettingsKey, &key), 0u);
    // A registry DWORD is stored with its lowest byte first: 3 becomes 3, 0, 0, 0. Writing the
    // bytes out keeps this independent of the machine's own order.
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                              uint8_t(value >> 24)};
    ASSERT_EQ(win32::RegSetValueExA(key, name, 0, win32::kRegDword, bytes, 4), 0u);
    win32::RegCloseKey(key);
}

TEST(PlayerRegistry, StartUpKeepsTheSwitchesAndClearsTheObsoleteValues) {
    playertest::ScratchRegistry registry;
    win32::HKey key = nullptr;
    ASSERT_EQ(win32::RegCreateKeyA(win32::kHKeyCurrentUser, delvar::kPlayerSettingsKey, &key), 0u);
    // The two switches are removed so that start-up has to create them as zero, and the obsolete
    // values are written so that their removal can be seen.
    win32::RegDeleteValueA(key, "ForceGDIDisplay_01");
    win32::RegDeleteValueA(key, "ForceD3DStretchCopy_01");
    win32::RegCloseKey(key);
    for (const char* obsolete : {"DisableD3D_01", "DisableOverlay_01", "OverlayDisabledOnError_01",
                                 "AutoFallbackToGDIDisplayOnError_01"})
        SetDword(obsolete, 1);

    delvar::StartUpRegistry();
    const std::vector<uint8_t> zero = {0, 0, 0, 0};
    EXPECT_EQ(ValueOf("ForceGDIDisplay_01"), std::make_pair(win32::kRegDword, zero));
    EXPECT_EQ(ValueOf("ForceD3DStretchCopy_01"), std::make_pair(win32::kRegDword, zero));
    // The stored string includes its terminating zero, so the value is five bytes long.
    const std::vector<uint8_t> none = {'N', 'o', 'n', 'e', 0};
    EXPECT_EQ(ValueOf("D3DFailureMessage_DELVAR_D3D_FAILURE_MESSAGE"), std::make_pair(win32::kRegSz, none));
    for (const char* obsolete : {"DisableD3D_01", "DisableOverlay_01", "OverlayDisabledOnError_01",
                                 "AutoFallbackToGDIDisplayOnError_01"})
        EXPECT_EQ(ValueOf(obsolete).first, 0u) << obsolete;
    EXPECT_FALSE(delvar::ForceGDIDisplay());
    EXPECT_FALSE(delvar::ForceD3DStretchCopy());

    // Any value but zero means on, and start-up must leave the 3 as it stands instead of rewriting
    // it as 1.
    SetDword("ForceGDIDisplay_01", 3);
    delvar::WriteDisplayFailure("D3D Error: lost");
    delvar::StartUpRegistry();
    EXPECT_TRUE(delvar::ForceGDIDisplay());
    EXPECT_FALSE(delvar::ForceD3DStretchCopy());
    EXPECT_EQ(ValueOf("ForceGDIDisplay_01").second, std::vector<uint8_t>({3, 0, 0, 0}));
    EXPECT_EQ(ValueOf("D3DFailureMessage_DELVAR_D3D_FAILURE_MESSAGE").second, none)
        << "reset at each start-up";

    SetDword("ForceGDIDisplay_01", 0);
    delvar::StartUpRegistry();
    EXPECT_FALSE(delvar::ForceGDIDisplay());
    // This sets the switch in memory while the registry still says 0, so the next start-up would
    // try Direct3D again.
    delvar::SetForceGDIDisplay();
    EXPECT_TRUE(delvar::ForceGDIDisplay());
    EXPECT_EQ(ValueOf("ForceGDIDisplay_01").second, zero) << "a display failure is kept in memory only";
    // The scratch registry doesn't cover the switch held in memory. Without this reset, later
    // tests in the same process would be forced to GDI.
    delvar::ResetSwitchesForTesting();
}

} // namespace
