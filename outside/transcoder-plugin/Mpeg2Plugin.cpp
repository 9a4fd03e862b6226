// A transcoder plug-in over libavcodec's MPEG-1 and MPEG-2 video encoders: answers every selector of the
// engine's plug-in interface, keeps the MPEG video unit's 54 parameters, converts each host picture
// (24-bit bottom-up DIB) to 4:2:0 and hands the encoded bytes out in blocks.
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "outside/transcoder-plugin/PluginAbi.h"
#include "outside/vivezudadev/av/AvMpegVideo.h"

namespace {

constexpr int32_t kFail = -1;
// Reported to the engine as the block size only; a transfer may ask for any byte count up to what
// is ready.
constexpr int32_t kOutputBlock = 2048;

// The unit's parameters: number, type (0 continuous, 1 list, 2 on/off) and default. The on/off
// parameter that follows the continuous 201 is numbered 202 between this plug-in and the engine.
struct ParamDef {
    int32_t number;
    int32_t type;
    int32_t value;
};
// The numbers have gaps, so entries are found by searching for the number and never by position.
constexpr ParamDef kParamDefs[] = {
    {0, 1, 1},   {1, 0, 8000000}, {2, 1, 4},     {3, 1, 2},     {4, 1, 720},   {5, 1, 480},   {10, 1, 1},
    {11, 1, 15}, {12, 2, 1},      {13, 1, 2},    {20, 2, 0},    {21, 0, 0},    {22, 0, 0},    {23, 0, 0},
    {24, 0, 0},  {100, 1, 1},     {101, 1, 0},   {102, 1, 2},   {103, 1, 1},   {104, 1, 1},   {105, 1, 1},
    {106, 2, 0}, {107, 2, 0},     {108, 2, 0},   {109, 2, 0},   {110, 2, 0},   {111, 0, 0},   {112, 2, 0},
    {150, 1, 4}, {151, 1, 8},     {152, 1, 1},   {153, 1, 6},   {154, 1, 6},   {156, 1, 1},   {200, 0, 0},
    {201, 0, 0}, {202, 2, 0},     {300, 1, 720}, {301, 1, 480}, {302, 1, 720}, {303, 1, 480}, {400, 1, 0},
    {500, 2, 0}, {501, 2, 0},     {502, 0, 0},   {503, 0, 0},   {504, 0, 0},   {505, 0, 0},   {506, 1, 0},
    {600, 1, 0}, {601, 2, 0},     {602, 1, 0},   {603, 0, 0},   {700, 1, 0},
};
static_assert(std::size(kParamDefs) == 54);

// The values of the list parameters this plug-in gives meaning to.
const std::map<int32_t, std::vector<int32_t>> kParamLists = {
    {0, {0, 1}},
    {2, {3, 4}},
    {11, {18, 12, 15}},
    {13, {0, 1, 2}},
};

// The state of the one encoder unit. Parameters gathered in values take effect when Prepare opens
// the encoder; Encode and Drain then append the encoded bytes to out, and the transfer selector
// takes them from the front.
struct Unit {
    std::map<int32_t, int32_t> values;
    avmpeg::MpegVideoEncoder encoder;
    std::vector<uint8_t> out;
    // Bytes of out already handed over. It never exceeds out.size(), so the difference is what is
    // still ready.
    size_t outRead = 0;
    bool initialised = false;

    // Gives every number in the table an entry, which later lookups such as values.at(10) rely on.
    void Reset() {
        values.clear();
        for (const ParamDef& def : kParamDefs) values[def.number] = def.value;
    }
    // Drops encoded bytes not yet fetched but keeps the parameters, so the unit can be prepared
    // again with the same settings.
    void Free() {
        encoder.Close();
        out.clear();
        outRead = 0;
    }
    const ParamDef* Find(int32_t number) const {
        for (const ParamDef& def : kParamDefs)
            if (def.number == number) return &def;
        return nullptr;
    }
    // Moves every packet the encoder has ready into the output buffer.
    int32_t Collect() {
        // Bytes appended before a failure stay in out; only the result tells the caller that
        // draining stopped.
        const bool drained = encoder.Drain([this](const AVPacket& packet) {
            out.insert(out.end(), packet.data, packet.data + packet.size);
            return true;
        });
        return drained ? 0 : kFail;
    }
    // Parameter 10 is the aspect code less one: for MPEG-2 1 (4:3), 2 (16:9) and 3 (2.21:1) are display
    // aspects, 0 square samples; for MPEG-1 7 and 11 are the 625- and 525-line pel aspects of a 4:3
    // picture. Any other value keeps square samples.
    void DisplayAspect(avmpeg::VideoSettings& settings) const {
        const int32_t code = values.at(10);
        int32_t numerator = 0;
        int32_t denominator = 1;
        // The comma joins both assignments under the one condition. The default code 1 with MPEG-2
        // gives 4:3; with MPEG-1 the same code leaves 0:1.
        if (settings.mpeg2 && code == 1) numerator = 4, denominator = 3;
        if (settings.mpeg2 && code == 2) numerator = 16, denominator = 9;
        if (settings.mpeg2 && code == 3) numerator = 221, denominator = 100;
        if (!settings.mpeg2 && (code == 7 || code == 11)) numerator = 4, denominator = 3;
        settings.aspectNumerator = numerator;
        settings.aspectDenominator = denominator;
    }
    // Starts from an empty output buffer, so bytes of an earlier run can't precede the new stream.
    int32_t Prepare() {
        Free();
        avmpeg::VideoSettings settings;
        settings.mpeg2 = values[0] != 0;
        const int32_t rate = values[2];
        // Setting a parameter doesn't check it against its list, so any rate code but 3 (25 per
        // second) and 4 (30000/1001, about 29.97) is turned down here.
        if (rate == 3) {
            settings.rateNumerator = 25;
            settings.rateDenominator = 1;
        } else if (rate == 4) {
            settings.rateNumerator = 30000;
            settings.rateDenominator = 1001;
        } else {
            return kFail;
        }
        settings.width = values[4];
        settings.height = values[5];
        settings.bitRate = values[1];
        // For MPEG-1 the ceiling equals the requested rate; for MPEG-2 it is fixed, so the default
        // 8000000 leaves headroom up to 9800000.
        settings.maximumRate = settings.mpeg2 ? 9800000 : values[1];
        settings.bufferBits = settings.mpeg2 ? 1835008 : 327680;
        settings.gopSize = values[11];
        settings.bFrames = values[13];
        DisplayAspect(settings);
        return encoder.Open(settings) ? 0 : kFail;
    }
    // Converts the host picture into the next frame and encodes it; the picture is released as soon as
    // its pixels are converted, since the encoder works on its own copy from then on.
    int32_t Encode(PluginHostPicture* picture) {
        // The context is null until an encoder has been opened. Only 24 bits per pixel pass, since
        // the stride and the pixel format below assume three bytes each.
        if (encoder.Context() == nullptr || picture == nullptr || picture->pixels == nullptr ||
            picture->bitsPerPixel != 24 || picture->width <= 0 || picture->height <= 0)
            return kFail;
        // Rounds a row up to a multiple of 4 bytes: width 2 gives (48 + 31) >> 3 = 9, masked to 8,
        // for 6 bytes of pixels and 2 of padding.
        const int stride = ((picture->width * 24 + 31) >> 3) & ~3;
        // Bottom row first in memory: start at the last row and step backwards.
        const uint8_t* top = picture->pixels + size_t(stride) * size_t(picture->height - 1);
        if (!encoder.Convert(top, -stride, picture->width, picture->height, avmpeg::Pixels::Bgr24))
            return kFail;
        // Set before sending, so the engine gets its picture back even if encoding then fails. A
        // failed conversion leaves the flag untouched.
        if (picture->released != nullptr) *picture->released = 1;
        if (!encoder.Send(false)) return kFail;
        // May add nothing: with B frames the encoder holds pictures back, and their bytes appear
        // after later pictures or in Drain.
        return Collect();
    }
    int32_t Drain() {
        if (encoder.Context() == nullptr) return 0;
        if (!encoder.Flush()) return kFail;
        return Collect();
    }
};

// Shared by all dispatcher calls and not locked, so calls must not overlap.
Unit gUnit;

int32_t* OutValue(intptr_t address) {
    return reinterpret_cast<int32_t*>(address);
}

// arg1 is a parameter number for the parameter selectors but a data kind for kISSP and kOSSP, so
// def has meaning only in the former.
int32_t UnitRequest(uint32_t selector, intptr_t arg1, intptr_t arg2) {
    const ParamDef* def = gUnit.Find(int32_t(arg1));
    switch (selector) {
    // An unknown number is a valid question here, answered with 0, while the type, value and
    // default selectors fail on it.
    case PluginSel::kIPSP:
    case PluginSel::kIPAV:
        *OutValue(arg2) = def != nullptr ? 1 : 0;
        return 0;
    case PluginSel::kGPTP:
        if (def == nullptr) return kFail;
        *OutValue(arg2) = def->type;
        return 0;
    case PluginSel::kGPAR:
        if (def == nullptr) return kFail;
        *OutValue(arg2) = gUnit.values[def->number];
        return 0;
    case PluginSel::kGPDF:
        if (def == nullptr) return kFail;
        *OutValue(arg2) = def->value;
        return 0;
    case PluginSel::kSPAR:
        if (def == nullptr) return kFail;
        // Only Prepare reads the values, so a change made while an encoder is open waits for the
        // next kPREP.
        gUnit.values[def->number] = int32_t(arg2);
        return 0;
    case PluginSel::kGPMN:
        *OutValue(arg2) = 0;
        return def != nullptr ? 0 : kFail;
    case PluginSel::kGPMX:
        *OutValue(arg2) = def != nullptr && def->number == 1 ? 15000000 : 0x7FFFFFFF;
        return def != nullptr ? 0 : kFail;
    // A parameter without a list succeeds with count 0; parameter 2 gives count 2 and the values 3
    // and 4.
    case PluginSel::kGPSP: {
        auto* list = reinterpret_cast<PluginParamList*>(arg2);
        const auto found = kParamLists.find(int32_t(arg1));
        list->count = 0;
        if (found != kParamLists.end())
            for (int32_t value : found->second) list->values[list->count++] = value;
        return 0;
    }
    // The answer goes through arg2, 0 for the matching kind and 1 for others; the call itself
    // succeeds either way.
    case PluginSel::kISSP:
        *OutValue(arg2) = arg1 == kPluginKindPicture ? 0 : 1;
        return 0;
    case PluginSel::kOSSP:
        *OutValue(arg2) = arg1 == kPluginKindOther ? 0 : 1;
        return 0;
    // Streams hold no state of their own: kPREP opens the encoder and kOSCL closes it.
    case PluginSel::kISOP:
    case PluginSel::kDSOP:
    case PluginSel::kOSOP:
    case PluginSel::kSSOP:
    case PluginSel::kISCL:
    case PluginSel::kDSCL:
    case PluginSel::kSSCL:
        return 0;
    // Discards whatever is unread, so the engine must fetch its output before closing this stream.
    case PluginSel::kOSCL:
        gUnit.Free();
        return 0;
    case PluginSel::kPREP:
        return gUnit.Prepare();
    case PluginSel::kISNA:
        return gUnit.Encode(reinterpret_cast<PluginHostPicture*>(arg2));
    case PluginSel::kDRAN:
        return gUnit.Drain();
    // Zero bytes means no room for dynamic parameters and no headers to fetch; the matching
    // transfers, kDSXF and kSSXF, fail in the default case.
    case PluginSel::kDSPL:
    case PluginSel::kSSPL: {
        auto* status = reinterpret_cast<PluginStreamStatus*>(arg2);
        *status = PluginStreamStatus();
        return 0;
    }
    case PluginSel::kOSPL: {
        auto* status = reinterpret_cast<PluginStreamStatus*>(arg2);
        *status = PluginStreamStatus();
        // With 5000 bytes collected and 2048 taken, 2952 are reported, not rounded to blocks.
        status->byteCount = int32_t(gUnit.out.size() - gUnit.outRead);
        status->blockSize = kOutputBlock;
        return 0;
    }
    case PluginSel::kOSXF: {
        auto* transfer = reinterpret_cast<PluginTransferInfo*>(arg2);
        const size_t ready = gUnit.out.size() - gUnit.outRead;
        // A request for more than is ready is refused whole, without a partial copy.
        if (transfer->byteCount < 0 || size_t(transfer->byteCount) > ready || transfer->data == nullptr)
            return kFail;
        std::memcpy(transfer->data, gUnit.out.data() + gUnit.outRead, size_t(transfer->byteCount));
        gUnit.outRead += size_t(transfer->byteCount);
        // The buffer is emptied only once fully read, which avoids shifting the remaining bytes at
        // each transfer.
        if (gUnit.outRead == gUnit.out.size()) {
            gUnit.out.clear();
            gUnit.outRead = 0;
        }
        return 0;
    }
    default:
        return kFail;
    }
}

} // namespace

// Unit 0 must receive kINIT before unit 1 accepts work. C linkage and default visibility keep the
// plain name findable in the loaded library.
extern "C" __attribute__((visibility("default"))) int32_t TPEncAPIDispatcher(int32_t unit, uint32_t selector,
                                                                             intptr_t arg1, intptr_t arg2) {
    if (unit == 0) {
        switch (selector) {
        case PluginSel::kSERB:
            return arg2 == kPluginHandshake ? 0 : kFail;
        case PluginSel::kINIT:
            gUnit.Reset();
            gUnit.initialised = true;
            return 0;
        case PluginSel::kGVER: {
            auto* version = reinterpret_cast<PluginVersionInfo*>(arg2);
            *version = PluginVersionInfo();
            // Word 4 stays 0, which the engine takes as an accepted version.
            version->words[0] = 1;
            return 0;
        }
        case PluginSel::kUSTS:
            *OutValue(arg2) = 0;
            return 0;
        case PluginSel::kGNAM:
            // Fills at most 255 bytes, padding with zeros, and leaves the last byte as the engine
            // preset it.
            std::strncpy(reinterpret_cast<char*>(arg2), "Corvane MPEG Video Encoder", kPluginNameBytes - 1);
            return 0;
        case PluginSel::kTERM:
            gUnit.Free();
            gUnit.initialised = false;
            return 0;
        default:
            return kFail;
        }
    }
    // Before kINIT, after kTERM or for another unit number, only the status question is answered,
    // with 1 instead of 0.
    if (unit != 1 || !gUnit.initialised) {
        if (selector == PluginSel::kUSTS) {
            *OutValue(arg2) = 1;
            return 0;
        }
        return kFail;
    }
    if (selector == PluginSel::kUSTS) {
        *OutValue(arg2) = 0;
        return 0;
    }
    return UnitRequest(selector, arg1, arg2);
}
