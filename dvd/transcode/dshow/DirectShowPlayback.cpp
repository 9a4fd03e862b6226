// The graph decoder's running graph: play, pause and stop, the yes/no questions, length and
// positions by time, frame and byte, the media description with the classification of graph media
// types, and the removal of the video or audio branch.
#include "dvd/transcode/dshow/DirectShowDecoder.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "dvd/platform/base/system/Clock.h"
#include "dvd/preview/decoders/PreferredDecoders.h"
#include "dvd/transcode/dshow/DirectShowGuard.h"
#include "dvd/transcode/dshow/DirectShowUtils.h"
#include "outside/dshow/MediaSubtypes.h"

using com::HRESULT;
using dshow::Guid;
using dshow::IBaseFilter;
using dshow::IPin;
using dshow::Ref;

namespace {

// As the timeout of GetState this means no limit: the call returns only when the graph has
// finished changing state.
constexpr int32_t kInfinite = -1;

// ---- Classification rows: major type (any of up to two), subtype (kGuidNull: any other), kind.
struct KindRow {
    Guid major;
    Guid otherMajor; // a second major type of the same row, or null
    // Rows are tried from the top and the first match wins, so a row with kAny here has to stand
    // below the rows of the same major type that name a subtype. Placed above them it would hide
    // them.
    Guid subtype;
    MediaKind kind;
};

// The null GUID has two uses in the table: as otherMajor it means there is no second major type,
// as subtype it matches whatever the type holds.
constexpr Guid kAny{};

// The first character goes into the lowest byte, so "dvsd" gives 0x64737664. The array of five
// takes exactly four characters and the terminator, which is why shorter codes such as "smc " are
// written with a trailing space.
constexpr Guid FourCC(const char (&code)[5]) {
    return dshow::FourCCSubtype(uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 |
                                uint32_t(uint8_t(code[2])) << 16 | uint32_t(uint8_t(code[3])) << 24);
}

// clang-format off
constexpr KindRow kKindRows[] = {
    {dshow::kMediaTypeAudio, kAny, dshow::kSubtypePcm, kMediaPCM},
    {dshow::kMediaTypeAudio, kAny, dshow::kSubtypeDvdLpcmAudio, kMediaPCM},
    {dshow::kMediaTypeAudio, kAny, dshow::kSubtypeWave, kMediaWAVE},
    {dshow::kMediaTypeAudio, kAny, dshow::kSubtypeMpeg1AudioPayload, kMediaMPEG1Audio},
    {dshow::kMediaTypeAudio, kAny, dshow::kSubtypeMpeg1Payload, kMediaMPEG1Audio},
    {dshow::kMediaTypeAudio, kAny, dshow::kSubtypeMpeg1Packet, kMediaMPEG1Audio},
    {dshow::kMediaTypeAudio, kAny, dshow::kSubtypeDolbyAc3, kMediaAC3},
    {dshow::kMediaTypeAudio, kAny, dshow::kSubtypeMpeg2Audio, kMediaMPEG2Audio},
    {dshow::kMediaTypeAudio, kAny, dshow::FourCCSubtype(0x161), kMediaWindowsMediaAudio},
    {dshow::kMediaTypeAudio, kAny, kAny, kMediaAudio},
    {dshow::kMediaTypeMidi, kAny, kAny, kMediaAudio},
    {dshow::kMediaTypeVideo, kAny, dshow::kSubtypeQtMovie, kMediaQuickTime},
    {dshow::kMediaTypeVideo, kAny, FourCC("rpza"), kMediaQuickTime},
    {dshow::kMediaTypeVideo, kAny, FourCC("smc "), kMediaQuickTime},
    {dshow::kMediaTypeVideo, kAny, FourCC("rle "), kMediaQuickTime},
    {dshow::kMediaTypeVideo, kAny, FourCC("jpeg"), kMediaQuickTime},
    {dshow::kMediaTypeVideo, kAny, FourCC("dvsd"), kMediaDV},
    {dshow::kMediaTypeVideo, kAny, FourCC("dvhd"), kMediaDV},
    {dshow::kMediaTypeVideo, kAny, FourCC("dvsl"), kMediaDV},
    {dshow::kMediaTypeVideo, kAny, dshow::kSubtypeMpeg1Packet, kMediaMPEG1Video},
    {dshow::kMediaTypeVideo, kAny, dshow::kSubtypeMpeg1Payload, kMediaMPEG1Video},
    {dshow::kMediaTypeVideo, kAny, dshow::kSubtypeMpeg2Video, kMediaMPEG2Video},
    {dshow::kMediaTypeVideo, kAny, dshow::kSubtypeMpeg2Program, kMediaMPEG2Program},
    {dshow::kMediaTypeVideo, kAny, dshow::kSubtypeMpeg2Transport, kMediaMPEG2Transport},
    {dshow::kMediaTypeVideo, kAny, FourCC("WMV1"), kMediaWindowsMediaVideo},
    {dshow::kMediaTypeVideo, kAny, FourCC("WMV2"), kMediaWindowsMediaVideo},
    {dshow::kMediaTypeVideo, kAny, FourCC("MSS1"), kMediaWindowsMediaVideo},
    {dshow::kMediaTypeVideo, kAny, kAny, kMediaVideo},
    {dshow::kMediaTypeStream, kAny, dshow::kSubtypeAvi, kMediaAVI},
    {dshow::kMediaTypeStream, kAny, dshow::kSubtypeWave, kMediaWAVE},
    {dshow::kMediaTypeStream, kAny, dshow::kSubtypeMpeg1Video, kMediaMPEG1Video},
    {dshow::kMediaTypeStream, kAny, dshow::kSubtypeMpeg1System, kMediaMPEG1System},
    {dshow::kMediaTypeStream, kAny, dshow::kMediaTypeMpeg1SystemStream, kMediaMPEG1System},
    {dshow::kMediaTypeStream, kAny, dshow::kSubtypeMpeg1VideoCD, kMediaVideoCD},
    {dshow::kMediaTypeStream, kAny, dshow::kSubtypeMpeg2Program, kMediaMPEG2Program},
    {dshow::kMediaTypeStream, kAny, dshow::kSubtypeMpeg2Transport, kMediaMPEG2Transport},
    {dshow::kMediaTypeStream, kAny, dshow::kSubtypeMpeg1Audio, kMediaMPEG1Audio},
    {dshow::kMediaTypeStream, kAny, kAny, kMediaUnknown},
    {dshow::kMediaTypeMpeg2Pes, dshow::kMediaTypeMpeg2Pack, dshow::kSubtypeDolbyAc3, kMediaAC3},
    {dshow::kMediaTypeMpeg2Pes, dshow::kMediaTypeMpeg2Pack, dshow::kSubtypeMpeg2Audio, kMediaMPEG2Audio},
    {dshow::kMediaTypeMpeg2Pes, dshow::kMediaTypeMpeg2Pack, dshow::kSubtypeDvdLpcmAudio, kMediaPCM},
    {dshow::kMediaTypeMpeg2Pes, dshow::kMediaTypeMpeg2Pack, dshow::kSubtypeMpeg2Video, kMediaMPEG2Video},
    {dshow::kMediaTypeMpeg2Pes, dshow::kMediaTypeMpeg2Pack, dshow::kSubtypeMpeg2Program, kMediaMPEG2Program},
    {dshow::kMediaTypeMpeg2Pes, dshow::kMediaTypeMpeg2Pack, dshow::kSubtypeMpeg2Transport, kMediaMPEG2Transport},
    {dshow::kMediaTypeMpeg2Pes, dshow::kMediaTypeMpeg2Pack, kAny, kMediaUnknown},
    {dshow::kMediaTypeInterleaved, kAny, kAny, kMediaDV},
};
// clang-format on

uint32_t Word(const uint8_t* at) {
    // Puts the value together byte by byte, lowest first, so the address needs no alignment. The
    // caller must have checked that four bytes are there.
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

// The video entry of a plain video block or of the second video block (with its aspect).
bool VideoEntry(const dshow::MediaType& type, bool second, MediaKind kind, VideoStreamInfo& entry) {
    // The size is checked before anything is written, so a missing or short format block answers
    // false and leaves the entry as it was.
    const size_t need = second ? sizeof(dshow::VideoInfoHeader2) : sizeof(dshow::VideoInfoHeader);
    if (!type.format || type.formatSize < need) return false;
    entry = VideoStreamInfo{};
    entry.kind = kind;
    int64_t timePerFrame = 0;
    uint32_t bitRate = 0;
    gdi::BitmapInfoHeader header;
    if (second) {
        dshow::VideoInfoHeader2 info;
        // The block is copied into a local structure instead of being read through a cast pointer,
        // as a plain byte pointer promises no alignment for the 64-bit frame time.
        std::memcpy(&info, type.format, sizeof info);
        timePerFrame = info.averageTimePerFrame;
        bitRate = info.bitRate;
        header = info.header;
        // Each side keeps its low 16 bits, horizontal on top: 16:9 becomes 0x00100009. A result of
        // 0 is what DescribePin takes as no aspect given.
        entry.aspect = (info.pictureAspectRatioX & 0xFFFF) << 16 | (info.pictureAspectRatioY & 0xFFFF);
    } else {
        dshow::VideoInfoHeader info;
        std::memcpy(&info, type.format, sizeof info);
        timePerFrame = info.averageTimePerFrame;
        bitRate = info.bitRate;
        header = info.header;
    }
    entry.width = header.width;
    entry.height = header.height;
    // Frame times come in units of 100 ns: 400000 gives 0.04 seconds here and a rate of 25 below.
    // A time of 0 means unknown and gives a rate of 0 instead of a division by zero.
    entry.frameDuration = double(timePerFrame) * 1e-7;
    entry.bitRate = int32_t(bitRate);
    entry.frameRate = timePerFrame != 0 ? 1e7 / double(timePerFrame) : 0.0;
    return true;
}

// The record's kind after a stream of kind k: unknown takes it, MPEG-1 video gives way to MPEG-2.
void UpdateKind(MediaInfo& info, MediaKind k) {
    // Any other kind already set stays, so the order of the streams matters: AC-3 followed by
    // MPEG-2 video remains AC-3, while MPEG-1 video followed by an MPEG-2 program becomes the
    // latter.
    if (info.kind == kMediaUnknown ||
        (info.kind == kMediaMPEG1Video &&
         (k == kMediaMPEG2Video || k == kMediaMPEG2Program || k == kMediaMPEG2Transport)))
        info.kind = k;
}

// Stream numbers start at 1 and run through video and audio together: with one video and two audio
// entries the next is 4. It has to be asked before the new entry is pushed, or the number would be
// one too high.
int32_t NextIndex(const MediaInfo& info) {
    return int32_t(info.video.size() + info.audio.size() + 1);
}

// Declared ahead because DescribePin and DescribeDownstream call each other, one level deeper for
// each filter passed.
bool DescribePin(IPin* pin, MediaInfo& info, int depth);

// Follows the pin's connection to the filter downstream and describes its outputs.
bool DescribeDownstream(IPin* pin, MediaInfo& info, int depth) {
    Ref<IPin> peer;
    if (pin->ConnectedTo(peer.Out()) != com::kSOk || !peer) return false;
    dshow::PinInfo pinInfo;
    if (com::Failed(peer->QueryPinInfo(&pinInfo))) return false;
    Ref<IBaseFilter> owner;
    // QueryPinInfo hands out the filter with a reference already counted. Attach takes that one
    // over, so it is released on every way out.
    owner.Attach(pinInfo.filter);
    std::vector<Ref<IPin>> pins;
    if (com::Failed(dshow::ListPins(owner.Get(), pins))) return false;
    bool any = false;
    // The loop does not stop at the first success: a splitter's video and audio outputs must both
    // end up in the record.
    for (Ref<IPin>& next : pins) {
        dshow::PinDirection direction = dshow::kPinInput;
        if (com::Succeeded(next->QueryDirection(&direction)) && direction == dshow::kPinOutput &&
            DescribePin(next.Get(), info, depth + 1))
            any = true;
    }
    return any;
}

// The display aspect (horizontal << 16 | vertical) of the second video block the pin offers for the
// subtype, when its connection took the plain block that has none; 0 when it offers none.
uint32_t OfferedAspect(IPin* pin, const dshow::Guid& subtype) {
    // The offered types are walked until one yields an aspect other than 0. A matching block whose
    // aspect is 0 does not end the search.
    Ref<dshow::IEnumMediaTypes> types;
    if (com::Failed(pin->EnumMediaTypes(types.Out())) || !types) return 0;
    uint32_t aspect = 0;
    dshow::MediaType* next = nullptr;
    while (aspect == 0 && types->Next(1, &next, nullptr) == com::kSOk && next) {
        VideoStreamInfo offered;
        if (next->formatType == dshow::kFormatVideoInfo2 && next->subtype == subtype &&
            VideoEntry(*next, true, kMediaUnknown, offered))
            aspect = offered.aspect;
        // Each type that Next hands out belongs to the caller together with its format block, so
        // it is freed in every round, matching or not. The aspect has been copied out by then.
        dshow::DeleteMediaType(next);
        next = nullptr;
    }
    return aspect;
}

// Graphs are short chains; the depth bound keeps a looped graph from running away.
constexpr int kMaxDescribeDepth = 16;

// Adds the pin's stream to the record, or, when its type yields no stream entry, the streams found
// behind the next filter. The answer is true when at least one entry was added; the record's kind
// may change even when it is false.
bool DescribePin(IPin* pin, MediaInfo& info, int depth) {
    // DescribeSource starts at depth 0, so levels 0 to 16 are looked at and a call at 17 turns
    // back.
    if (depth > kMaxDescribeDepth) return false;
    dshow::MediaType type;
    // A pin that is not connected has no connection type. The first type it offers then stands in
    // for it.
    bool haveType = com::Succeeded(pin->ConnectionMediaType(&type));
    if (!haveType) {
        Ref<dshow::IEnumMediaTypes> types;
        dshow::MediaType* first = nullptr;
        if (com::Succeeded(pin->EnumMediaTypes(types.Out())) && types &&
            types->Next(1, &first, nullptr) == com::kSOk && first) {
            // Copied so that one FreeMediaType below serves both cases, whether the type came from
            // the connection or from the enumerator.
            dshow::CopyMediaType(type, *first);
            dshow::DeleteMediaType(first);
            haveType = true;
        }
    }
    if (!haveType) return false;
    VideoStreamInfo video;
    AudioStreamInfo audio;
    bool videoMade = false;
    bool audioMade = false;
    // The specific kind is wanted here, hence generic is false. The type may be freed only after
    // this call, which reads the format block; the entries keep plain values from it.
    const MediaKind k = ClassifyMediaType(type, &video, &audio, false, &videoMade, &audioMade);
    if (videoMade && video.aspect == 0) video.aspect = OfferedAspect(pin, type.subtype);
    dshow::FreeMediaType(type);
    // Done before the streams are looked at, so that a container's kind, such as an MPEG-2 program
    // stream, is recorded ahead of the kinds of the streams behind it.
    UpdateKind(info, k);
    if (videoMade) {
        video.index = NextIndex(info);
        info.video.push_back(video);
        return true;
    }
    if (audioMade) {
        audio.index = NextIndex(info);
        info.audio.push_back(audio);
        return true;
    }
    // Without an entry the pin most likely carries a container or a format not described here, so
    // the search goes on behind the connected filter.
    return DescribeDownstream(pin, info, depth);
}

} // namespace

// Finds the kind in kKindRows and, when the format block can be read, fills the matching stream
// entry. Each output pointer may be null. The kind is answered even when no entry is made, so
// callers have to look at the two flags before using an entry.
MediaKind ClassifyMediaType(const dshow::MediaType& type, VideoStreamInfo* video, AudioStreamInfo* audio,
                            bool generic, bool* videoMade, bool* audioMade) {
    // Cleared first, because several returns below leave without an entry.
    if (videoMade) *videoMade = false;
    if (audioMade) *audioMade = false;
    MediaKind kind = kMediaUnknown;
    for (const KindRow& row : kKindRows) {
        // The second major type is compared only when the row has one. Otherwise a type whose
        // major is the null GUID would match rows that merely leave that field empty.
        const bool majorMatches =
            type.majorType == row.major || (row.otherMajor != kAny && type.majorType == row.otherMajor);
        if (majorMatches && (row.subtype == kAny || type.subtype == row.subtype)) {
            kind = row.kind;
            break;
        }
    }
    // Replaces the specific kind by the plain one for the audio and video major types: a "dvsd"
    // video becomes kMediaVideo, not kMediaDV. Other major types keep the kind from the table.
    if (generic) {
        if (type.majorType == dshow::kMediaTypeAudio) kind = kMediaAudio;
        if (type.majorType == dshow::kMediaTypeVideo) kind = kMediaVideo;
    }
    if (!type.format) return kind;
    if (type.formatType == dshow::kFormatWaveFormatEx) {
        dshow::WaveFormat wave;
        if (audio && dshow::UnpackWaveFormat(type.format, type.formatSize, wave)) {
            *audio = AudioStreamInfo{};
            audio->kind = kind;
            audio->channels = wave.channels;
            audio->sampleRate = int32_t(wave.samplesPerSecond);
            audio->bitsPerSample = wave.bitsPerSample;
            // The wave format counts bytes and the entry bits: 176400 bytes per second, 16-bit
            // stereo at 44.1 kHz, become 1411200.
            audio->bitRate = int32_t(wave.averageBytesPerSecond * 8);
            if (audioMade) *audioMade = true;
        }
        return kind;
    }
    // Selects the layout VideoEntry reads, with the bitmap header at offset 48 or at 72. The
    // MPEG-2 test needs 52 bytes to read the four at 48; a shorter block counts as the second
    // layout and is then turned down by VideoEntry's size check.
    bool second = false;
    // An MPEG-1 video block begins with the plain video block and has its sequence header after
    // it, so the plain layout fits both.
    if (type.formatType == dshow::kFormatVideoInfo || type.formatType == dshow::kFormatMpegVideo) {
        second = false;
    } else if (type.formatType == dshow::kFormatMpeg2Video) {
        // Laid out as the plain block when a bitmap header's size sits where that block has it.
        second = !(type.formatSize >= 52 && Word(type.format + 48) == 40);
    } else if (type.formatType == dshow::kFormatVideoInfo2) {
        second = true;
    } else {
        return kind;
    }
    // The flag comes last in the condition: it is set only after the entry was filled, and a
    // caller that passes no flag still gets the entry.
    if (video && VideoEntry(type, second, kind, *video) && videoMade) *videoMade = true;
    return kind;
}

// ---- Play, pause, stop.

int32_t DirectShowDecoder::Play(bool keepHidden) {
    return dsguard::Guarded([&] { return RunGraph(keepHidden); });
}

// Failures of Run are raised as COM errors, so this must be called from inside Guarded, as Play
// does.
int32_t DirectShowDecoder::RunGraph(bool keepHidden) {
    Ref<dshow::IMediaControl> control;
    if (com::Failed(dshow::QueryRef(graph_.Get(), dshow::kIidIMediaControl, control))) return -1;
    Ref<dshow::IVideoWindow> window;
    const bool haveWindow = com::Succeeded(dshow::QueryRef(graph_.Get(), dshow::kIidIVideoWindow, window));
    if (keepHidden && haveWindow) {
        int32_t visible = 0;
        if (com::Succeeded(window->get_Visible(&visible)) && visible != 0) window->put_Visible(0);
        // Hiding alone is not enough: with AutoShow on, the video window shows itself again as
        // soon as the graph runs. Both are therefore turned off before Run.
        int32_t autoShow = 0;
        if (com::Succeeded(window->get_AutoShow(&autoShow)) && autoShow != 0) window->put_AutoShow(0);
    }
    dsguard::Check(control->Run());
    if (!keepHidden && haveWindow) window->put_Visible(dshow::kOaTrue);
    return 0;
}

int32_t DirectShowDecoder::Pause() {
    return dsguard::Guarded([&]() -> int32_t {
        Ref<dshow::IMediaControl> control;
        if (com::Failed(dshow::QueryRef(graph_.Get(), dshow::kIidIMediaControl, control))) return -1;
        // S_FALSE means the pause was accepted but is still under way. Waiting for the state makes
        // sure that the graph is really paused when 0 is answered.
        if (dsguard::Check(control->Pause()) == com::kSFalse) {
            dshow::FilterState state;
            dsguard::Check(control->GetState(kInfinite, &state));
        }
        return 0;
    });
}

int32_t DirectShowDecoder::Stop(bool rewind) {
    return dsguard::Guarded([&] { return StopGraph(rewind); });
}

// Answers -1 only when the graph has no media control. After that the answer is 0, also when the
// wait below runs out or the rewind does not arrive, so a caller that depends on the stopped state
// has to ask for it.
int32_t DirectShowDecoder::StopGraph(bool rewind) {
    Ref<dshow::IMediaControl> control;
    if (com::Failed(dshow::QueryRef(graph_.Get(), dshow::kIidIMediaControl, control))) return -1;
    dshow::FilterState state = dshow::kStateStopped;
    // A state that cannot be read is handled like a running graph. A graph already stopped gets no
    // second Stop and no waiting.
    if (com::Failed(control->GetState(1, &state)) || state != dshow::kStateStopped) {
        control->Stop();
        // The stop may still be under way: about a second at most.
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (com::Succeeded(control->GetState(1, &state)) && state == dshow::kStateStopped) break;
            SleepMs(10);
        }
    }
    // Comes after the stop because SeekSeconds never counts a running graph as arrived.
    if (rewind) SeekSeconds(0.0);
    return 0;
}

int32_t DirectShowDecoder::FastForward(int32_t) {
    return -1;
}

int32_t DirectShowDecoder::Reverse(int32_t) {
    return -1;
}

// ---- Questions.

int32_t DirectShowDecoder::IsDone() {
    return dsguard::Guarded([&]() -> int32_t {
        if (!graph_) return 0;
        // Zero means done, and a decoder without a graph is done as well. Once seen, the end is
        // remembered, since its event is gone from the queue; a successful SeekSeconds clears it
        // again.
        if (done_) return 0;
        Ref<dshow::IMediaEvent> events;
        if (com::Succeeded(dshow::QueryRef(graph_.Get(), dshow::kIidIMediaEvent, events))) {
            int32_t code = 0;
            intptr_t first = 0;
            intptr_t second = 0;
            // Takes at most one event per call and does not wait. An end queued behind two other
            // events is therefore noticed on the third call, which suits a caller that polls.
            if (events->GetEvent(&code, &first, &second, 0) == com::kSOk) {
                events->FreeEventParams(code, first, second);
                if (code == dshow::kEcComplete || code == dshow::kEcStreamErrorStopped) done_ = true;
            }
        }
        return done_ ? 0 : -1;
    });
}

namespace {

int32_t InState(dshow::IGraphBuilder* graph, dshow::FilterState wanted) {
    return dsguard::Guarded([&]() -> int32_t {
        Ref<dshow::IMediaControl> control;
        if (com::Failed(dshow::QueryRef(graph, dshow::kIidIMediaControl, control))) return -1;
        dshow::FilterState state = dshow::kStateStopped;
        // Waits up to five seconds for a change of state to finish, so a question asked right
        // after Play or Pause gets the settled state. A failed call is answered with its own error
        // code, neither 0 nor -1 as a rule.
        dsguard::Check(control->GetState(5000, &state));
        return state == wanted ? 0 : -1;
    });
}

bool Answers(dshow::IGraphBuilder* graph, const com::GUID& iid) {
    // The reference gained by the query is held only for the test and goes with this local.
    Ref<com::IUnknown> found;
    return graph && com::Succeeded(graph->QueryInterface(iid, found.OutVoid()));
}

// Whether the graph is stopped (asked without waiting).
bool IsStopped(dshow::IGraphBuilder* graph) {
    Ref<dshow::IMediaControl> control;
    // Starts as running so that a graph without media control, or one whose state cannot be read,
    // never passes for stopped.
    dshow::FilterState state = dshow::kStateRunning;
    return com::Succeeded(dshow::QueryRef(graph, dshow::kIidIMediaControl, control)) &&
           com::Succeeded(control->GetState(0, &state)) && state == dshow::kStateStopped;
}

// Switches the graph's seeking to a time format and back to media time when it goes.
class TimeFormatScope {
public:
    TimeFormatScope(dshow::IMediaSeeking* seeking, const Guid& format) : seeking_(seeking) {
        // Kept instead of raised, because callers differ: SeekFrame and GetFramePosition put up
        // with a refused format, SeekByte and GetBytePosition raise it.
        result_ = seeking_->SetTimeFormat(format);
    }
    // The format belongs to the graph's seeking and outlives the call that set it. Without the way
    // back, later positions would be read as frames or bytes.
    ~TimeFormatScope() { seeking_->SetTimeFormat(dshow::kTimeFormatMediaTime); }
    TimeFormatScope(const TimeFormatScope&) = delete;
    TimeFormatScope& operator=(const TimeFormatScope&) = delete;
    HRESULT Result() const { return result_; }

private:
    // Not counted: the caller's reference must live longer than this object. Callers declare it
    // after their Ref, so it is destroyed first.
    dshow::IMediaSeeking* seeking_;
    HRESULT result_;
};

} // namespace

int32_t DirectShowDecoder::IsPlaying() {
    return InState(graph_.Get(), dshow::kStateRunning);
}

int32_t DirectShowDecoder::IsPaused() {
    return InState(graph_.Get(), dshow::kStatePaused);
}

int32_t DirectShowDecoder::HasVideo() {
    // A timeline answers from its group's state without asking the graph. Zero means yes here and
    // in HasAudio, so callers compare with 0.
    if (isTimeline_) return videoGroup_.present ? 0 : -1;
    return Answers(graph_.Get(), dshow::kIidIBasicVideo) ? 0 : -1;
}

int32_t DirectShowDecoder::HasAudio() {
    if (isTimeline_) return audioGroup_.present ? 0 : -1;
    return Answers(graph_.Get(), dshow::kIidIBasicAudio) ? 0 : -1;
}

int32_t DirectShowDecoder::GetVideoSize(int32_t* width, int32_t* height) {
    if (!width || !height) return -1;
    *width = 0;
    *height = 0;
    return dsguard::Guarded([&]() -> int32_t {
        // A size once known is answered from the fields, which ComputeLength and DescribeGroup
        // fill too. A timeline has no other source than these fields and fails while either is 0.
        if (videoWidth_ != 0 && videoHeight_ != 0) {
            *width = videoWidth_;
            *height = videoHeight_;
            return 0;
        }
        if (isTimeline_) return -1;
        Ref<dshow::IBasicVideo> video;
        if (com::Failed(dshow::QueryRef(graph_.Get(), dshow::kIidIBasicVideo, video))) return -1;
        dsguard::Check(video->GetVideoSize(&videoWidth_, &videoHeight_));
        *width = videoWidth_;
        *height = videoHeight_;
        return 0;
    });
}

// ---- Length and positions.

int32_t DirectShowDecoder::ComputeLength() {
    // A timeline without a readable duration counts as one second, and without a frame rate as 30
    // frames per second. The frame count drops a part frame: 10.03 seconds at 25 per second are
    // 250.75, so 250.
    if (isTimeline_) {
        if (!timeline_ || com::Failed(timeline_->GetDuration2(&duration_))) duration_ = 1.0;
        frameDuration_ = timelineFrameRate_ > 0 ? 1.0 / timelineFrameRate_ : 1.0 / 30.0;
        frameCount_ = int64_t(duration_ / frameDuration_);
        lengthKnown_ = true;
        return 0;
    }
    Ref<dshow::IMediaPosition> position;
    if (com::Failed(dshow::QueryRef(graph_.Get(), dshow::kIidIMediaPosition, position))) return -1;
    int32_t canSeek = 0;
    const HRESULT asked = position->CanSeekForward(&canSeek);
    // A failed question is treated like a yes, and the seek to 0 then decides. This also means
    // that computing the length moves a seekable graph back to its start.
    if (com::Failed(asked) || canSeek != 0) {
        if (com::Failed(position->put_CurrentPosition(0.0))) {
            duration_ = 1.0;
        } else if (com::Succeeded(position->get_Duration(&duration_))) {
            position->put_StopTime(duration_);
        }
    } else if (com::Failed(position->get_Duration(&duration_))) {
        duration_ = 1.0;
    }
    // Cleared first so that a graph without video, or one that does not tell its frame time,
    // reaches the fallback below and not a value left from before.
    frameDuration_ = 0.0;
    Ref<dshow::IBasicVideo> video;
    if (com::Succeeded(dshow::QueryRef(graph_.Get(), dshow::kIidIBasicVideo, video))) {
        video->get_AvgTimePerFrame(&frameDuration_);
        video->GetVideoSize(&videoWidth_, &videoHeight_);
    }
    // Frames are counted only on a stopped graph. The stop position, set to the duration above
    // when the graph can seek, is read in frames and taken as the count.
    if (IsStopped(graph_.Get())) {
        frameCount_ = 0;
        Ref<dshow::IMediaSeeking> seeking;
        if (com::Succeeded(dshow::QueryRef(graph_.Get(), dshow::kIidIMediaSeeking, seeking))) {
            TimeFormatScope frames(seeking.Get(), dshow::kTimeFormatFrame);
            int64_t stop = 0;
            if (com::Succeeded(frames.Result()) && com::Succeeded(seeking->GetStopPosition(&stop)))
                frameCount_ = stop;
        }
    }
    // Ten seconds with 250 frames give 0.04; without a count 30 frames per second are assumed.
    // This has to precede the next step, which divides by the frame time.
    if (frameDuration_ == 0.0)
        frameDuration_ = frameCount_ != 0 ? duration_ / double(frameCount_) : 1.0 / 30.0;
    if (frameCount_ == 0) frameCount_ = int64_t(duration_ / frameDuration_);
    // Set only on success, so after a failure the next GetLength computes again.
    lengthKnown_ = true;
    return 0;
}

int32_t DirectShowDecoder::GetLength(int64_t* frameCount, double* seconds) {
    return dsguard::Guarded([&]() -> int32_t {
        // The first call may rewind the graph, as ComputeLength does; later ones only read the
        // fields. Either pointer may be null, and a failure hands out zeros.
        const int32_t result = lengthKnown_ ? 0 : ComputeLength();
        if (frameCount) *frameCount = result == 0 ? frameCount_ : 0;
        if (seconds) *seconds = result == 0 ? duration_ : 0.0;
        return result;
    });
}

int32_t DirectShowDecoder::Seek(double seconds) {
    return dsguard::Guarded([&] { return SeekSeconds(seconds); });
}

int32_t DirectShowDecoder::SeekSeconds(double seconds) {
    Ref<dshow::IMediaControl> control;
    Ref<dshow::IMediaPosition> position;
    if (com::Failed(dshow::QueryRef(graph_.Get(), dshow::kIidIMediaControl, control)) ||
        com::Failed(dshow::QueryRef(graph_.Get(), dshow::kIidIMediaPosition, position)))
        return -1;
    for (int attempt = 0; attempt < 3; ++attempt) {
        // A graph that does not implement positions will not do so on another try, so this ends at
        // once with -1. Other failures are left to the check of the position reached.
        if (position->put_CurrentPosition(seconds) == com::kENotImpl) break;
        dshow::FilterState state = dshow::kStateRunning;
        const HRESULT asked = control->GetState(kInfinite, &state);
        // Stays at -1 when the position cannot be read, which keeps it at least a second away from
        // any target of 0 or more.
        double reached = -1.0;
        position->get_CurrentPosition(&reached);
        const double away = reached > seconds ? reached - seconds : seconds - reached;
        // A running graph never counts as arrived, although it has moved.
        if (com::Succeeded(asked) && state != dshow::kStateRunning && away < frameDuration_) {
            done_ = false;
            return 0;
        }
    }
    return -1;
}

// Needs a stopped graph. A graph without seeking, or one that refuses the frame format, is
// answered with 0 and stays where it is, so 0 alone does not show that the position moved.
int32_t DirectShowDecoder::SeekFrame(int64_t frame) {
    return dsguard::Guarded([&]() -> int32_t {
        if (!IsStopped(graph_.Get())) return -1;
        Ref<dshow::IMediaSeeking> seeking;
        if (com::Failed(dshow::QueryRef(graph_.Get(), dshow::kIidIMediaSeeking, seeking))) return 0;
        TimeFormatScope frames(seeking.Get(), dshow::kTimeFormatFrame);
        if (com::Succeeded(frames.Result())) {
            // SetPositions takes both ends, so the present stop is read in the same format and
            // handed back unchanged.
            int64_t stop = 0;
            seeking->GetStopPosition(&stop);
            seeking->SetPositions(&frame, dshow::kSeekingAbsolutePositioning, &stop,
                                  dshow::kSeekingAbsolutePositioning);
        }
        return 0;
    });
}

// Stricter than SeekFrame: missing seeking, a refused byte format and a failed move are each
// raised and answered as the failed result.
int32_t DirectShowDecoder::SeekByte(int64_t offset) {
    return dsguard::Guarded([&]() -> int32_t {
        if (!IsStopped(graph_.Get())) return -1;
        Ref<dshow::IMediaSeeking> seeking;
        dsguard::Check(dshow::QueryRef(graph_.Get(), dshow::kIidIMediaSeeking, seeking));
        TimeFormatScope bytes(seeking.Get(), dshow::kTimeFormatByte);
        dsguard::Check(bytes.Result());
        int64_t stop = 0;
        dsguard::Check(seeking->GetStopPosition(&stop));
        dsguard::Check(seeking->SetPositions(&offset, dshow::kSeekingAbsolutePositioning, &stop,
                                             dshow::kSeekingAbsolutePositioning));
        return 0;
    });
}

int32_t DirectShowDecoder::GetPosition(double* seconds) {
    if (seconds) *seconds = 0.0;
    return dsguard::Guarded([&]() -> int32_t {
        Ref<dshow::IMediaPosition> position;
        if (!seconds || com::Failed(dshow::QueryRef(graph_.Get(), dshow::kIidIMediaPosition, position)))
            return -1;
        position->get_CurrentPosition(seconds);
        return 0;
    });
}

int32_t DirectShowDecoder::GetFramePosition(int64_t* frame) {
    if (frame) *frame = 0;
    return dsguard::Guarded([&]() -> int32_t {
        // A graph that cannot count in frames still gives 0 as result, with the frame left at the
        // 0 set above.
        if (!frame || !IsStopped(graph_.Get())) return -1;
        Ref<dshow::IMediaSeeking> seeking;
        if (com::Failed(dshow::QueryRef(graph_.Get(), dshow::kIidIMediaSeeking, seeking))) return 0;
        TimeFormatScope frames(seeking.Get(), dshow::kTimeFormatFrame);
        if (com::Succeeded(frames.Result())) seeking->GetCurrentPosition(frame);
        return 0;
    });
}

int32_t DirectShowDecoder::GetBytePosition(int64_t* offset) {
    // Offset 0 is a real position, so -1 marks one that could not be read.
    if (offset) *offset = -1;
    return dsguard::Guarded([&]() -> int32_t {
        if (!offset || !IsStopped(graph_.Get())) return -1;
        Ref<dshow::IMediaSeeking> seeking;
        dsguard::Check(dshow::QueryRef(graph_.Get(), dshow::kIidIMediaSeeking, seeking));
        TimeFormatScope bytes(seeking.Get(), dshow::kTimeFormatByte);
        dsguard::Check(bytes.Result());
        dsguard::Check(seeking->GetCurrentPosition(offset));
        return 0;
    });
}

// ---- Media description.

int32_t DirectShowDecoder::GetMediaInfo(int32_t size, MediaInfo* info) {
    // The caller states the size of its record, and one of another size is turned down before
    // anything is written. The record should come with empty stream lists: entries are appended to
    // them and not cleared here.
    if (size != kMediaInfoSize || !info) return -1;
    return dsguard::Guarded([&]() -> int32_t {
        if (isTimeline_) {
            info->kind = kMediaUnknown;
            // Video goes first, so when both groups are recognised the record keeps the video
            // kind; UpdateKind does not let audio replace it.
            if (videoGroup_.present) DescribeGroup(videoGroup_, *info);
            if (audioGroup_.present) DescribeGroup(audioGroup_, *info);
            if (info->kind == kMediaUnknown) return -1;
        } else if (!DescribeSource(graph_.Get(), *info)) {
            return -1;
        }
        int64_t frames = 0;
        double seconds = 0.0;
        // A length that cannot be found does not spoil the description: the two fields then keep
        // what the caller had in them.
        if (GetLength(&frames, &seconds) == 0) {
            info->frameCount = frames;
            info->duration = seconds;
        }
        return 0;
    });
}

// Starts at the output pins of the graph's file source and lets DescribePin follow each one
// downstream. False means no graph, no file source or no recognised kind.
bool DirectShowDecoder::DescribeSource(dshow::IGraphBuilder* graph, MediaInfo& info) {
    Ref<IBaseFilter> source;
    if (!graph || !DirectShowUtils::FindFileSource(graph, source)) return false;
    info.kind = kMediaUnknown;
    std::vector<Ref<IPin>> pins;
    dsguard::Check(dshow::ListPins(source.Get(), pins));
    for (Ref<IPin>& pin : pins) {
        dshow::PinDirection direction = dshow::kPinInput;
        if (com::Succeeded(pin->QueryDirection(&direction)) && direction == dshow::kPinOutput)
            DescribePin(pin.Get(), info, 0);
    }
    // Added as a flag on top of the kind found, so this must come after all pins have been
    // described.
    if (!info.audio.empty() && !info.video.empty()) info.kind |= kMediaAudioAndVideo;
    return info.kind != kMediaUnknown;
}

void DirectShowDecoder::DescribeGroup(const TimelineGroupState& group, MediaInfo& info) {
    VideoStreamInfo video;
    AudioStreamInfo audio;
    bool videoMade = false;
    bool audioMade = false;
    UpdateKind(info, ClassifyMediaType(group.type, &video, &audio, true, &videoMade, &audioMade));
    if (videoMade) {
        // A block without a frame time takes the decoder's own frame time and the group's rate.
        if (video.frameDuration == 0.0) {
            video.frameDuration = frameDuration_;
            video.frameRate = group.rate;
        }
        video.index = NextIndex(info);
        info.video.push_back(video);
        // The fields only grow, so they end up with the largest width and height described.
        // GetVideoSize answers from them for a timeline.
        if (video.width > videoWidth_) videoWidth_ = video.width;
        if (video.height > videoHeight_) videoHeight_ = video.height;
    } else if (audioMade) {
        audio.index = NextIndex(info);
        info.audio.push_back(audio);
    }
}

// ---- Branches.

int32_t DirectShowDecoder::DisableVideo() {
    return dsguard::Guarded([&]() -> int32_t {
        if (HasVideo() == 0) RemoveVideoBranch();
        return 0;
    });
}

// Takes the video renderer and the filters feeding it out of the graph. If there is an audio
// renderer, the source is then connected anew to a null renderer, so that audio can be read
// without being played. Errors are raised, so the caller must be inside Guarded.
void DirectShowDecoder::RemoveVideoBranch() {
    dshow::IGraphBuilder* graph = graph_.Get();
    Ref<IBaseFilter> renderer;
    if (DirectShowUtils::FindVideoWindow(graph, renderer) &&
        DirectShowUtils::IsFilterConnected(renderer.Get()))
        DirectShowUtils::RemoveUpstreamChain(graph, renderer.Get(), nullptr, true);
    Ref<IBaseFilter> audioRenderer;
    if (!DirectShowUtils::FindBasicAudio(graph, audioRenderer)) return;
    Ref<IBaseFilter> nullRenderer;
    DirectShowUtils::AddNullRenderer(graph, nullRenderer);
    DirectShowUtils::PreferredDecoderSet preferred;
    DirectShowUtils::AddPreferredDecodersFromSettings(graph_, preferred);
    Ref<IBaseFilter> videoDecoder = preferred.GetVideoDecoder();
    Ref<IBaseFilter> audioDecoder = preferred.GetAudioDecoder();
    Ref<IBaseFilter> splitter = preferred.GetSplitter();
    Ref<IBaseFilter> source;
    Ref<IPin> sourcePin;
    if (DirectShowUtils::FindFileSource(graph, source)) {
        sourcePin = DirectShowUtils::GetOutputPin(source.Get(), 0);
        // A negative value is a failed result, so Check raises it and DisableVideo answers -1.
        if (!sourcePin) dsguard::Check(-1);
    }
    Ref<IPin> nullInput = DirectShowUtils::GetInputPin(nullRenderer.Get(), 0);
    if (!nullInput) dsguard::Check(-1);
    // The graph may put filters of its own choice between the two pins. The result is dropped
    // because the test below goes by which decoders were actually connected.
    if (sourcePin) (void)graph->Connect(sourcePin.Get(), nullInput.Get());
    // Holds when the graph chose the way through the video decoder and left the audio decoder out.
    // The audio path is then joined by hand.
    if (splitter && videoDecoder && audioDecoder && DirectShowUtils::IsFilterConnected(splitter.Get()) &&
        DirectShowUtils::IsFilterConnected(videoDecoder.Get()) &&
        !DirectShowUtils::IsFilterConnected(audioDecoder.Get())) {
        // Must come first: a pin takes one connection at a time, and the null renderer's input may
        // be held by the video decoder.
        DirectShowUtils::DisconnectFilterPins(graph, videoDecoder.Get());
        Ref<IPin> audioPin;
        std::vector<Ref<IPin>> pins;
        dsguard::Check(dshow::ListPins(splitter.Get(), pins));
        for (Ref<IPin>& pin : pins) {
            // There is no break, so with several audio outputs the last one is used.
            if (DirectShowUtils::IsAudioPin(pin.Get())) audioPin = pin;
        }
        if (!audioPin) dsguard::Check(com::kEPointer);
        Ref<IPin> decoderInput;
        Ref<IPin> decoderOutput;
        DirectShowUtils::GetFirstInputAndOutputPins(audioDecoder.Get(), decoderInput, decoderOutput);
        // Joins the two pins directly, with no filters put between, and lets them agree on the
        // type. Input goes before output, since a decoder can usually offer output types only once
        // its input type is known.
        if (decoderInput) (void)audioPin->Connect(decoderInput.Get(), nullptr);
        if (decoderOutput) (void)decoderOutput->Connect(nullInput.Get(), nullptr);
    }
}

int32_t DirectShowDecoder::DisableAudio() {
    return dsguard::Guarded([&]() -> int32_t {
        // A source without audio counts as success, so the call can be repeated.
        if (HasAudio() == 0) RemoveAudioBranch(false);
        return 0;
    });
}

// Accepts every selection without changing the graph.
int32_t DirectShowDecoder::SelectStream(int32_t, void*, int32_t) {
    return 0;
}

void DirectShowDecoder::SetOption(uint32_t) {}

void DirectShowDecoder::SetUserValue(uint64_t value) {
    userValue_ = value;
}
