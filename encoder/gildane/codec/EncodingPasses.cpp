// The codec's encoding passes: begin pass sets up the encoder instance, its output, index and
// statistics streams and the chapter table; write sample hands one frame over (with automatic
// chapter points and preview pictures); end pass finishes and closes what the pass opened.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "encoder/gildane/codec/CodecObject.h"
#include "encoder/gildane/codec/EncodingPass.h"
#include "encoder/gildane/codec/FrameFormat.h"
#include "encoder/gildane/codec/InputProperties.h"
#include "encoder/gildane/codec/LibraryCallbacks.h"
#include "encoder/gildane/codec/MarkerList.h"
#include "encoder/gildane/plugin/CountedLock.h"
#include "encoder/gildane/properties/PropertyCollection.h"
#include "encoder/gildane/properties/PropertyText.h"
#include "encoder/gildane/streams/FileStream.h"
#include "encoder/gildane/streams/IndexStream.h"
#include "encoder/gildane/streams/StatisticsStream.h"
#include "outside/vivezudadev/BufStream.h"
#include "outside/win32/Modules.h"
#include "outside/win32/Process.h"
#include "outside/win32/files/Files.h"

namespace gildane {

using namespace Tondrel;
namespace vz = vivezudadev;
namespace field = vivezudadev::field;

namespace {

// Drives the encoder library through its passes, with pass_ carrying the state the calls share.
// BeginPass builds the settings record, creates the encoder instance, opens the streams, makes the
// chapter table and starts the encoder, in that order, because later steps use what earlier ones
// left. WriteSample then feeds frames, and EndPass closes the streams but keeps pass_ and its
// statistics stream after pass 1, so that pass 2 can go on with them. The entry points hold lock_
// while they touch the pass; helpers such as OpenPassStreams and StartEncoder rely on that. A
// failed BeginPass leaves what it opened in pass_ until ClosePass releases it.
constexpr uint32_t kPassFailedText = 332;
constexpr uint32_t kStreamBuffer = 0x20100;
// Bits of a marker's kind: with 0x8 set the marker carries a second time, read as a duration or as
// a start position; 0x10000 makes it a chapter entry of value 2.
constexpr uint32_t kKindDurationBit = 0x8;
constexpr uint32_t kKindChapterBit = 0x10000;
constexpr uint32_t kUserDataForIndex = 0x8;

// Narrow text of a wide path; "" for null.
std::string NarrowPath(const char16_t* path) {
    if (path == nullptr) return {};
    uint32_t length = 0;
    ToNarrow(path, nullptr, &length);
    std::string narrow(length, '\0');
    ToNarrow(path, narrow.data(), &length);
    // Cutting at the first NUL drops a terminator that the reported length may include; left in,
    // it would sit in the middle of paths built from this string.
    narrow.resize(std::strlen(narrow.c_str()));
    return narrow;
}

// Takes the pointer by reference and nulls it, so a second call on the same stream does nothing
// and BeginPass can tell that the stream must be opened again.
void CloseStream(vz::bufstream*& stream) {
    if (stream == nullptr) return;
    stream->close(stream, 0);
    stream->destroy(stream);
    stream = nullptr;
}

} // namespace

bool LoadEncodingCalls(void* module, EncodingCalls* calls) {
    if (calls == nullptr) return false;
    *calls = EncodingCalls{};
    if (module == nullptr) return false;
    const auto find = [module](uint16_t ordinal) {
        return win32::GetProcAddress(module, win32::OrdinalArgument(ordinal));
    };
    // The ordinals are gathered in a local and copied out only when all five were found, so a
    // caller never sees a half-filled set.
    EncodingCalls found;
    found.create = reinterpret_cast<vz::CreateFunction>(find(vz::kOrdinalCreate));
    found.init = reinterpret_cast<vz::InitFunction>(find(vz::kOrdinalInit));
    found.encode = reinterpret_cast<vz::EncodeFunction>(find(vz::kOrdinalEncode));
    found.finish = reinterpret_cast<vz::FinishFunction>(find(vz::kOrdinalFinish));
    found.free = reinterpret_cast<vz::FreeFunction>(find(vz::kOrdinalFree));
    if (found.create == nullptr || found.init == nullptr || found.encode == nullptr ||
        found.finish == nullptr || found.free == nullptr)
        return false;
    *calls = found;
    return true;
}

// At 25 frames per second, form 0 with 1000 ms gives 25.5, cut to 25; form 1 with 15,000,000 units
// gives 37.5, cut to 37; form 2 with 1 min 2 s 500 ms gives 1562.5 + 0.5 = 1563. The added half
// turns the final cut into rounding.
uint32_t PassFrame(const uint32_t (&values)[4], uint32_t form, float rate) {
    const double r = rate;
    double frame = 0;
    switch (form) {
    case 0:
        frame = r * values[0] * 0.001 + 0.5;
        break;
    case 1:
        frame = r * double(int64_t(uint64_t{values[0]} | uint64_t{values[1]} << 32)) * 0.0000001;
        break;
    case 2:
        frame = r * (values[0] * 3600.0 + values[1] * 60.0 + values[2] + values[3] * 0.001) + 0.5;
        break;
    default:
        return values[0];
    }
    // Written as a negated test so that a NaN also gives 0. Negative 64-bit times end here too,
    // and large results stop at the highest 32-bit value, since converting an out-of-range double
    // to an integer is undefined.
    if (!(frame > 0)) return 0;
    return frame >= 4294967295.0 ? 0xFFFFFFFFu : uint32_t(frame);
}

// Replaces the text by hand instead of using it as a printf format, so other percent signs in the
// string resource stay harmless. "Error %x" with code 255 becomes "Error ff"; eight digits and the
// terminator fit the buffer.
std::string FormatCode(const char* text, uint32_t code) {
    std::string result = text == nullptr ? "" : text;
    const size_t at = result.find("%x");
    if (at == std::string::npos) return result;
    char digits[12];
    std::snprintf(digits, sizeof digits, "%x", code);
    return result.replace(at, 2, digits);
}

std::string StatisticsPath(const std::string& folder, const std::string& output) {
    std::string path = folder;
    if (path.empty() || path.back() != '\\') path += '\\';
    // The folder goes first, so that a dot in a folder name is not taken for the extension:
    // "D:\v1.2\film" keeps the name "film", and "D:\out\film.m2v" in "C:\Temp" gives
    // "C:\Temp\1film".
    const size_t slash = output.find_last_of("\\/:");
    std::string name = slash == std::string::npos ? output : output.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.resize(dot);
    return path + "1" + name;
}

uint32_t FourCCOfColourSpace(uint32_t colourSpace) {
    switch (colourSpace) {
    case 32:
        return vz::FourCC("BGR3");
    case 128:
    case 256:
    case 512:
    case 1024:
        return vz::FourCC("BGR4");
    case 2048:
        return vz::FourCC("I420");
    case 0x10000:
        return vz::FourCC("UYVY");
    // The input properties take 8192 as YV12 and the capabilities offer it: it maps to 'YV12' as
    // 0x40000 does, so that a 12-bit frame is never read as a packed one.
    case 8192:
    case 0x40000:
        return vz::FourCC("YV12");
    default:
        return 0;
    }
}

VResult CCodecObject::FailPass(uint32_t code) {
    const char* text = strings_ != nullptr ? strings_->GetString(kPassFailedText) : "";
    const std::string message = FormatCode(text, code);
    return ReportLibraryError(kVErrEncoderLibrary, message.c_str(), services_);
}

// Opens the main output, or reopens the existing file for a re-encode, and on the last pass adds
// the index when a path is set. The indexing stream is laid over both files, so they must be open
// before it and closed after it.
VResult CCodecObject::OpenPassStreams(const std::string& output) {
    if (pass_->main == nullptr) {
        pass_->main = reencode_ ? bufstream_reopen_file(output.c_str(), kStreamBuffer, nullptr)
                                : bufstream_open_file(output.c_str(), kStreamBuffer, nullptr);
        if (pass_->main == nullptr) return kVErrEncoderLibrary;
    }
    if (currentPass_ != passes_ || indexPath_ == nullptr) return kVOk;
    std::string index = NarrowPath(indexPath_);
    // Keeps the path within the Windows limit of 260 characters, terminator included.
    if (index.size() >= 260) index.resize(259);
    pass_->indexFile = bufstream_open_file(index.c_str(), kStreamBuffer, nullptr);
    if (pass_->indexFile == nullptr) return kVErrEncoderLibrary;
    pass_->indexing = open_bufstream_write_with_index(pass_->main, pass_->indexFile, nullptr);
    return pass_->indexing == nullptr ? kVErrEncoderLibrary : kVOk;
}

VResult CCodecObject::OpenStatistics(const std::string& output) {
    char folder[261] = {};
    const uint32_t length = win32::GetTempPathA(sizeof folder, folder);
    // GetTempPathA answers 0 on failure and the size it needs when the buffer is too small, so
    // both cases must be caught before the folder is used.
    if (length == 0 || length >= sizeof folder) return kVErrEncoderLibrary;
    win32::CreateDirectoryA(folder, nullptr); // made when missing; an existing folder is fine
    pass_->statisticsPath = StatisticsPath(folder, output);
    // Only pass 1 creates the stream; pass 2 must find the one pass 1 left in pass_, and fails if
    // there is none.
    if (currentPass_ == 1 && pass_->statistics == nullptr)
        pass_->statistics = CreateStatisticsStream(pass_->statisticsPath.c_str());
    return pass_->statistics == nullptr ? kVErrEncoderLibrary : kVOk;
}

VResult CCodecObject::MakeChapterTable() {
    FreeBuffer(pass_->chapters);
    pass_->chapters = nullptr;
    // The rate has to be set before GetMarkerInFrames is called below, because the list turns
    // times into frames with it.
    markers_->SetFrameRate(pass_->frameRate);
    uint32_t count = 0;
    markers_->GetMarkerCount(&count);
    if (count == 0) {
        pass_->chapters =
            static_cast<vz::ChapterEntry*>(Allocate(sizeof(vz::ChapterEntry) * kAutomaticChapters));
        if (pass_->chapters == nullptr) return kVErrNoMemory;
        // Every entry starts as an end mark, so whatever AutomaticChapter has filled so far is
        // followed by an end. A chapterCount of 0 is what switches automatic chapters on; with
        // markers present it keeps the value kAutomaticChapters from BeginPass and none are added.
        for (uint32_t i = 0; i < kAutomaticChapters; ++i) pass_->chapters[i] = {vz::kChapterEnd, 0};
        pass_->chapterCount = 0;
        pass_->frameCounter = 0;
        return kVOk;
    }
    pass_->chapters =
        static_cast<vz::ChapterEntry*>(Allocate(sizeof(vz::ChapterEntry) * (size_t{count} + 1)));
    if (pass_->chapters == nullptr) return kVErrNoMemory;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < count; ++i) {
        TonvelTimelineObject marker;
        TonvelTimeCode position;
        // A duration the list cannot bring to milliseconds leaves the marker out.
        if (markers_->GetMarkerInFrames(i, &marker, &position) != kVOk) continue;
        vz::ChapterEntry entry{position.values[0], 0};
        if ((marker.kind & kKindDurationBit) != 0) {
            TonvelTimeCode duration;
            std::memcpy(&duration, reinterpret_cast<const uint8_t*>(&marker) + kDurationOffset,
                        sizeof duration);
            // Whole seconds go above bit 7 with 4 in the low bits: 5000 ms gives 5 << 7 | 4 = 644.
            // The next test overwrites this when the marker also has a chapter bit or one of the
            // two lowest bits.
            entry.value = (duration.values[0] / 1000) << 7 | 4;
        }
        if ((marker.kind & (0x3 | kKindChapterBit)) != 0)
            entry.value = (marker.kind & kKindChapterBit) != 0 ? 2 : 3;
        // A marker with none of these bits is not counted, so the next one takes its slot and the
        // table stays without gaps.
        if ((marker.kind & (0x3 | kKindDurationBit | kKindChapterBit)) != 0) pass_->chapters[kept++] = entry;
    }
    pass_->chapters[kept] = {vz::kChapterEnd, 0};
    return kVOk;
}

// Builds the flags and the option list side by side. Options are packed in a fixed order,
// statistics before chapters, so the chapter table is options[1] in one pass and options[2] in
// two; a new option must keep flag and position in step.
VResult CCodecObject::StartEncoder() {
    uint32_t flags = vz::kInitSetting;
    uintptr_t options[4] = {0, 0, 0, 0};
    size_t next = 1; // options[0]: no setting of the library's own
    if (passes_ == 2) {
        flags |= vz::kInitStatistics | vz::kInitTwoPass;
        options[next++] = reinterpret_cast<uintptr_t>(pass_->statistics);
        if (currentPass_ == 2) flags |= vz::kInitSecondPass | vz::kInitSecondPassToo;
    }
    // The table always holds an entry of a frame other than 0: its end, or the automatic table's
    // unfilled entries, which the encoder reads as they are filled.
    const vz::ChapterEntry* first = pass_->chapters;
    while (first != nullptr && first->frame == 0) ++first;
    if (first != nullptr) {
        flags |= vz::kInitChapters;
        options[next++] = reinterpret_cast<uintptr_t>(first);
    }
    // The encoder writes through the indexing stream when there is one, since that stream feeds
    // both the output and the index.
    vz::bufstream* output = pass_->indexing != nullptr ? pass_->indexing : pass_->main;
    if (pass_->calls.init(pass_->instance, output, flags, options) != 0) return FailPass(vz::kCheckErrorBase);
    return kVOk;
}

VResult CCodecObject::BeginPass(uint32_t pass) {
    CountedLockGuard guard(lock_, &lockDepth_);
    if (pass_ == nullptr) {
        pass_ = NewObject<EncodingPass>();
        if (pass_ == nullptr) return kVErrNoMemory;
    }
    currentPass_ = pass;
    pass_->frameRate = 25.0f;
    // Automatic chapters start switched off; MakeChapterTable switches them on when the marker
    // list is empty.
    pass_->chapterCount = kAutomaticChapters;
    FillOutcome outcome;
    if (const VResult filled = FillSettingsRecord(root_, calls_, 0, &record_, &outcome); filled != kVOk)
        return filled;
    passes_ = outcome.passes;
    pal_ = outcome.pal;
    if (const VResult size = inputProps_->GetVideoFrameSize(&pass_->width, &pass_->height); size != kVOk)
        return size;
    // Size comes from the input and replaces what the settings fill wrote, so this has to follow
    // FillSettingsRecord.
    record_.SetU32(field::kWidth, pass_->width);
    record_.SetU32(field::kHeight, pass_->height);
    float rate = 0;
    if (const VResult got = inputProps_->GetVideoFrameRate(&rate); got != kVOk) return got;
    if (rate > 0) pass_->frameRate = rate;
    uint32_t count = 0;
    markers_->GetMarkerCount(&count);
    // Looks for the first marker at position zero that has the duration bit; its second time
    // becomes the start frame. A 10 s clock time at 25 frames per second gives frame 250. Each
    // marker is read twice, first for its size and then for its bytes.
    for (uint32_t i = 0; i < count; ++i) {
        std::vector<uint8_t> bytes;
        uint32_t size = 0;
        TonvelTimeCode position;
        if (markers_->GetMarker(i, nullptr, &size, &position) != kVOk) continue;
        bytes.resize(size);
        if (markers_->GetMarker(i, bytes.data(), &size, &position) != kVOk) continue;
        TonvelTimelineObject marker;
        std::memcpy(&marker, bytes.data(), sizeof marker);
        const bool atStart = position.values[0] == 0 && position.values[1] == 0 && position.values[2] == 0 &&
                             position.values[3] == 0;
        if ((marker.kind & kKindDurationBit) == 0 || !atStart) continue;
        record_.SetU32(field::kStartFrame,
                       PassFrame(marker.secondTime.values, marker.secondTime.form, pass_->frameRate));
        break;
    }
    if (!LoadEncodingCalls(library_, &pass_->calls) || calls_.performance == nullptr ||
        calls_.checkSettings == nullptr)
        return FailPass(vz::kCheckErrorBase);
    // The performance call works on the finished record, and the check comes after it so that it
    // judges the settings the encoder will really be created with.
    calls_.performance(record_.Bytes(), outcome.performance.online, outcome.performance.level, 0);
    if (const uint32_t check = calls_.checkSettings(calls_.resourceCallback, record_.Bytes(), 0, 0);
        check != 0)
        return FailPass(check);
    if (pass_->instance == nullptr) {
        // Form 3 is a plain frame number; a re-encode start in another form is not converted here
        // and begins at frame 0.
        const uint32_t firstFrame = reencode_ && reencodeFirst_.form == 3 ? reencodeFirst_.values[0] : 0;
        pass_->instance = pass_->calls.create(calls_.resourceCallback, record_.Bytes(), firstFrame);
        if (pass_->instance == nullptr) return FailPass(vz::kCheckErrorBase);
    }
    const std::string output = NarrowPath(alternatePath_ != nullptr ? alternatePath_ : outputPath_);
    if (const VResult opened = OpenPassStreams(output); opened != kVOk) return opened;
    if (passes_ == 2) {
        if (const VResult opened = OpenStatistics(output); opened != kVOk) return opened;
    }
    if (const VResult made = MakeChapterTable(); made != kVOk) return made;
    if (const VResult started = StartEncoder(); started != kVOk) return started;
    // User data goes out only on the last pass, where the indexing stream exists, and only after
    // StartEncoder. Entries whose flags include 0x8 are joined in list order into one record:
    // flags 0xA are taken, flags 0x2 are not.
    if (currentPass_ == passes_ && pass_->indexing != nullptr && !userData_.empty()) {
        std::vector<uint8_t> joined;
        for (const UserData& entry : userData_)
            if ((entry.flags & kUserDataForIndex) != 0 && entry.bytes != nullptr)
                joined.insert(joined.end(), static_cast<const uint8_t*>(entry.bytes),
                              static_cast<const uint8_t*>(entry.bytes) + entry.size);
        if (!joined.empty()) {
            vz::UserDataRecord data{uint32_t(joined.size()), joined.data()};
            pass_->indexing->aux_info(pass_->indexing, 0, vz::kAuxUserData, &data, sizeof data);
        }
    }
    if (reencode_) ApplyReencodeAdjustments(&record_);
    uint32_t colourSpace = 0;
    const VResult colour = inputProps_->GetColorSpace(&colourSpace);
    // An unknown colour space leaves the pixel format as it was, BGR4 in a new pass.
    if (const uint32_t fourcc = FourCCOfColourSpace(colourSpace); fourcc != 0) pass_->fourcc = fourcc;
    return colour;
}

// Adds a chapter at a frame whose flags have bit 0 set, if enough time has passed since the last
// one. At 25 frames per second the first can come at frame 9, as 10 / 25 = 0.4 s; with that one at
// 0.36 s, the next can come at frame 21, as 22 / 25 - 0.36 = 0.52 s. Frame 0 is never added.
void CCodecObject::AutomaticChapter(uint32_t flags) {
    const uint32_t n = pass_->frameCounter;
    if (pass_->chapters != nullptr && (flags & 1) != 0 && n != 0 &&
        pass_->chapterCount < kAutomaticChapters) {
        const double r = pass_->frameRate;
        const double t = (n + 1) / r;
        const double p = pass_->chapterCount == 0 ? 0.0 : pass_->chapters[pass_->chapterCount - 1].frame / r;
        if ((p <= 0 && t - p >= 0.4) || (p > 0 && t - p >= 0.5))
            pass_->chapters[pass_->chapterCount++] = {n, 2};
    }
    ++pass_->frameCounter;
}

VResult CCodecObject::WriteSample(uint32_t mediaType, uint32_t stream, const void* const* data,
                                  const uint32_t*, const int32_t* pitch, uint32_t flags, TonvelTimeCode) {
    if (data == nullptr) return kVErrNullPointer;
    CountedLockGuard guard(lock_, &lockDepth_);
    if (pass_ != nullptr) AutomaticChapter(flags);
    if (mediaType != kMediaVideo || stream != 0) return kVErrOutOfRange;
    if (pass_ == nullptr || pass_->instance == nullptr) return kVErrEncoderLibrary;
    vz::PreviewPicture* picture = nullptr;
    vz::PreviewRequest request;
    uint32_t encodeFlags = 0;
    // Previews are made on the last pass only, and only while a callback is set. If the picture
    // cannot be allocated, the frame is still encoded, just without a preview.
    if (currentPass_ == passes_ && frameFormat_ != nullptr && frameFormat_->Callback() != nullptr) {
        picture = NewObject<vz::PreviewPicture>();
        if (picture != nullptr) {
            uint32_t width = 0, height = 0, colourSpace = 0;
            frameFormat_->GetFrameSize(&width, &height);
            frameFormat_->GetColourSpace(&colourSpace);
            const uint32_t perPixel = colourSpace == kColourBgr24 ? 3 : colourSpace == kColourBgra32 ? 4 : 0;
            picture->width = width;
            picture->height = height;
            picture->fourcc = perPixel == 3 ? vz::FourCC("BGR3") : perPixel == 4 ? vz::FourCC("BGR4") : 0;
            picture->rowBytes = width * perPixel;
            // Computed in 64 bits so that a large frame cannot wrap: 720 x 576 at 4 bytes is
            // 1,658,880. Colour spaces other than the two packed ones give 0 bytes, and without a
            // buffer fourcc becomes 0.
            const uint64_t bytes = uint64_t{width} * height * perPixel;
            if (bytes != 0 && bytes <= 0xFFFFFFFFu)
                picture->bytes = static_cast<uint8_t*>(Allocate(size_t(bytes)));
            if (picture->bytes == nullptr) picture->fourcc = 0;
            request.picture = picture;
            encodeFlags = vz::kEncodePreview;
        }
    }
    const int32_t step = pitch != nullptr ? *pitch : 0;
    const int32_t encoded = pass_->calls.encode(pass_->instance, static_cast<const uint8_t*>(data[0]), step,
                                                pass_->width, pass_->height, pass_->fourcc, encodeFlags,
                                                picture != nullptr ? &request : nullptr);
    if (picture != nullptr) {
        // A picture the encoder left unfinished would keep its delivery waiting for good.
        if ((picture->status.load() & vz::kPreviewDone) == 0) picture->status.fetch_or(vz::kPreviewDone);
        // From here StartDelivery owns the picture and frees it in every case. The encoder's
        // result is checked only afterwards, so a failed frame does not leak its picture.
        frameFormat_->StartDelivery(picture);
    }
    return encoded != 0 ? kVErrEncoderLibrary : kVOk;
}

void CCodecObject::ClosePass(bool endStatistics) {
    if (pass_ == nullptr) return;
    // The encoder is finished before any stream closes, since it still holds the output and, in
    // two passes, the statistics stream.
    if (pass_->instance != nullptr) {
        pass_->calls.finish(pass_->instance, 0);
        pass_->calls.free(pass_->instance);
        pass_->instance = nullptr;
    }
    CloseStream(pass_->indexing);
    CloseStream(pass_->indexFile);
    CloseStream(pass_->main);
    if (endStatistics && pass_->statistics != nullptr) {
        // The removal request is sent before close, while the stream can still take it.
        pass_->statistics->aux_info(pass_->statistics, 0, kStatsRemoveWhenDone, nullptr, 0);
        pass_->statistics->close(pass_->statistics, 0);
        pass_->statistics->destroy(pass_->statistics);
        pass_->statistics = nullptr;
        pass_->statisticsPath.clear();
    }
    FreeBuffer(pass_->chapters);
    pass_->chapters = nullptr;
    // No delivery thread outlives the pass, the codec or the module it runs in.
    if (frameFormat_ != nullptr) frameFormat_->WaitForDeliveries();
    if (endStatistics) {
        DestroyObject(pass_, 1);
        pass_ = nullptr;
    }
}

VResult CCodecObject::EndPass(void*) {
    CountedLockGuard guard(lock_, &lockDepth_);
    // After pass 1 the pass object stays for the next BeginPass; from pass 2 on, statistics and
    // object go as well.
    ClosePass(currentPass_ >= 2);
    return kVOk;
}

} // namespace gildane
