// Subpicture, subtitle-subpicture and highlight streams: encoding, opening and reading their one unit.
#include "dvd/streams/SubpictureStreams.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "dvd/operations/streams/InexplicableValueError.h"
#include "dvd/platform/io/FileStreams.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/streams/DVDBaseSession.h"
#include "dvd/streams/SingleUnitFiles.h"
#include "dvd/streams/StreamErrors.h"
#include "dvd/streams/subpicture/SubpictureCoder.h"
#include "dvd/streams/subpicture/SubpictureCompiler.h"
#include "dvd/streams/subpicture/SubpictureScript.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

constexpr int32_t kSpuEncodeFailed = -19906;
constexpr int32_t kSpuNoBufferedStream = -19001;
constexpr int32_t kSpuNoMemory = -19021;
constexpr uint32_t kSpuNtscFormat = 2;
constexpr uint32_t kSpuLargestUnit = 0xFFFF; // the unit's 16-bit size field

// Appends the low 16 bits, high byte first: 0x1234 becomes 0x12, 0x34. Higher bits are dropped
// without notice, so the caller must check the range before writing a size or an address.
void SpuPutPair(std::string& bytes, uint32_t value) {
    bytes.push_back(static_cast<char>((value >> 8) & 0xFF));
    bytes.push_back(static_cast<char>(value & 0xFF));
}

} // namespace

// ---- SPUStream --------------------------------------------------------------------------------------

SPUStream::SPUStream(const CountedPtr<DVDBaseSession>& session, uint32_t uniqueID,
                     const StreamDataMaker& maker)
    : DVDBaseStream(session, uniqueID, maker) {
    unit_.classType = static_cast<uint32_t>(GetStreamInfo().GetStreamClassType());
}

// The copy takes the base state and the unit. The pixmap, its rectangle, the open file and the
// parameter editor start from their defaults, so a clone opens its own file and needs
// SetSourcePixmap before it can encode.
SPUStream::SPUStream(const SPUStream& other) : DVDBaseStream(other), unit_(other.unit_) {}

// A virtual call from a destructor runs this class's own CloseDataFile, not the subtitle override,
// so dataFile_ is what gets released here. An exception leaving a destructor would end the
// program, hence the catch.
SPUStream::~SPUStream() {
    try {
        CloseDataFile(false);
    } catch (...) {
        // Closing on destruction never throws.
    }
}

DVDBaseStream* SPUStream::Clone() const {
    return new SPUStream(*this);
}

bool SPUStream::SeekToTime(double seconds) {
    OpenNavigation();
    return seconds == 0.0;
}

// On false, reachedSeconds keeps the caller's value.
bool SPUStream::SeekToTimeEx(double seconds, double& reachedSeconds) {
    if (!SeekToTime(seconds)) return false;
    reachedSeconds = unit_.presentationTime;
    return true;
}

// The pointer leads into this stream: it is valid while the stream lives, and a later encode
// changes what it shows.
const VideoAccessUnit* SPUStream::GetCurrentAccessUnit() {
    OpenNavigation();
    return &unit_;
}

void SPUStream::LoadNavigation() {
    LoadSingleUnit(unit_, GetStreamInfo());
}

// Asks the stored stream information rather than unit_, so it works without opening navigation
// first. The flag has no effect.
uint64_t SPUStream::GetSize(bool) {
    try {
        return GetStreamInfo().GetAUInfoSize();
    } catch (...) {
        return 0;
    }
}

void SPUStream::CollectDataFiles(std::vector<std::string>& paths) {
    if (HasNavigationData()) paths.push_back(GetDataPath());
}

// The editor object is created once and assigned from the current node at each call. A reference
// from an earlier call therefore stays valid, but its contents are replaced by the next call.
Stream::SPUParamsEditor& SPUStream::GetSPUParams() {
    if (!params_) params_ = std::make_unique<Stream::SPUParamsEditor>();
    *params_ = Stream::SPUParamsEditor(GetStreamFile().GetSPUParamsNode());
    return *params_;
}

// Only stores the values; EncodeSubpicture tests the pixmap for null and hands the rectangle to
// the pixel coder.
void SPUStream::SetSourcePixmap(PIPixmap* pixmap, int32_t top, int32_t left, int32_t height, int32_t width) {
    pixmap_ = pixmap;
    top_ = top;
    left_ = left;
    height_ = height;
    width_ = width;
}

// The path is registered only after the open has returned, so an open that throws leaves the
// stream's data file setting as it was.
void SPUStream::OpenDataFileInto(std::unique_ptr<universal_file_rt_stream>& slot, const char* failText,
                                 bool registerNew) {
    const bool hadNavigation = HasNavigationData();
    const std::string path = hadNavigation ? GetDataPath() : GetDataFileName();
    OpenUnitDataFile(slot, path, failText);
    if (!hadNavigation && registerNew) SetDataFile(FileSpec(path));
}

universal_file_rt_stream& SPUStream::OpenDataFile(const FileSpec& spec) {
    // A file that is already open wins, and spec is then ignored. To switch files, close the
    // current one first.
    if (dataFile_) return *dataFile_;
    // The spec must be registered before the open, because OpenDataFileInto takes its path from
    // the stream's state and is not given the spec.
    if (spec.IsSet()) SetDataFile(spec);
    OpenDataFileInto(dataFile_, "failed to open spu file", true);
    return *dataFile_;
}

void SPUStream::CloseDataFile(bool) {
    dataFile_.reset();
}

// Works in three stages: code the pixels and record their sizes and offsets in the parameters,
// turn the parameters into a script and then a command table, and append the finished unit to the
// data file. The unit is built in memory before the file is opened. Its layout is total size (2
// bytes), command table offset (2 bytes), pixel data, command table, and a pad byte if needed.
void SPUStream::EncodeSubpicture(const FileSpec& output, DVDEncodeProgressProc progress, void* userValue) {
    LoadSession();
    // The one point where the callback can cancel; the answer of the final call at 100 is ignored.
    // It stands outside the try block, so a cancelled encode leaves unit_ as it was.
    if (progress != nullptr && progress(0, 0, 100, 0, userValue) != 0) ThrowDVDErr(kErrUserCancel);
    try {
        Stream::SPUParamsEditor& params = GetSPUParams();
        const bool ntsc = params.GetVideoFormat() == kSpuNtscFormat;
        if (pixmap_ == nullptr) ThrowKVErrMsg(kErrOutOfMemory, "must have a valid src pixmap to encode spu");

        TempBuf<char> pixels(kSubpictureEncodeBuffer);
        auto* coded = reinterpret_cast<uint8_t*>(pixels.Get());
        uint32_t pixelSize = 0;
        std::vector<uint32_t> lines;
        try {
            EncodeSubpicturePixels(pixmap_, top_, left_, height_, width_, coded, kSubpictureEncodeBuffer,
                                   pixelSize, lines);
        } catch (const std::range_error& error) {
            // A range_error carries the coder's own text to the caller; any other exception is
            // replaced by a general message.
            ThrowStreamMessageWithContext(kSpuEncodeFailed, error.what());
        } catch (...) {
            ThrowStreamMessageWithContext(kSpuEncodeFailed, "Error encoding SPU data");
        }
        // These values must be set before the MetaAssembler is constructed, since it is given the
        // parameters there.
        params.SetPXDSize(pixelSize);
        // Top -1 codes a blank line above the pixmap: the picture is one line taller than the pixmap.
        const int32_t blankLine = top_ == -1 ? 1 : 0;
        params.SetPXDHeight(static_cast<uint32_t>(pixmap_->GetHeight() + blankLine));
        params.SetPXDWidth(static_cast<uint32_t>(pixmap_->GetWidth()));
        // Guards lines[0] and lines[1], the start offsets of the two fields. The outer catch
        // cleans up and passes the exception on.
        if (lines.size() < 2) throw std::out_of_range("invalid vector<T> subscript");
        params.SetPXDTopFieldOffset(lines[0]);
        params.SetPXDBottomFieldOffset(lines[1]);

        std::ostringstream script;
        MetaAssembler assembler(params, script, ntsc, coded);
        if (assembler.ErrorFlag() != 0) ThrowStreamMessage(kSpuEncodeFailed);
        const int32_t commandSize = assembler.CommandAreaSize();
        if (commandSize > kSubpictureMaxCommandArea)
            ThrowStreamMessageWithContext(kSpuEncodeFailed, "command storage overflow");
        // The 4 is the two header fields. With 1001 pixel bytes and 30 command bytes the sum is
        // 1035, which is odd, so the unit grows to 1036. The separate limits do not keep the sum
        // within 16 bits: 64000 + 26610 + 4 is 90614, so the total needs its own check.
        uint32_t unitSize = static_cast<uint32_t>(commandSize) + pixelSize + 4;
        const bool pad = unitSize % 2 != 0;
        if (pad) ++unitSize;
        // Both 16-bit header fields must hold their values, or the unit's addresses would wrap.
        if (unitSize > kSpuLargestUnit)
            ThrowStreamMessageWithContext(kSpuEncodeFailed, "subpicture unit too large");

        std::string unit;
        SpuPutPair(unit, unitSize);
        // The command table's offset counts from the start of the unit, header included: 1001
        // pixel bytes put it at 1005. The script compiler gets the same value as its base, and the
        // two must agree.
        SpuPutPair(unit, pixelSize + 4);
        unit.append(pixels.Get(), pixelSize);
        std::istringstream scriptText(script.str());
        std::ostringstream table;
        CompileSubpictureScript(scriptText, table, static_cast<uint16_t>(pixelSize + 4));
        unit += table.str();
        // This byte is already counted in the size field, so it has to be added exactly when pad
        // is set.
        if (pad) unit.push_back(static_cast<char>(0xFF));

        // The unit counts as empty until its bytes are in the file, so a failed open or append
        // leaves no size in memory for data that was not written.
        unit_.size = 0;
        universal_file_rt_stream& file = OpenDataFile(output);
        // The offset is where this unit landed behind the earlier ones. Both unit_ and the stored
        // stream information take it, and they must stay in step because reads use unit_ while the
        // session saves the other.
        const int64_t offset = AppendUnitBytes(file, unit);
        unit_.size = unitSize;
        unit_.bytePosition = static_cast<uint64_t>(offset);
        Stream::StreamInfoEditor& info = GetStreamInfo();
        info.SetAUInfoSize(unitSize);
        info.SetAUInfoOffset(static_cast<uint64_t>(offset));

        CloseDataFile(false);
        // The session is saved after the append, so it does not point at bytes that have yet to be
        // written.
        MarkSessionModified();
        SaveSession();
        CloseDataFile(false);
    } catch (...) {
        unit_.size = 0;
        CloseDataFile(false);
        throw;
    }
    if (progress != nullptr) progress(100, 0, 100, 0, userValue);
}

// Closes with true on both paths, which in the subtitle override really closes the shared data
// file; false would leave it open.
void SPUStream::DecodeToPixmap(PIPixmap* pixmap) {
    try {
        OpenNavigation();
        if (!HasNavigationData())
            ThrowStreamMessageWithContext(kStreamNotEncoded, "spu stream not yet encoded");
        universal_file_rt_stream& file = OpenDataFile(FileSpec());
        const uint32_t length = std::min<uint32_t>(unit_.size, kMaxSubpictureUnitSize);
        std::vector<uint8_t> bytes(length);
        uint32_t got = 0;
        (void)file.ReadAt(static_cast<int64_t>(unit_.bytePosition), bytes.data(), length, &got);
        // A short read is accepted here: the decoder is told how many bytes arrived, not how many
        // were asked for.
        DecodeSubpicturePixels(pixmap, bytes.data(), std::min(got, length), 0, 0);
    } catch (...) {
        CloseDataFile(true);
        throw;
    }
    CloseDataFile(true);
}

// Position counts from the start of the unit. For a unit of 1000 bytes at file offset 2048, asking
// for 200 bytes at 900 reads 100 bytes from offset 2948. The file is opened even when nothing is
// to be read, so an open failure is still reported.
int64_t SPUStream::ReadData(void* buffer, int64_t length, int64_t position) {
    OpenNavigation();
    if (!HasNavigationData()) ThrowStreamMessageWithContext(kStreamNotEncoded, "spu stream not yet encoded");
    const uint32_t n = UnitReadCount(length, position, unit_.size);
    try {
        universal_file_rt_stream& file = OpenDataFile(FileSpec());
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

// ---- SubTitleSPUStream ------------------------------------------------------------------------------

SubTitleSPUStreamData::~SubTitleSPUStreamData() = default;

// Returns a new object that the caller must own; the stream constructor puts it straight into a
// counted pointer.
DVDBaseStreamData* SubTitleSPUStreamDataMaker::Make() const {
    auto* data = new SubTitleSPUStreamData();
    data->source = first_;
    return data;
}

SubTitleSPUStream::SubTitleSPUStream(const CountedPtr<DVDBaseSession>& session, uint32_t uniqueID,
                                     const std::string& name, const Stream::StreamFileEditor& first)
    : SPUStream(session, uniqueID), name_(name) {
    // The first subtitle stream creates the shared record and later ones pick it up from the slot,
    // so their `first` argument goes unused.
    sharedHolder_ = session_->GetStreamData(0);
    if (!sharedHolder_) {
        sharedHolder_ = CountedPtr<DVDStreamData>(SubTitleSPUStreamDataMaker(first).Make());
        session_->SetStreamData(0, sharedHolder_);
    }
    // The slot may hold stream data of another type, which the cast turns into null. shared_ is a
    // plain pointer into the record that sharedHolder_ keeps alive.
    shared_ = dynamic_cast<SubTitleSPUStreamData*>(sharedHolder_.Get());
    if (shared_ == nullptr) ThrowStreamMessage(kStreamTypeInvalid);
    // Counted last: if the constructor throws earlier, the destructor does not run and the count
    // stays balanced.
    ++shared_->openCount;
}

SubTitleSPUStream::SubTitleSPUStream(const SubTitleSPUStream& other)
    : SPUStream(other), name_(other.name_), sharedHolder_(other.sharedHolder_), shared_(other.shared_) {
    // A clone uses the same record and open files, and its destructor lowers the count, so it must
    // be counted too.
    ++shared_->openCount;
}

// Lowers the count but closes no file itself. sharedHolder_ is released after this body, so
// shared_ is still valid here.
SubTitleSPUStream::~SubTitleSPUStream() {
    if (shared_->openCount > 0) --shared_->openCount;
}

DVDBaseStream* SubTitleSPUStream::Clone() const {
    return new SubTitleSPUStream(*this);
}

bool SubTitleSPUStream::SessionFileMissing() {
    return session_->IsNew();
}

void SubTitleSPUStream::GetFileRef(FileRef& out) {
    shared_->source.GetFirstPartFile(out);
}

void SubTitleSPUStream::OpenData() {
    if (SessionFileMissing()) ThrowStreamMessage(kStreamProxyUnsupported);
    // Another stream of the session may have opened the source already. This return skips
    // OpenNavigation, so a caller that needs this stream's unit has to open navigation itself.
    if (shared_->sourceOpen) return;
    OpenNavigation();
    if (!HasNavigationData())
        ThrowStreamMessageWithContext(kStreamNotEncoded, "subtitle stream not yet encoded.");
    try {
        shared_->StartTiming();
        FileSpec source = ResolveDataFile(GetDefaultResolveFlags());
        shared_->OpenSource(source, kSpuNoMemory);
        shared_->StopTiming();
    } catch (...) {
        // Timing is stopped on the failure path as well, before the shared files are closed.
        shared_->StopTiming();
        CloseData();
        throw;
    }
}

// Reads from the shared buffered source and leaves it open for the next read, unlike the base
// class, which opens and closes its file around each read.
int64_t SubTitleSPUStream::ReadData(void* buffer, int64_t length, int64_t position) {
    if (IsProxy()) ThrowStreamMessage(kStreamProxyUnsupported);
    // The unit of this stream, also when another stream of the session opened the source.
    OpenNavigation();
    OpenData();
    if (!shared_->buffered) ThrowDVDErr(kSpuNoBufferedStream);
    const uint32_t n = UnitReadCount(length, position, unit_.size);
    if (n > 0)
        ReadUnitBytes(*shared_->buffered, static_cast<int64_t>(unit_.bytePosition) + position, buffer, n,
                      "subtitle unit extends past the end of its file");
    return n;
}

// Closes the files of the shared record, so it affects the other subtitle streams of the session
// too.
void SubTitleSPUStream::CloseData() {
    if (IsProxy()) ThrowStreamMessage(kStreamProxyUnsupported);
    shared_->CloseAll();
}

universal_file_rt_stream& SubTitleSPUStream::OpenDataFile(const FileSpec& spec) {
    // As in the base class, spec counts only when no file is open, but here the open file may come
    // from another stream.
    if (!shared_->dataFile) {
        if (spec.IsSet()) SetDataFile(spec);
        OpenDataFileInto(shared_->dataFile, "failed to open spu file", true);
        shared_->dataFileOpen = true;
    }
    return *shared_->dataFile;
}

void SubTitleSPUStream::CloseDataFile(bool final) {
    // With false the shared file stays open, so the inherited encode, which closes with false,
    // does not take it away from the other streams.
    if (!final) return;
    if (SessionFileMissing())
        throw InexplicableValueError("not allowed with missing stream", kMissingStreamValue);
    shared_->CloseDataFile();
}

// ---- HLIStream --------------------------------------------------------------------------------------

HLIStream::HLIStream(const CountedPtr<DVDBaseSession>& session, uint32_t uniqueID,
                     const StreamDataMaker& maker)
    : DVDBaseStream(session, uniqueID, maker) {
    unit_.classType = static_cast<uint32_t>(GetStreamInfo().GetStreamClassType());
}

// The open file and the parameter editor are not copied; the clone creates its own when needed.
HLIStream::HLIStream(const HLIStream& other) : DVDBaseStream(other), unit_(other.unit_) {}

HLIStream::~HLIStream() = default;

DVDBaseStream* HLIStream::Clone() const {
    return new HLIStream(*this);
}

bool HLIStream::SeekToTime(double seconds) {
    OpenNavigation();
    return seconds == 0.0;
}

bool HLIStream::SeekToTimeEx(double seconds, double& reachedSeconds) {
    if (!SeekToTime(seconds)) return false;
    reachedSeconds = unit_.presentationTime;
    return true;
}

const VideoAccessUnit* HLIStream::GetCurrentAccessUnit() {
    OpenNavigation();
    return &unit_;
}

// The size is fixed, so it is set without looking at the file; ReadData checks the real length.
void HLIStream::LoadNavigation() {
    unit_.classType = static_cast<uint32_t>(GetStreamInfo().GetStreamClassType());
    unit_.size = kHighlightRecordSize;
}

void HLIStream::CollectDataFiles(std::vector<std::string>& paths) {
    if (HasNavigationData()) paths.push_back(GetDataPath());
}

// Sets the size in memory and in the stream information together. A later LoadNavigation puts the
// in-memory size back to 694.
void HLIStream::SetAUInfoSize(uint32_t size) {
    LoadSession();
    unit_.size = size;
    GetStreamInfo().SetAUInfoSize(size);
}

Stream::HLIParamsEditor& HLIStream::GetHLIParams() {
    if (!params_) params_ = std::make_unique<Stream::HLIParamsEditor>();
    *params_ = Stream::HLIParamsEditor(GetStreamFile().GetHLIParamsNode());
    return *params_;
}

// Unlike SPUStream, this does not register a newly opened file as the stream's data file.
universal_file_rt_stream& HLIStream::OpenDataFile() {
    if (dataFile_) return *dataFile_;
    OpenUnitDataFile(dataFile_, HasNavigationData() ? GetDataPath() : GetDataFileName(),
                     "failed to open hli file");
    return *dataFile_;
}

void HLIStream::CloseDataFile() {
    dataFile_.reset();
}

int64_t HLIStream::ReadData(void* buffer, int64_t length, int64_t position) {
    uint32_t n = 0;
    try {
        OpenData();
        universal_file_rt_stream& file = OpenDataFile();
        // The whole file is the record, so its length is checked before any byte is read, even for
        // a request that yields none.
        if (UnitFileSize(file) != kHighlightRecordSize)
            ThrowStreamMessageWithContext(kStreamNotEncoded, ".hli file not 694 bytes long.");
        // Position is also the file offset, as the record starts at 0. Asking for 10 bytes at 690
        // gives 4.
        n = UnitReadCount(length, position, kHighlightRecordSize);
        if (n > 0) ReadUnitBytes(file, position, buffer, n, ".hli file not 694 bytes long.");
    } catch (...) {
        CloseDataFile();
        throw;
    }
    CloseDataFile();
    return n;
}
