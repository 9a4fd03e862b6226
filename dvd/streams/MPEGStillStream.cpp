// The stream object of an MPEG still: a small MPEG video file of one I picture ending with a sequence
// end code, with one access unit at time 0 described in the stream's StreamInfo.
#include "dvd/streams/MPEGStillStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "dvd/platform/io/FileStreams.h"
#include "dvd/schemas/stream/StreamRecordSchemas.h"
#include "dvd/streams/DVDBaseSession.h"
#include "dvd/streams/MPEGKeyInfo.h"
#include "dvd/streams/StreamErrors.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

constexpr uint32_t kStillRecordClass = 0x20009;
// A file that is not a single I picture closed by a sequence end code.
constexpr int32_t kStillRefused = -19006;
constexpr int32_t kStillNoDataStream = -19001;
constexpr int32_t kStillOutOfMemory = -19021;
constexpr uint8_t kSequenceEndCode[4] = {0x00, 0x00, 0x01, 0xB7};
// Reads of the data go to the buffered stream in pieces of at most this many bytes.
constexpr int64_t kStillReadPiece = 0x40000000;

[[noreturn]] void ThrowNoStillData() {
    ThrowKVErrMsg(1, "No stream data for MPEGStillStream");
}

} // namespace

MPEGStillStreamData::MPEGStillStreamData() {
    record.classType = kStillRecordClass;
}

DVDBaseStreamData* MPEGStillStreamDataMaker::Make() const {
    return new MPEGStillStreamData;
}

namespace {
// A function-local static is built on first use, so the maker exists even when a still stream is
// constructed during static initialization elsewhere.
const MPEGStillStreamDataMaker& StillDataMaker() {
    static const MPEGStillStreamDataMaker maker;
    return maker;
}
} // namespace

// The maker passed to the base decides the type of the data object. StillData depends on it being
// MPEGStillStreamData.
MPEGStillStream::MPEGStillStream(const CountedPtr<DVDBaseSession>& session, uint32_t uniqueID)
    : MPEGVideoStream(session, uniqueID, StillDataMaker()) {}

MPEGStillStream::MPEGStillStream(const MPEGStillStream& other) : MPEGVideoStream(other) {}

MPEGStillStream::~MPEGStillStream() {
    // An exception leaving a destructor ends the program, so it is swallowed here.
    try {
        CloseData();
    } catch (...) {
        // Closing only releases the streams.
    }
}

DVDBaseStream* MPEGStillStream::Clone() const {
    return new MPEGStillStream(*this);
}

MPEGStillStreamData& MPEGStillStream::StillData() {
    // The cast yields null both for an absent data object and for one of another type, so one test
    // covers both.
    auto* data = dynamic_cast<MPEGStillStreamData*>(data_.Get());
    if (data == nullptr) ThrowNoStillData();
    return *data;
}

// ---- Duration and size

double MPEGStillStream::GetDuration() {
    const double stored = GetStreamInfo().GetDuration();
    // Zero stands for "not stored yet". Otherwise one frame, two fields, is worked out and saved:
    // at 25 frames a second 2 x 0.02 = 0.04 s. This getter can therefore modify and save the
    // session.
    if (stored != 0.0) return stored;
    double frame = 0.0;
    try {
        frame = 2.0 * GetFieldDuration();
    } catch (...) {
        // Without a field duration 0 is stored, which the test above reads as not stored, so the
        // next call tries again.
        frame = 0.0;
    }
    LoadSession();
    GetStreamInfo().SetDuration(frame);
    MarkSessionModified();
    SaveSession();
    return frame;
}

uint64_t MPEGStillStream::GetSize(bool) {
    // Before there is a source file the size is a fixed planning value; the flag argument has no
    // effect.
    if (!HasSourceFile()) return kUnencodedStillSize;
    return GetStreamInfo().GetSize();
}

uint64_t MPEGStillStream::GetSizeBetween(double, double, bool) {
    // A still is one indivisible picture, so the time range does not matter and the whole size is
    // returned.
    return GetSize(false);
}

void MPEGStillStream::SetAUInfoSize(uint32_t size) {
    LoadSession();
    // This is the value GetSize returns once the still has a source file.
    GetStreamInfo().SetSize(size);
}

// ---- Navigation: one access unit at time 0

void MPEGStillStream::FillRecord(MPEGStillStreamData& data) {
    // Rebuilds the access unit from the values SetStillInfo stored in the stream record, so
    // navigation works without reading the file again.
    Stream::StreamInfoEditor& info = GetStreamInfo();
    VideoAccessUnit& unit = data.record;
    unit.size = info.GetAUInfoSize();
    unit.duration = GetDuration();
    unit.headerBytes = info.GetPicPosition();
    unit.temporalReference = info.GetTemporalRef();
    unit.pictureStructure = static_cast<uint32_t>(info.GetPicStruct());
    unit.topFieldFirst = info.GetTopFieldFirst() != 0 ? 1 : 0;
    unit.repeatFirstField = info.GetRepeatFirstField() != 0 ? 1 : 0;
    unit.hasGOPHeader = 1;
    unit.sequenceEndFollows = 1;
    unit.codingType = 1;
}

void MPEGStillStream::LoadNavigation() {
    MPEGStillStreamData& data = StillData();
    if (data.recordFilled) return;
    // The flag is raised before the filling, so the record is filled here at most once. A record
    // whose size is still 0 is filled again by GetCurrentAccessUnit.
    data.recordFilled = true;
    FillRecord(data);
}

bool MPEGStillStream::SeekToTime(double seconds) {
    OpenNavigation();
    const MPEGStillStreamData& data = StillData();
    // Size 0 means no picture has been imported or encoded yet, which is an error rather than a
    // failed seek.
    if (data.record.size == 0) ThrowStreamMessage(kStreamNotEncoded);
    // Nothing is moved: the seek succeeds only for times within the tolerance around 0, on either
    // side.
    return std::fabs(seconds) <= kStillSeekTolerance;
}

bool MPEGStillStream::NextAccessUnit() {
    return false;
}

bool MPEGStillStream::PrevAccessUnit() {
    return false;
}

const VideoAccessUnit* MPEGStillStream::GetCurrentAccessUnit() {
    OpenNavigation();
    MPEGStillStreamData& data = StillData();
    if (data.record.size == 0) FillRecord(data);
    // The pointer leads into the stream's own data object, so the caller must not free it or keep
    // it beyond that object.
    return &data.record;
}

bool MPEGStillStream::SeekToTimeEx(double seconds, double& reachedSeconds) {
    // On failure reachedSeconds keeps the caller's value.
    if (!SeekToTime(seconds)) return false;
    reachedSeconds = GetCurrentGOP()->presentationTime;
    return true;
}

bool MPEGStillStream::NextGOP() {
    // The single picture is also the single GOP, so GOP steps and picture steps are the same.
    return NextAccessUnit();
}

bool MPEGStillStream::PrevGOP() {
    return PrevAccessUnit();
}

const VideoAccessUnit* MPEGStillStream::GetCurrentGOP() {
    return GetCurrentAccessUnit();
}

// ---- Data

void MPEGStillStream::OpenData() {
    if (IsProxy()) ThrowStreamMessage(kStreamProxyUnsupported);
    if (!HasSourceFile()) ThrowStreamMessage(kStreamNotEncoded);
    if (dataOpen_) return;
    // This return is silent and leaves no buffered stream; ReadData then raises
    // kStillNoDataStream.
    if (!HasNavigationData()) return;
    try {
        // Set ahead of the work; if anything below throws, CloseData clears it again, so a later
        // call starts afresh.
        dataOpen_ = true;
        data_->StartTiming();
        if (!rawFile_) {
            FileSpec file = ResolveDataFile(GetDefaultResolveFlags());
            try {
                // The nothrow form answers null only when memory runs out. Open failures arrive
                // either as a thrown KV_X or through GetError, and both are raised with the same
                // text.
                rawFile_.reset(new (std::nothrow) universal_file_rt_stream(&file, kFileStreamRead));
            } catch (const KV_X& error) {
                ThrowDVDErrMsg(error.GetError(), "MPEGStillStream::OpenMeat Open error");
            }
            if (!rawFile_) ThrowDVDErr(kStillOutOfMemory);
            if (const int32_t code = rawFile_->GetError(); code != 0)
                ThrowDVDErrMsg(code, "MPEGStillStream::OpenMeat Open error");
        }
        buffered_.reset(new (std::nothrow) buffered_file_stream(rawFile_.get()));
        if (!buffered_) ThrowDVDErr(kStillOutOfMemory);
        data_->StopTiming();
    } catch (...) {
        CloseData();
        throw;
    }
}

void MPEGStillStream::CloseData() {
    // The buffered stream holds a plain pointer to the raw file, so it has to go first.
    buffered_.reset();
    rawFile_.reset();
    dataOpen_ = false;
}

int64_t MPEGStillStream::ReadData(void* buffer, int64_t length, int64_t position) {
    // Opening comes before the argument check, so even an empty request throws for a proxy or a
    // still without a source file.
    OpenData();
    if (!buffered_) ThrowDVDErr(kStillNoDataStream);
    if (buffer == nullptr || length <= 0 || position < 0) return 0;
    auto* out = static_cast<uint8_t*>(buffer);
    while (length > 0) {
        // The limit keeps the 64-bit length within the 32-bit count of ReadAt: 2.5 GiB is read as
        // 1, 1 and 0.5 GiB.
        const auto piece = static_cast<uint32_t>(std::min(length, kStillReadPiece));
        uint32_t got = 0;
        if (const int32_t code = buffered_->ReadAt(position, out, piece, &got); code != 0) ThrowDVDErr(code);
        // The end of the file: what there is has been delivered.
        if (got < piece) break;
        out += got;
        position += got;
        length -= got;
    }
    // The result is 0 whenever nothing was thrown; it is not a byte count.
    return 0;
}

void MPEGStillStream::CollectDataFiles(std::vector<std::string>& paths) {
    if (HasNavigationData()) paths.push_back(GetDataPath());
    if (HasThumbFile()) paths.push_back(GetThumbFile().GetPath());
}

void MPEGStillStream::SetLine21Data(int32_t, const std::string&, double, int32_t, const std::string&,
                                    double) {}

// ---- Import

void MPEGStillStream::RefreshFromDataFile() {
    UpdateFromSource(ResolveDataFile(GetDefaultResolveFlags()));
}

void MPEGStillStream::UpdateFromSource(const FileSpec& spec) {
    try {
        // The base takes over the file first, because GetStillFileSize later gets it from
        // ResolveDataFile and not from spec.
        DVDBaseStream::UpdateFromSource(spec);
        // The values of a picture without a coding extension; the reader overwrites them otherwise.
        PictureCodingValues coding;
        // Structure 3 is a whole frame; SetStillInfo turns it into the record's 2.
        coding.pictureStructure = 3;
        coding.topFieldFirst = 0;
        coding.progressiveFrame = 1;
        coding.repeatFirstField = 0;
        coding.extensionPresent = 0;
        PictureHeaderInfo picture;
        MPEGKeyInfo key;
        {
            // The stream takes a pointer to a modifiable FileSpec, hence the copy. The block
            // closes the file before SetStillInfo opens it again.
            FileSpec file = spec;
            universal_file_rt_stream stream(&file, kFileStreamRead);
            if (const int32_t code = stream.GetError(); code != 0) ThrowDVDErr(code);
            ReadKeyInfoFromStream(&stream, key, &picture, &coding);
        }
        // Both refusals come before WriteKeyInfo, so a rejected video does not put its key values
        // into the stream record.
        if (!key.isStill) ThrowDVDErrMsg(kStillRefused, "Import of a video as a still is not allowed");
        if (picture.pictureCodingType != 1)
            ThrowDVDErrMsg(kStillRefused, "Import of a still must be an I-frame");
        WriteKeyInfo(key, GetStreamInfo());
        SetStillInfo(picture, coding);
    } catch (...) {
        // A failed import leaves the stream with an empty file specification, and the caller still
        // receives the original error.
        SetDataFile(FileSpec());
        throw;
    }
}

uint64_t MPEGStillStream::GetStillFileSize() {
    FileSpec file = ResolveDataFile(GetDefaultResolveFlags());
    universal_file_rt_stream stream(&file, kFileStreamRead);
    int64_t size = 0;
    int32_t code = stream.GetError();
    if (code == 0) code = stream.GetSize(&size);
    if (code != 0) ThrowDVDErrMsg(code, " error getting eof after encode");
    // The zero fill matters: if fewer than four bytes arrive, the last one stays 0 and cannot
    // match 0xB7. For a 30,000-byte file the bytes at 29,996 to 29,999 are compared.
    uint8_t tail[4] = {0, 0, 0, 0};
    // A file shorter than the end code cannot end with one.
    if (size >= 4) {
        uint32_t got = 0;
        code = stream.ReadAt(size - 4, tail, 4, &got);
        if (code != 0) ThrowDVDErrMsg(code, " error attempting to read seq end code");
    }
    if (size < 4 || std::memcmp(tail, kSequenceEndCode, 4) != 0)
        ThrowDVDErrMsg(kStillRefused, "no sequence end code in last four bytes of still");
    return static_cast<uint64_t>(size);
}

void MPEGStillStream::SetStillInfo(const PictureHeaderInfo& picture, const PictureCodingValues& coding) {
    MPEGStillStreamData& data = StillData();
    // The size call also checks the end code, and it runs before any field is changed, so a
    // refused file leaves the access unit as it was.
    const uint64_t size = GetStillFileSize();
    VideoAccessUnit& unit = data.record;
    unit.size = static_cast<uint32_t>(size);
    // The picture's own field count is used: 3 fields of 0.02 s give 0.06 s. Once stored, a
    // nonzero value is what GetDuration returns instead of its two-field default.
    unit.duration = GetFieldDuration() * picture.fields;
    unit.headerBytes = static_cast<uint32_t>(picture.position);
    unit.temporalReference = picture.temporalReference;
    // A coding extension holds picture_structure 1 to 3; anything else is taken as a frame.
    unit.pictureStructure = coding.pictureStructure >= 1 && coding.pictureStructure <= 3
                                ? static_cast<uint32_t>(coding.pictureStructure - 1)
                                : 2;
    unit.topFieldFirst = coding.topFieldFirst != 0 ? 1 : 0;
    unit.repeatFirstField = coding.repeatFirstField != 0 ? 1 : 0;
    unit.hasGOPHeader = 1;
    unit.sequenceEndFollows = 1;
    unit.codingType = 1;
    // The same values go into the stream record, from which FillRecord restores them. A field
    // added to one side must be added to the other.
    Stream::StreamInfoEditor& info = GetStreamInfo();
    info.SetAUInfoSize(unit.size);
    info.SetDuration(unit.duration);
    info.SetPicPosition(unit.headerBytes);
    info.SetTemporalRef(unit.temporalReference);
    info.SetPicStruct(static_cast<ePictureStruct>(unit.pictureStructure));
    info.SetTopFieldFirst(unit.topFieldFirst);
    info.SetRepeatFirstField(unit.repeatFirstField);
    info.SetAssetModDate(GetDataModDate());
    // The session is only marked here; saving it is left to the caller.
    MarkSessionModified();
}

void MPEGStillStream::CopyEncoderParams(const EditorBase& params) {
    Stream::StreamFileEditor target(params.GetLocator());
    Stream::StillParamsEditor targetParams;
    target.GetStillParms(targetParams);
    Stream::StillParamsEditor ownParams;
    GetStreamFile().GetStillParms(ownParams);
    // Clearing the target would otherwise wipe the very record that is about to be copied.
    if (targetParams.GetNode() == ownParams.GetNode()) return; // the same record: nothing to copy
    targetParams.Clear();
    targetParams.AssignTree(ownParams.GetNode());
}
