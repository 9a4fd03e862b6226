/*
 * Opens a video, audio, still or in-memory source by trying the decoder factories in turn, or
 * through the still decoder, and describes the result as stream entries. The media entry points
 * funnel into OpenPair, which settles the paths and lets OpenDecoders search for one decoder for
 * both files or one for each; stills go to a separate decoder object. Apart from OpenAudio, which
 * adds sound to what is already open, an open first closes the previous source and drops its media
 * record. That record outlives Close, so a closed set can open a file briefly, describe it and
 * close again.
 */
#include "dvd/preview/decoders/WinDecoders.h"

#include "dvd/files/FileSpec.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/platform/base/geometry/Rectangles.h"
#include "dvd/platform/base/system/Clock.h"
#include "dvd/platform/base/system/Locks.h"
#include "dvd/platform/streams/pixmaps/GdiPlusPixmap.h"
#include "dvd/platform/streams/pixmaps/PackedDib.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/preview/decoders/DecoderFactory.h"
#include "dvd/preview/decoders/WinImageDecoder.h"
#include "dvd/schemas/RectSchema.h"
#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/session/streams/MediaExtensions.h"
#include "dvd/tree/diagnostics/DebugOutput.h"
#include "dvd/tree/diagnostics/ErrorText.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/EngineMessages.h"
#include "outside/dshow/Graph.h"
#include "outside/dshow/MediaType.h"
#include "outside/gdi/Gdi.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The decoder records run from -47001 at index 0 downwards, one record per code.
[[noreturn]] void ThrowDecoderError(int32_t code) {
    // The table index is the distance below -47001: code -47011 gives index 10. A code above
    // -47001 would give a negative index.
    ThrowTesmarMessage(EngineMessages::kDecoderErrors[-47001 - code]);
}

// -47004 for a file no still decoder reads as a picture, naming the file.
[[noreturn]] void ThrowStillRefused(const std::string& path) {
    const TesmarMessage& record = EngineMessages::kDecoderErrors[3];
    throw KV_X(record.GetDomain(), record.GetCode(), CErrorMessageFinder().GetMessage(record) + " " + path);
}

// Process-wide word of the close lock.
int32_t gCloseLock = 0;

// Answer of a decoder's open that ends the search: TryOpen throws on it instead of letting the
// next factory try.
constexpr int32_t kMissingReferences = -2;
// Answer of a decoder that took the source only partly. OpenStream falls back on such a decoder
// when none answers 0.
constexpr int32_t kAcceptedInPart = 1;

// The engine's aspect code of a decoded video's display aspect (horizontal << 16 | vertical): 2 for
// a wide picture (16:9 and wider), 1 for a narrower one (4:3), 0 when the decoders give none.
int32_t AspectCodeFor(uint32_t aspect) {
    const uint32_t across = aspect >> 16;
    const uint32_t down = aspect & 0xFFFF;
    if (across == 0 || down == 0) return 0;
    // The limit lies between 4:3 (1.33) and 16:9 (1.78). 0x00100009 is 16 over 9 and gives 2; 3:2
    // (1.5) still counts as narrow, 14:9 (1.556) as wide.
    return double(across) / double(down) > 1.55 ? 2 : 1;
}

// The TV system of a decoded video by its picture rate: 1 (PAL) for 25 and 50 pictures a second, 2
// (NTSC) for the 24, 30 and 60 families (with their 1000/1001 rates), 0 (unknown) for any other rate;
// the importer gives an unknown one the project's standard.
int32_t TVSystemForRate(double rate) {
    // One percent either way takes 29.97 in with 30 and 23.976 with 24. The bands of 24 (up to
    // 24.24) and 25 (from 24.75) do not meet, so the order of the tests does not matter.
    const auto near = [rate](double nominal) { return std::fabs(rate - nominal) < 0.01 * nominal; };
    if (near(25.0) || near(50.0)) return 1;
    if (near(24.0) || near(30.0) || near(60.0)) return 2;
    return 0;
}

} // namespace

uint32_t StreamFileTypeForKind(MediaKind kind) {
    // Clearing bit 0x20000 lets a source with audio and video compare equal to its video-only
    // kind: 0x30005 becomes 0x10005.
    const MediaKind v = kind & 0x1FFFF;
    // True when bits 0x10000 and 0x20000 are both set and nothing above them is.
    const bool both = kind >= 0x30000 && kind <= 0x3FFFF;
    // The audio comparison clears 0x10000 instead, keeping the audio bit. Standing before the
    // range check, this line answers 3 wherever v falls.
    if (v == kMediaWindowsMediaVideo || (kind & 0x2FFFF) == kMediaWindowsMediaAudio) return 3;
    if (v < kMediaAVI || v > 0x10009) return 2;
    if (v == kMediaAVI) return 4;
    if (v == kMediaQuickTime) return 5;
    if (v == kMediaMPEG2Transport) return both ? 7 : 2;
    return both ? 6 : 2;
}

uint32_t StillClassTypeForKind(MediaKind kind) {
    // Moves the format number from the 0x40000 range to the 0x20000 range: 0x40003 becomes
    // 0x20003.
    if (kind >= kMediaStillBMP && kind <= kMediaStillPICT) return 0x20000 + (kind - 0x40000);
    return 0x20000;
}

CAVDecoders::~CAVDecoders() = default;

bool CAVDecoders::GetState(PreviewState* state) {
    // A null pointer is accepted and simply receives nothing.
    if (state != nullptr) *state = state_;
    return true;
}

CWinDecoders::CWinDecoders() {
    Register();
}

// Unregister stands outside the try block, so the set leaves the event handlers even when stopping
// or closing throws.
CWinDecoders::~CWinDecoders() {
    try {
        Stop(true);
        Close();
    } catch (...) {
        // A destructor reports nothing; the decoders are released below in any case.
    }
    Unregister();
}

void CWinDecoders::HandleEvent(int32_t /*event*/, int32_t /*argument*/) {}

// ---------------------------------------------------------------------------------------------------
// Opening

void CWinDecoders::Open(const FileSpec& picture, uint32_t flags, const FileSpec& audio, bool extra) {
    // The still must be opened before the audio: OpenStill closes the whole set, while OpenAudio
    // adds to what is open.
    auto openAsStill = [&] {
        OpenStill(picture, flags);
        if (audio.IsSet()) OpenAudio(audio);
    };
    // The still flag is tested first and wins over the media flags. With either given, only that
    // route is tried and its error reaches the caller.
    if ((flags & 0x40000) != 0) {
        openAsStill();
    } else if ((flags & 0x30000) != 0) {
        OpenMedia(picture, audio, extra, false, 0);
    } else {
        // Without a kind flag the source is tried as a still, then as media. The first error is
        // swallowed, also one from the audio file, so the caller sees only what OpenMedia throws.
        bool failed = false;
        try {
            openAsStill();
        } catch (...) {
            failed = true;
        }
        if (failed) OpenMedia(picture, audio, extra, false, 0);
    }
}

void CWinDecoders::OpenMedia(const FileSpec& video, const FileSpec& audio, bool noOwnAudio, bool frameAccess,
                             uint64_t extra) {
    // Modes 1 and 2 are also what OpenForPlayback and OpenForFrames pass, so the same files opened
    // through either entry count as the same open in OpenPair.
    OpenPair(video, audio, noOwnAudio, frameAccess ? 2 : 1, extra);
}

void CWinDecoders::OpenForPlayback(const FileSpec& video, const FileSpec& audio, bool noOwnAudio) {
    OpenPair(video, audio, noOwnAudio, 1, 0);
}

void CWinDecoders::OpenForFrames(const FileSpec& video, const FileSpec& audio, bool noOwnAudio) {
    OpenPair(video, audio, noOwnAudio, 2, 0);
}

void CWinDecoders::OpenForFramesWithValue(uint64_t value, const FileSpec& video, const FileSpec& audio,
                                          bool noOwnAudio) {
    OpenForFrames(video, audio, noOwnAudio);
    // There is no video decoder when only an audio file was given; the value is then dropped.
    if (video_) video_->SetUserValue(value);
}

void CWinDecoders::OpenForDecoding(uint32_t option, const FileSpec& video, const FileSpec& audio,
                                   bool noOwnAudio) {
    OpenPair(video, audio, noOwnAudio, 4, 0);
    // The option is set after the open because the decoders do not exist before it. With one
    // decoder serving both files, audio_ is empty and video_ alone gets it.
    if (video_) video_->SetOption(option);
    if (audio_) audio_->SetOption(option);
}

void CWinDecoders::OpenPair(const FileSpec& video, const FileSpec& audio, bool noOwnAudio, int32_t mode,
                            uint64_t extra) {
    const std::string videoPath = video.GetPathNoThrow();
    const std::string audioPath = audio.GetPathNoThrow();
    // The same files in the same mode keep their decoders and their state. Close empties the
    // stored paths, so a source closed in between is opened anew.
    if (videoPath == videoPath_ && audioPath == audioPath_ && mode == mode_) return;
    Close();
    DropMediaInfo();
    // A failed open leaves the set closed, without decoders and without the paths, so that the
    // same open again is tried again rather than taken for one already made.
    try {
        videoPath_ = videoPath;
        // When audio and video name the same file the audio path is stored empty: the video
        // decoder then plays its own sound and no second decoder is sought.
        audioPath_ = (audio != video) ? audioPath : std::string();
        if (!videoPath_.empty()) {
            bool both = false;
            OpenDecoders(videoPath_, audioPath_, mode, &both, extra);
            state_ = kPreviewStopped;
            // One decoder took both files, so its sound must stay on and no separate audio decoder
            // is needed.
            if (both) return;
        }
        // The video's own sound is switched off when a separate audio file replaces it, or when
        // the caller asked for silence and named no audio file. Naming the video file itself as
        // audio keeps the sound on.
        if (video_ && (!audioPath_.empty() || (noOwnAudio && audioPath.empty()))) video_->DisableAudio();
        if (!audioPath_.empty()) {
            OpenDecoders(std::string(), audioPath_, mode, nullptr, 0);
            // An audio file may carry a picture as well; only its sound is wanted beside the
            // video.
            if (audio_) audio_->DisableVideo();
        }
    } catch (...) {
        Close();
        throw;
    }
}

// Two paths go to OpenWithAudio, one path to Open, and no path gives -1 without a call. The extra
// value reaches the decoder only with two paths. An answer of 0 is the one OpenDecoders accepts.
int32_t CWinDecoders::TryOpen(AVDecoderAPI* decoder, const std::string& videoPath,
                              const std::string& audioPath, int32_t mode, bool* both, uint64_t extra) {
    if (both != nullptr) *both = false;
    if (decoder == nullptr) return -1;
    int32_t result = -1;
    if (!videoPath.empty() && !audioPath.empty()) {
        // The extra value travels as its two 32-bit halves in the two pointer-sized arguments.
        auto* low = reinterpret_cast<void*>(static_cast<uintptr_t>(extra & 0xFFFFFFFFU));
        auto* high = reinterpret_cast<void*>(static_cast<uintptr_t>(extra >> 32));
        result = decoder->OpenWithAudio(videoPath.c_str(), audioPath.c_str(), low, high, mode);
        if (result == 0 || result == 1) {
            if (both != nullptr) *both = true;
            return result;
        }
    } else if (!videoPath.empty() || !audioPath.empty()) {
        result = decoder->Open(videoPath.empty() ? audioPath.c_str() : videoPath.c_str(), mode);
    }
    // Thrown from inside the factory loop, this stops the search; OpenDecoders releases its
    // decoders on the way out.
    if (result == kMissingReferences) ThrowDecoderError(-47011);
    return result;
}

// Looks for one decoder that opens everything asked for; if two paths were given and none did,
// looks for a video decoder and an audio decoder separately. A single path has only the first
// pass. Factories are asked in list order and the first full success wins.
void CWinDecoders::OpenDecoders(const std::string& videoPath, const std::string& audioPath, int32_t mode,
                                bool* both, uint64_t extra) {
    mode_ = mode;
    const auto& factories = DecoderFactories();
    bool opened = false;
    try {
        for (const auto& factory : factories) {
            // Held locally until it succeeds, so an audio search leaves the open video decoder
            // alone while it tries candidates.
            std::unique_ptr<AVDecoderAPI> decoder;
            factory->CreateDecoder(decoder);
            if (TryOpen(decoder.get(), videoPath, audioPath, mode, both, extra) == 0) {
                (videoPath.empty() ? audio_ : video_) = std::move(decoder);
                opened = true;
                break;
            }
            // A decoder that opened the pair only in part (1) is not kept: no one decoder serves
            // both files, and the caller must switch the crossed streams off.
            if (both != nullptr) *both = false;
        }
        // Reached only when no decoder took the pair. `both` is false by now, which tells OpenPair
        // to switch off the crossed streams.
        if (!opened && !videoPath.empty() && !audioPath.empty()) {
            bool videoOpened = false;
            for (const auto& factory : factories) {
                factory->CreateDecoder(video_);
                if (TryOpen(video_.get(), videoPath, std::string(), mode, nullptr, 0) == 0) {
                    videoOpened = true;
                    break;
                }
                video_.reset();
            }
            if (videoOpened) {
                // The audio search starts again at the first factory, since the two files may need
                // different decoders.
                for (const auto& factory : factories) {
                    factory->CreateDecoder(audio_);
                    if (TryOpen(audio_.get(), std::string(), audioPath, mode, nullptr, 0) == 0) {
                        opened = true;
                        break;
                    }
                    audio_.reset();
                }
            }
        }
    } catch (...) {
        video_.reset();
        audio_.reset();
        throw;
    }
    if (opened) return;
    // Half a pair is not kept: a video decoder that opened is released when no decoder takes the
    // audio.
    video_.reset();
    audio_.reset();
    // The code tells which search failed: -47002 audio alone, -47003 video alone, -47001 a pair.
    // OpenPair's second call passes no video path, so its failure is reported as -47002.
    if (videoPath.empty()) ThrowDecoderError(-47002);
    if (audioPath.empty()) ThrowDecoderError(-47003);
    ThrowDecoderError(-47001);
}

// A full acceptance (0) wins at once; a partial one (1) is only remembered while later factories
// get their chance. If none accepts fully, the last decoder that answered 1 is made and opened
// again.
void CWinDecoders::OpenStream(rt_stream* stream, int32_t kind) {
    if (kind < 1 || kind > 3) ThrowDecoderError(-47005);
    Close();
    DropMediaInfo();
    dshow::MediaType type{};
    type.majorType = dshow::kMediaTypeStream;
    type.formatType = dshow::kFormatNone;
    const auto& factories = DecoderFactories();
    int64_t remembered = -1;
    for (size_t i = 0; i < factories.size(); ++i) {
        factories[i]->CreateDecoder(video_);
        if (!video_) continue;
        const int32_t result = video_->OpenStream(stream, &type, 1);
        // At the last factory nobody better can follow, so a partial acceptance is kept directly
        // instead of being closed and reopened.
        if (result == 0 || (result == kAcceptedInPart && i + 1 == factories.size())) {
            state_ = kPreviewStopped;
            return;
        }
        if (result == kAcceptedInPart) {
            // A later partial answer overwrites an earlier one: answers 1, 1, -1 leave index 1.
            remembered = static_cast<int64_t>(i);
            video_->Close();
        }
        video_.reset();
    }
    if (remembered >= 0) {
        factories[static_cast<size_t>(remembered)]->CreateDecoder(video_);
        if (video_ && video_->OpenStream(stream, &type, 1) != -1) {
            state_ = kPreviewStopped;
            return;
        }
    }
    video_.reset();
    ThrowDecoderError(-47001);
}

void CWinDecoders::OpenStill(const FileSpec& spec, uint32_t flags) {
    OpenStillSized(spec, flags, false, nullptr);
}

void CWinDecoders::OpenStillSized(const FileSpec& spec, uint32_t /*flags*/, bool thumbnail,
                                  const PixelPoint* targetSize) {
    Close();
    DropMediaInfo();
    stillPath_ = spec.GetPathNoThrow();
    // An empty path makes no decoder yet still ends in the stopped state, which lets Open go on
    // with an audio file alone.
    if (!stillPath_.empty()) {
        still_ = std::make_unique<CWinImageDecoder>();
        int32_t result = -1;
        try {
            result = still_->Open(stillPath_, thumbnail, targetSize);
        } catch (...) {
            // QuickTime's errors pass on; the decoder that failed goes first.
            still_.reset();
            throw;
        }
        if (result != 0) {
            still_.reset();
            state_ = kPreviewClosed;
            ThrowDecoderError(-47004);
        }
    }
    state_ = kPreviewStopped;
}

void CWinDecoders::OpenStillFromDIB(const void* header, const void* bits) {
    Close();
    DropMediaInfo();
    // Without a header or bits the set ends up stopped and empty, not refused.
    if (header != nullptr && bits != nullptr) {
        still_ = std::make_unique<CWinImageDecoder>();
        if (still_->OpenFromDIB(header, bits) != 0) {
            still_.reset();
            state_ = kPreviewClosed;
            ThrowDecoderError(-47004);
        }
    }
    state_ = kPreviewStopped;
}

void CWinDecoders::OpenStillFromPackedDIB(const void* packed) {
    // Returns before anything is closed, so a null pointer leaves the present source open.
    if (packed == nullptr) return;
    OpenStillFromDIB(packed, DIBBits(packed));
}

void CWinDecoders::OpenStillFromPixmap(PIPixmap* pixmap) {
    if (pixmap == nullptr) return;
    // The packed bitmap carries no colour table, so indexed pixmaps cannot be described by it.
    if (pixmap->GetDepth() <= 8) {
        Close();
        DropMediaInfo();
        ThrowDecoderError(-47004);
    }
    const int32_t width = pixmap->GetWidth();
    const int32_t height = pixmap->GetHeight();
    const auto depth = static_cast<uint16_t>(pixmap->GetDepth());
    // Bitmap rows are padded to four bytes: 5 pixels of 24 bits take 15 bytes and a stride of 16.
    const uint32_t stride = DIBStride(width, depth);
    gdi::BitmapInfoHeader header;
    header.size = 40;
    header.width = width;
    header.height = height;
    header.planes = 1;
    header.bitCount = depth;
    header.compression = 0;
    header.sizeImage = stride * static_cast<uint32_t>(height);
    header.xPelsPerMeter = 2835;
    header.yPelsPerMeter = 2835;
    // The vector starts zeroed, so row padding and rows the pixmap cannot supply stay 0.
    std::vector<uint8_t> packed(sizeof header + header.sizeImage);
    std::memcpy(packed.data(), &header, sizeof header);
    {
        // The rows are stored bottom-up, each taken by its place in the picture: a GDI+ pixmap counts
        // its rows from the top whatever their memory order, a bitmap pixmap in memory order.
        PixLock lock(pixmap);
        const bool pictureOrder = dynamic_cast<WinGDIPIPixmap*>(pixmap) != nullptr || pixmap->IsTopDown();
        const size_t rowBytes = static_cast<size_t>(width) * (depth / 8);
        // Here y counts from the top of the picture. With height 3, y = 0 is written to packed row
        // 2 and read from row 0 in picture order, or from row 2 when memory runs bottom-up.
        for (int32_t y = 0; y < height; ++y) {
            const uint8_t* row =
                pixmap->GetRowPointer(static_cast<uint16_t>(pictureOrder ? y : height - 1 - y));
            if (row != nullptr)
                std::memcpy(packed.data() + sizeof header + static_cast<size_t>(height - 1 - y) * stride, row,
                            rowBytes);
        }
    }
    // The buffer ends with this method, so the still decoder cannot rely on pointers into it
    // afterwards.
    OpenStillFromPackedDIB(packed.data());
}

void CWinDecoders::OpenAudio(const FileSpec& spec) {
    const std::string path = spec.GetPathNoThrow();
    // The file already open as video gets no second decoder. With no video open the stored path is
    // empty, so an empty audio path also returns here.
    if (path == videoPath_) return;
    audioPath_ = path;
    OpenDecoders(std::string(), audioPath_, 1, nullptr, 0);
    state_ = kPreviewStopped;
}

// Stops playback while the decoders still exist, then resets the shared state and releases them.
// The lock is one for the process, so sets close one at a time. The media record is deliberately
// untouched, because GetMediaInfo and GetDuration close right after filling it.
void CWinDecoders::Close() {
    WinSpinLock lock(&gCloseLock);
    Stop(true);
    videoPath_.clear();
    audioPath_.clear();
    stillPath_.clear();
    state_ = kPreviewClosed;
    visible_ = false;
    done_ = true;
    if (video_) video_->Close();
    video_.reset();
    if (audio_) audio_->Close();
    audio_.reset();
    still_.reset();
}

// ---------------------------------------------------------------------------------------------------
// Media information

bool CWinDecoders::GetMediaInfo(const std::string& path, MediaInfo** record) {
    // While a source is open the cached record answers for it, whatever path is passed.
    if (state_ != kPreviewClosed && info_) {
        if (record != nullptr) *record = info_.get();
        return true;
    }
    // In a closed set the record describes some earlier file and must not answer for this path.
    if (state_ == kPreviewClosed) DropMediaInfo();
    auto fresh = std::make_unique<MediaInfo>();
    if (still_) {
        if (still_->GetMediaInfo(std::string(), fresh.get())) info_ = std::move(fresh);
    } else if (IsStillFile(FileSpec(path))) {
        CWinImageDecoder temporary;
        const PixelPoint size{32, 32};
        // A still that cannot be read throws here with its path in the message; it is not tried as
        // media.
        if (temporary.Open(path, false, &size) < 0) ThrowStillRefused(path);
        if (temporary.GetMediaInfo(path, fresh.get())) info_ = std::move(fresh);
        temporary.Close();
    }
    if (!info_) {
        // A new record replaces the old one, which a failed still description may have partly
        // filled.
        fresh = std::make_unique<MediaInfo>();
        if (state_ != kPreviewClosed) {
            if (video_ && video_->GetMediaInfo(kMediaInfoSize, fresh.get()) == 0) info_ = std::move(fresh);
        } else {
            // OpenMedia drops the old record before opening, and the Close below keeps the new
            // one. The pointer handed out stays valid until the record is dropped or replaced.
            OpenMedia(FileSpec(path), FileSpec(), false, false, 0);
            if (video_ && video_->GetMediaInfo(kMediaInfoSize, fresh.get()) == 0) info_ = std::move(fresh);
            Close();
        }
    }
    if (record != nullptr) *record = info_.get();
    return info_ != nullptr;
}

// Unlike GetMediaInfo, a closed set goes straight to the media decoders, without trying the path
// as a still. An open that fails throws; 0 is for a source that opened but was not described.
double CWinDecoders::GetDuration(const FileSpec& spec) {
    if (state_ == kPreviewClosed) DropMediaInfo();
    if (still_) {
        auto fresh = std::make_unique<MediaInfo>();
        // An open still is described afresh on each call, which replaces the cached record and
        // ends pointers to the earlier one.
        if (still_->GetMediaInfo(std::string(), fresh.get())) info_ = std::move(fresh);
    }
    if (!info_) {
        auto fresh = std::make_unique<MediaInfo>();
        if (state_ != kPreviewClosed) {
            if (video_ && video_->GetMediaInfo(kMediaInfoSize, fresh.get()) == 0) info_ = std::move(fresh);
        } else {
            OpenMedia(spec, FileSpec(), false, false, 0);
            if (video_ && video_->GetMediaInfo(kMediaInfoSize, fresh.get()) == 0) info_ = std::move(fresh);
            Close();
        }
    }
    // A source no decoder can describe has no known length.
    return info_ ? info_->duration : 0.0;
}

// Adds one entry for each video, audio and still stream of the media record. False when there is
// no record; errors thrown while opening the file pass on to the caller.
bool CWinDecoders::DescribeStreams(const FileSpec* spec, Stream::StreamInfoArray& list) {
    if (spec == nullptr || !list.IsValid()) return false;
    MediaInfo* info = nullptr;
    if (!GetMediaInfo(spec->GetPathNoThrow(), &info) || info == nullptr) return false;
    const auto fileType = static_cast<Stream::eStreamFileType>(StreamFileTypeForKind(info->kind));
    auto setFrame = [](Stream::StreamInfoEditor& node, int32_t x, int32_t y, int32_t width, int32_t height) {
        RectEditor rect;
        node.GetFrameRect(rect);
        rect.SetLeft(x);
        rect.SetTop(y);
        // The right and bottom edges are position plus size, with a negative size taken as 0: x 10
        // and width -5 give right 10, never an edge left of the start.
        rect.SetRight(x + std::max(width, 0));
        rect.SetBottom(y + std::max(height, 0));
    };
    for (const VideoStreamInfo& entry : info->video) {
        Stream::StreamInfoEditor node;
        list.AddStreamInfo(static_cast<uint32_t>(entry.index), node);
        // The class types separate the three loops: 0x10000 for video, 0x30000 for audio, and the
        // 0x20000 range for stills.
        node.SetStreamClassType(static_cast<Stream::eStreamClassType>(0x10000));
        node.SetStreamFileType(fileType);
        node.SetBitRate(static_cast<uint32_t>(entry.bitRate));
        setFrame(node, 0, 0, entry.width, entry.height);
        node.SetFrameRate(entry.frameRate);
        node.SetTVSystem(static_cast<eVideoFormatType>(TVSystemForRate(entry.frameRate)));
        node.SetAspectRatio(static_cast<eAspectRatioType>(AspectCodeFor(entry.aspect)));
        // Video and audio entries carry the length of the whole source; still entries are given
        // none.
        node.SetDuration(info->duration);
    }
    for (const AudioStreamInfo& entry : info->audio) {
        Stream::StreamInfoEditor node;
        list.AddStreamInfo(static_cast<uint32_t>(entry.index), node);
        node.SetStreamClassType(static_cast<Stream::eStreamClassType>(0x30000));
        node.SetStreamFileType(fileType);
        node.SetBitRate(static_cast<uint32_t>(entry.sampleRate * entry.bitsPerSample));
        node.SetSampleRate(static_cast<uint32_t>(entry.sampleRate));
        node.SetSampleSize(static_cast<uint32_t>(entry.bitsPerSample));
        node.SetNumChannels(static_cast<uint32_t>(entry.channels));
        node.SetDuration(info->duration);
    }
    for (const StillStreamInfo& entry : info->stills) {
        Stream::StreamInfoEditor node;
        list.AddStreamInfo(static_cast<uint32_t>(entry.id), node);
        node.SetStreamClassType(static_cast<Stream::eStreamClassType>(StillClassTypeForKind(info->kind)));
        node.SetStreamFileType(fileType);
        // The name may fill its array without a closing zero, so its length is bounded by the
        // array size.
        node.SetName(std::string(entry.name, strnlen(entry.name, sizeof entry.name)));
        // Stills keep their own left and top, so layers of one picture retain their places; video
        // frames start at 0, 0.
        setFrame(node, entry.left, entry.top, entry.width, entry.height);
    }
    return true;
}
