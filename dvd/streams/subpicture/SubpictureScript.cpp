// The subpicture command script writer: display entries to script text and the compiled table's byte size.
#include "dvd/streams/subpicture/SubpictureScript.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "dvd/schemas/stream/SubpictureParams.h"
#include "dvd/streams/subpicture/SubpictureCoder.h"
#include "dvd/tree/diagnostics/DebugOutput.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// Turns the display entries of a subpicture's parameters into command script text and adds up the
// bytes its compiled table will take. The constructor copies the picture size and field offsets,
// then Assemble hands each entry to AddEntry, which builds one SPCommand and sends every command
// it finds through AddCommand for text and size. Text reaches the output stream only after all
// entries are built and sorted, so an error in an entry leaves the stream untouched.
constexpr double kScriptNtscRate = 29.97000002997;
constexpr double kScriptPalRate = 25.0;
// Table bytes a sequence adds besides its commands: start delay and next address, end command.
constexpr int32_t kScriptSequenceHead = 4;
constexpr int32_t kScriptSequenceEnd = 1;

// A double truncated toward zero to a 64-bit integer; NaN gives 0 and values outside the range saturate.
int64_t ScriptTruncate(double value) {
    // NaN has to go first: it fails both range comparisons and would reach the cast, which is
    // undefined for it.
    if (std::isnan(value)) return 0;
    // The limits lie a little inside the 64-bit range (2^63 is about 9.223e18), so whatever passes
    // both checks fits the cast.
    if (value >= 9.2e18) return INT64_MAX;
    if (value <= -9.2e18) return INT64_MIN;
    return static_cast<int64_t>(value);
}

std::string ScriptFour(const char* name, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    return std::string(name) + " (" + std::to_string(a) + ", " + std::to_string(b) + ", " +
           std::to_string(c) + ", " + std::to_string(d) + ")\n";
}

} // namespace

int32_t MetaAssembler::DelayFor(double seconds, bool ntsc) {
    const double rate = ntsc ? kScriptNtscRate : kScriptPalRate;
    // The time is snapped to a whole frame before it becomes a delay. One second is 25.5, so 25
    // frames, for PAL and 30.47, so 30 frames, for NTSC.
    const uint32_t frames = static_cast<uint32_t>(ScriptTruncate(seconds * rate + 0.5));
    // A frame lasts 3003 ticks of 1/90000 s for NTSC and 3600 for PAL, and a delay unit is 1024
    // ticks; 225 / 64 is 3600 / 1024 reduced. 30 NTSC frames give 87.98 and 25 PAL frames 87.89,
    // both cut to 87.
    const double delay = ntsc ? frames / 1024.0 * 3003.0 : frames / 64.0 * 225.0;
    return static_cast<int32_t>(ScriptTruncate(delay));
}

MetaAssembler::MetaAssembler(Stream::SPUParamsEditorBase& params, std::ostream& script, bool ntsc,
                             const uint8_t* pixelData)
    : script_(&script), pixelData_(pixelData) {
    // These values must be in place before Assemble runs, because AddEntry checks display areas
    // and works out field addresses from them.
    pixelHeight_ = params.GetPXDHeight();
    pixelWidth_ = params.GetPXDWidth();
    pixelSize_ = params.GetPXDSize();
    // The coded lines are exactly "PXD_Width" pixels wide; that width steps over them for an image
    // offset. The remembered line width keeps the stored width + 1.
    lineWidth_ = static_cast<int32_t>(pixelWidth_ + 1);
    topFieldOffset_ = params.GetPXDTopFieldOffset();
    bottomFieldOffset_ = params.GetPXDBottomFieldOffset();
    try {
        Assemble(params, ntsc);
    } catch (const std::runtime_error& error) {
        DebugPrintf("   Error: %s\n", error.what());
        // Bytes counted before the error stay in commandAreaSize_, so the size describes a whole
        // script only while this flag is 0.
        errorFlag_ = -1;
    }
}

MetaAssembler::~MetaAssembler() = default;

void MetaAssembler::Assemble(Stream::SPUParamsEditorBase& params, bool ntsc) {
    Stream::SPUTracksEditor tracks;
    params.GetSPUTracks(tracks);
    const uint32_t count = tracks.GetDataCount();
    for (uint32_t i = 0; i < count; ++i) {
        Stream::DataEditor entry;
        tracks.GetDataAt(i, entry);
        AddEntry(entry, ntsc);
    }
    // Each sequence's text already carries its own start delay, so moving whole sequences about is
    // harmless. std::list::sort is stable, which keeps entries of equal delay in stored order.
    sequences_.sort([](const SPCommand& a, const SPCommand& b) { return a.delay < b.delay; });
    for (const SPCommand& sequence : sequences_)
        for (const std::string& line : sequence.lines) *script_ << line;
}

void MetaAssembler::AddEntry(Stream::DataEditor& entry, bool ntsc) {
    // The reference stays good while the entry is filled because list elements don't move. An
    // entry with no commands leaves a sequence without lines, which writes nothing and adds no
    // bytes.
    SPCommand& sequence = sequences_.emplace_back(DelayFor(entry.GetTime(), ntsc));
    const bool hasStatus = entry.GetHasDispStatus();
    const bool hasColor = entry.GetHasColor();
    const bool hasContrast = entry.GetHasContrast();
    const bool hasArea = entry.GetHasDisplayArea();
    const bool hasOffset = entry.GetHasImageOffset();
    // The commands are counted before the first is added, since the first one must already know
    // whether it is also the last.
    const int n = int(hasStatus) + int(hasColor) + int(hasContrast) + int(hasArea) + int(hasOffset);
    int counter = 0;
    // To be called exactly once for each command present, in script order. With colour and area
    // only, n is 2: the first call gives First, the second has k = 1 and gives Last.
    auto next = [&]() {
        const int k = counter++;
        if (k == 0) return n == 1 ? Position::Alone : Position::First;
        return k + 1 == n ? Position::Last : Position::Middle;
    };

    if (hasStatus) {
        const uint32_t status = entry.GetDispStatus();
        const Position at = next();
        if (status == 0)
            AddCommand(sequence, at, "// SetDisplayOn\n", "FSTA_DSP\n", 1);
        else if (status == 1)
            AddCommand(sequence, at, "// SetDisplayOn\n", "STA_DSP\n", 1);
        else
            AddCommand(sequence, at, "// SetDisplayOff\n", "STP_DSP\n", 1);
    }
    if (hasColor) {
        Stream::ColorEditor colors;
        entry.GetColor(colors);
        colorE1_ = colors.GetE1();
        colorE2_ = colors.GetE2();
        colorPat_ = colors.GetPat();
        colorBack_ = colors.GetBack();
        AddCommand(sequence, next(), "// SetColor\n",
                   ScriptFour("SET_COLOR", colorE1_, colorE2_, colorPat_, colorBack_), 3);
    }
    if (hasContrast) {
        Stream::ContrastEditor contrasts;
        entry.GetContrast(contrasts);
        contrastE1_ = contrasts.GetE1();
        contrastE2_ = contrasts.GetE2();
        contrastPat_ = contrasts.GetPat();
        contrastBack_ = contrasts.GetBack();
        AddCommand(sequence, next(), "// SetContrast\n",
                   ScriptFour("SET_CONTR", contrastE1_, contrastE2_, contrastPat_, contrastBack_), 3);
    }
    if (hasArea) {
        Stream::DisplayAreaEditor area;
        entry.GetDisplayArea(area);
        const uint32_t top = area.GetTop();
        const uint32_t bottom = area.GetBottom();
        const uint32_t left = area.GetLeft();
        const uint32_t right = area.GetRight();
        // Both edges belong to the area, so top 2 and bottom 481 need 480 coded lines. The signed
        // 64-bit maths keeps the unsigned subtraction from wrapping.
        if (int64_t(pixelHeight_) < int64_t(bottom) - int64_t(top) + 1)
            throw KV_X(kDomainDVD, -1, "SPU MetaAssembler: PXD size is shorter than display area.");
        if (int64_t(pixelWidth_) < int64_t(right) - int64_t(left) + 1)
            throw KV_X(kDomainDVD, -1, "SPU MetaAssembler: PXD size is narrower than display area.");
        if (top % 2 != 0)
            throw KV_X(kDomainDVD, -1, "MetaAssembler: Subpicture display area starts on an odd line");
        areaLeft_ = left;
        areaRight_ = right;
        areaTop_ = top;
        areaBottom_ = bottom;
        // The script order is left, right, top, bottom, unlike the order in which the values are
        // read above.
        AddCommand(sequence, next(), "// SetDisplayArea\n", ScriptFour("SET_DAREA", left, right, top, bottom),
                   7);
    }
    if (hasOffset) {
        Stream::ImageOffsetEditor offset;
        entry.GetImageOffset(offset);
        imageOffset_ = offset.GetTopLine();
        uint32_t top = topFieldOffset_;
        uint32_t bottom = bottomFieldOffset_;
        // With a zero offset or no pixel data, the field offsets go out as stored.
        if (imageOffset_ != 0 && pixelData_ != nullptr) {
            const int32_t width = static_cast<int32_t>(pixelWidth_);
            top = SkipSubpictureLines(pixelData_, pixelSize_, topFieldOffset_, width, imageOffset_);
            bottom = SkipSubpictureLines(pixelData_, pixelSize_, bottomFieldOffset_, width, imageOffset_);
        }
        // Field offsets count from the pixel data but the command's addresses count from the start
        // of the subpicture unit, 4 bytes earlier, so offset 0 is written as 4.
        const std::string line = "SET_DSPXA (" + std::to_string(int64_t(top) + 4) + ", " +
                                 std::to_string(int64_t(bottom) + 4) + ")\n";
        AddCommand(sequence, next(), "// SetImageOffset\n", line, 5);
    }
}

void MetaAssembler::AddCommand(SPCommand& sequence, Position position, const char* comment,
                               const std::string& line, int32_t tableSize) {
    sequence.lines.emplace_back(comment);
    const bool opens = position == Position::Alone || position == Position::First;
    const bool closes = position == Position::Alone || position == Position::Last;
    if (opens) sequence.lines.push_back("CMD_START " + std::to_string(sequence.delay) + "\n");
    sequence.lines.push_back(line);
    if (closes) sequence.lines.emplace_back("CMD_END\n");
    // The head is charged to the opening command and the end code to the closing one. A lone
    // colour command takes 3 + 4 + 1 = 8 bytes; colour followed by contrast takes 7 + 4 = 11.
    commandAreaSize_ += tableSize + (opens ? kScriptSequenceHead : 0) + (closes ? kScriptSequenceEnd : 0);
}
