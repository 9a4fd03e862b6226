// Words for the sense values recorders and tape drives answer a failed command with.
#include "dvd/vocabulary/SenseTexts.h"

#include <cstdio>

namespace {

// The sense keys 0 to 15, in key order.
constexpr const char* kSenseKeys[16] = {
    "no sense",       "recovered error", "not ready",      "medium error",
    "hardware error", "illegal request", "unit attention", "data protect",
    "blank check",    "vendor specific", "copy aborted",   "aborted command",
    "equal",          "volume overflow", "miscompare",     "reserved",
};

// One row ties an additional sense code and its qualifier to the words SenseText appends. The two
// bytes count only as a pair, so 0x04/0x01 and 0x04/0x04 are separate rows. Keep each pair unique,
// because the lookup does not stop at the first match and the last one would win.
struct AdditionalSense {
    uint8_t asc;
    uint8_t ascq;
    const char* text;
};

// The additional senses the recorders and tape drives of the engine answer, in code order.
constexpr AdditionalSense kAdditionalSenses[] = {
    {0x00, 0x02, "end of partition or medium detected"},
    {0x04, 0x00, "logical unit not ready, cause not reportable"},
    {0x04, 0x01, "logical unit is in process of becoming ready"},
    {0x04, 0x04, "logical unit not ready, format in progress"},
    {0x04, 0x07, "logical unit not ready, operation in progress"},
    {0x04, 0x08, "logical unit not ready, long write in progress"},
    {0x0C, 0x00, "write error"},
    {0x0C, 0x09, "write error, loss of streaming"},
    {0x11, 0x00, "unrecovered read error"},
    {0x20, 0x00, "invalid command operation code"},
    {0x21, 0x00, "logical block address out of range"},
    {0x21, 0x02, "invalid address for write"},
    {0x24, 0x00, "invalid field in CDB"},
    {0x26, 0x00, "invalid field in parameter list"},
    {0x27, 0x00, "write protected"},
    {0x28, 0x00, "not ready to ready change, medium may have changed"},
    {0x29, 0x00, "power on, reset, or bus device reset occurred"},
    {0x30, 0x00, "incompatible medium installed"},
    {0x30, 0x05, "cannot write medium, incompatible format"},
    {0x3A, 0x00, "medium not present"},
    {0x63, 0x00, "end of user area encountered on this track"},
    {0x63, 0x01, "packet does not fit in available space"},
    {0x64, 0x00, "illegal mode for this track"},
    {0x72, 0x03, "session fixation error, incomplete track in session"},
    {0x73, 0x03, "power calibration area error"},
};

} // namespace

// The shift drops the two low bytes and leaves the key, so the accepted codes run from 0x010000
// (65536) to 0x0EFFFF (983039). A value wider than 24 bits yields a key above 14 and fails as
// well.
bool IsSenseValue(int32_t code) noexcept {
    const int32_t key = code >> 16;
    return code > 0 && key >= 1 && key <= 14;
}

std::string SenseText(int32_t code) {
    // Past this check the key is 1 to 14, which keeps the index into kSenseKeys inside its 16
    // entries.
    if (!IsSenseValue(code)) return std::string();
    const auto key = static_cast<uint32_t>(code >> 16);
    const auto asc = static_cast<uint8_t>(code >> 8);
    const auto ascq = static_cast<uint8_t>(code);
    std::string text = kSenseKeys[key];
    // Reused for both formatted pieces; the longer, such as ", additional sense 44/00", needs 24
    // characters and the terminator.
    char pair[32];
    const char* words = nullptr;
    for (const AdditionalSense& row : kAdditionalSenses)
        if (row.asc == asc && row.ascq == ascq) words = row.text;
    // 0x052100 finds its row and gives "illegal request, logical block address out of range (sense
    // 5/21/00)". 0x044400 has no row and gives "hardware error, additional sense 44/00 (sense
    // 4/44/00)". 0x030000 carries no additional sense, so only "medium error (sense 3/00/00)"
    // remains.
    if (words != nullptr) {
        text += ", ";
        text += words;
    } else if (asc != 0 || ascq != 0) {
        std::snprintf(pair, sizeof pair, ", additional sense %02X/%02X", unsigned(asc), unsigned(ascq));
        text += pair;
    }
    std::snprintf(pair, sizeof pair, " (sense %X/%02X/%02X)", unsigned(key), unsigned(asc), unsigned(ascq));
    return text + pair;
}

bool SenseMeansMediumFull(int32_t code) noexcept {
    if (!IsSenseValue(code)) return false;
    const int32_t key = code >> 16;
    const int32_t asc = (code >> 8) & 0xFF;
    const int32_t ascq = code & 0xFF;
    // Key 0x0D counts whatever its additional sense. Under key 0x05, ASC 0x63 counts with any
    // qualifier but 0x21 only with 0x00, so 0x052100 is true and 0x052102 is false.
    return key == 0x0D || (key == 0x05 && (asc == 0x63 || (asc == 0x21 && ascq == 0x00)));
}
