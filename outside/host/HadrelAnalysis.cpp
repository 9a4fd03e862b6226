// The analysis report of an AVI file, worded by the strings of the current resource file: its streams,
// durations, sizes, key and empty frames, rates and formats, one line each.
#include "outside/host/Hadrel.h"

#include "outside/host/ImporterRecords.h"
#include "outside/host/Ivrane.h"
#include "outside/vfw/WaveFormat.h"
#include "outside/win32/Resources.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

namespace host {

namespace {

// Texts of the report in the string table.
constexpr uint32_t kTitle = 10001;
constexpr uint32_t kCounts = 10002;
constexpr uint32_t kMega = 10003;
constexpr uint32_t kKilo = 10004;
constexpr uint32_t kVideoTrack = 10005;
constexpr uint32_t kTotalDuration = 10006;
constexpr uint32_t kVideoSize = 10007;
constexpr uint32_t kDropped = 10008;
constexpr uint32_t kAllKeys = 10009;
constexpr uint32_t kKeysAndDeltas = 10010;
constexpr uint32_t kEmptyFrames = 10011;
constexpr uint32_t kFrameRate = 10012;
constexpr uint32_t kFrameSize = 10013;
constexpr uint32_t kCompressor = 10014;
constexpr uint32_t kNoCompressor = 10017;
constexpr uint32_t kDepth = 10018;
constexpr uint32_t kAudioTrack = 10019;
constexpr uint32_t kDuration = 10020;
constexpr uint32_t kAudioSize = 10021;
constexpr uint32_t kRateMono = 10022;
constexpr uint32_t kRateStereo = 10023;
constexpr uint32_t kSampleSize = 10024;
constexpr uint32_t kAudioCompressor = 10025;

std::string Text(void* module, uint32_t id) {
    char text[512];
    const int32_t length = module != nullptr ? win32::LoadStringA(module, id, text, int32_t(sizeof text)) : 0;
    return std::string(text, size_t(length > 0 ? length : 0));
}

// The text with each conversion (%d, %ld, %s, %.2f ...) replaced by the next argument in turn; the
// arguments are already texts, so no format of a resource is handed to printf.
std::string Fill(const std::string& format, std::initializer_list<std::string> arguments) {
    std::string out;
    auto next = arguments.begin();
    for (size_t at = 0; at < format.size(); ++at) {
        if (format[at] != '%') {
            out += format[at];
            continue;
        }
        if (at + 1 < format.size() && format[at + 1] == '%') {
            out += '%';
            ++at;
            continue;
        }
        size_t end = at + 1;
        while (end < format.size() && std::strchr("0123456789.-+ #lh", format[end]) != nullptr) ++end;
        if (end < format.size()) {
            if (next != arguments.end()) out += *next++;
            at = end;
        }
    }
    return out;
}

std::string Number(int64_t value) {
    return std::to_string(value);
}

std::string Size(void* module, uint64_t bytes) {
    char text[64];
    if (bytes >= 1 << 20) {
        std::snprintf(text, sizeof text, "%.1f ", double(bytes) / double(1 << 20));
        return text + Text(module, kMega);
    }
    if (bytes >= 1 << 10) {
        std::snprintf(text, sizeof text, "%.1f ", double(bytes) / double(1 << 10));
        return text + Text(module, kKilo);
    }
    return Number(int64_t(bytes));
}

// Seconds as h:mm:ss.mmm.
std::string Duration(uint64_t units, uint32_t scale, uint32_t rate) {
    if (rate == 0) return "0:00:00.000";
    // 32-bit scale and rate over units of up to 64 bits: the product is taken in 128 bits and a time
    // past 64 bits of milliseconds is shown as the longest.
    const unsigned __int128 exact = static_cast<unsigned __int128>(units) * scale * 1000 / rate;
    const uint64_t millis = exact > UINT64_MAX ? UINT64_MAX : uint64_t(exact);
    char text[48];
    std::snprintf(text, sizeof text, "%llu:%02llu:%02llu.%03llu", (unsigned long long)(millis / 3600000),
                  (unsigned long long)(millis / 60000 % 60), (unsigned long long)(millis / 1000 % 60),
                  (unsigned long long)(millis % 1000));
    return text;
}

std::string CodeText(uint32_t code) {
    std::string text;
    for (int i = 0; i < 4; ++i) {
        const char c = char(code >> (8 * i));
        text += std::isprint(static_cast<unsigned char>(c)) ? c : '?';
    }
    return text;
}

} // namespace

int32_t Analyze(AviHandle avi, intptr_t /*fileRef*/, int32_t /*flags*/, ImportAnalysisRec* request) {
    if (avi == nullptr || request == nullptr || request->text == nullptr) return kAviBadRequest;
    void* module = ResFileModule(CurResFile());
    std::string report;
    const auto line = [&report](const std::string& text) { report += text + "\r\n"; };
    int64_t videos = 0;
    int64_t audios = 0;
    const int32_t streams = aviGetStreamCount(avi);
    for (int32_t i = 0; i < streams; ++i) {
        const AviStreamRecord* record = aviGetAVIStream(avi, i);
        videos += record->type == vfw::kStreamTypeVideo;
        audios += record->type == vfw::kStreamTypeAudio;
    }
    line(Text(module, kTitle));
    line(Fill(Text(module, kCounts), {Number(videos), Number(audios)}));
    int64_t videoNumber = 0;
    int64_t audioNumber = 0;
    for (int32_t i = 0; i < streams; ++i) {
        const AviStreamRecord* record = aviGetAVIStream(avi, i);
        if (record->type == vfw::kStreamTypeVideo) {
            line(Fill(Text(module, kVideoTrack), {Number(++videoNumber)}));
            line(Fill(Text(module, kTotalDuration), {Duration(record->length, record->scale, record->rate)}));
            int32_t listBytes = 0;
            int64_t total = 0;
            int64_t keys = 0;
            int64_t empty = 0;
            int64_t frames = 0;
            if (aviGetVideoFrameData(avi, nullptr, &listBytes) == 0 && videoNumber == 1) {
                std::string list(size_t(listBytes), '\0');
                aviGetVideoFrameData(avi, reinterpret_cast<uint8_t*>(list.data()), &listBytes);
                frames = listBytes / 8;
                for (int64_t f = 0; f < frames; ++f) {
                    const auto* entry = reinterpret_cast<const uint8_t*>(list.data()) + f * 8;
                    const uint32_t size = vfw::Le32(entry + 4);
                    total += size;
                    keys += (vfw::Le32(entry) & 0x80000000u) != 0 && size > 0;
                    empty += size == 0;
                }
            }
            line(Fill(Text(module, kVideoSize), {Size(module, uint64_t(total)),
                                                 Size(module, uint64_t(frames > 0 ? total / frames : 0))}));
            if (empty > 0) line(Text(module, kDropped));
            line(keys == frames - empty
                     ? Fill(Text(module, kAllKeys), {Number(keys)})
                     : Fill(Text(module, kKeysAndDeltas), {Number(keys), Number(frames - empty - keys)}));
            if (empty > 0) line(Fill(Text(module, kEmptyFrames), {Number(empty)}));
            char rate[32];
            std::snprintf(rate, sizeof rate, "%.3f",
                          record->scale != 0 ? double(record->rate) / record->scale : 0.0);
            line(Fill(Text(module, kFrameRate), {rate}));
            const bool header = record->format != nullptr && record->formatLength >= 40;
            const int32_t width = header ? int32_t(vfw::Le32(record->format + 4)) : record->width;
            const int32_t height = header ? int32_t(vfw::Le32(record->format + 8)) : record->height;
            line(Fill(Text(module, kFrameSize), {Number(width), Number(height < 0 ? -height : height)}));
            const uint32_t compression = header ? vfw::Le32(record->format + 16) : 0;
            line(compression != 0 ? Fill(Text(module, kCompressor), {CodeText(compression)})
                                  : Text(module, kNoCompressor));
            if (header) line(Fill(Text(module, kDepth), {Number(vfw::Le16(record->format + 14))}));
        } else if (record->type == vfw::kStreamTypeAudio) {
            line(Fill(Text(module, kAudioTrack), {Number(++audioNumber)}));
            vfw::WaveFormat wave;
            const bool known = vfw::UnpackWaveFormat(record->format, size_t(record->formatLength), wave);
            line(Fill(Text(module, kDuration), {Duration(record->length, record->scale, record->rate)}));
            // Both 32-bit header fields: their product fits in 64 unsigned bits.
            uint64_t bytes = 0;
            if (known && record->sampleSize > 0) bytes = uint64_t(record->length) * record->sampleSize;
            line(Fill(Text(module, kAudioSize), {Size(module, bytes)}) +
                 Fill(Text(module, wave.channels == 2 ? kRateStereo : kRateMono),
                      {Number(wave.samplesPerSecond)}) +
                 ")");
            line(Fill(Text(module, kSampleSize), {Number(wave.bitsPerSample)}));
            if (known && wave.formatTag != vfw::kWaveFormatPcm) {
                char tag[16];
                std::snprintf(tag, sizeof tag, "0x%04X", unsigned(wave.formatTag));
                line(Fill(Text(module, kAudioCompressor), {tag}));
            }
        }
    }
    const size_t kept = std::min(report.size(), size_t(kAnalysisTextBytes - 1));
    std::memcpy(request->text, report.data(), kept);
    request->text[kept] = '\0';
    return 0;
}

} // namespace host
