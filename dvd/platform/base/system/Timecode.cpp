// Conversion of timecode texts to seconds: decimal seconds, samples, hours-minutes-seconds-frames (with
// drop-frame counting) and feet and frames.
#include "dvd/platform/base/system/Timecode.h"

#include "dvd/tree/diagnostics/DebugOutput.h"
#include "dvd/tree/diagnostics/KV_X.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

enum class Form { DecimalSeconds, Samples, Hmsf, DropFrame, FeetAndFrames };

constexpr double kPullDown = 1.0 / 1.001;
constexpr double kNtscBase = 29.970029970029973;
constexpr double kSamplesPerSecond = 47952.04795204796; // 48000 / 1.001
constexpr double kUpperLimitSeconds = 90000.0;          // 25 hours
constexpr unsigned char kMacNonBreakingSpace = 0xCA;
constexpr unsigned char kMacDash = 0xD1;
constexpr char kBullet = char(0xA5); // separator of subframes in the Macintosh character set

struct ModeRow {
    TCMode mode;
    Form form;
    double frameRate;      // base rate times pull-down factor
    int32_t countedFrames; // frames counted per second (non-drop forms)
    int32_t highestFrame;  // hours-minutes-seconds-frames forms
    int32_t framesPerFoot; // feet and frames
};

constexpr ModeRow kModes[] = {
    {1, Form::DecimalSeconds, 0, 0, 0, 0},
    {2, Form::Hmsf, 30, 30, 29, 0},
    {3, Form::DropFrame, kNtscBase, 0, 29, 0},
    {4, Form::Hmsf, 75, 75, 74, 0},
    {5, Form::Hmsf, 24, 24, 23, 0},
    {6, Form::Hmsf, 25, 25, 24, 0},
    {7, Form::Samples, 0, 0, 0, 0},
    {8, Form::FeetAndFrames, 24, 0, 0, 40},
    {9, Form::FeetAndFrames, 24, 0, 0, 16},
    {10, Form::FeetAndFrames, 24, 0, 0, 40},
    {11, Form::FeetAndFrames, 25, 0, 0, 40},
    {12, Form::FeetAndFrames, 30, 0, 0, 40},
    {13, Form::FeetAndFrames, 24, 0, 0, 16},
    {14, Form::FeetAndFrames, 25, 0, 0, 16},
    {15, Form::FeetAndFrames, 30, 0, 0, 16},
    {19, Form::Hmsf, 30 * kPullDown, 30, 29, 0},
    {20, Form::DropFrame, kNtscBase * 1.001, 0, 29, 0},
    {21, Form::FeetAndFrames, 24 * kPullDown, 0, 0, 40},
    {22, Form::FeetAndFrames, 24 * kPullDown, 0, 0, 16},
    {24, Form::Hmsf, 75, 75, 74, 0},
};

const ModeRow* FindMode(TCMode mode) {
    for (const ModeRow& row : kModes) {
        if (row.mode == mode) return &row;
    }
    return nullptr;
}

// White space as the C library's integer reader skips it.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The C library's integer reading of a field (leading blanks, an optional sign, decimal digits,
// anything after them ignored), with the magnitude clamped to the range of T instead of
// overflowing.
template <typename T> T ReadInteger(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    constexpr T kMax = std::numeric_limits<T>::max();
    T value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const T digit = T(text[i] - '0');
        value = value > (kMax - digit) / 10 ? kMax : T(value * 10 + digit);
    }
    return negative ? T(-value) : value;
}

// ---- Decimal seconds and samples.

double DecimalSeconds(std::string_view text) {
    const size_t dot = text.find('.');
    if (dot == text.npos) return double(ReadInteger<int64_t>(text));
    double value = 0.0;
    if (dot > 0) value = double(ReadInteger<int64_t>(text.substr(0, dot)));
    const std::string_view fraction = text.substr(dot + 1);
    if (fraction.find_first_of("0123456789") != fraction.npos) {
        value += double(ReadInteger<int64_t>(fraction)) / std::pow(10.0, double(fraction.size()));
    }
    return value;
}

double SampleSeconds(std::string_view text) {
    size_t cut = text.find('s');
    if (cut == text.npos) cut = text.find('S');
    return DecimalSeconds(text.substr(0, cut)) / kSamplesPerSecond;
}

// ---- Hours, minutes, seconds and frames.

struct HmsfFields {
    bool hasMinutes = false;
    int64_t hours = 0, minutes = 0, seconds = 0, frames = 0, subframes = 0;
    bool subframesMarked = false; // a "." or bullet was seen
    bool secondField = false;     // a "*" was seen
};

// Splits and checks the fields; 0 or a failure code, the fields corrected for -4801 and -4802.
int32_t ReadHmsfFields(std::string_view text, const ModeRow& row, HmsfFields& out) {
    int64_t values[5] = {};
    int count = 0;
    int subframesIndex = -1;
    int colons = 0, semicolons = 0, dots = 0, bullets = 0, stars = 0;
    char opener = 0; // separator that began the current field
    size_t start = 0;

    const auto store = [&](std::string_view field, bool endedBySeparator) -> int32_t {
        const int64_t value = ReadInteger<int32_t>(field);
        if (endedBySeparator && value < 0) return kTimecodeNegativeField;
        if (count == 5) return kTimecodeSyntax;
        if (opener == '.' || opener == kBullet) subframesIndex = count;
        values[count++] = value;
        return 0;
    };

    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        bool allowed;
        switch (c) {
        case ':':
            allowed = colons < 3 && semicolons == 0 && dots == 0 && bullets == 0;
            break;
        case ';':
            allowed = semicolons < 3 && colons == 0 && bullets == 0 && dots == 0;
            break;
        case '.':
            allowed = dots < 1 && bullets == 0;
            break;
        case kBullet:
            allowed = bullets < 1 && dots == 0;
            break;
        case '*':
            allowed = stars < 1;
            break;
        default:
            continue;
        }
        if (!allowed) return kTimecodeSyntax;
        if (const int32_t code = store(text.substr(start, i - start), true); code != 0) return code;
        switch (c) {
        case ':':
            ++colons;
            break;
        case ';':
            ++semicolons;
            break;
        case '.':
            ++dots;
            break;
        case '*':
            ++stars;
            break;
        default:
            ++bullets;
            break;
        }
        opener = c;
        start = i + 1;
    }
    if (const int32_t code = store(text.substr(start), false); code != 0) return code;

    out.subframesMarked = dots + bullets > 0;
    out.secondField = stars > 0;
    const int framesIndex = (out.subframesMarked || out.secondField) ? count - 2 : count - 1;
    out.frames = values[framesIndex];
    if (out.subframesMarked && subframesIndex >= 0) out.subframes = values[subframesIndex];
    if (framesIndex >= 1) out.seconds = values[framesIndex - 1];
    if (framesIndex >= 2) {
        out.minutes = values[framesIndex - 2];
        out.hasMinutes = true;
    }
    if (framesIndex >= 3) out.hours = values[framesIndex - 3];

    if (row.form == Form::DropFrame && out.hasMinutes && out.minutes % 10 != 0 && out.seconds == 0 &&
        (out.frames == 0 || out.frames == 1)) {
        out.frames = 2;
        return kTimecodeDroppedLabel;
    }
    if (out.frames > row.highestFrame) {
        out.frames = row.highestFrame;
        return kTimecodeFrameTooHigh;
    }
    return 0;
}

double NonDropSeconds(const HmsfFields& f, const ModeRow& row) {
    const int64_t wholeSeconds = f.seconds + 60 * f.minutes + 3600 * f.hours;
    double frames = double(f.frames) + double(wholeSeconds * row.countedFrames);
    if (f.subframesMarked) frames += double(f.subframes) / 80.0;
    return frames / row.frameRate;
}

double DropFrameSeconds(const HmsfFields& f, const ModeRow& row) {
    // A minute whose number is not a multiple of 10 starts at label 2; only texts with a minutes
    // field are tested.
    const bool droppingMinute = f.hasMinutes && f.minutes % 10 != 0;
    int64_t count = 107892 * f.hours;
    const int64_t tens = f.minutes / 10;
    const int64_t units = f.minutes % 10;
    count += 17982 * tens;
    if (units >= 1) count += 1800 + 1798 * (units - 1);
    if (f.seconds >= 1) count += droppingMinute ? 28 + 30 * (f.seconds - 1) : 30 * f.seconds;
    count += (droppingMinute && f.seconds == 0) ? f.frames - 2 : f.frames;
    double frames = double(count);
    if (f.subframesMarked && f.subframes != 0) {
        frames += double(f.subframes) / 80.0;
    } else if (f.secondField) {
        frames += 0.5;
    }
    return frames / row.frameRate;
}

int32_t HmsfSeconds(std::string_view text, const ModeRow& row, double& seconds) {
    if (row.form != Form::Hmsf && row.form != Form::DropFrame) return kTimecodeNotHmsfMode;
    HmsfFields fields;
    const int32_t code = ReadHmsfFields(text, row, fields);
    if (code != 0 && code != kTimecodeDroppedLabel && code != kTimecodeFrameTooHigh) return code;
    seconds = row.form == Form::DropFrame ? DropFrameSeconds(fields, row) : NonDropSeconds(fields, row);
    return code;
}

// ---- Feet and frames.

int32_t FeetAndFramesSeconds(std::string_view text, const ModeRow& row, double& seconds) {
    int64_t values[3] = {};
    int count = 0;
    bool subframesMarked = false;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        const bool end = i == text.size();
        if (!end && text[i] != '.' && text[i] != ':' && text[i] != kBullet) continue;
        if (count == 3) return kTimecodeSyntax;
        values[count++] = ReadInteger<int32_t>(text.substr(start, i - start));
        if (!end && text[i] != ':') subframesMarked = true;
        start = i + 1;
    }
    double frames = double(values[0] * row.framesPerFoot + values[1]);
    if (subframesMarked && values[2] != 0) frames += double(values[2]) / 80.0;
    seconds = frames / row.frameRate;
    return 0;
}

// The conversion core: Macintosh characters, blanks and sign, the mode's form, the range check.
int32_t ConvertTimecode(std::string text, TCMode mode, double& seconds) {
    for (char& c : text) {
        if (static_cast<unsigned char>(c) == kMacNonBreakingSpace) c = ' ';
        if (static_cast<unsigned char>(c) == kMacDash) c = '-';
    }
    std::string_view rest = text;
    while (!rest.empty() && std::string_view(" \t\r\n\f").find(rest.front()) != std::string_view::npos) {
        rest.remove_prefix(1);
    }
    bool negative = false;
    if (!rest.empty() && rest.front() == '-') {
        rest.remove_prefix(1);
        negative = true;
    }
    if (mode == 0 || mode == 23) {
        DebugPrintf("WARNING: TCSTRING CONVERSION MUST TAKE VALID TCMODE\n");
        mode = kTCMode2997NDF;
    }

    int32_t code = kTimecodeBadModeOrRange;
    if (const ModeRow* row = FindMode(mode)) {
        switch (row->form) {
        case Form::DecimalSeconds:
            seconds = DecimalSeconds(rest);
            code = 0;
            break;
        case Form::Samples:
            seconds = SampleSeconds(rest);
            code = 0;
            break;
        case Form::Hmsf:
        case Form::DropFrame:
            code = HmsfSeconds(rest, *row, seconds);
            break;
        case Form::FeetAndFrames:
            code = FeetAndFramesSeconds(rest, *row, seconds);
            break;
        }
    }
    if (code >= 0 && (seconds < 0.0 || seconds >= kUpperLimitSeconds)) code = kTimecodeBadModeOrRange;
    if (negative) seconds = -seconds;
    return code;
}

} // namespace

double* TCString2Seconds(double* seconds, const char* text, TCMode mode, bool* ok) {
    if (ok != nullptr) *ok = true;
    std::string work;
    double value = 0.0;
    bool secondField = false;
    int32_t code;
    if (text == nullptr) {
        code = kTimecodeNoText;
    } else if (const size_t length = strnlen(text, kMaxTimecodeText + 1); length > kMaxTimecodeText) {
        work.assign(text, kMaxTimecodeText);
        code = kTimecodeSyntax;
    } else {
        work.assign(text, length);
        if (work.find('*') != work.npos) {
            work.pop_back();
            secondField = true;
        }
        const char from = mode == kTCMode2997DF ? ':' : ';';
        const char to = mode == kTCMode2997DF ? ';' : ':';
        for (char& c : work) {
            if (c == from) c = to;
        }
        code = ConvertTimecode(work, mode, value);
    }

    if (code < 0) {
        DebugPrintf("TCString2Seconds: TC %s\n", work.c_str());
        if (ok == nullptr) ThrowDVDErrMsg(code, "TCString2Seconds:Error performing conversion");
        *ok = false;
    }

    const double rate = mode == kTCModePAL ? 25.0 : kNtscBase;
    double result = std::floor(rate * value + 0.5) / rate;
    if (secondField) result += 1.0 / (2.0 * rate);
    *seconds = result;
    return seconds;
}

int32_t ParseTimecodeHeader(std::string_view text, double* seconds, TCMode* mode) {
    *mode = 0;
    text = text.substr(0, text.find('\0'));
    const size_t lineEnd = text.find_first_of("\n\r");
    if (lineEnd == text.npos) return kTimecodeBadModeOrRange;

    struct HeaderRow {
        std::string_view line;
        TCMode mode;
    };
    static constexpr HeaderRow kHeaders[] = {
        {"PAL", kTCModePAL},         {"30 DF", kTCMode30DF},        {"30 NDF", kTCMode30NDF},
        {"29.97 DF", kTCMode2997DF}, {"29.97 NDF", kTCMode2997NDF},
    };
    const std::string_view line = text.substr(0, lineEnd);
    for (const HeaderRow& header : kHeaders) {
        if (line != header.line) continue;
        *mode = header.mode;
        double value = 0.0;
        const int32_t code = HmsfSeconds(text.substr(lineEnd + 1), *FindMode(header.mode), value);
        *seconds = value;
        return code;
    }
    return kTimecodeBadModeOrRange;
}
