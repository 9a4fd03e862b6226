// The Windows Media importer's readers: one synchronous reader for video and one for audio on the file, the
// streams of the highest bit rates, their outputs (32-bit RGB, PCM), the frame rate, pixel aspect and
// duration (measured when the file does not name them), and the shared audio cache.
#include "media/importers/bostrane/WmvImport.h"

#include "media/importers/shared/ImporterAudioCache.h"
#include "outside/vfw/WaveFormat.h"
#include "outside/win32/CodePages.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace bostrane {

using namespace wmformat;
using media::ImporterAudioCache;

namespace {

// Turns a path into a reader ready to deliver frames and audio, and keeps the count on the shared
// audio cache. Build opens the file twice, chooses the streams, sets up the video and audio
// outputs, settles the duration and makes the cache, stopping at the first step that fails. The
// order matters: the duration needs the frame rate, and the cache needs both the duration and the
// accepted audio format. What is found lands in the description's fields, so a reader given a
// complete earlier description skips the choosing and measuring and just sets up its outputs.
constexpr int32_t kAudioWindowBytes = 32768;

// A media type with its format block, read from a props object.
struct HeldType {
    // Owns the bytes that the type below points into, so the pointer is good only as long as this
    // vector lives and is not resized.
    std::vector<uint8_t> room;
    WM_MEDIA_TYPE* type = nullptr;
};

// Asks twice: first with no buffer for the size, then with one of that size. The type is of
// variable length, its format block following the fixed part, so a plain WM_MEDIA_TYPE would be
// too small. A null props object or a size below the fixed part gives false.
bool Read(IWMMediaProps* props, HeldType& held) {
    uint32_t size = 0;
    if (props == nullptr || com::Failed(props->GetMediaType(nullptr, &size)) || size < sizeof(WM_MEDIA_TYPE))
        return false;
    held.room.assign(size + 16, 0);
    held.type = reinterpret_cast<WM_MEDIA_TYPE*>(held.room.data());
    return com::Succeeded(props->GetMediaType(held.type, &size));
}

// Releases a COM pointer when it goes.
template <typename Interface> struct Held {
    // Filled through operator&, which does not release a pointer already there, so one Held takes
    // one result. Copying it would release the same pointer twice; pass the raw pointer instead,
    // as the calls below do.
    Interface* pointer = nullptr;
    ~Held() {
        if (pointer != nullptr) pointer->Release();
    }
    Interface** operator&() { return &pointer; }
    Interface* operator->() const { return pointer; }
};

// Reads four bytes, lowest first. Format blocks and header attributes arrive as plain bytes, and
// 64-bit values are put together from two such reads.
uint32_t Dword(const void* value) {
    return vfw::Le32(static_cast<const uint8_t*>(value));
}

} // namespace

// The members have their defaults by now, so the assignment finds no cache to drop and simply
// takes a share of the other's.
WmvImportDescription::WmvImportDescription(const WmvImportDescription& other) {
    *this = other;
}

WmvImportDescription& WmvImportDescription::operator=(const WmvImportDescription& other) {
    // Without this test an object assigned to itself would drop its cache and then find nothing
    // left to share.
    if (this == &other) return *this;
    // Dropping first also covers a source without a cache: Share does nothing then, and this
    // object must not keep the old one. If both hold the same cache, the source's own hold keeps
    // it alive in between.
    Drop();
    complete = other.complete;
    framesPerSecond = other.framesPerSecond;
    videoStream = other.videoStream;
    audioStream = other.audioStream;
    sourceWidth = other.sourceWidth;
    sourceHeight = other.sourceHeight;
    sourceDepth = other.sourceDepth;
    pixelAspectKnown = other.pixelAspectKnown;
    pixelAspectX = other.pixelAspectX;
    pixelAspectY = other.pixelAspectY;
    duration = other.duration;
    std::memcpy(audioFormat, other.audioFormat, sizeof audioFormat);
    std::memcpy(acceptedFormat, other.acceptedFormat, sizeof acceptedFormat);
    Share(other);
    return *this;
}

WmvImportDescription::~WmvImportDescription() {
    Drop();
}

// Joins the holders of the other's cache. Sharing what is already shared returns early, since
// counting the same holder twice would keep the cache from ever being deleted. A source without a
// cache leaves the present one in place.
void WmvImportDescription::Share(const WmvImportDescription& other) {
    if (other.shared == nullptr || other.shared == shared) return;
    Drop();
    shared = other.shared;
    ++shared->count;
}

// With two holders the first Drop takes the count from 2 to 1 and deletes nothing; the second
// reaches 0 and deletes the cache and its counter. Clearing the pointer makes repeated calls
// harmless, which closing a file relies on.
void WmvImportDescription::Drop() {
    if (shared == nullptr) return;
    if (--shared->count == 0) {
        delete shared->cache;
        delete shared;
    }
    shared = nullptr;
}

// Either reader may be missing when Build stopped early. The hold on the audio cache is given up
// afterwards by the base class's destructor.
WmvImportReader::~WmvImportReader() {
    if (videoReader != nullptr) {
        videoReader->Close();
        videoReader->Release();
    }
    if (audioReader != nullptr) {
        audioReader->Close();
        audioReader->Release();
    }
}

// To be called once on a fresh reader, as it overwrites the reader pointers without releasing
// them. After a failure the object may be partly set up and is only fit to be deleted.
int32_t WmvImportReader::Build(const char* path, const WmvImportDescription* earlier) {
    int32_t result = host::kImportLibraryError;
    // Brings in the streams, rate, aspect, duration and the shared cache, with complete set. The
    // base class's assignment is named because the reader's own is deleted, and it leaves the
    // synchronous readers and frame buffers alone.
    if (earlier != nullptr && earlier->complete != 0) WmvImportDescription::operator=(*earlier);
    // The path in UTF-16, through the ANSI code page.
    char16_t wide[1024] = {};
    // The length of -1 converts up to and including the terminator. A path that does not fit into
    // 1024 units with its terminator makes the call return 0, and the file is refused.
    if (path == nullptr || win32::MultiByteToWideChar(win32::kCodePageAnsi, path, -1, wide, 1024) <= 0)
        return result;
    if (com::Failed(WMCreateSyncReader(nullptr, 0, &videoReader))) return host::kImportNoMemory;
    if (com::Failed(videoReader->Open(wide))) return result;
    // Audio has a reader of its own, so seeking and reading one kind of sample does not move the
    // position of the other.
    if (com::Failed(WMCreateSyncReader(nullptr, 0, &audioReader))) return host::kImportNoMemory;
    if (com::Failed(audioReader->Open(wide))) return result;
    if (complete == 0) {
        if (const int32_t chosen = ChooseStreams(); chosen != host::kImportOk) return chosen;
    }
    // The outputs are set up even with an earlier description, because they are settings of the
    // reader objects just created, not of the file.
    if (videoStream != 0xFFFF) {
        if (const int32_t video = SetUpVideo(); video != host::kImportOk) return video;
    }
    if (audioStream != 0xFFFF) {
        if (const int32_t audio = SetUpAudio(); audio != host::kImportOk) return audio;
    }
    // Reached with 0 by a file that has audio alone: with video, SetUpVideo has measured a
    // duration or failed by now.
    if (duration == 0) {
        // The header's duration; none at all is a file that cannot be described.
        Held<IWMHeaderInfo> header;
        if (com::Failed(videoReader->QueryInterface(kIidIWMHeaderInfo, reinterpret_cast<void**>(&header))))
            return result;
        uint16_t stream = 0;
        WMT_ATTR_DATATYPE type{};
        uint8_t value[8] = {};
        uint16_t length = sizeof value;
        if (com::Succeeded(header->GetAttributeByName(&stream, u"Duration", &type, value, &length)) &&
            length == 8)
            duration = int64_t(uint64_t(Dword(value)) | uint64_t(Dword(value + 4)) << 32);
        // A stored value above the signed range turns negative in the conversion and is refused
        // here together with 0.
        if (duration <= 0) return result;
    }
    // A cache that came with the earlier description is kept, so the copies go on sharing it.
    if (audioStream != 0xFFFF && Cache() == nullptr) {
        if (const int32_t made = MakeCache(); made != host::kImportOk) return made;
    }
    // Set last, since others take this flag as leave to copy the description instead of measuring
    // the file again.
    complete = 1;
    return host::kImportOk;
}

// Among the profile's streams, the video stream and the audio stream of the highest bit rate.
int32_t WmvImportReader::ChooseStreams() {
    Held<IWMProfile> profile;
    if (com::Failed(videoReader->QueryInterface(kIidIWMProfile, reinterpret_cast<void**>(&profile))))
        return host::kImportLibraryError;
    uint32_t count = 0;
    profile->GetStreamCount(&count);
    uint32_t bestVideo = 0;
    uint32_t bestAudio = 0;
    for (uint32_t i = 0; i < count; ++i) {
        // Declared inside the loop so that each pass releases its own objects, also when it is cut
        // short by continue.
        Held<IWMStreamConfig> config;
        if (com::Failed(profile->GetStream(i, &config))) continue;
        uint16_t number = 0;
        uint32_t bitrate = 0;
        uint32_t output = 0;
        config->GetStreamNumber(&number);
        config->GetBitrate(&bitrate);
        // A stream that no output can be found for is passed over; it does not fail the whole
        // file.
        if (com::Failed(videoReader->GetOutputNumberForStream(number, &output))) continue;
        Held<IWMOutputMediaProps> props;
        GUID major{};
        if (com::Failed(videoReader->GetOutputProps(output, &props)) || com::Failed(props->GetType(&major)))
            continue;
        // The test for 0xFFFF takes the first stream of a kind even if its bit rate is 0. After
        // that only a higher rate wins, so equals go to the earlier stream: of 500000, 1500000 and
        // 1500000 the second is chosen.
        if (major == kMediaTypeVideo && (videoStream == 0xFFFF || bitrate > bestVideo)) {
            videoStream = number;
            bestVideo = bitrate;
        } else if (major == kMediaTypeAudio && (audioStream == 0xFFFF || bitrate > bestAudio)) {
            audioStream = number;
            bestAudio = bitrate;
        }
    }
    // One kind of stream is enough; the other's number stays 0xFFFF, and its set-up is skipped.
    return videoStream == 0xFFFF && audioStream == 0xFFFF ? host::kImportNoMedia : host::kImportOk;
}

// Rewrites the output's own media type to 32-bit RGB and gives it back to the reader. For a file
// not yet described it then finds aspect, rate and duration, which moves the read position and the
// sample mode, so both are put back at the end.
int32_t WmvImportReader::SetUpVideo() {
    uint32_t output = 0;
    Held<IWMOutputMediaProps> props;
    HeldType held;
    if (com::Failed(videoReader->GetOutputNumberForStream(videoStream, &output)) ||
        com::Failed(videoReader->GetOutputProps(output, &props)) || !Read(props.pointer, held) ||
        held.type->cbFormat < kVideoInfoBytes)
        return host::kImportLibraryError;
    uint8_t* info = held.type->pbFormat;
    // A bitmap header inside the format block: width at 4, height at 8, bits at 14, compression at
    // 16 and image size at 20. The check on cbFormat above is what permits these reads and the
    // writes further down.
    uint8_t* header = info + kVideoInfoBitmapHeader;
    sourceWidth = int32_t(Dword(header + 4));
    // A negative height marks a picture stored top row first. The size is kept positive, while the
    // header itself keeps its sign.
    sourceHeight = std::abs(int32_t(Dword(header + 8)));
    sourceDepth = vfw::Le16(header + 14);
    const int64_t averageTime = int64_t(uint64_t(Dword(info + kVideoInfoAvgTimePerFrame)) |
                                        uint64_t(Dword(info + kVideoInfoAvgTimePerFrame + 4)) << 32);
    // 32-bit RGB of the source's size.
    held.type->subtype = kMediaSubtypeRgb32;
    held.type->lSampleSize = uint32_t(sourceWidth) * uint32_t(sourceHeight) * 4;
    vfw::PutLe16(header + 14, 32);
    vfw::PutLe32(header + 16, 0);
    vfw::PutLe32(header + 20, held.type->lSampleSize);
    // SetMediaType changes the props object alone; the reader takes up the new format with
    // SetOutputProps.
    if (com::Failed(props->SetMediaType(held.type)) ||
        com::Failed(videoReader->SetOutputProps(output, props.pointer)))
        return host::kImportLibraryError;
    sourceDepth = 32;
    // What follows fills in the description. One taken over from an earlier opening has it all, so
    // these reads are saved.
    if (complete == 0) {
        Held<IWMHeaderInfo> attributes;
        if (com::Succeeded(
                videoReader->QueryInterface(kIidIWMHeaderInfo, reinterpret_cast<void**>(&attributes)))) {
            uint16_t stream = videoStream;
            WMT_ATTR_DATATYPE type{};
            uint8_t x[4] = {};
            uint8_t y[4] = {};
            uint16_t length = 4;
            const bool haveX =
                com::Succeeded(attributes->GetAttributeByName(&stream, u"AspectRatioX", &type, x, &length));
            // The stream number and the length are written by the call as well as read, so both
            // are set afresh for the second attribute.
            stream = videoStream;
            length = 4;
            const bool haveY =
                com::Succeeded(attributes->GetAttributeByName(&stream, u"AspectRatioY", &type, y, &length));
            // One value without the other is no ratio, so the pair is taken whole or left for the
            // sample's extension further down.
            if (haveX && haveY) {
                pixelAspectKnown = 1;
                pixelAspectX = int32_t(Dword(x));
                pixelAspectY = int32_t(Dword(y));
            }
        }
        if (framesPerSecond == 0) {
            // The format block's average time per frame comes first, as it costs no reading:
            // 333667 units give 10000000 / 333667, about 29.97 frames a second. Samples are read
            // only when it is 0.
            if (averageTime != 0)
                framesPerSecond = double(kSecond) / double(averageTime);
            else
                MeasureFrameRate();
        }
        if (pixelAspectKnown == 0) {
            // The first sample's pixel-aspect extension: x, then y.
            videoReader->SetRange(0, 0);
            INSSBuffer* sample = nullptr;
            if (com::Succeeded(videoReader->GetNextSample(videoStream, &sample, nullptr, nullptr, nullptr,
                                                          nullptr, nullptr))) {
                INSSBuffer3* properties = nullptr;
                if (com::Succeeded(
                        sample->QueryInterface(kIidINSSBuffer3, reinterpret_cast<void**>(&properties)))) {
                    uint8_t aspect[2] = {};
                    uint32_t size = 2;
                    if (com::Succeeded(
                            properties->GetProperty(kSampleExtensionPixelAspectRatio, aspect, &size)) &&
                        size == 2) {
                        pixelAspectKnown = 1;
                        pixelAspectX = aspect[0];
                        pixelAspectY = aspect[1];
                    }
                    properties->Release();
                }
                sample->Release();
            }
        }
        // Has to come after the frame rate, which gives the length of the last frame.
        if (duration == 0 && !MeasureDuration()) return host::kImportLibraryError;
    }
    // Each frame buffer has its own stretcher. When the next frame becomes current, Frame swaps
    // the stretchers along with the buffers, so the pairs stay together.
    currentStretcher = MakeStretcher();
    nextStretcher = MakeStretcher();
    if (currentStretcher == nullptr || nextStretcher == nullptr) return host::kImportNoMemory;
    videoReader->SetRange(0, 0);
    // Back to decoded samples. Measuring switches the stream to stored, still compressed ones, and
    // ReadInto would otherwise take those bytes for a picture.
    videoReader->SetReadStreamSamples(videoStream, 0);
    return host::kImportOk;
}

// The smallest interval between stored samples of the first 10 seconds (the second sample's time counts
// as the first); 15 frames a second when there is none.
void WmvImportReader::MeasureFrameRate() {
    videoReader->SetRange(0, 0);
    // Stored samples are enough for their times and spare the decoding.
    videoReader->SetReadStreamSamples(videoStream, 1);
    int64_t smallest = 0;
    int64_t previous = -1;
    int samples = 0;
    while (true) {
        INSSBuffer* sample = nullptr;
        uint64_t time = 0;
        if (com::Failed(
                videoReader->GetNextSample(videoStream, &sample, &time, nullptr, nullptr, nullptr, nullptr)))
            break;
        sample->Release();
        ++samples;
        // Stands in for the first interval, taking the file to start at 0. If this time is 0, the
        // next positive interval takes its place.
        if (samples == 2) smallest = int64_t(time);
        // Equal or backward times are skipped, as they would give a zero or negative interval.
        // Times of 0, 400000, 1200000 and 1600000 give intervals of 400000, 800000 and 400000; the
        // smallest makes 25 frames a second, and the gap does not lower the rate.
        if (samples > 2 && int64_t(time) - previous > 0)
            smallest = smallest > 0 ? std::min(smallest, int64_t(time) - previous) : int64_t(time) - previous;
        previous = int64_t(time);
        // Bounds the work on long files; the end of the file or a failed read ends the loop
        // earlier.
        if (int64_t(time) > 10 * kSecond) break;
    }
    framesPerSecond = smallest > 0 ? double(kSecond) / double(smallest) : 15.0;
}

// The latest stored sample's time near the header's end, plus one frame.
bool WmvImportReader::MeasureDuration() {
    Held<IWMHeaderInfo> header;
    if (com::Failed(videoReader->QueryInterface(kIidIWMHeaderInfo, reinterpret_cast<void**>(&header))))
        return false;
    uint16_t stream = 0;
    WMT_ATTR_DATATYPE type{};
    uint8_t value[8] = {};
    uint16_t length = sizeof value;
    // Without a header duration there is no place to search from, so the measuring fails.
    if (com::Failed(header->GetAttributeByName(&stream, u"Duration", &type, value, &length)) || length != 8)
        return false;
    // The header's length is an unsigned 64-bit count of 100 ns units: one past the signed range is held
    // at its end (the search below starts before it and moves back from there).
    const uint64_t stored = uint64_t(Dword(value)) | uint64_t(Dword(value + 4)) << 32;
    const int64_t end = int64_t(std::min<uint64_t>(stored, uint64_t(INT64_MAX)));
    videoReader->SetReadStreamSamples(videoStream, 1);
    int64_t latest = -1;
    // Each try reads from its start to the end of the file, so the latest sample is the file's last one
    // whichever try first finds a sample: the start moves back by a second, then by twice as far each
    // time, so that a header's duration far beyond the samples costs as many tries as the distance has
    // bits, not one a second.
    int64_t back = kSecond;
    // With a header saying 100 seconds and the last sample at 90, the starts are 99, 98, 96, 92
    // and 84 seconds, and the fifth finds it. The start stops at 0, and the cap on back keeps its
    // doubling from overflowing.
    for (int64_t start = std::max<int64_t>(end - kSecond, 0);;
         start = std::max<int64_t>(start - back, 0), back = std::min<int64_t>(back * 2, INT64_MAX / 4)) {
        videoReader->SetRange(uint64_t(start), 0);
        while (true) {
            INSSBuffer* sample = nullptr;
            uint64_t time = 0;
            if (com::Failed(videoReader->GetNextSample(videoStream, &sample, &time, nullptr, nullptr, nullptr,
                                                       nullptr)))
                break;
            sample->Release();
            // Keeps the greatest time, so the order in which the samples come does not matter.
            latest = std::max(latest, int64_t(time));
        }
        // A start of 0 has covered the whole file, so there is nothing further back to try.
        if (latest >= 0 || start == 0) break;
    }
    if (latest < 0) return false;
    // The last sample's time is where its frame begins, so the frame's own length is added: 400000
    // units at 25 frames a second. Taking the rate as at least 1 limits the addition to one
    // second.
    const int64_t frame = int64_t(double(kSecond) / std::max(framesPerSecond, 1.0));
    // Compared before adding, since a sum past the signed range would overflow.
    duration = latest <= INT64_MAX - frame ? latest + frame : INT64_MAX;
    return true;
}

// Asks for PCM with the channels, rate and bits the stream itself names, then reads back what the
// reader settled on. Files with more than two channels need discrete output switched on first and
// an extensible format with a speaker mask.
int32_t WmvImportReader::SetUpAudio() {
    uint32_t output = 0;
    if (com::Failed(audioReader->GetOutputNumberForStream(audioStream, &output)))
        return host::kImportLibraryError;
    // The stream's own channels, rate and bits.
    Held<IWMProfile> profile;
    if (com::Failed(audioReader->QueryInterface(kIidIWMProfile, reinterpret_cast<void**>(&profile))))
        return host::kImportLibraryError;
    Held<IWMStreamConfig> config;
    Held<IWMMediaProps> stored;
    HeldType storedType;
    vfw::WaveFormat source;
    if (com::Failed(profile->GetStream(output, &config)) ||
        com::Failed(config->QueryInterface(kIidIWMMediaProps, reinterpret_cast<void**>(&stored))) ||
        !Read(stored.pointer, storedType) ||
        !vfw::UnpackWaveFormat(storedType.type->pbFormat, storedType.type->cbFormat, source) ||
        source.channels == 0)
        return host::kImportLibraryError;
    vfw::WaveFormat pcm;
    pcm.channels = source.channels;
    pcm.samplesPerSecond = source.samplesPerSecond;
    pcm.bitsPerSample = source.bitsPerSample;
    // The PCM block of a frame, which a wave format keeps in 16 bits: a stream's channels and bits
    // that make more are refused.
    const uint32_t block = uint32_t(pcm.channels) * pcm.bitsPerSample / 8;
    // Two channels of 16 bits make a block of 4. No bits at all make 0, and 20000 channels of 32
    // bits make 80000, which would be cut when stored in 16 bits; both are refused.
    if (block == 0 || block > UINT16_MAX) return host::kImportLibraryError;
    pcm.blockAlign = uint16_t(block);
    // Multiplied in 64 bits and held at the largest 32-bit value. Four bytes at 44100 samples a
    // second give 176400.
    pcm.averageBytesPerSecond =
        uint32_t(std::min<uint64_t>(uint64_t(block) * pcm.samplesPerSecond, UINT32_MAX));
    Held<IWMOutputMediaProps> props;
    if (pcm.channels <= 2) {
        pcm.formatTag = vfw::kWaveFormatPcm;
        if (com::Failed(audioReader->GetOutputProps(output, &props))) return host::kImportLibraryError;
    } else {
        // More than two channels: discrete output of the speakers the stream has, in its first offered
        // format.
        const uint8_t on[4] = {1, 0, 0, 0};
        uint8_t speakers[4] = {};
        vfw::PutLe32(speakers, pcm.channels);
        // Both settings go before GetOutputFormat, since they bear on the formats the output
        // offers.
        audioReader->SetOutputSetting(output, u"EnableDiscreteOutput", WMT_TYPE_BOOL, on, 4);
        audioReader->SetOutputSetting(output, u"SpeakerConfig", WMT_TYPE_DWORD, speakers, 4);
        HeldType offered;
        vfw::WaveFormat first;
        // The offered format is put into effect and read for its channel mask; channels, rate and
        // bits stay those of the stream.
        if (com::Failed(audioReader->GetOutputFormat(output, 0, &props)) ||
            com::Failed(audioReader->SetOutputProps(output, props.pointer)) ||
            !Read(props.pointer, offered) ||
            !vfw::UnpackWaveFormat(offered.type->pbFormat, offered.type->cbFormat, first))
            return host::kImportLibraryError;
        pcm.formatTag = vfw::kWaveFormatExtensible;
        pcm.validBitsPerSample = 0;
        pcm.channelMask = first.channelMask;
        std::memcpy(pcm.subformat, vfw::kSubformatPcm, sizeof pcm.subformat);
    }
    std::vector<uint8_t> format = vfw::PackWaveFormat(pcm);
    // The stored copy has 40 bytes, the length of an extensible format; a shorter one fills just
    // the front.
    std::memcpy(audioFormat, format.data(), std::min(format.size(), sizeof audioFormat));
    HeldType type;
    if (!Read(props.pointer, type)) return host::kImportLibraryError;
    // The whole format block (40 bytes of an extensible one) goes with the type.
    WM_MEDIA_TYPE written = *type.type;
    written.subtype = kMediaSubtypePcm;
    written.formattype = kFormatWaveFormatEx;
    written.cbFormat = uint32_t(format.size());
    written.pbFormat = format.data();
    written.lSampleSize = pcm.blockAlign;
    if (com::Failed(props->SetMediaType(&written)) ||
        com::Failed(audioReader->SetOutputProps(output, props.pointer)))
        return host::kImportLibraryError;
    // The reader's answer counts, not the request: MakeCache and DescribeFile both work from the
    // format read back here.
    Held<IWMOutputMediaProps> accepted;
    HeldType back;
    if (com::Failed(audioReader->GetOutputProps(output, &accepted)) || !Read(accepted.pointer, back))
        return host::kImportLibraryError;
    std::memcpy(acceptedFormat, back.type->pbFormat,
                std::min<size_t>(back.type->cbFormat, sizeof acceptedFormat));
    // Selects decoded samples for the audio stream, as the PCM format set above requires.
    audioReader->SetReadStreamSamples(audioStream, 0);
    return host::kImportOk;
}

// Needs acceptedFormat and duration, so Build calls it after both are settled.
int32_t WmvImportReader::MakeCache() {
    vfw::WaveFormat wave;
    if (!vfw::UnpackWaveFormat(acceptedFormat, sizeof acceptedFormat, wave) || wave.channels == 0)
        return host::kImportLibraryError;
    auto cache = std::make_unique<ImporterAudioCache>();
    cache->SetChannels(wave.channels);
    cache->bytesPerSample = wave.bitsPerSample / 8;
    cache->flags |= ImporterAudioCache::kSequential;
    // Duration in 100 ns units times the sample rate, with the fraction cut off: 48000 a second
    // over 25000000 units (2.5 seconds) is 120000 frames.
    cache->totalFrames = int64_t(double(wave.samplesPerSecond) * double(duration) / double(kSecond));
    // An extensible format carries its real kind in the subformat, so the tag alone decides
    // nothing for it.
    const bool pcm = wave.formatTag == vfw::kWaveFormatPcm || (wave.formatTag == vfw::kWaveFormatExtensible &&
                                                               vfw::SubformatIs(wave, vfw::kSubformatPcm));
    const bool real =
        wave.formatTag == vfw::kWaveFormatIeeeFloat ||
        (wave.formatTag == vfw::kWaveFormatExtensible && vfw::SubformatIs(wave, vfw::kSubformatIeeeFloat));
    const int32_t bytes = cache->bytesPerSample;
    // Eight-bit PCM is unsigned and the wider sizes signed, as wave formats have it. A kind or
    // size without a match gives 0, and the cache is still made.
    cache->format = pcm    ? (bytes == 1   ? ImporterAudioCache::kUnsigned8
                              : bytes == 2 ? ImporterAudioCache::kSigned16
                              : bytes == 3 ? ImporterAudioCache::kSigned24
                              : bytes == 4 ? ImporterAudioCache::kSigned32
                                           : 0)
                    : real ? (bytes == 4   ? ImporterAudioCache::kFloat32
                              : bytes == 8 ? ImporterAudioCache::kFloat64
                                           : 0)
                           : 0;
    if (wave.formatTag == vfw::kWaveFormatExtensible) {
        const std::vector<int32_t> map = media::ChannelMaskMap(wave.channelMask, wave.channels);
        // An empty map leaves the channels in the order in which they arrive.
        if (!map.empty()) {
            cache->channelMap = map;
            cache->remap = 1;
        }
    }
    if (cache->SetBufferSize(kAudioWindowBytes) != host::kImportOk) return host::kImportLibraryError;
    // The new counter starts at 1, which stands for this reader. It may overwrite the pointer
    // because Build comes here only without a cache. The unique_ptr lets go after the counter
    // exists, so a failure before that still deletes the cache.
    shared = new SharedCache();
    shared->cache = cache.release();
    return host::kImportOk;
}

} // namespace bostrane
