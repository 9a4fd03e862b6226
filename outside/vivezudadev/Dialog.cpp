// The dialog library's defaults and its settings-file reader over the kernel stand-in's profile
// files.
#include "outside/vivezudadev/Dialog.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "outside/vivezudadev/Encoder.h"
#include "outside/win32/Profile.h"

namespace vivezudadev {

namespace {

// Fills the settings dialog's parameter block with defaults, then lays the values of a profile
// file over it. The block begins with a settings record, which is edited through a SettingsRecord
// copy; the dialog's own two values lie behind it and go straight into the block. ReadSettingsFile
// needs a block that is already filled, since the frame-rate code in it decides which standard the
// file must name.
constexpr char kSection[] = "MPEG Video Settings";

void PutU32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = uint8_t(value >> (8 * i));
}

uint32_t GetU32(const uint8_t* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

// A missing key comes back as the empty default, the same as a key with no value; text beyond 255
// characters is cut to fit the buffer.
std::string Text(const char* key, const char* path) {
    char buffer[256] = {};
    win32::GetPrivateProfileStringA(kSection, key, "", buffer, sizeof buffer, path);
    return buffer;
}

struct IntegerKey {
    const char* key;
    size_t offset;
};
constexpr IntegerKey kIntegerKeys[] = {
    {"VideoType", field::kVideoType},
    {"Pulldown", field::kPulldown},
    {"NFrames", field::kNFrames},
    {"MFrames", field::kMFrames},
    {"AspectRatio", field::kAspectRatio},
    {"FrameRateCode", field::kFrameRateCode},
    {"BitrateMode", field::kBitrateMode},
    {"VbvBufferSize", field::kVbvBufferSize},
    {"Profile", field::kProfile},
    {"Level", field::kLevel},
    {"ProgramSequence", field::kProgramSequence},
    {"OnlineEncoding", kDialogOnline},
    {"EncodingLevel", kDialogLevel},
};
constexpr IntegerKey kRateKeys[] = {
    {"ConstantBitrate", field::kConstantBitrate},
    {"MaximumBitrate", field::kMaximumBitrate},
    {"TargetBitrate", field::kTargetBitrate},
    {"MinimumBitrate", field::kMinimumBitrate},
};

} // namespace

void FillDialogDefaults(uint8_t* block, uint32_t videoType, uint32_t pal) {
    if (block == nullptr) return;
    std::memset(block, 0, kDialogBlockSize);
    SettingsRecord record;
    FillDefaults(record.Bytes(), videoType, pal);
    std::memcpy(block, record.Bytes(), kSettingsRecordSize);
    PutU32(block + kDialogOnline, 0);
    PutU32(block + kDialogLevel, 16);
}

uint32_t ReadSettingsFile(uint8_t* block, const char* path) {
    if (block == nullptr || path == nullptr) return 1;
    const std::string standard = Text("Standard", path);
    const bool pal = GetU32(block + field::kFrameRateCode) == 3;
    // The match is exact, and a file without the key gives an empty text that also stops here,
    // before the block is touched.
    if (standard != (pal ? "PAL" : "NTSC")) return 1;
    SettingsRecord record;
    std::memcpy(record.Bytes(), block, kSettingsRecordSize);
    for (const IntegerKey& row : kIntegerKeys) {
        const std::string value = Text(row.key, path);
        if (value.empty()) continue;
        // Digits are read up to the first other character, and text that does not start with a
        // number counts as 0.
        const uint32_t number = uint32_t(std::strtoul(value.c_str(), nullptr, 10));
        // Offsets behind the record, such as 1021 for OnlineEncoding, are written directly, where
        // the closing copy of the record does not reach.
        if (row.offset >= kSettingsRecordSize)
            PutU32(block + row.offset, number);
        else
            record.SetU32(row.offset, number);
    }
    for (const IntegerKey& row : kRateKeys) {
        const std::string value = Text(row.key, path);
        if (!value.empty()) record.SetF64(row.offset, std::strtod(value.c_str(), nullptr));
    }
    std::memcpy(block, record.Bytes(), kSettingsRecordSize);
    return 0;
}

} // namespace vivezudadev
