// Kobrane's descriptions of a movie: the report in words (its tracks, frame rates, picture and sound
// descriptions) and the frame-size list (each stored picture sample's frame count, its sync mark and its
// size).
#include "media/importers/kobrane/QtImport.h"

#include "base/ByteOrder.h"
#include "media/importers/shared/QtFrameRates.h"
#include "media/quicktime/Yolvin.h"
#include "media/support/HostServices.h"
#include "outside/host/Ivrane.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace kobrane {

namespace {

// Bit 31 of a list entry's first word; the frame count shares that word and has the lower 31 bits.
constexpr uint32_t kSyncMark = 0x80000000u;

constexpr int16_t kHeadings = 10002;
constexpr int16_t kTexts = 10003;
// Handed to the expander for templates 4, 5 and 6, whose arguments include small numbers chosen by
// the code, such as 6 or 7 for the sound's channels.
constexpr int16_t kWords = 10004;
// The size the output handle starts with; how much of it is text comes back separately as the
// expansion's length.
constexpr int32_t kExpandBytes = 1024;
// Host global: the decimal separator.
constexpr int32_t kGlobalDecimal = 67;
constexpr uint32_t kSowt = host::FourCC('s', 'o', 'w', 't');
constexpr uint32_t kDroppedItem = host::FourCC('@', 'M', 'Q', 'D');
// The reel name shown: up to the first carriage return, at most 31 characters.
constexpr size_t kReportReelCharacters = 31;

// Text `index` of a string list of the module's resources.
std::string Text(int16_t list, int16_t index) {
    // A Pascal string: the first byte is the length and the characters follow, so 255 at most.
    // Zeroed first, so a lookup that writes nothing yields an empty string.
    uint8_t text[256] = {};
    host::GetIndString(text, list, index);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

// The report's expander over a template of the string table, with the file's time block.
class Expander {
public:
    // Keeps a reference and no copy, so the block must outlive the expander; in Report both are
    // locals and the block is declared first.
    explicit Expander(const int32_t (&block)[3]) : block_(block) {}

    // Arguments are plain integers or C string pointers cast to intptr_t. Pointed-to text must
    // stay alive until the call returns, which is why callers hold it in named locals. A failed
    // expansion gives an empty string, which still takes its place as a part of the report.
    std::string operator()(int16_t index, std::initializer_list<intptr_t> arguments, int32_t list = 0) const {
        const std::string pattern = Text(kTexts, index);
        const std::vector<intptr_t> values(arguments);
        host::MqHandle output = host::MqNewHandle(kExpandBytes);
        if (output == nullptr) return {};
        int32_t length = 0;
        std::string text;
        // The length passed counts the pattern's terminator. The result is copied out before the
        // handle is disposed of.
        if (host::MqDoExpandString(pattern.c_str(), int32_t(pattern.size()) + 1, output, &length,
                                   values.data(), block_, list) == 0)
            text.assign(static_cast<const char*>(*output), size_t(length));
        host::MqDisposeHandle(output);
        return text;
    }

private:
    const int32_t (&block_)[3];
};

char Separator() {
    // A host global of zero falls back to a point, since a zero byte would end the formatted text
    // early.
    const auto c = char(host::GetAGlobal(kGlobalDecimal));
    return c != '\0' ? c : '.';
}

// A value in hundredths as "integer, separator, two digits".
std::string Hundredths(int64_t value) {
    // 2997 becomes "29.97" and 5 becomes "0.05". The value must not be negative, because the
    // remainder would then print a sign of its own.
    char text[32];
    std::snprintf(text, sizeof text, "%lld%c%02lld", static_cast<long long>(value / 100), Separator(),
                  static_cast<long long>(value % 100));
    return text;
}

// The highest byte comes first, so 0x74776F73 reads "twos".
std::string FourCharacters(uint32_t code) {
    return {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
}

// The dropped-frame count the movie's '@MQD' item holds (its leading decimal digits), 0 without one.
int64_t DroppedFrames(qt::Movie movie) {
    int64_t count = 0;
    if (qt::Handle item = qtNewHandle(0)) {
        if (qtGetUserData(qtGetMovieUserData(movie), item, kDroppedItem, 1) == qt::noErr)
            for (const char c : item->bytes) {
                // Stops at the first character that is not a digit, so "12 lost" gives 12. The
                // limit is tested before multiplying: the count can end slightly above 32 signed
                // bits, which the 64-bit type holds.
                if (c < '0' || c > '9' || count > INT32_MAX / 10) break;
                count = count * 10 + (c - '0');
            }
        qtDisposeHandle(item);
    }
    return count;
}

// The frame-rate lines of the movie's picture samples; the samples visited are counted into frames.
std::vector<std::string> FrameRateLines(qt::Movie movie, int32_t scale, const Expander& expand,
                                        int64_t& frames) {
    std::vector<int32_t> durations;
    const qt::OSType video = qt::kVideoMediaType;
    // The samples visited are those of the first picture track, each once: no more than it holds,
    // every one found later than the last.
    const qt::Track first = qtGetMovieIndTrackType(movie, 1, video, qt::movieTrackMediaType);
    // This count bounds the walk below; without a picture track it is 0, so no samples are visited
    // and no rate lines follow.
    const int32_t samples = first.index != 0 ? qtGetMediaSampleCount(qtGetTrackMedia(first)) : 0;
    qt::TimeValue at = 0;
    while (int64_t(durations.size()) < samples) {
        qt::TimeValue found = -1, duration = 0;
        // Asks for the next picture sample from `at`, going forward at rate 1.0 (0x10000 in 16.16
        // fixed point). The -1 preset makes an unanswered query end the walk.
        qtGetMovieNextInterestingTime(movie, kNextSampleWithEdge, 1, &video, at, 0x10000, &found, &duration);
        if (found < 0 || duration <= 0 || int64_t(found) + duration <= at) break;
        durations.push_back(duration);
        // The next sample starts within this one's last unit; none starts past 32 bits of movie time.
        const int64_t next = int64_t(found) + duration - (duration == 1 ? 0 : 1);
        if (next > INT32_MAX || next <= at) break;
        at = qt::TimeValue(next);
    }
    // Samples are gathered by duration, so a movie with a steady rate has one group and gets one
    // rate line.
    const std::vector<media::QtDurationCount> groups = media::GroupQtDurations(durations, scale);
    frames = int64_t(durations.size());
    std::vector<std::string> lines;
    // A count of dropped frames the movie was marked with is the section's text; else a movie of more
    // than one frame duration seems to have lost frames.
    if (const int64_t dropped = DroppedFrames(movie); dropped != 0)
        lines.push_back(expand(18, {intptr_t(dropped)}));
    else if (groups.size() > 1)
        lines.push_back(expand(7, {}));
    for (const media::QtDurationCount& group : groups) {
        media::QtFraction f = media::QtDurationFraction(group.duration, scale);
        std::string denominator = std::to_string(f.denominator);
        std::string suffix = Text(kTexts, 13);
        // A fraction such as 100/2997 is shown as 1 over text 12 in place of the raw 2997. A
        // denominator of 1 has its own wording, text 14, and takes no suffix.
        if (f.denominator == 2997 && f.numerator % 100 == 0) {
            denominator = Text(kTexts, 12);
            f.numerator /= 100;
        } else if (f.denominator == 1) {
            denominator = Text(kTexts, 14);
            suffix.clear();
        }
        const std::string numerator = std::to_string(f.numerator);
        // Tested after the division by 100 above, so 100/2997 counts as 1 and stays singular while
        // 200/2997 counts as 2.
        const std::string plural = f.numerator >= 2 ? Text(kTexts, 11) : std::string();
        lines.push_back(
            expand(group.count == 1 ? 9 : 8,
                   {intptr_t(group.count), reinterpret_cast<intptr_t>(numerator.c_str()),
                    reinterpret_cast<intptr_t>(denominator.c_str()),
                    reinterpret_cast<intptr_t>(suffix.c_str()), reinterpret_cast<intptr_t>(plural.c_str())}));
    }
    return lines;
}

// The report's parts for the movie, in order.
std::vector<std::string> Report(qt::Movie movie) {
    const int32_t movieScale = qtGetMovieTimeScale(movie);
    std::vector<qt::Track> videos, sounds, timeCodes;
    const int32_t tracks = qtGetMovieTrackCount(movie);
    // Toolbox track indexes start at 1. Sorting by media type keeps movie order, so the first
    // video found here also supplies the frame duration for the time block.
    for (int32_t i = 1; i <= tracks; ++i) {
        const qt::Track track = qtGetMovieIndTrack(movie, i);
        qt::OSType type = 0;
        qtGetMediaHandlerDescription(qtGetTrackMedia(track), &type, nullptr);
        if (type == qt::kVideoMediaType) videos.push_back(track);
        if (type == qt::kSoundMediaType) sounds.push_back(track);
        if (type == qt::kTimeCodeMediaType) timeCodes.push_back(track);
    }
    const qt::Track first = videos.empty() ? qt::Track{} : videos.front();
    const int32_t frameDuration = first.index != 0 ? [&] {
        qt::TimeValue found = -1, duration = 0;
        qtGetTrackNextInterestingTime(first, qt::nextTimeMediaSample | qt::nextTimeEdgeOK, 0, 0x10000, &found,
                                      &duration);
        return duration;
    }()
                                                   : 0;
    // Movie duration, time scale and first frame duration, shared by every expansion in this
    // report. The frame duration is 0 without a picture track.
    const int32_t block[3] = {qtGetMovieDuration(movie), movieScale, frameDuration};
    const Expander expand(block);
    std::vector<std::string> parts;
    parts.push_back(
        expand(1, {intptr_t(videos.size()), intptr_t(sounds.size()), intptr_t(timeCodes.size())}));
    if (!videos.empty()) {
        parts.push_back(Text(kHeadings, 2));
        int64_t frames = 0;
        // The call also sets `frames`, which the rate calculation in the next loop needs, so these
        // lines have to be made first.
        for (std::string& line : FrameRateLines(movie, movieScale, expand, frames))
            parts.push_back(std::move(line));
        for (size_t k = 0; k < videos.size(); ++k) {
            const qt::Media media = qtGetTrackMedia(videos[k]);
            int64_t scale = qtGetMediaTimeScale(media);
            // Converts the track's length from movie units to media units: 6000 at movie scale 600
            // becomes 29970 at media scale 2997. Widening to 64 bits comes before the
            // multiplication to keep it from overflowing.
            int64_t duration =
                movieScale > 0 ? int64_t(qtGetTrackDuration(videos[k])) * scale / movieScale : 0;
            if (scale == movieScale) duration = std::min<int64_t>(duration, qtGetMovieDuration(movie));
            // Scale 2500 is reduced to 25 and the duration with it, so 25000 units are reported as
            // 250. The rate is unaffected apart from the rounding down of the duration.
            if (scale == 2500) {
                scale = 25;
                duration /= 100;
            }
            // The duration is the divisor of the rate. It can be 0 for an empty track, an unusable
            // movie scale, or fewer than 100 units at scale 2500.
            if (duration == 0) duration = 1;
            // Frames per second times 100, rounded: 300 frames over 30000 units at scale 2997 give
            // 2997, shown as "29.97".
            const std::string rate =
                Hundredths(std::lround(double(scale) * double(frames) * 100.0 / double(duration)));
            parts.push_back(expand(
                2, {intptr_t(k + 1), intptr_t(duration), reinterpret_cast<intptr_t>(rate.c_str()), 1}));
            qt::Handle description = qtNewHandle(0);
            // The size check covers the fixed offsets read below. When the description is missing
            // or too short, the track keeps only its numbered line.
            if (description != nullptr && qtGetMediaSampleDescription(media, 1, description) == qt::noErr &&
                description->bytes.size() >= size_t(qt::kImageDescriptionBytes)) {
                const std::vector<char>& bytes = description->bytes;
                // The compressor name is a Pascal string in a fixed field: its length at offset 50
                // and up to 31 characters after it. The cap stops a larger length byte from
                // running into the fields that follow.
                const std::string name(bytes.data() + 51, std::min<size_t>(uint8_t(bytes[50]), 31));
                // The spatial quality lies after the temporal one in the record, at 28 and 24;
                // width and height follow at 32 and 34 as signed 16-bit values.
                const auto spatial = int32_t(LeField(bytes, 28, 4));
                const auto temporal = int32_t(LeField(bytes, 24, 4));
                const std::string number = Hundredths(media::QtQualityNumber(spatial));
                parts.push_back(expand(
                    4,
                    {1, intptr_t(int16_t(LeField(bytes, 32, 2))), intptr_t(int16_t(LeField(bytes, 34, 2))),
                     reinterpret_cast<intptr_t>(name.c_str()), media::QtQualityWord(spatial),
                     reinterpret_cast<intptr_t>(number.c_str())},
                    kWords));
                // A temporal quality of 0 gets no line of its own.
                if (temporal != 0) {
                    const std::string temporalNumber = Hundredths(media::QtQualityNumber(temporal));
                    parts.push_back(expand(
                        6,
                        {media::QtQualityWord(temporal), reinterpret_cast<intptr_t>(temporalNumber.c_str())},
                        kWords));
                }
            }
            qtDisposeHandle(description);
        }
    }
    if (!sounds.empty()) {
        parts.push_back(Text(kHeadings, 3));
        for (size_t k = 0; k < sounds.size(); ++k) {
            parts.push_back(expand(3, {intptr_t(k + 1), 1}));
            qt::Handle description = qtNewHandle(0);
            if (description != nullptr &&
                qtGetMediaSampleDescription(qtGetTrackMedia(sounds[k]), 1, description) == qt::noErr &&
                description->bytes.size() >= size_t(qt::kSoundDescriptionBytes)) {
                const std::vector<char>& bytes = description->bytes;
                const uint32_t format = LeField(bytes, 4, 4);
                const uint32_t rate = LeField(bytes, 32, 4);
                char rateText[32];
                // The rate is 16.16 fixed point, printed with four decimals cut, not rounded:
                // 0x56EE8BA3 gives 22254 and 35747 * 10000 / 65536 = 5454, so "22254.5454". The
                // product stays within 32 unsigned bits.
                std::snprintf(rateText, sizeof rateText, "%u%c%04u", rate >> 16, Separator(),
                              (rate & 0xFFFF) * 10000u / 65536u);
                uint8_t name[256] = {};
                // Falls back to the four characters of the format code when the toolbox has no
                // name for it or gives an empty one.
                std::string compression = qtGetCompressionName(format, name) == qt::noErr && name[0] != 0
                                              ? std::string(reinterpret_cast<const char*>(name + 1), name[0])
                                              : FourCharacters(format);
                // 'twos' and 'sowt' are the two byte orders of uncompressed 16-bit sound, and both
                // get the same added text.
                if (format == kTwos || format == kSowt) compression += Text(kTexts, 17);
                parts.push_back(expand(
                    5,
                    {1, intptr_t(int16_t(LeField(bytes, 26, 2))), LeField(bytes, 24, 2) > 1 ? 7 : 6,
                     reinterpret_cast<intptr_t>(rateText), reinterpret_cast<intptr_t>(compression.c_str())},
                    kWords));
            }
            qtDisposeHandle(description);
        }
    }
    if (!timeCodes.empty()) {
        parts.push_back(Text(kHeadings, 4));
        for (size_t k = 0; k < timeCodes.size(); ++k) {
            parts.push_back(expand(15, {intptr_t(k + 1), 1}));
            char start[12] = {};
            std::string reel;
            // A track that gives no time code keeps the numbered line already added.
            if (!StartTimecode(timeCodes[k], start, reel)) continue;
            // Without a carriage return, find gives npos and the 31-character limit wins; "Tape
            // 4\rside B" is shown as "Tape 4".
            reel = reel.substr(0, std::min(reel.find('\r'), kReportReelCharacters));
            parts.push_back(
                expand(16, {1, reinterpret_cast<intptr_t>(start), reinterpret_cast<intptr_t>(reel.c_str())}));
        }
    }
    return parts;
}

} // namespace

// Reopens the movie from its stored path if it was released, and leaves it open afterwards. The
// host's text buffer is written only once the whole report exists, so the early exits leave it
// untouched.
int32_t FileAnalysis(host::ImportAnalysisRec* request) {
    if (request == nullptr || request->text == nullptr) return host::kImportNothing;
    QtImportPrivate* file = PrivateOf(request->privateData);
    if (file == nullptr) return host::kImportNothing;
    if (file->movie == nullptr && OpenMovie(*file) != qt::noErr) return host::kImportNothing;
    std::string report;
    {
        // The module's texts are current while the report is made.
        const media::ResourcesCurrent resources(OwnResFile());
        for (const std::string& part : Report(static_cast<qt::Movie>(file->movie))) {
            if (!report.empty()) report += "\r\n";
            report += part;
        }
    }
    // A longer report is cut to leave one byte for the terminator.
    const size_t length = std::min<size_t>(report.size(), size_t(host::kAnalysisTextBytes) - 1);
    std::memcpy(request->text, report.data(), length);
    request->text[length] = '\0';
    return host::kImportOk;
}

// Without a list the call only measures, leaving the needed size in listBytes. With one, the same
// walk also fills it, so the list must have room for 8 bytes per listed sample.
int32_t FrameSizeAnalysis(host::ImportFrameSizeRec* request) {
    if (request == nullptr) return host::kImportNothing;
    // Cleared ahead of the remaining checks, so the failures below report an empty list.
    request->listBytes = 0;
    QtImportPrivate* file = PrivateOf(request->privateData);
    // The gathered information supplies the frame duration and the reported scale that the
    // conversion below relies on.
    if (file == nullptr || file->gathered == 0 || file->reportedScale <= 0) return host::kImportNothing;
    if (file->movie == nullptr && OpenMovie(*file) != qt::noErr) return host::kImportNothing;
    auto* movie = static_cast<qt::Movie>(file->movie);
    const qt::Track track = qtGetMovieIndTrackType(movie, 1, qt::kVideoMediaType, qt::movieTrackMediaType);
    if (track.index == 0) return host::kImportNothing;
    const qt::Media media = qtGetTrackMedia(track);
    // The frame duration in media units.
    const int32_t mediaScale = qtGetMediaTimeScale(media);
    // Goes from the host's scale to movie units, then to media units: 20 at movie scale 600
    // becomes 20 * 30000 / 600 = 1000 at media scale 30000. A result of 0 is refused because it
    // divides the sample durations later.
    int64_t frame = MovieTime(*file, file->info.frameDuration);
    if (mediaScale != file->movieScale && file->movieScale > 0) frame = frame * mediaScale / file->movieScale;
    if (frame <= 0) return host::kImportNothing;
    // One entry a sample, never more than the media holds, and each sample found must end past the
    // time asked: a walk over a library's answers ends within the movie's samples.
    const int32_t samples = qtGetMediaSampleCount(media);
    int32_t entries = 0;
    bool anyFrames = false;
    qt::TimeValue at = 0;
    while (entries < samples) {
        int32_t size = 0;
        qt::TimeValue start = 0, duration = 0;
        int16_t flags = 0;
        // Asks for one sample's size, start, duration and flags at `at`, without reading its data.
        if (qtGetMediaSampleReference(media, nullptr, &size, at, &start, &duration, nullptr, nullptr, 1,
                                      nullptr, &flags) != qt::noErr ||
            duration <= 0 || int64_t(start) + duration <= at)
            break;
        // Rounded to the nearest whole frame: with a frame of 1000 units, a sample of 2000 counts
        // as 2 and one of 400 as 0.
        const auto frames = uint32_t(std::lround(double(duration) / double(frame)));
        anyFrames = anyFrames || frames != 0;
        if (request->list != nullptr) {
            uint8_t* entry = request->list + size_t(entries) * 8;
            // Both words are little-endian. A sync sample one frame long is stored as 0x80000001,
            // a dependent one as 1.
            byteorder::PutLE32(entry, frames | ((flags & qt::mediaSampleNotSync) == 0 ? kSyncMark : 0));
            byteorder::PutLE32(entry + 4, uint32_t(size));
        }
        ++entries;
        // A movie's times end at 32 bits: a sample reaching past them is the last one listed.
        if (int64_t(start) + duration > INT32_MAX) break;
        // Cannot overflow, since a sum past 32 bits has already left the loop.
        at = start + duration;
    }
    // A measuring call reports 0 bytes when every sample rounded to 0 frames, though it still
    // answers OK if samples were found. A filling call reports what it wrote.
    request->listBytes = request->list == nullptr && !anyFrames ? 0 : entries * 8;
    return entries == 0 ? host::kImportNothing : host::kImportOk;
}

} // namespace kobrane
