// Subtitle picture streams: coding a pixmap into a unit without commands, and reading a shared source.
#include "dvd/streams/SubtitleStreams.h"

#include <algorithm>
#include <stdexcept>

#include "dvd/operations/streams/InexplicableValueError.h"
#include "dvd/platform/io/FileStreams.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/streams/DVDBaseSession.h"
#include "dvd/streams/SingleUnitFiles.h"
#include "dvd/streams/StreamErrors.h"
#include "dvd/streams/SubpictureStreams.h"
#include "dvd/streams/subpicture/SubpictureCoder.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

constexpr int32_t kOgtEncodeFailed = -19906;
constexpr int32_t kOgtNoBufferedStream = -19001;
constexpr int32_t kOgtNoMemory = -19021;
constexpr uint32_t kOgtDataFileType = 0x5374524D; // 'StRM'

} // namespace

// ---- OGTStream --------------------------------------------------------------------------------------

OGTStream::OGTStream(const CountedPtr<DVDBaseSession>& session, uint32_t uniqueID,
                     const StreamDataMaker& maker)
    : DVDBaseStream(session, uniqueID, maker) {
    // Copied from the stream info once at construction, so an access unit handed out later already
    // names its producing stream class.
    unit_.classType = static_cast<uint32_t>(GetStreamInfo().GetStreamClassType());
}

// Only the unit record is carried over. pixmap_ starts null and dataFile_ starts empty, so a clone
// needs its own SetSourcePixmap before Encode and opens its own file handle.
OGTStream::OGTStream(const OGTStream& other) : DVDBaseStream(other), unit_(other.unit_) {}

OGTStream::~OGTStream() = default;

DVDBaseStream* OGTStream::Clone() const {
    return new OGTStream(*this);
}

EditorBase& OGTStream::GetEncoderParams() {
    // Subtitle pictures have no encoder parameters.
    ThrowDVDErr(kStreamNotSupported);
}

// The stream holds one picture at time zero, so exactly 0.0 is the only time that can be reached.
// Navigation is loaded even when the answer is false.
bool OGTStream::SeekToTime(double seconds) {
    OpenNavigation();
    return seconds == 0.0;
}

// reachedSeconds is left untouched when the seek fails.
bool OGTStream::SeekToTimeEx(double seconds, double& reachedSeconds) {
    if (!SeekToTime(seconds)) return false;
    reachedSeconds = unit_.presentationTime;
    return true;
}

const VideoAccessUnit* OGTStream::GetCurrentAccessUnit() {
    OpenNavigation();
    return &unit_;
}

void OGTStream::LoadNavigation() {
    LoadSingleUnit(unit_, GetStreamInfo());
}

// Any failure to read the stored size is answered as 0, so callers never see an exception from
// here.
uint64_t OGTStream::GetSize(bool) {
    try {
        return GetStreamInfo().GetAUInfoSize();
    } catch (...) {
        return 0;
    }
}

void OGTStream::CollectDataFiles(std::vector<std::string>& paths) {
    if (HasNavigationData()) paths.push_back(GetDataPath());
}

// Keeps the bare pointer without copying the picture: the pixmap must stay alive until Encode has
// run.
void OGTStream::SetSourcePixmap(PIPixmap* pixmap) {
    pixmap_ = pixmap;
}

universal_file_rt_stream& OGTStream::OpenDataFile() {
    // An already open file is reused. Otherwise the registered path is taken once navigation data
    // exists, and before the first encode the name the file is going to have.
    if (!dataFile_)
        OpenUnitDataFile(dataFile_, HasNavigationData() ? GetDataPath() : GetDataFileName(),
                         "failed to open spu file");
    return *dataFile_;
}

void OGTStream::CloseDataFile(bool) {
    dataFile_.reset();
}

void OGTStream::RegisterDataFile() {
    LoadSession();
    FileSpec file(GetDataFileName());
    SetDataFile(file);
    file.SetTypeCreator(kOgtDataFileType, kSessionFileCreator);
}

void OGTStream::Encode(DVDEncodeProgressProc progress, void* userValue) {
    LoadSession();
    // Cancelling is possible only here, before the file or the unit record is touched. The answer
    // to the closing call at 100 is ignored.
    if (progress != nullptr && progress(0, 0, 100, 0, userValue) != 0) ThrowDVDErr(kErrUserCancel);
    try {
        if (pixmap_ == nullptr) ThrowKVErrMsg(kErrOutOfMemory, "must have a valid src pixmap to encode spu");
        TempBuf<char> pixels(kSubpictureEncodeBuffer);
        uint32_t pixelSize = 0;
        std::vector<uint32_t> lines;
        // Only the coder's range_error is turned into a stream error with its text; other
        // exceptions pass through to the outer handler as they are.
        try {
            EncodeSubpicturePixels(pixmap_, 0, 0, 0, 0, reinterpret_cast<uint8_t*>(pixels.Get()),
                                   kSubpictureEncodeBuffer, pixelSize, lines);
        } catch (const std::range_error& error) {
            ThrowStreamMessageWithContext(kOgtEncodeFailed, error.what());
        }
        // The four-byte header counts itself in the length. With 1000 pixel bytes the field is
        // 1004, or 0x03EC, and the unit starts 00 00 03 EC.
        std::string unit(2, '\0');
        unit.push_back(static_cast<char>(((pixelSize + 4) >> 8) & 0xFF));
        unit.push_back(static_cast<char>((pixelSize + 4) & 0xFF));
        unit.append(pixels.Get(), pixelSize);

        unit_.size = 0;
        universal_file_rt_stream& file = OpenDataFile();
        // The offset is known only after the append, and it goes into both the unit record and the
        // stream info so that the two agree on where the unit starts.
        const int64_t offset = AppendUnitBytes(file, unit);
        Stream::StreamInfoEditor& info = GetStreamInfo();
        info.SetAUInfoSize(0);
        unit_.bytePosition = static_cast<uint64_t>(offset);
        info.SetAUInfoOffset(static_cast<uint64_t>(offset));

        // The file is closed before it is registered and the session saved. Where CloseDataFile is
        // overridden to ignore a non-final close, as in SubTitleOGTStream, the shared file stays
        // open through these steps.
        CloseDataFile(false);
        RegisterDataFile();
        SaveSession();
        CloseDataFile(false);
    } catch (...) {
        unit_.size = 0;
        CloseDataFile(false);
        throw;
    }
    if (progress != nullptr) progress(100, 0, 100, 0, userValue);
}

void OGTStream::DecodeToPixmap(PIPixmap* pixmap) {
    try {
        OpenNavigation();
        if (!HasNavigationData())
            ThrowStreamMessageWithContext(kStreamNotEncoded, "spu stream not yet encoded");
        universal_file_rt_stream& file = OpenDataFile();
        // The stored size stays 0, so the read asks for the largest unit possible and may bring in
        // bytes that follow this one.
        std::vector<uint8_t> bytes(kMaxSubpictureUnitSize);
        uint32_t got = 0;
        (void)file.ReadAt(static_cast<int64_t>(unit_.bytePosition), bytes.data(), kMaxSubpictureUnitSize,
                          &got);
        // The unit's second field bounds its bytes: header and pixels.
        uint32_t length = std::min<uint32_t>(got, kMaxSubpictureUnitSize);
        // Taking the smaller value guards both ways: with 2048 bytes read and a field of 00 00 03
        // EC, 1004 go to the decoder, while a field larger than the read cannot reach past the
        // bytes received.
        if (length >= 4) length = std::min<uint32_t>(length, (uint32_t(bytes[2]) << 8) | bytes[3]);
        DecodeSubpicturePixels(pixmap, bytes.data(), length, 0, 0);
    } catch (...) {
        CloseDataFile(true);
        throw;
    }
    CloseDataFile(true);
}

// `position` counts from the start of the unit, header included, so position 4 is the first pixel
// byte. The file is opened even when nothing is to be read, so a file that cannot be opened still
// raises its error.
int64_t OGTStream::ReadData(void* buffer, int64_t length, int64_t position) {
    OpenNavigation();
    if (!HasNavigationData()) ThrowStreamMessageWithContext(kStreamNotEncoded, "spu stream not yet encoded");
    const uint32_t n = UnitReadCount(length, position, UINT64_MAX);
    try {
        universal_file_rt_stream& file = OpenDataFile();
        if (n > 0)
            ReadUnitBytes(file, static_cast<int64_t>(unit_.bytePosition) + position, buffer, n,
                          "spu unit extends past the end of its file");
    } catch (...) {
        CloseDataFile(false);
        throw;
    }
    CloseDataFile(false);
    return n;
}

// ---- SubTitleOGTStream ------------------------------------------------------------------------------

SubTitleOGTStreamData::~SubTitleOGTStreamData() = default;

DVDBaseStreamData* SubTitleOGTStreamDataMaker::Make() const {
    auto* data = new SubTitleOGTStreamData();
    data->folder = folder_;
    return data;
}

SubTitleOGTStream::SubTitleOGTStream(const CountedPtr<DVDBaseSession>& session, uint32_t uniqueID,
                                     const std::string& name)
    : OGTStream(session, uniqueID), name_(name) {
    // The first stream of a session finds slot 0 empty and creates the record; later ones find it
    // there and share its open source.
    sharedHolder_ = session_->GetStreamData(0);
    if (!sharedHolder_) {
        sharedHolder_ = CountedPtr<DVDStreamData>(SubTitleOGTStreamDataMaker(GetSessionFolderSpec()).Make());
        session_->SetStreamData(0, sharedHolder_);
    }
    // Slot 0 may hold a record of another type, which the cast answers with null. The count is
    // raised last because a constructor that throws never reaches the destructor that lowers it.
    shared_ = dynamic_cast<SubTitleOGTStreamData*>(sharedHolder_.Get());
    if (shared_ == nullptr) ThrowStreamMessage(kStreamTypeInvalid);
    ++shared_->openCount;
}

SubTitleOGTStream::SubTitleOGTStream(const SubTitleOGTStream& other)
    : OGTStream(other), name_(other.name_), sharedHolder_(other.sharedHolder_), shared_(other.shared_) {
    // The copy's destructor lowers the count too, so each copy must add itself.
    ++shared_->openCount;
}

SubTitleOGTStream::~SubTitleOGTStream() {
    if (shared_->openCount > 0) --shared_->openCount;
}

DVDBaseStream* SubTitleOGTStream::Clone() const {
    return new SubTitleOGTStream(*this);
}

void SubTitleOGTStream::RefuseProxy() {
    if (IsProxy()) throw InexplicableValueError("not allowed with missing stream", kMissingStreamValue);
}

void SubTitleOGTStream::OpenData() {
    if (IsProxy()) ThrowStreamMessage(kStreamProxyUnsupported);
    // This return skips OpenNavigation, so a caller that needs unit_ has to load navigation
    // itself.
    if (shared_->sourceOpen) return;
    OpenNavigation();
    if (!HasNavigationData())
        ThrowStreamMessageWithContext(kStreamNotEncoded, "subtitle stream not yet encoded.");
    try {
        shared_->StartTiming();
        FileSpec source = ResolveDataFile(GetDefaultResolveFlags());
        shared_->OpenSource(source, kOgtNoMemory);
        shared_->StopTiming();
    } catch (...) {
        // Timing is stopped on the failing path as well, before the cleanup.
        shared_->StopTiming();
        try {
            CloseData();
        } catch (...) {
            // The open's own error is the one reported.
        }
        throw;
    }
}

int64_t SubTitleOGTStream::ReadData(void* buffer, int64_t length, int64_t position) {
    // Checked first so that a proxy gets this error and not the different one OpenData raises.
    RefuseProxy();
    // The unit of this stream, also when another stream of the session opened the source.
    OpenNavigation();
    OpenData();
    if (!shared_->buffered) ThrowDVDErr(kOgtNoBufferedStream);
    const uint32_t n = UnitReadCount(length, position, UINT64_MAX);
    if (n > 0)
        ReadUnitBytes(*shared_->buffered, static_cast<int64_t>(unit_.bytePosition) + position, buffer, n,
                      "subtitle unit extends past the end of its file");
    return n;
}

// The record is shared, so this closes the source for every stream of the session that uses it.
void SubTitleOGTStream::CloseData() {
    RefuseProxy();
    shared_->CloseAll();
}

universal_file_rt_stream& SubTitleOGTStream::OpenDataFile() {
    RefuseProxy();
    if (!shared_->dataFile) {
        OpenUnitDataFile(shared_->dataFile, HasNavigationData() ? GetDataPath() : GetDataFileName(),
                         "failed to open subtitle file");
        // Set only after the open succeeded, since a failed open leaves by exception.
        shared_->dataFileOpen = true;
    }
    return *shared_->dataFile;
}

void SubTitleOGTStream::CloseDataFile(bool final) {
    // A non-final close returns before the proxy check, so it raises nothing even on a proxy.
    if (!final) return;
    RefuseProxy();
    shared_->CloseDataFile();
}

void SubTitleOGTStream::RegisterDataFile() {
    RefuseProxy();
    // A stream that already has its data keeps the reference it holds, and the file's type codes
    // are left alone.
    if (HasNavigationData()) return;
    // A reference relative to the session folder, as SetDataFile stores it.
    SetDataFile(FileSpec(GetDataFileName()));
    FileSpec(GetDataFileName()).SetTypeCreator(kOgtDataFileType, kSessionFileCreator);
}
