// Calvrin's compile (selector 8): the timeline's pictures compressed into a picture track and its sound
// added as 'sowt' samples, pulled through the host's older callback table; the maker's user data; the
// movie resource appended to the data fork and the file's leading media header sized.
#include "media/exporters/calvrin/CalvrinEntry.h"

#include "base/ByteOrder.h"
#include "media/player/DVFrame.h"
#include "media/quicktime/Yolvin.h"
#include "outside/host/HostRecords.h"
#include "outside/host/Ivrane.h"
#include "outside/win32/Clock.h"
#include "outside/win32/Modules.h"
#include "outside/win32/Resources.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace calvrin {

namespace {

using byteorder::GetLE32;

constexpr int32_t kStopped = 2;
constexpr int32_t kFinishFailed = 4;
constexpr int32_t kUnsupported = 9;

// Compile record fields (byte offsets).
constexpr size_t kWriteVideo = 8, kWriteAudio = 12, kCompression = 16, kDepthFlags = 20, kQuality = 24;
constexpr size_t kRateLimit = 32, kRecompression = 36;
constexpr size_t kKeyFrameRate = 40, kOptimiseStills = 48, kPaletteField = 49, kSoundStateField = 53,
                 kSoundFormat = 57;
// The palette builder's work buffer: a lookup of every 5-5-5 colour.
constexpr size_t kPaletteWork = 32768;
constexpr size_t kWidth = 573, kHeight = 577, kRate = 581, kScale = 585;
constexpr size_t kAudioRate = 597, kSampleBits = 601, kStereo = 605, kChunkFrames = 609;
constexpr size_t kFileName = 644, kFileNameBytes = 260;
constexpr size_t kMarkersValue = 916;
constexpr size_t kFirstFrame = 904, kEndFrame = 908, kHostValue = 912, kAspectNumerator = 924,
                 kAspectDenominator = 928;

constexpr uint32_t kLittleEndianSound = host::FourCC('s', 'o', 'w', 't');
constexpr uint32_t kCreator = host::FourCC('M', 'q', 'M', 'r');
constexpr int32_t kCreateFlags = int32_t(0x90000000u);
constexpr uint32_t kMakerItem = host::FourCC('@', 'M', 'Q', 'M');
constexpr uint32_t kQuickTimeItem = host::FourCC('@', 'M', 'Q', 'Q');
constexpr char kMakerText[] = "Created with Corvane Marquel 6.0";
constexpr int32_t kQuickTimeGlobal = 165;
constexpr int32_t kCompileGlobal = 186;
constexpr int32_t kKeepOpenMovieGlobal = 381;
// The host's cached frames of sound, freed after each chunk.
constexpr int32_t kSoundFrames = 4;
// The compression sequence's flag: the previous picture is kept for temporal compression.
constexpr qt::CodecFlags kSequenceFlags = 64;
constexpr qt::CodecFlags kFrameFlags = 4;
constexpr qt::CodecFlags kForceKeyFrame = 128;
// Text tracks of the markers: chapters referred to by the picture (or sound) track, and links in a
// disabled track at 30 units a second.
constexpr uint32_t kTextMedia = host::FourCC('t', 'e', 'x', 't');
constexpr uint32_t kChapterReference = host::FourCC('c', 'h', 'a', 'p');
constexpr uint32_t kNameItem = host::FourCC('n', 'a', 'm', 'e');
constexpr char kChapterTrackName[] = "Chapter Track";
constexpr char kLinkTrackName[] = "HREFTrack";
constexpr qt::TimeScale kLinkScale = 30;
constexpr int32_t kMarkerPosition = 1, kMarkerChapter = 4, kMarkerUrl = 5, kMarkerTarget = 6;
constexpr size_t kMostText = 0xFFFF;
// Stored frames copied as they are: of a movie source ('MOOV' or 'MooV' in memory order), unless the
// recompression mode is 1; mode 2 with a data-rate limit copies only what keeps within it.
constexpr int32_t kStoredFrame = 2;
constexpr uint32_t kMovieSource = 0x564F4F4D, kMovieSourceMixed = 0x566F6F4D;
constexpr uint32_t kAlwaysRecompress = 1, kCopyWithinLimit = 2;
constexpr size_t kHistoryLength = 120;
// Data-rate control of Cinepak: the options block (improve low data rates, lower frame rate, increase
// compression), the steps of quality, rate parameter and overrun, and the internal answers of a check.
constexpr uint32_t kCinepakType = host::FourCC('c', 'v', 'i', 'd');
constexpr size_t kVideoStateField = 44;
constexpr int32_t kQualityStep = 256, kRateStep = 10240, kOverrunStep = 128, kMostOverrun = 300000;
// The codec is never asked for fewer bytes a second than one step of the rate parameter (the sound alone
// may take the whole limit, which leaves the pictures a target of nothing or less).
constexpr int32_t kLeastRateParameter = kRateStep;
constexpr int32_t kOverBudget = -100, kUnderBudget = -99, kRollback = -200;
// Key-frame states of queued pictures: a difference frame, a key frame the codec chose, one the host
// asked for, one of the key-frame rate or an interval's start.
constexpr int32_t kDifference = -1, kChosenKey = 0, kAskedKey = 1, kRateKey = 3;
constexpr qt::CodecQ kBestQuality = 1023;
// What the host's error suite is told when a limit cannot be met: the exporter's name and the string
// table's text, whose "%d" stands for the limit in kilobytes a second.
constexpr char kExporterTitle[] = "QuickTime";
constexpr uint32_t kTextLimitMissed = 1000;
// Progress at most every 10 ticks (1/60 s).
constexpr uint32_t kProgressTicks = 10;
// The host answers that stop an export: with the file kept and answer 2, or kept and complete (0).
constexpr int32_t kStopAnswer = 2, kCompleteStopAnswer = 7;

bool IsDv(uint32_t type) {
    return type == host::FourCC('d', 'v', 'c', ' ') || type == host::FourCC('d', 'v', 'c', 'p') ||
           type == host::FourCC('d', 'v', 'p', 'n') || type == host::FourCC('d', 'v', 'p', 'p');
}

// DV frames of a picture at least this much wider than square pixels show 16:9.
constexpr double kWideAspect = 1.15;
constexpr uint32_t kWideMode = 2;

int32_t Depth(uint32_t flags) {
    switch (flags) {
    case 1:
        return 1;
    case 2:
        return 4;
    case 4:
        return 8;
    case 8:
        return 16;
    case 16:
        return 24;
    default:
        return 32;
    }
}

// Media-library errors of compressing and adding samples as compile answers.
int32_t CompileAnswer(int32_t error) {
    switch (error) {
    case -34:
    case -36:
    case -1309:
    case -1310:
    case -2125:
        return 7;
    case -43:
        return 11;
    case -42:
        return 12;
    case -44:
    case -45:
    case -54:
        return 13;
    default:
        return error < 0 ? int16_t(error) : error;
    }
}

void PutLe(qt::Handle h, size_t at, uint32_t value, int count) {
    for (int i = 0; i < count; ++i) h->bytes[at + size_t(i)] = char(value >> (8 * i));
}

// The movie resource appended at the file's end, then its first 16 bytes made the header the media
// size needs: 'wide' and a 32-bit 'mdat' below 2^32 + 4 bytes, else a 64-bit 'mdat'.
int32_t Finish(qt::Movie movie, const qt::FSSpec& spec) {
    struct stat info {};
    if (::stat(spec.path.c_str(), &info) != 0) return -36;
    const auto size = uint64_t(info.st_size);
    int16_t fork = 0;
    if (qtFSpOpenDF(&spec, qt::fsRdWrPerm, &fork) != qt::noErr) return -36;
    const qt::wide end{uint32_t(size), int32_t(size >> 32)};
    const qt::OSErr put = qtPutMovieIntoDataFork64(movie, fork, &end, 0);
    qtFSClose(fork);
    if (put != qt::noErr) return put;
    qt::DataHandler handler = nullptr;
    if (const qt::OSErr opened = qtDHOpen(&spec, 9, &handler); opened != qt::noErr) return opened;
    uint8_t head[16] = {};
    const qt::wide start{};
    qt::OSErr rc = qtDHRead(handler, reinterpret_cast<qt::Ptr>(head), &start, 16);
    const bool wideMdat = std::memcmp(head + 4, "mdat", 4) == 0 && byteorder::GetBE32(head) == 1;
    const bool wideAtom = byteorder::GetBE32(head) == 8 && std::memcmp(head + 4, "wide", 4) == 0 &&
                          std::memcmp(head + 12, "mdat", 4) == 0;
    if (rc == qt::noErr && (wideMdat || wideAtom)) {
        uint8_t fixed[16];
        if (size < (uint64_t(1) << 32) + 4) {
            byteorder::PutBE32(fixed, 8);
            std::memcpy(fixed + 4, "wide", 4);
            byteorder::PutBE32(fixed + 8, uint32_t(size - 8));
            std::memcpy(fixed + 12, "mdat", 4);
        } else {
            byteorder::PutBE32(fixed, 1);
            std::memcpy(fixed + 4, "mdat", 4);
            byteorder::PutBE32(fixed + 8, uint32_t(size >> 32));
            byteorder::PutBE32(fixed + 12, uint32_t(size));
        }
        rc = qtDHWrite(handler, reinterpret_cast<qt::Ptr>(fixed), &start, 16);
    } else if (rc == qt::noErr) {
        if (size >= (uint64_t(1) << 32)) {
            rc = -2125;
        } else {
            uint8_t first[4];
            byteorder::PutBE32(first, uint32_t(size));
            rc = qtDHWrite(handler, reinterpret_cast<qt::Ptr>(first), &start, 4);
        }
    }
    qtDHClose(handler);
    return rc;
}

class Compile {
public:
    Compile(const host::HostStandardParams* parms, const uint8_t* record) : parms_(parms), r_(record) {}
    ~Compile() {
        if (converter_ != nullptr) qtSoundConverterClose(converter_);
        if (sequence_ != 0) qtCDSequenceEnd(sequence_);
        if (codec_ != nullptr) qtCloseComponent(codec_);
        qtDisposeHandle(data_);
        qtDisposeHandle(description_);
        qtDisposeHandle(soundDescription_);
        qtDisposeGWorld(world_);
        qtDisposeMovie(movie_);
        qtDisposeHandle(colourTable_);
        if (builtPalette_ != 0 && pictures_ != nullptr && pictures_->disposePalette != nullptr)
            pictures_->disposePalette(builtPalette_);
    }

    int32_t Run() {
        host::SetAGlobal(kCompileGlobal, 0);
        host::PurgeBigFrames();
        const int32_t answer = Write();
        if (ref_ != 0) qtCloseMovieFile(ref_);
        const bool kept = answer == kDone || answer == kStopped;
        if (!kept && created_) host::FSpDelete(0, 0, spec_.path.c_str());
        host::PurgeBigFrames();
        host::SetAGlobal(kKeepOpenMovieGlobal, 0);
        return answer;
    }

private:
    uint32_t U32(size_t at) const { return GetLE32(r_ + at); }

    int32_t Write() {
        rate_ = int32_t(U32(kRate));
        scale_ = int32_t(U32(kScale));
        // Frame times divide by the scale: a rate of scale 0 is no rate (nothing is made).
        if (rate_ <= 0 || scale_ <= 0) return kUnsupported;
        const auto* callbacks = parms_ != nullptr ? parms_->callbacks : nullptr;
        pictures_ = callbacks != nullptr ? callbacks->palette : nullptr;
        audio_ = callbacks != nullptr ? callbacks->audio : nullptr;
        progress_ = callbacks != nullptr ? callbacks->progress : nullptr;
        hostValue_ = int32_t(U32(kHostValue));
        char name[kFileNameBytes + 1] = {};
        std::memcpy(name, r_ + kFileName, kFileNameBytes);
        qt::NativePathNameToFSSpec(name, &spec_);
        if (spec_.path.empty()) return CompileAnswer(-43);
        if (const qt::OSErr made = qtCreateMovieFile(&spec_, kCreator, 0, kCreateFlags, &ref_, &movie_);
            made != qt::noErr)
            return CompileAnswer(made);
        created_ = true;
        qtSetMovieTimeScale(movie_, rate_);
        const bool video = r_[kWriteVideo] != 0, sound = r_[kWriteAudio] != 0;
        if (video) {
            if (const int32_t rc = BeginVideo(); rc != kDone) return rc;
        }
        if (sound) {
            if (const int32_t rc = BeginSound(); rc != kDone) return rc;
        }
        const int32_t first = int32_t(U32(kFirstFrame)), end = int32_t(U32(kEndFrame));
        if (video) StartRateControl(sound, first);
        int32_t answer = kDone;
        soundAt_ = first;
        for (int32_t frame = first; frame < end && answer == kDone;) {
            // Sound up to a chunk past the frame: more than one chunk when the last picture stood for
            // more frames than a chunk holds (a lowered frame rate), so that none is skipped.
            while (sound && frame >= soundAt_ && answer == kDone) {
                answer = WriteSound(std::min(end, soundAt_ + chunkFrames_));
                host::PurgeTypeFrames(kSoundFrames);
            }
            if (answer != kDone) break;
            int32_t covered = 1;
            if (video) answer = WritePicture(frame, end, &covered);
            host::BenchmarkFrameAdd();
            if (answer == kRollback) {
                // Two key frames close together: the movie is rebuilt without the interval and its
                // pictures are compressed again at the higher key-frame rate.
                answer = Rollback();
                frame = control_.intervalStart;
                continue;
            }
            frame += covered;
            // The interval so far is checked once the pictures reach the audio written (every picture
            // without audio); a redo moves back to its start.
            if (answer == kDone && control_.active && (!sound || frame >= soundAt_)) {
                const int32_t checked = CheckInterval(false, frame);
                if (checked == kOverBudget || checked == kUnderBudget)
                    frame = React(checked);
                else if (checked != kDone)
                    answer = checked;
            }
        }
        if (answer == kCompleteStopAnswer) answer = kDone;
        // The remaining sound, when the last picture stood for frames past the sound written.
        while (answer == kDone && sound && soundAt_ < end) {
            answer = WriteSound(std::min(end, soundAt_ + chunkFrames_));
            host::PurgeTypeFrames(kSoundFrames);
        }
        if (answer == kDone && !control_.queue.empty()) answer = CheckInterval(true, end);
        if (answer != kDone && answer != kStopped) return answer;
        if (video) {
            qtEndMediaEdits(pictureMedia_);
            qtInsertMediaIntoTrack(pictureTrack_, 0, 0, qtGetMediaDuration(pictureMedia_), 0x10000);
        }
        if (sound) {
            if (const int32_t rc = EndSound(); rc != kDone && answer == kDone) return rc;
            qtEndMediaEdits(soundMedia_);
            qtInsertMediaIntoTrack(soundTrack_, 0, 0, qtGetMediaDuration(soundMedia_), 0x10000);
        }
        if (answer == kDone) {
            if (const int32_t rc = WriteMarkers(); rc != kDone) return rc;
            AddMakerItems();
        }
        qtCloseMovieFile(ref_);
        ref_ = 0;
        if (Finish(movie_, spec_) != qt::noErr) return kFinishFailed;
        return answer;
    }

    int32_t BeginVideo() {
        width_ = int32_t(U32(kWidth));
        height_ = int32_t(U32(kHeight));
        if (width_ <= 0 || height_ <= 0 || width_ > 0x7FFF || height_ > 0x7FFF) return kUnsupported;
        type_ = U32(kCompression);
        pictureTrack_ = qtNewMovieTrack(movie_, width_ << 16, height_ << 16, 0);
        pictureMedia_ = qtNewTrackMedia(pictureTrack_, qt::kVideoMediaType, rate_, nullptr, 0);
        if (qtGetMoviesError() != qt::noErr) return CompileAnswer(qtGetMoviesError());
        qtBeginMediaEdits(pictureMedia_);
        const qt::Rect box{0, 0, int16_t(height_), int16_t(width_)};
        if (qtNewGWorld(&world_, qt::k32ARGBPixelFormat, &box) != qt::noErr) return 10;
        qt::Handle pixMap = GetPortPixMap(world_);
        const auto quality = qt::CodecQ(int64_t(U32(kQuality)) * 1024 / 100);
        int32_t most = 0;
        qtGetMaxCompressionSize(pixMap, &box, int16_t(Depth(U32(kDepthFlags))), quality, type_, nullptr,
                                &most);
        data_ = qtNewHandle(std::max(most, width_ * height_ * 4));
        description_ = qtNewHandle(0);
        if (data_ == nullptr || description_ == nullptr) return 10;
        if (Depth(U32(kDepthFlags)) == 8) {
            if (const int32_t rc = MakeColourTable(); rc != kDone) return rc;
        }
        // The compressor: the type's own, or with a kept state an instance of it given that state.
        qt::CodecComponent compressor = nullptr;
        qtFindCodec(type_, nullptr, &compressor, nullptr);
        if (const qt::Handle kept = HostBlockCopy(U32(kVideoStateField)); kept != nullptr) {
            codec_ = qtOpenDefaultComponent(kImageCompressor, type_);
            if (codec_ != nullptr) {
                qtImageCodecSetSettings(codec_, kept);
                // An instance stands for its component where a compressor is asked for.
                compressor = reinterpret_cast<qt::CodecComponent>(codec_);
            }
            qtDisposeHandle(kept);
        }
        const qt::OSErr begun = qtCompressSequenceBegin(
            &sequence_, pixMap, nullptr, &box, nullptr, int16_t(Depth(U32(kDepthFlags))), type_, compressor,
            quality, quality, int32_t(U32(kKeyFrameRate)), colourTable_, kSequenceFlags, description_);
        if (begun != qt::noErr) return CompileAnswer(begun);
        // A data-rate limit in bytes a second, with the frame duration in milliseconds.
        if (const int64_t limit = U32(kRateLimit); limit > 0) {
            qt::DataRateParams params;
            params.dataRate = int32_t(std::min<int64_t>(limit * 1024, INT32_MAX));
            params.dataOverrun = 0;
            params.frameDuration = int32_t(int64_t(scale_) * 1000 / rate_);
            params.keyFrameRate = int32_t(U32(kKeyFrameRate));
            params.minSpatialQuality = params.minTemporalQuality = 256;
            qtSetCSequenceDataRateParams(sequence_, &params);
        }
        // The pixel spacing, denominator then numerator.
        const uint32_t numerator = U32(kAspectNumerator), denominator = U32(kAspectDenominator);
        if (numerator != 0 && denominator != 0) {
            qt::Handle pasp = qtNewHandle(8);
            if (pasp != nullptr) {
                byteorder::PutBE32(reinterpret_cast<uint8_t*>(pasp->bytes.data()), denominator);
                byteorder::PutBE32(reinterpret_cast<uint8_t*>(pasp->bytes.data()) + 4, numerator);
                qtAddImageDescriptionExtension(description_, pasp, host::FourCC('p', 'a', 's', 'p'));
                qtDisposeHandle(pasp);
            }
        }
        return kDone;
    }

    // The 8-bit palette: the record's, else one the host's palette builder makes from every frame; set
    // on the movie as a colour table of its entries (components x 257).
    int32_t MakeColourTable() {
        const host::MemoryFunctions* memory =
            parms_ != nullptr && parms_->callbacks != nullptr ? parms_->callbacks->memory : nullptr;
        if (memory == nullptr || pictures_ == nullptr || pictures_->getFrame == nullptr) return kUnsupported;
        uint32_t palette = U32(kPaletteField);
        if (palette == 0) {
            if (pictures_->newBuilder == nullptr || pictures_->addPicture == nullptr ||
                pictures_->makePalette == nullptr || pictures_->disposeBuilder == nullptr)
                return kUnsupported;
            const uint32_t builder = pictures_->newBuilder();
            if (builder == 0) return 10;
            int32_t answer = kDone;
            for (int32_t frame = int32_t(U32(kFirstFrame)); frame < int32_t(U32(kEndFrame)); ++frame) {
                void* pixels = nullptr;
                int32_t rowBytes = 0;
                host::RepeatRecord repeat{1, 0};
                if (pictures_->getFrame(frame, &pixels, &rowBytes, &repeat, 0, hostValue_) != 0 ||
                    pixels == nullptr || rowBytes < width_ * 4 ||
                    pictures_->addPicture(builder, pixels, rowBytes, width_, height_) != 0) {
                    answer = kUnsupported;
                    break;
                }
            }
            std::vector<uint8_t> work(kPaletteWork);
            if (answer == kDone) palette = builtPalette_ = pictures_->makePalette(builder, work.data(), 256);
            pictures_->disposeBuilder(builder);
            if (answer != kDone) return answer;
        }
        const auto* entries = palette != 0 ? static_cast<const uint8_t*>(memory->address(palette)) : nullptr;
        const int32_t count = palette != 0 ? std::min(memory->size(palette) / 4, 256) : 0;
        if (entries == nullptr || count <= 0) return kUnsupported;
        colourTable_ = qtNewHandle(8 + 8 * count);
        if (colourTable_ == nullptr) return 10;
        auto* table = reinterpret_cast<uint8_t*>(colourTable_->bytes.data());
        std::fill(table, table + 8, 0);
        byteorder::PutBE16(table + 6, uint16_t(count - 1));
        for (int32_t n = 0; n < count; ++n) {
            uint8_t* entry = table + 8 + 8 * n;
            byteorder::PutBE16(entry, uint16_t(n));
            for (int32_t c = 0; c < 3; ++c)
                byteorder::PutBE16(entry + 2 + 2 * c, uint16_t(entries[4 * n + c] * 257));
        }
        qtSetMovieColorTable(movie_, colourTable_);
        return kDone;
    }

    int32_t BeginSound() {
        soundFormat_ = U32(kSoundFormat);
        audioRate_ = int32_t(U32(kAudioRate));
        sixteen_ = U32(kSampleBits) != 8;
        channels_ = U32(kStereo) != 0 ? 2 : 1;
        if (audioRate_ <= 0 || audio_ == nullptr || audio_->getAudio == nullptr) return kUnsupported;
        const int32_t chunk = int32_t(U32(kChunkFrames));
        chunkFrames_ = chunk > 0 ? chunk : std::max(1, rate_ / scale_);
        soundTrack_ = qtNewMovieTrack(movie_, 0, 0, 256);
        soundMedia_ = qtNewTrackMedia(soundTrack_, qt::kSoundMediaType, audioRate_, nullptr, 0);
        if (qtGetMoviesError() != qt::noErr) return CompileAnswer(qtGetMoviesError());
        qtBeginMediaEdits(soundMedia_);
        // 'sowt' in a version-0 description (36 of its 52 bytes).
        soundDescription_ = qtNewHandleClear(52);
        if (soundDescription_ == nullptr) return 10;
        PutLe(soundDescription_, 0, 36, 4);
        PutLe(soundDescription_, 4, soundFormat_ == kRawSound ? kLittleEndianSound : soundFormat_, 4);
        PutLe(soundDescription_, 14, 1, 2);
        PutLe(soundDescription_, 24, uint32_t(channels_), 2);
        PutLe(soundDescription_, 26, sixteen_ ? 16 : 8, 2);
        PutLe(soundDescription_, 32, uint32_t(audioRate_) << 16, 4);
        if (soundFormat_ == kRawSound) return kDone;
        // A compressor: a converter from the host's big-endian (or 8-bit offset) samples to the format.
        qt::SoundComponentData in;
        in.format = sixteen_ ? qt::kTwosComplement : qt::kRawFormat;
        in.numChannels = int16_t(channels_);
        in.sampleSize = int16_t(sixteen_ ? 16 : 8);
        in.sampleRate = uint32_t(audioRate_) << 16;
        qt::SoundComponentData out = in;
        out.format = soundFormat_;
        if (const qt::OSErr opened = qtSoundConverterOpen(&in, &out, &converter_); opened != qt::noErr)
            return CompileAnswer(opened);
        // The kept settings go to the converter as its decompression information.
        if (const qt::Handle kept = HostBlockCopy(U32(kSoundStateField)); kept != nullptr) {
            qtSoundConverterSetInfo(converter_, qt::siDecompressionParams, kept);
            qtDisposeHandle(kept);
        }
        qt::Handle wave = nullptr;
        if (qtSoundConverterGetInfo(converter_, qt::siDecompressionParams, &wave) != qt::noErr)
            wave = nullptr;
        qt::CompressionInfo packets;
        if (qtSoundConverterGetInfo(converter_, qt::siCompressionInfo, &packets) == qt::noErr) {
            samplesPerPacket_ = std::max<int32_t>(1, packets.samplesPerPacket);
            if (wave != nullptr) {
                // A version-1 description: the packets' frames and bytes, then the 'wave' extension.
                PutLe(soundDescription_, 0, uint32_t(qt::kSoundDescriptionV1Bytes), 4);
                PutLe(soundDescription_, 16, 1, 2);
                PutLe(soundDescription_, 36, packets.samplesPerPacket, 4);
                PutLe(soundDescription_, 40, packets.bytesPerPacket, 4);
                PutLe(soundDescription_, 44, uint32_t(channels_) * packets.bytesPerPacket, 4);
                PutLe(soundDescription_, 48, packets.bytesPerSample, 4);
                const qt::OSErr added =
                    qtAddSoundDescriptionExtension(soundDescription_, wave, qt::siDecompressionParams);
                qtDisposeHandle(wave);
                if (added != qt::noErr) return CompileAnswer(added);
                wave = nullptr;
            }
        }
        qtDisposeHandle(wave);
        // The chunk is shortened a frame at a time until the converter takes all but at most one
        // frame's audio of it.
        const int32_t frameBytes = channels_ * (sixteen_ ? 2 : 1);
        const int64_t frameAudio = int64_t(audioRate_) * scale_ / rate_ * frameBytes;
        while (chunkFrames_ > 1) {
            const int64_t bytes = int64_t(chunkFrames_) * frameAudio;
            uint32_t inFrames = 0, inBytes = 0, outBytes = 0;
            if (bytes > INT32_MAX ||
                qtSoundConverterGetBufferSizes(converter_, uint32_t(bytes), &inFrames, &inBytes, &outBytes) !=
                    qt::noErr ||
                bytes - int64_t(inBytes) <= frameAudio)
                break;
            --chunkFrames_;
        }
        if (const qt::OSErr begun = qtSoundConverterBeginConversion(converter_); begun != qt::noErr)
            return CompileAnswer(begun);
        return kDone;
    }

    // A copy of a host memory block (a kept state) in a handle; null for none.
    qt::Handle HostBlockCopy(uint32_t reference) const {
        const host::MemoryFunctions* memory =
            parms_ != nullptr && parms_->callbacks != nullptr ? parms_->callbacks->memory : nullptr;
        if (reference == 0 || memory == nullptr || memory->address == nullptr || memory->size == nullptr)
            return nullptr;
        const auto* bytes = static_cast<const char*>(memory->address(reference));
        const int32_t size = memory->size(reference);
        if (bytes == nullptr || size <= 0) return nullptr;
        qt::Handle copy = qtNewHandle(size);
        if (copy != nullptr) std::copy(bytes, bytes + size, copy->bytes.begin());
        return copy;
    }

    // Converted bytes of the input (null with 0 frames: the end, the rest padded to a whole packet)
    // added with their sample frames.
    int32_t AddConverted(const void* input, uint32_t frames) {
        uint32_t inFrames = 0, inBytes = 0, outBytes = 0;
        const uint32_t frameBytes = uint32_t(channels_ * (sixteen_ ? 2 : 1));
        if (qtSoundConverterGetBufferSizes(converter_, std::max<uint32_t>(frames, 1) * frameBytes, &inFrames,
                                           &inBytes, &outBytes) != qt::noErr)
            return kUnsupported;
        std::vector<uint8_t> output(size_t(outBytes) + size_t(samplesPerPacket_) * 64 * size_t(channels_));
        uint32_t madeFrames = 0, madeBytes = 0;
        const qt::OSErr rc =
            input != nullptr
                ? qtSoundConverterConvertBuffer(converter_, input, frames, output.data(), &madeFrames,
                                                &madeBytes)
                : qtSoundConverterEndConversion(converter_, output.data(), &madeFrames, &madeBytes);
        if (rc != qt::noErr) return CompileAnswer(rc);
        if (madeBytes == 0 || madeFrames == 0) return kDone;
        qt::Handle samples = qtNewHandle(int32_t(madeBytes));
        if (samples == nullptr) return 10;
        std::memcpy(samples->bytes.data(), output.data(), madeBytes);
        const qt::OSErr added = qtAddMediaSample(soundMedia_, samples, 0, int32_t(madeBytes), 1,
                                                 soundDescription_, int32_t(madeFrames), 0, nullptr);
        qtDisposeHandle(samples);
        return added == qt::noErr ? kDone : CompileAnswer(added);
    }

    // The converter's last packet, padded with silence.
    int32_t EndSound() {
        if (converter_ == nullptr) return kDone;
        const int32_t answer = AddConverted(nullptr, 0);
        qtSoundConverterClose(converter_);
        converter_ = nullptr;
        return answer;
    }

    // The host's audio of the frames up to `upTo` added as one group of samples.
    int32_t WriteSound(int32_t upTo) {
        int32_t bytes = 0;
        void** buffer = nullptr;
        for (int32_t at = soundAt_; at < upTo;) {
            int32_t frames = upTo - at, got = 0;
            const int32_t answer = audio_->getAudio(at, &frames, &got, bytes, &buffer, hostValue_);
            if (answer != 0 && answer != host::kCompileAudioEnd) return CompileAnswer(answer);
            bytes += got;
            at += std::max(frames, 1);
            if (answer == host::kCompileAudioEnd || frames <= 0) break;
        }
        soundAt_ = upTo;
        const int32_t frameBytes = channels_ * (sixteen_ ? 2 : 1);
        if (buffer == nullptr || *buffer == nullptr || bytes < frameBytes) return kDone;
        bytes = std::min(bytes, host::MqGetHandleSize(buffer)) / frameBytes * frameBytes;
        if (converter_ != nullptr) return AddConverted(*buffer, uint32_t(bytes / frameBytes));
        qt::Handle samples = qtNewHandle(bytes);
        if (samples == nullptr) return 10;
        std::memcpy(samples->bytes.data(), *buffer, size_t(bytes));
        // The host's big-endian words in the file's little-endian order.
        if (sixteen_) host::FlipEnd(reinterpret_cast<uint16_t*>(samples->bytes.data()), bytes / 2);
        const qt::OSErr added = qtAddMediaSample(soundMedia_, samples, 0, bytes, 1, soundDescription_,
                                                 bytes / frameBytes, 0, nullptr);
        qtDisposeHandle(samples);
        return added == qt::noErr ? kDone : CompileAnswer(added);
    }

    // Whether a stored frame may be copied: its source, size, compression and place in its key frame's
    // run, and with mode 2 and a data-rate limit whether it keeps the limit over the last seconds.
    bool MayCopy(const host::CompileFrameInformation& info) const {
        if (info.kind != kStoredFrame ||
            (info.fileType != kMovieSource && info.fileType != kMovieSourceMixed) || info.width != width_ ||
            info.height != height_ || U32(kRecompression) == kAlwaysRecompress ||
            info.description == nullptr || info.storedBytes <= 0)
            return false;
        const auto* description = static_cast<const qt::HandleRecord*>(info.description);
        if (description->bytes.size() < size_t(qt::kImageDescriptionBytes) ||
            byteorder::GetLE32(reinterpret_cast<const uint8_t*>(description->bytes.data()) + 4) != type_)
            return false;
        if (info.difference != 0 &&
            (!history_.copiedKey || info.keyFrameNumber != history_.lastKeyNumber ||
             info.sourceId != history_.lastKeySource || info.sourceFrame != history_.lastCopied + 1))
            return false;
        const int64_t limit = U32(kRateLimit);
        if (U32(kRecompression) != kCopyWithinLimit || limit <= 0) return true;
        const int64_t audio = r_[kWriteAudio] != 0 ? int64_t(channels_) * (sixteen_ ? 2 : 1) * audioRate_ : 0;
        const int64_t budget = limit * 1000 - audio, most = budget * 105 / 100;
        const int64_t x = std::max<int64_t>(1, rate_ / scale_);
        const int64_t size = info.storedBytes;
        if (int32_t(U32(kKeyFrameRate)) < 2) return size <= most / x;
        for (const int64_t seconds : {4, 3, 2, 1}) {
            const auto earlier = size_t(x * seconds - 1);
            if (history_.sizes.size() < earlier) continue;
            int64_t sum = size;
            for (size_t i = 0; i < earlier; ++i) sum += history_.sizes[i];
            return sum / seconds <= most;
        }
        if (int64_t(history_.sizes.size()) * 2 >= x) {
            int64_t sum = size;
            for (const int32_t h : history_.sizes) sum += h;
            return budget * 100 / 80 >= x * sum / int64_t(history_.sizes.size() + 1);
        }
        return size <= 2 * budget / x;
    }

    // The sizes of the last samples written (newest first, at most 120), and the last key frame copied
    // from a source (its number and source identity) and the last frame copied.
    struct FrameSizeHistory {
        std::vector<int32_t> sizes;
        bool copiedKey = false;
        int32_t lastKeyNumber = 0, lastKeySource = 0, lastCopied = 0;
    };

    // Cinepak's options block: improve low data rates, lower frame rate, increase compression.
    struct CinepakOptions {
        bool improveLowDataRates = false, lowerFrameRate = false, increaseCompression = true;
    };

    // One compressed picture waiting for its interval's check, with its key-frame state.
    struct Queued {
        qt::TimeValue duration = 0;
        std::vector<char> bytes;
        bool key = false;
        int32_t state = kDifference;
    };
    // The pictures of the interval being tried, in order.
    using FrameQueue = std::vector<Queued>;
    struct RateControlState {
        bool active = false;
        bool overrunAdjust = false;
        bool improveLowRates = false, lowerFrameRateOption = false, lowerFrameRate = false;
        bool increaseCompression = false;
        bool redo = false, retry = false, qualitiesExhausted = false;
        bool frameRateExhausted = false, frameRateLowered = false;
        // The limit cannot be met: the lowest frame rate and qualities reached stay for the rest of the
        // export and every interval is written as it comes (the user told once).
        bool settled = false;
        int64_t target = 0, best = 0;
        int32_t rateParameter = 0, overrun = 0;
        qt::CodecQ spatial = kBestQuality, temporal = kBestQuality;
        int32_t intervalStart = 0;
        // The key-frame rate in use and the record's; frames a written picture stands for.
        int32_t keyFrameRate = 0, configuredKeyFrameRate = 0;
        int32_t step = 1;
        // The queue index of the last key frame of state 3 inside the interval, -1 for none.
        int32_t forcedAt = -1;
        // The interval has been rolled back once: a compressor that makes key frames of its own
        // near the rate's would otherwise roll it back again on every try (the rate tripled, then set
        // back by its next key frame), and the interval would never be written.
        bool rolledBack = false;
        // Where the file's data ended when the interval's first picture was made.
        uint64_t cut = 0;
        FrameQueue queue;
    };

    // The file's current size: where the next sample's data goes.
    uint64_t DataEnd() const {
        struct stat info {};
        return ::stat(spec_.path.c_str(), &info) == 0 ? uint64_t(info.st_size) : 0;
    }

    // After a queued key frame: one of state 3 inside the interval is remembered; one of another state
    // within a quarter of the key-frame rate after it drops the interval and triples the rate (the
    // rollback answer; once an interval until it is written), else it sets the configured rate back.
    int32_t KeyFrameRule() {
        const auto last = int32_t(control_.queue.size()) - 1;
        const Queued& made = control_.queue.back();
        if (!made.key || last == 0) return kDone;
        if (made.state == kRateKey) {
            control_.forcedAt = last;
            return kDone;
        }
        if (control_.forcedAt > 0 && last - control_.forcedAt <= control_.keyFrameRate / 4 &&
            !control_.rolledBack) {
            control_.queue.clear();
            control_.forcedAt = -1;
            control_.rolledBack = true;
            control_.keyFrameRate *= 3;
            qtSetCSequenceKeyFrameRate(sequence_, control_.keyFrameRate);
            return kRollback;
        }
        if (control_.keyFrameRate != control_.configuredKeyFrameRate) {
            control_.keyFrameRate = control_.configuredKeyFrameRate;
            qtSetCSequenceKeyFrameRate(sequence_, control_.keyFrameRate);
        }
        return kDone;
    }

    // A new movie over the same data file holding references to every sample stored before the
    // interval's data, the old one disposed and the file cut back there.
    int32_t Rollback() {
        qt::Handle reference = nullptr;
        qt::OSType referenceType = 0;
        if (const qt::OSErr rc = qtGetMovieDefaultDataRef(movie_, &reference, &referenceType);
            rc != qt::noErr)
            return CompileAnswer(rc);
        qt::Movie fresh = qtNewMovie(0);
        qt::OSErr rc =
            fresh != nullptr ? qtSetMovieDefaultDataRef(fresh, reference, referenceType) : qt::memFullErr;
        qtDisposeHandle(reference);
        if (rc != qt::noErr) {
            qtDisposeMovie(fresh);
            return CompileAnswer(rc);
        }
        qtSetMovieTimeScale(fresh, rate_);
        struct Made {
            qt::Track track{};
            qt::Media media{};
        };
        const auto remake = [&](qt::Track& track, qt::Media& media, qt::Fixed width, qt::Fixed height,
                                int16_t volume, qt::OSType type, qt::TimeScale scale) {
            Made made;
            made.track = qtNewMovieTrack(fresh, width, height, volume);
            made.media = qtNewTrackMedia(made.track, type, scale, nullptr, 0);
            if (qtGetMoviesError() != qt::noErr) return qtGetMoviesError();
            qtBeginMediaEdits(made.media);
            qt::Handle description = qtNewHandle(0);
            if (description == nullptr) return qt::OSErr(qt::memFullErr);
            const qt::TimeValue length = qtGetMediaDuration(media);
            qt::OSErr copied = qt::noErr;
            for (qt::TimeValue at = 0; at < length && copied == qt::noErr;) {
                qt::wide offset{};
                int32_t size = 0, count = 0, index = 0;
                qt::TimeValue start = 0, each = 0;
                int16_t flags = 0;
                if (qtGetMediaSampleReference64(media, &offset, &size, at, &start, &each, description, &index,
                                                1, &count, &flags) != qt::noErr ||
                    each <= 0 || count <= 0)
                    break;
                const uint64_t from = uint64_t(uint32_t(offset.hi)) << 32 | offset.lo;
                if (from >= control_.cut) break;
                copied = qtAddMediaSampleReference64(made.media, &offset, uint32_t(size), each, description,
                                                     count, flags, nullptr);
                at = start + each * count;
            }
            qtDisposeHandle(description);
            track = made.track;
            media = made.media;
            return copied;
        };
        if (pictureMedia_.index != 0)
            rc = remake(pictureTrack_, pictureMedia_, width_ << 16, height_ << 16, 0, qt::kVideoMediaType,
                        rate_);
        if (rc == qt::noErr && soundMedia_.index != 0)
            rc = remake(soundTrack_, soundMedia_, 0, 0, 256, qt::kSoundMediaType, audioRate_);
        qtDisposeMovie(movie_);
        movie_ = fresh;
        if (rc != qt::noErr) return CompileAnswer(rc);
        // The file's end moves back to the interval's data: through a data handler past 2 GiB.
        if (control_.cut <= uint64_t(INT32_MAX)) {
            int16_t fork = 0;
            rc = qtFSpOpenDF(&spec_, qt::fsRdWrPerm, &fork);
            if (rc == qt::noErr) {
                rc = qtSetEOF(fork, int32_t(control_.cut));
                qtFSClose(fork);
            }
        } else {
            qt::DataHandler handler = nullptr;
            rc = qtDHOpen(&spec_, 9, &handler);
            if (rc == qt::noErr) {
                const qt::wide size{uint32_t(control_.cut), int32_t(control_.cut >> 32)};
                rc = qtDHSetEOF(handler, &size);
                qtDHClose(handler);
            }
        }
        return rc == qt::noErr ? kDone : CompileAnswer(rc);
    }

    // Control is on for Cinepak with a data-rate limit and its options block: the target and the rate
    // parameter are the limit less the sound's bytes a second.
    void StartRateControl(bool sound, int32_t first) {
        const host::MemoryFunctions* memory =
            parms_ != nullptr && parms_->callbacks != nullptr ? parms_->callbacks->memory : nullptr;
        const uint32_t options = U32(kVideoStateField);
        const int64_t limit = U32(kRateLimit);
        if (type_ != kCinepakType || limit <= 0 || memory == nullptr || options == 0 ||
            memory->size(options) != 3)
            return;
        const auto* block = static_cast<const uint8_t*>(memory->address(options));
        if (block == nullptr) return;
        const CinepakOptions chosen{block[0] != 0, block[1] != 0, block[2] != 0};
        control_.active = true;
        control_.improveLowRates = chosen.improveLowDataRates;
        control_.lowerFrameRateOption = chosen.lowerFrameRate;
        control_.increaseCompression = chosen.increaseCompression;
        // The mode starts as lower-frame-rate when increase compression is off.
        control_.lowerFrameRate = !chosen.increaseCompression;
        control_.keyFrameRate = control_.configuredKeyFrameRate = int32_t(U32(kKeyFrameRate));
        // The limit is bytes a second: the sound's share is its chunk's bytes over the chunk's length,
        // a second's bytes whatever the chunk (a chunk of a third of a second once left the pictures the
        // limit less a third of the sound, and the movie past its limit by the rest).
        const int64_t soundPerSecond = sound ? int64_t(audioRate_) * channels_ * (sixteen_ ? 2 : 1) : 0;
        control_.target = limit * 1024 - soundPerSecond;
        control_.rateParameter = RateParameterOf(control_.target);
        control_.overrunAdjust = true;
        control_.intervalStart = first;
    }

    static int32_t RateParameterOf(int64_t target) {
        return int32_t(std::clamp<int64_t>(target, kLeastRateParameter, INT32_MAX));
    }

    void AdjustOverrun(int32_t size) {
        const int64_t pictureRate = int64_t(size) * rate_ / scale_;
        if (pictureRate < control_.rateParameter - 10000)
            control_.overrun = std::max(control_.overrun - kOverrunStep, -kMostOverrun);
        else if (pictureRate <= int64_t(control_.rateParameter) + 9999)
            control_.overrun = std::min(control_.overrun + kOverrunStep, kMostOverrun);
    }

    // The queued pictures' rate against the target: -100 over it, -99 well under it on an improving try,
    // else every picture added and the interval committed. The queue is emptied in every case.
    int32_t CheckInterval(bool final, int32_t next) {
        int64_t bytes = 0, duration = 0;
        for (const Queued& q : control_.queue) {
            bytes += int64_t(q.bytes.size());
            duration += q.duration;
        }
        const int64_t rate = duration > 0 ? bytes * rate_ / duration : 0;
        int32_t answer = kDone;
        // One picture alone is no measure of an interval at the full frame rate (a key frame takes more
        // than its share); at a lowered one it stands for its frames, and its rate is the interval's.
        const bool measured = control_.queue.size() > 1 || control_.step > 1;
        const bool over = control_.active && !final && rate > control_.target && measured;
        // Over the target at the lowest settings there are: the limit cannot be met, and the interval
        // is written as it is.
        if (over && !control_.settled && !LowerSettingsLeft()) Settle();
        const bool trying = control_.active && !control_.settled && !final;
        if (trying && over) {
            answer = kOverBudget;
        } else if (trying && rate < control_.target - kRateStep && control_.improveLowRates &&
                   bytes > control_.best) {
            control_.best = bytes;
            answer = kUnderBudget;
        } else {
            for (const Queued& q : control_.queue) {
                qt::Handle sample = qtNewHandle(int32_t(q.bytes.size()));
                if (sample == nullptr) return 10;
                std::copy(q.bytes.begin(), q.bytes.end(), sample->bytes.begin());
                const qt::OSErr added =
                    qtAddMediaSample(pictureMedia_, sample, 0, int32_t(q.bytes.size()), q.duration,
                                     description_, 1, q.key ? 0 : qt::mediaSampleNotSync, nullptr);
                qtDisposeHandle(sample);
                if (added != qt::noErr) return CompileAnswer(added);
                Remember(int32_t(q.bytes.size()));
            }
            if (control_.retry && !control_.settled) {
                // Committed after a retry: the full frame rate and the best qualities again for the next
                // interval (unless the limit cannot be met, when the settings reached stay).
                if (control_.frameRateLowered) {
                    control_.step = 1;
                    control_.frameRateLowered = false;
                    control_.frameRateExhausted = false;
                }
                control_.spatial = control_.temporal = kBestQuality;
                control_.qualitiesExhausted = false;
                control_.rateParameter = RateParameterOf(control_.target);
                control_.best = 0;
                if (control_.lowerFrameRateOption) control_.lowerFrameRate = true;
            }
            control_.retry = false;
            control_.intervalStart = next;
            control_.rolledBack = false;
        }
        control_.queue.clear();
        control_.forcedAt = -1;
        return answer;
    }

    // The next lower whole frame rate that divides the current one; 0 when the lowest is in use.
    int32_t LowerFrameRate() const {
        const int32_t current = std::max(1, rate_ / scale_ / control_.step);
        int32_t lower = current - 1;
        while (lower > 0 && current % lower != 0) --lower;
        return lower;
    }
    // Whether an interval over the target can be tried again at lower settings: a lower frame rate in
    // lower-frame-rate mode, else lower qualities where increasing compression is chosen.
    bool LowerSettingsLeft() const {
        if (control_.lowerFrameRate && LowerFrameRate() > 0) return true;
        return control_.increaseCompression && !control_.qualitiesExhausted;
    }

    // Another try of the interval, at lower settings over budget (CheckInterval has settled when none
    // are left) or at a higher rate parameter under it; answers the frame to go on from (the interval's
    // start). A frame rate used up hands on to the qualities.
    int32_t React(int32_t checked) {
        if (checked == kUnderBudget) {
            control_.rateParameter += kRateStep;
        } else if (const int32_t lower = control_.lowerFrameRate ? LowerFrameRate() : 0; lower > 0) {
            control_.step *= std::max(1, rate_ / scale_ / control_.step) / lower;
            control_.frameRateLowered = true;
        } else {
            if (control_.lowerFrameRate) {
                control_.frameRateExhausted = true;
                control_.lowerFrameRate = false;
            }
            if (control_.lowerFrameRateOption && !control_.frameRateExhausted) control_.lowerFrameRate = true;
            qt::CodecQ& lowered =
                control_.spatial >= control_.temporal ? control_.spatial : control_.temporal;
            lowered = lowered > qt::CodecQ(kQualityStep) ? lowered - kQualityStep : 0;
            // Cinepak keeps to its own data rate, which goes no lower than the least the codec is asked.
            control_.rateParameter = std::max(control_.rateParameter - kRateStep, kLeastRateParameter);
            if (control_.spatial == 0 && control_.temporal == 0) control_.qualitiesExhausted = true;
        }
        control_.retry = true;
        control_.redo = true;
        return control_.intervalStart;
    }

    // The limit cannot be met: the settings reached stay, and the host's error suite tells the user
    // (the export goes on; a host without the suite is not told).
    void Settle() {
        if (control_.settled) return;
        control_.settled = true;
        const host::HostUtilityFuncs* utilities =
            parms_ != nullptr && parms_->suites != nullptr ? parms_->suites->utilities : nullptr;
        const host::SuiteAcquirer* acquirer = utilities != nullptr ? utilities->suiteAcquirer : nullptr;
        const void* suite = nullptr;
        if (acquirer == nullptr || acquirer->acquireSuiteByName == nullptr ||
            acquirer->acquireSuiteByName(host::kErrorSuiteName, host::kSuiteVersion, &suite) !=
                host::kSuiteErrNone ||
            suite == nullptr)
            return;
        const auto* errors = static_cast<const host::ErrorSuite*>(suite);
        char text[256] = {};
        const int32_t length =
            win32::LoadStringA(win32::ModuleOfAddress(reinterpret_cast<const void*>(&IsDv)), kTextLimitMissed,
                               text, int32_t(sizeof text));
        std::string message(text, size_t(std::max(length, 0)));
        // The limit takes the place of "%d" (the text is never a format handed to printf).
        if (const size_t at = message.find("%d"); at != std::string::npos)
            message.replace(at, 2, std::to_string(U32(kRateLimit)));
        if (errors->showError != nullptr) errors->showError(kExporterTitle, message.c_str(), hostValue_);
        if (acquirer->releaseSuite != nullptr)
            acquirer->releaseSuite(host::kErrorSuiteName, host::kSuiteVersion);
    }

    void Remember(int32_t size) {
        history_.sizes.insert(history_.sizes.begin(), size);
        if (history_.sizes.size() > kHistoryLength) history_.sizes.pop_back();
    }

    // The stored frame copied into the movie with the source's description; false when it could not be had.
    bool CopyStored(int32_t frame, const host::CompileFrameInformation& info, int32_t* answer) {
        void* bytes = nullptr;
        int32_t size = 0;
        host::RepeatRecord repeat{1, 0};
        if (pictures_->getFrame(frame, &bytes, &size, &repeat, 1, hostValue_) != 0 || bytes == nullptr ||
            size <= 0 || size > int32_t(data_->bytes.size()))
            return false;
        std::memcpy(data_->bytes.data(), bytes, size_t(size));
        const auto* source = static_cast<const qt::HandleRecord*>(info.description);
        qt::Handle description = qtNewHandle(int32_t(source->bytes.size()));
        if (description == nullptr) return false;
        std::copy(source->bytes.begin(), source->bytes.end(), description->bytes.begin());
        PutLe(description, 14, 1, 2); // the data reference of this movie
        *answer = Progress(frame);
        if (*answer == kDone) {
            const qt::OSErr added =
                qtAddMediaSample(pictureMedia_, data_, 0, size, scale_, description, 1,
                                 info.difference != 0 ? qt::mediaSampleNotSync : 0, nullptr);
            *answer = added == qt::noErr ? kDone : CompileAnswer(added);
        }
        qtDisposeHandle(description);
        if (*answer != kDone) return true;
        if (info.difference == 0) {
            history_.copiedKey = true;
            history_.lastKeyNumber = info.sourceFrame;
            history_.lastKeySource = info.sourceId;
        }
        history_.lastCopied = info.sourceFrame;
        Remember(size);
        return true;
    }

    int32_t WritePicture(int32_t frame, int32_t end, int32_t* covered) {
        if (pictures_ == nullptr || pictures_->getFrame == nullptr) return kUnsupported;
        if (pictures_->frameInformation != nullptr) {
            host::CompileFrameInformation info{};
            int32_t answer = kDone;
            if (pictures_->frameInformation(frame, &info, hostValue_) == 0 && MayCopy(info) &&
                CopyStored(frame, info, &answer))
                return answer;
        }
        void* pixels = nullptr;
        int32_t rowBytes = 0;
        host::RepeatRecord repeat{1, 0};
        if (const int32_t answer = pictures_->getFrame(frame, &pixels, &rowBytes, &repeat, 0, hostValue_);
            answer != 0)
            return answer == kStopAnswer || answer == kCompleteStopAnswer ? answer : kUnsupported;
        // Rows shorter than the frame are no picture of it (nothing past them is read).
        if (pixels == nullptr || rowBytes < width_ * 4) return kUnsupported;
        const int32_t repeats = std::clamp(repeat.frames, 1, end - frame);
        const bool optimise = r_[kOptimiseStills] != 0;
        *covered = optimise ? repeats : 1;
        // The host's bottom-up rows into the world, its first row the picture's top.
        host::Con32ToQ32(pixels, rowBytes, qtGetPixBaseAddr(world_),
                         GetPixRowBytes(GetPortPixMap(world_)) & 0x3FFF, width_, height_);
        int32_t size = 0;
        uint8_t similarity = 0;
        const qt::Rect box{0, 0, int16_t(height_), int16_t(width_)};
        qt::CodecFlags flags = kFrameFlags | (repeat.keyFrame != 0 ? kForceKeyFrame : 0);
        int32_t reason = kChosenKey;
        const bool opening = control_.queue.empty();
        if (control_.active) {
            // A lowered frame rate writes one picture for each step of frames.
            if (control_.step > 1) *covered = std::max(*covered, std::min(control_.step, end - frame));
            // Key frames: the first picture of an interval, one the key-frame rate reaches past the
            // interval's start, one after a redo (all state 3), one the host asks for (state 1).
            const int32_t since = int32_t(control_.queue.size());
            if (opening || (control_.keyFrameRate > 0 && since % control_.keyFrameRate == 0) || control_.redo)
                reason = kRateKey;
            else if (repeat.keyFrame != 0)
                reason = kAskedKey;
            flags = qt::CodecFlags(kSequenceFlags | (reason != kChosenKey ? kForceKeyFrame : 0));
            control_.redo = false;
            qt::DataRateParams params;
            params.dataRate = control_.rateParameter;
            params.dataOverrun = control_.overrun;
            params.frameDuration = int32_t(int64_t(scale_) * 1000 / rate_);
            params.keyFrameRate = control_.keyFrameRate;
            params.minSpatialQuality = params.minTemporalQuality = 256;
            qtSetCSequenceDataRateParams(sequence_, &params);
            qtSetCSequenceQuality(sequence_, control_.spatial, control_.temporal);
        }
        if (const qt::OSErr rc = qtCompressSequenceFrame(sequence_, GetPortPixMap(world_), &box, flags,
                                                         data_->bytes.data(), &size, &similarity, nullptr);
            rc != qt::noErr)
            return CompileAnswer(rc);
        // DV frames of a wide pixel aspect are stamped 16:9 full format.
        const uint32_t numerator = U32(kAspectNumerator), denominator = U32(kAspectDenominator);
        if (IsDv(type_) && denominator != 0 && double(numerator) / denominator >= kWideAspect) {
            delvar::CDVFrame dv(reinterpret_cast<uint8_t*>(data_->bytes.data()), uint32_t(size));
            dv.SetAspectMode(kWideMode);
        }
        // One sample for the picture: as long as the frames it stands for with optimised stills, else one
        // frame (the next step renders the next frame).
        const qt::TimeValue duration = scale_ * (optimise || control_.step > 1 ? *covered : 1);
        // Progress is asked under rate control too, so that a rate-controlled export can be stopped.
        if (const int32_t stop = Progress(frame); stop != kDone) return stop;
        if (control_.active || !control_.queue.empty()) {
            // Under rate control the picture waits in the queue for its interval's check.
            Queued entry;
            entry.duration = duration;
            entry.bytes.assign(data_->bytes.begin(), data_->bytes.begin() + size);
            entry.key = similarity == 0;
            entry.state = entry.key ? reason : kDifference;
            if (opening) control_.cut = DataEnd();
            control_.queue.push_back(std::move(entry));
            if (control_.overrunAdjust) AdjustOverrun(size);
            return KeyFrameRule();
        }
        const qt::OSErr added = qtAddMediaSample(pictureMedia_, data_, 0, size, duration, description_, 1,
                                                 similarity != 0 ? qt::mediaSampleNotSync : 0, nullptr);
        if (added != qt::noErr) return CompileAnswer(added);
        Remember(size);
        return kDone;
    }

    int32_t Progress(int32_t frame) {
        if (progress_ == nullptr || progress_->progress == nullptr) return kDone;
        const uint32_t now = host::TickCount();
        if (progressed_ && now - lastProgress_ <= kProgressTicks) return kDone;
        progressed_ = true;
        lastProgress_ = now;
        const int32_t answer = progress_->progress(frame, hostValue_);
        if (answer == 0) return kDone;
        return answer == kCompleteStopAnswer ? kCompleteStopAnswer : kStopped;
    }

    // A text track made on first need: 'text' media at the scale, the track's 'name' item replaced.
    struct TextTrack {
        qt::Track track{};
        qt::Media media{};
        qt::MediaHandler handler = nullptr;
    };
    bool MakeTextTrack(TextTrack& t, qt::TimeScale scale, const char* name) {
        if (t.handler != nullptr) return true;
        t.track = qtNewMovieTrack(movie_, 0, 0, 0);
        t.media = qtNewTrackMedia(t.track, kTextMedia, scale, nullptr, 0);
        if (qtGetMoviesError() != qt::noErr) return false;
        qtBeginMediaEdits(t.media);
        qt::UserData items = qtGetTrackUserData(t.track);
        while (qtRemoveUserData(items, kNameItem, 1) == qt::noErr) {
        }
        if (qt::Handle item = qtNewHandle(int32_t(std::strlen(name)))) {
            std::memcpy(item->bytes.data(), name, item->bytes.size());
            qtAddUserData(items, item, kNameItem);
            qtDisposeHandle(item);
        }
        t.handler = qtGetMediaHandler(t.media);
        return t.handler != nullptr;
    }
    // One text sample of one unit placed at the movie time.
    int32_t AddText(TextTrack& t, std::string text, qt::TimeValue at) {
        if (text.size() > kMostText) text.resize(kMostText);
        qt::RGBColor black;
        qt::Rect none;
        qt::TimeValue sample = -1;
        const qt::ComponentResult rc =
            qtTextMediaAddTextSample(t.handler, text.data(), uint32_t(text.size()), 0, 12, 0, &black, &black,
                                     0, &none, 0, 0, 0, 0, nullptr, 1, &sample);
        if (rc != 0) return CompileAnswer(int32_t(rc));
        const qt::OSErr placed = qtInsertMediaIntoTrack(t.track, at, sample, 1, 0x10000);
        return placed == qt::noErr ? kDone : CompileAnswer(placed);
    }

    int32_t WriteMarkers() {
        const host::HostSuitesTable* suites = parms_ != nullptr ? parms_->suites : nullptr;
        const host::MarkerFunctions* markers = suites != nullptr ? suites->markers : nullptr;
        const host::HostUtilityFuncs* utilities = suites != nullptr ? suites->utilities : nullptr;
        if (markers == nullptr || markers->first == nullptr || markers->next == nullptr ||
            markers->datum == nullptr || utilities == nullptr || utilities->settingsQuery == nullptr)
            return kDone;
        // Markers are in the host's time units: the time base of them a second (query 12), one
        // frame's duration of them a frame (query 11).
        intptr_t unitsPerFrame = 0, unitsPerSecond = 0;
        utilities->settingsQuery(host::kSettingTimeBase, &unitsPerSecond);
        utilities->settingsQuery(host::kSettingFrameDuration, &unitsPerFrame);
        const auto* handle = reinterpret_cast<const void*>(intptr_t(U32(kMarkersValue)));
        const int64_t start = int64_t(scale_) * int32_t(U32(kFirstFrame));
        const int64_t end = int64_t(scale_) * int32_t(U32(kEndFrame));
        TextTrack chapters, links;
        const auto text = [markers](intptr_t marker, int32_t kind) {
            const char* pointer = nullptr;
            if (markers->datum(marker, kind, &pointer) != 0 || pointer == nullptr) return std::string();
            return std::string(pointer);
        };
        for (intptr_t marker = markers->first(handle); marker >= 0; marker = markers->next(handle, marker)) {
            int32_t position = 0;
            if (markers->datum(marker, kMarkerPosition, &position) != 0) continue;
            const int64_t at = int64_t(host::TDB_TimePosConvert(position, int32_t(unitsPerFrame),
                                                                int32_t(unitsPerSecond), rate_)) -
                               start;
            if (at < 0 || at >= end - start) continue;
            if (const std::string chapter = text(marker, kMarkerChapter); !chapter.empty()) {
                if (!MakeTextTrack(chapters, rate_, kChapterTrackName))
                    return CompileAnswer(qtGetMoviesError());
                if (const int32_t rc = AddText(chapters, chapter, qt::TimeValue(at)); rc != kDone) return rc;
            }
            if (const std::string url = text(marker, kMarkerUrl); !url.empty()) {
                if (!MakeTextTrack(links, kLinkScale, kLinkTrackName))
                    return CompileAnswer(qtGetMoviesError());
                qtSetTrackEnabled(links.track, false);
                // The link as the text "A<url> T<target>" (the texts are arguments, never a format).
                const std::string link = "A<" + url + "> T<" + text(marker, kMarkerTarget) + ">";
                if (const int32_t rc = AddText(links, link, qt::TimeValue(at)); rc != kDone) return rc;
            }
        }
        for (TextTrack* t : {&chapters, &links})
            if (t->handler != nullptr) qtEndMediaEdits(t->media);
        if (chapters.handler != nullptr) {
            const qt::Track from = pictureTrack_.index != 0 ? pictureTrack_ : soundTrack_;
            int32_t index = 0;
            if (from.index != 0) qtAddTrackReference(from, chapters.track, kChapterReference, &index);
        }
        return kDone;
    }

    void AddMakerItems() {
        qt::UserData items = qtGetMovieUserData(movie_);
        const auto add = [items](uint32_t type, const char* text) {
            qt::Handle item = qtNewHandle(int32_t(std::strlen(text) + 1));
            if (item == nullptr) return;
            std::memcpy(item->bytes.data(), text, item->bytes.size());
            qtAddUserData(items, item, type);
            qtDisposeHandle(item);
        };
        add(kMakerItem, kMakerText);
        const intptr_t version = host::GetAGlobal(kQuickTimeGlobal);
        if (version >= 0x400)
            add(kQuickTimeItem, "Created with QuickTime 4.0 or later");
        else if (version >= 0x300)
            add(kQuickTimeItem, "Created with QuickTime 3.0 or later");
    }

    const host::HostStandardParams* parms_;
    const uint8_t* r_;
    const host::PaletteFunctions* pictures_ = nullptr;
    const host::CompileAudioFunctions* audio_ = nullptr;
    const host::ProgressFunctions* progress_ = nullptr;
    int32_t hostValue_ = 0;
    qt::FSSpec spec_;
    bool created_ = false;
    int16_t ref_ = 0;
    qt::Movie movie_ = nullptr;
    int32_t rate_ = 0, scale_ = 0;
    int32_t width_ = 0, height_ = 0;
    uint32_t type_ = 0;
    qt::Track pictureTrack_{}, soundTrack_{};
    qt::Media pictureMedia_{}, soundMedia_{};
    qt::GWorldPtr world_ = nullptr;
    qt::Handle data_ = nullptr, description_ = nullptr, soundDescription_ = nullptr;
    // The 8-bit colour table, and the host palette made for it (disposed through the host).
    qt::Handle colourTable_ = nullptr;
    uint32_t builtPalette_ = 0;
    qt::ImageSequence sequence_ = 0;
    qt::MovieExportComponent codec_ = nullptr;
    int32_t audioRate_ = 0, channels_ = 0, chunkFrames_ = 1, soundAt_ = 0;
    uint32_t soundFormat_ = 0;
    qt::SoundConverter converter_ = nullptr;
    int32_t samplesPerPacket_ = 1;
    bool sixteen_ = true;
    bool progressed_ = false;
    uint32_t lastProgress_ = 0;
    FrameSizeHistory history_;
    RateControlState control_;
};

} // namespace

int32_t CompileMovie(const host::HostStandardParams* parms, const uint8_t* record) {
    if (record == nullptr) return kUnsupported;
    return Compile(parms, record).Run();
}

} // namespace calvrin
