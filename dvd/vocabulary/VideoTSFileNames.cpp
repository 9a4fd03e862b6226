// Making and parsing VIDEO_TS file names.
#include "dvd/vocabulary/VideoTSFileNames.h"

namespace {

// Builds VIDEO_TS names from their parts and takes them apart again, working on fixed character
// positions. Both parsing functions check the whole form first and only then read digits, so no
// index goes past the end of a short name.
bool VideoTSNameDigit(char c) {
    return c >= '0' && c <= '9';
}

// "XTS_nn_p." with the prefix given and decimal digits nn and p, in a 12-character name.
bool HasTitleSetForm(const std::string& name, const char* prefix) {
    return name.size() == 12 && name.compare(0, 4, prefix) == 0 && VideoTSNameDigit(name[4]) &&
           VideoTSNameDigit(name[5]) && name[6] == '_' && VideoTSNameDigit(name[7]) && name[8] == '.';
}

// Call only after HasTitleSetForm has accepted the name; "VTS_12_3.VOB" gives 1 * 10 + 2 = 12.
int32_t TitleSetDigits(const std::string& name) {
    return (name[4] - '0') * 10 + (name[5] - '0');
}

} // namespace

std::string MakeVIDEOTSFileName(int32_t titleSet, int32_t piece, const std::string& extension) {
    if (titleSet == 0) return "VIDEO_TS." + extension;
    // The zeros are placeholders at positions 4, 5 and 7: title set 12 with piece 3 and "VOB"
    // becomes "VTS_12_3.VOB".
    std::string name = "VTS_00_0." + extension;
    name[4] = char('0' + titleSet / 10 % 10);
    name[5] = char('0' + titleSet % 10);
    name[7] = char('0' + piece % 10);
    return name;
}

bool ParseVIDEOTSFileName(const std::string& name, VIDEOTSFileName& out) {
    if (name == "VIDEO_TS.IFO" || name == "VIDEO_TS.BUP" || name == "VIDEO_TS.VOB") {
        out = VIDEOTSFileName{0, 0, name.substr(9)};
        return true;
    }
    // The form check must come first, as it guards the digit read. Any three-character extension
    // passes here.
    if (!HasTitleSetForm(name, "VTS_") || TitleSetDigits(name) == 0) return false;
    out = VIDEOTSFileName{TitleSetDigits(name), name[7] - '0', name.substr(9)};
    return true;
}

uint8_t TitleSetNumberOfName(const std::string& name) {
    // 255 cannot be mistaken for a result, since two digits reach 99 at most. Unlike the parser
    // above, this accepts the digits 00 and returns 0.
    if (!HasTitleSetForm(name, "VTS_") && !HasTitleSetForm(name, "ATS_")) return 255;
    const std::string extension = name.substr(9);
    if (extension != "IFO" && extension != "VOB" && extension != "AOB" && extension != "BUP") return 255;
    return static_cast<uint8_t>(TitleSetDigits(name));
}
