// MPEG video elementary-stream objects navigated through sorted header containers.
#include "dvd/streams/MPEGVideoStreamAVTree.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "dvd/files/FileRef.h"
#include "dvd/operations/streams/SequenceHeaderCheck.h"
#include "dvd/platform/base/streams/BufferedStream.h"
#include "dvd/platform/io/FileStreams.h"
#include "dvd/platform/io/MultiFileStream.h"
#include "dvd/schemas/stream/StreamFileSchemas.h"
#include "dvd/streams/MPEGKeyInfo.h"
#include "dvd/streams/StreamErrors.h"
#include "dvd/streams/mpeg/MPEGFileParser.h"
#include "dvd/streams/mpeg/NavigationProcessing.h"
#include "dvd/tree/diagnostics/DebugOutput.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// Bytes of the read buffer over the data file.
constexpr int32_t kAVTreeReadBuffer = 0x20000;
// Stream errors of positioning: bad unit data in the containers.
constexpr int32_t kAVTreeBadData = -20400;

// The engine's progress callback seen by the file parser: a cancel becomes the user-cancel code.
struct AVTreeProgress {
    DVDProgressProc proc;
    void* user;
};

// Turns the parser's byte position into a fraction of the file for the caller's callback; a file
// size of 0 is reported as fraction 0 instead of dividing by it.
int32_t AVTreeProgressAdapter(uint64_t position, uint64_t size, void* user) {
    const auto* p = static_cast<const AVTreeProgress*>(user);
    if (p->proc == nullptr) return 0;
    const double fraction = size == 0 ? 0.0 : double(position) / double(size);
    return p->proc(fraction, p->user) ? 0 : kErrUserCancel;
}

// Container keys are unsigned 32-bit field counts, so a signed count is clamped rather than
// wrapped: -5 gives 0, and 5,000,000,000 gives UINT32_MAX. FindEntryPoint keeps the signed value
// beside the key to measure true distances.
uint32_t AVTreeFieldKey(int64_t fields) noexcept {
    if (fields < 0) return 0;
    if (fields > int64_t(UINT32_MAX)) return UINT32_MAX;
    return uint32_t(fields);
}

} // namespace

MPEGVideoStreamAVTree::MPEGVideoStreamAVTree(const CountedPtr<DVDBaseSession>& session, uint32_t uniqueID,
                                             const StreamDataMaker& maker)
    : MPEGMotionVideoStream(session, uniqueID, maker) {
    navParams_.SetFolder(GetSessionFolderSpec());
}

MPEGVideoStreamAVTree::MPEGVideoStreamAVTree(const MPEGVideoStreamAVTree& other)
    : MPEGMotionVideoStream(other) {
    navParams_.SetFolder(GetSessionFolderSpec());
}

MPEGVideoStreamAVTree::~MPEGVideoStreamAVTree() {
    // The base closes too, but by then this object's streams are gone; close them in order here.
    try {
        CloseData();
    } catch (...) {
    }
}

DVDBaseStream* MPEGVideoStreamAVTree::Clone() const {
    return new MPEGVideoStreamAVTree(*this);
}

bool MPEGVideoStreamAVTree::IsDataAvailable() {
    return !IsProxy() && HasSourceFile();
}

// ---- Containers

void MPEGVideoStreamAVTree::RequireContainers() const {
    // Code that uses the containers takes front(), back() and Last() without a test of its own, so
    // an empty container is refused just like a missing one.
    if (seqs_ == nullptr || gops_ == nullptr || pics_ == nullptr || seqs_->Units().empty() ||
        gops_->Units().empty() || pics_->Units().empty())
        ThrowKVErr(kErrOutOfMemory);
}

EncoderVideoParamsEditor& MPEGVideoStreamAVTree::GetNavigationParams() {
    Stream::MPVNavContainersEditor node;
    GetStreamFile().GetMPVNavContainers(node);
    // The held containers stay with the parameters; only the node and folder are renewed.
    if (!navParams_.IsSameNode(node)) navParams_.Rebind(node.GetLocator());
    navParams_.SetFolder(GetSessionFolderSpec());
    return navParams_;
}

void MPEGVideoStreamAVTree::LoadNavigation() {
    EncoderVideoParamsEditor& params = GetNavigationParams();
    seqs_ = &params.GetSeqHeaders(false);
    gops_ = &params.GetGOPHeaders(false);
    pics_ = &params.GetPicHeaders(false);
    RequireContainers();
    // Pictures are put in file order, because FindPictureAtOffset searches by halves on the offset
    // and a unit's size is the distance to its successor. In order of time, B pictures would stand
    // before a reference picture that precedes them in the file.
    pics_->Resort(&params.GetOffsetComparator());
    baseOffset_ = seqs_->Units().front().sort.offset;
    entry_ = 0;
    if (cursorsSaved_) {
        const auto& units = seqs_->Units();
        // The entry is looked up by its offset, not its old index, so it is found again even if
        // units were added or removed. The last unit is left out since it only marks where the
        // stream ends; without a match the cursor stays at the first entry.
        for (size_t i = 0; i + 1 < units.size(); ++i) {
            if (units[i].sort.offset == savedEntryOffset_) {
                entry_ = i;
                break;
            }
        }
    }
    picture_ = FindPictureAtOffset(cursorsSaved_ ? savedPictureOffset_ : 0);
    if (picture_ + 1 >= pics_->Units().size()) picture_ = 0;
}

// Returns the first unit whose offset is not below `offset`, the last unit when there is none, and
// 0 for an empty container. With offsets 0, 100 and 250, a search for 100 gives 1, for 120 gives 2
// and for 900 also 2. A caller that needs an exact hit must compare the offset itself. Needs pics_
// sorted by offset.
size_t MPEGVideoStreamAVTree::FindPictureAtOffset(uint64_t offset) const {
    const auto& units = pics_->Units();
    size_t low = 0;
    size_t high = units.empty() ? 0 : units.size() - 1;
    while (low < high) {
        const size_t mid = low + (high - low) / 2;
        if (units[mid].sort.offset < offset) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    return low;
}

// Gives the offset of the GOP header at `key` or the next one after it; when there is none it
// falls back to the last unit's offset.
uint64_t MPEGVideoStreamAVTree::GOPOffsetAtKey(uint32_t key) const {
    int32_t found = 0;
    const auto it = gops_->Find({0, key}, false, true, &found);
    return found != 0 ? it->sort.offset : gops_->Last()->sort.offset;
}

uint32_t MPEGVideoStreamAVTree::GetVideoFormat() {
    if (videoFormat_ != kVideoFormatUndetermined) return videoFormat_;
    videoFormat_ = VideoFormatOfTVSystem(static_cast<int64_t>(GetStreamInfo().GetTVSystem()));
    return videoFormat_;
}

uint64_t MPEGVideoStreamAVTree::GetLine21Offset(uint64_t) {
    return 0;
}

// Finds the entry nearest to a time by searching once forward and once back from its field key.
// With entries at fields 0, 30 and 60, field 44 gives 30 (14 away against 16), and so does 45, a
// tie.
MPVNav::SeqHeaderContainer::Iterator MPEGVideoStreamAVTree::FindEntryPoint(double seconds) {
    RequireContainers();
    const int64_t d = SecondsToFields(seconds, GetVideoFormat());
    const uint32_t key = AVTreeFieldKey(d);
    int32_t foundAfter = 0;
    const auto after = seqs_->Find({0, key}, false, true, &foundAfter);
    if (foundAfter != 0 && int64_t(after->sort.key) == d) return after;
    int32_t foundBefore = 0;
    const auto before = seqs_->Find({0, key}, true, true, &foundBefore);
    if (foundAfter == 0 && foundBefore == 0)
        ThrowDVDErrMsg(kVideoNoEntryPoint, "Unable to locate a valid potential entry point");
    if (foundAfter == 0) return before;
    if (foundBefore == 0) return after;
    // A tie goes to the earlier entry.
    return int64_t(after->sort.key) - d < d - int64_t(before->sort.key) ? after : before;
}

// ---- Navigation

bool MPEGVideoStreamAVTree::SeekToTime(double seconds) {
    OpenNavigation();
    const auto entry = FindEntryPoint(seconds);
    const size_t at = FindPictureAtOffset(entry->sort.offset);
    // A picture that opens a sequence is stored with the sequence header's offset. The search
    // returns a neighbour when there is no such picture, so the offsets have to be compared.
    if (pics_->Units()[at].sort.offset != entry->sort.offset)
        ThrowStreamMessageWithContext(kVideoNotValidMPEG,
                                      "Offset of sequence header and pic header offsets should match");
    picture_ = at;
    // ReadData counts its positions from here. SeekToTime moves the picture cursor and
    // SeekToTimeEx the entry cursor, but both set this one offset, so the last move decides what
    // is read.
    currentOffset_ = entry->sort.offset;
    return true;
}

bool MPEGVideoStreamAVTree::NextAccessUnit() {
    OpenNavigation();
    // The last unit only closes the picture before it. With 5 units the pictures are 0 to 3, and
    // at 3 there is no next one.
    if (picture_ + 2 >= pics_->Units().size()) return false;
    ++picture_;
    currentOffset_ = pics_->Units()[picture_].sort.offset;
    return true;
}

bool MPEGVideoStreamAVTree::PrevAccessUnit() {
    OpenNavigation();
    if (picture_ == 0) return false;
    --picture_;
    currentOffset_ = pics_->Units()[picture_].sort.offset;
    return true;
}

void MPEGVideoStreamAVTree::FillFromPicture(VideoAccessUnit& record,
                                            const MPVNav::PictureHeader& element) const {
    record.headerBytes = element.headerBytes;
    record.temporalReference = element.temporalReference;
    record.codingType = element.CodingType();
    record.pictureStructure = uint32_t(element.flags >> 4 & 3);
    record.topFieldFirst = element.TopFieldFirst() ? 1 : 0;
    record.repeatFirstField = element.RepeatFirstField() ? 1 : 0;
}

const VideoAccessUnit* MPEGVideoStreamAVTree::GetCurrentAccessUnit() {
    OpenNavigation();
    const auto& units = pics_->Units();
    if (picture_ + 1 >= units.size()) ThrowDVDErr(kAVTreeBadData);
    const auto& p = units[picture_];
    const auto& next = units[picture_ + 1];
    // Units from a damaged data file must not turn into huge sizes or positions.
    if (next.sort.offset < p.sort.offset || p.sort.offset < baseOffset_ ||
        next.sort.offset - p.sort.offset > UINT32_MAX)
        ThrowDVDErr(kAVTreeBadData);
    const uint32_t format = GetVideoFormat();
    VideoAccessUnit& r = pictureRecord_;
    r = VideoAccessUnit();
    r.classType = static_cast<uint32_t>(GetStreamInfo().GetStreamClassType());
    r.presentationTime = FieldsToSeconds(p.sort.key, format);
    r.duration = FieldsToSeconds(p.element.fields, format);
    r.bytePosition = p.sort.offset - baseOffset_;
    r.secondPosition = r.bytePosition;
    r.size = uint32_t(next.sort.offset - p.sort.offset);
    r.sequenceEndFollows = 0;
    r.hasGOPHeader = p.element.headerBytes != 0 ? 1 : 0;
    if (r.hasGOPHeader) {
        // The GOP header is looked up by the picture's time and given as a distance from the
        // picture's start. One that lies before the start is refused, because the unsigned
        // difference would wrap.
        const uint64_t gop = GOPOffsetAtKey(p.sort.key);
        if (gop < p.sort.offset) ThrowDVDErr(kAVTreeBadData);
        r.gopHeaderOffset = uint32_t(gop - p.sort.offset);
    }
    FillFromPicture(r, p.element);
    // The record belongs to this object and is overwritten by the next call.
    return &r;
}

bool MPEGVideoStreamAVTree::SeekToTimeEx(double seconds, double& reachedSeconds) {
    OpenNavigation();
    try {
        const auto entry = FindEntryPoint(seconds);
        entry_ = entry.Index();
        currentOffset_ = entry->sort.offset;
    } catch (const KV_X& error) {
        // An error with code 0 leaves the entry cursor where it was; the time reported below is
        // then that of the old entry. Other errors pass on.
        if (error.GetError() != 0) throw;
    }
    reachedSeconds = GetCurrentGOP()->presentationTime;
    return true;
}

bool MPEGVideoStreamAVTree::NextGOP() {
    OpenNavigation();
    if (entry_ + 2 >= seqs_->Units().size()) return false;
    ++entry_;
    currentOffset_ = seqs_->Units()[entry_].sort.offset;
    return true;
}

bool MPEGVideoStreamAVTree::PrevGOP() {
    OpenNavigation();
    if (entry_ == 0) return false;
    --entry_;
    currentOffset_ = seqs_->Units()[entry_].sort.offset;
    return true;
}

const VideoAccessUnit* MPEGVideoStreamAVTree::GetCurrentGOP() {
    OpenNavigation();
    const auto& units = seqs_->Units();
    if (entry_ + 1 >= units.size()) ThrowDVDErr(kAVTreeBadData);
    const auto& e = units[entry_];
    const auto& n = units[entry_ + 1];
    const size_t at = FindPictureAtOffset(e.sort.offset);
    const auto& p = pics_->Units()[at];
    if (p.sort.offset != e.sort.offset)
        ThrowStreamMessageWithContext(kVideoNotValidMPEG,
                                      "Offset of sequence header and pic header should match");
    if (n.sort.offset < e.sort.offset || n.sort.key < e.sort.key || e.sort.offset < baseOffset_ ||
        n.sort.offset - e.sort.offset > UINT32_MAX)
        ThrowDVDErr(kAVTreeBadData);
    const uint64_t gop = GOPOffsetAtKey(e.sort.key);
    if (gop < e.sort.offset) ThrowDVDErr(kAVTreeBadData);
    const uint32_t format = GetVideoFormat();
    VideoAccessUnit& r = gopRecord_;
    r = VideoAccessUnit();
    r.classType = static_cast<uint32_t>(GetStreamInfo().GetStreamClassType());
    r.presentationTime = FieldsToSeconds(e.sort.key, format);
    // Keys count fields: 0 and 30 at 50 fields per second give 0.6 seconds.
    r.duration = FieldsToSeconds(int64_t(n.sort.key) - int64_t(e.sort.key), format);
    r.bytePosition = e.sort.offset - baseOffset_;
    r.secondPosition = r.bytePosition;
    r.size = uint32_t(n.sort.offset - e.sort.offset);
    r.sequenceEndFollows = 0;
    r.hasGOPHeader = 1;
    r.gopHeaderOffset = uint32_t(gop - e.sort.offset);
    FillFromPicture(r, p.element);
    return &r;
}

void MPEGVideoStreamAVTree::CloseNavigation() {
    // The cursors are remembered as file offsets, which LoadNavigation can look up again. This is
    // done before the base closes the navigation, and only while both cursors point inside their
    // containers; otherwise the earlier saved pair stays.
    if (navigationOpen_ && seqs_ != nullptr && pics_ != nullptr && entry_ < seqs_->Units().size() &&
        picture_ < pics_->Units().size()) {
        savedEntryOffset_ = seqs_->Units()[entry_].sort.offset;
        savedPictureOffset_ = pics_->Units()[picture_].sort.offset;
        cursorsSaved_ = true;
    }
    MPEGMotionVideoStream::CloseNavigation();
}

// ---- Data

void MPEGVideoStreamAVTree::OpenSource() {
    const FileSpec file = ResolveDataFile(GetDefaultResolveFlags());
    std::string extension = file.IsSet() ? file.GetExtension() : std::string();
    for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
    // For an AVI file, in either letter case, this returns without a stream and without an error;
    // the callers test raw_ and throw kVideoStreamNotMade.
    if (extension == "avi") return;
    FileSpec copy = file;
    raw_.reset();
    raw_ = std::make_unique<universal_file_rt_stream>(&copy, kFileStreamRead);
    if (const int32_t rc = raw_->GetError()) {
        raw_.reset();
        ThrowDVDErrMsg(rc, "error from video raw file stream");
    }
}

void MPEGVideoStreamAVTree::OpenData() {
    if (IsProxy()) ThrowStreamMessage(kStreamProxyUnsupported);
    if (dataOpen_) return;
    try {
        OpenSource();
        if (!raw_) ThrowDVDErr(kVideoStreamNotMade);
        // The buffer reads through a plain pointer to raw_, so it is made after raw_ and, here and
        // in CloseData, destroyed before it.
        buffered_ = std::make_unique<buffered_rt_stream>(raw_.get(), kAVTreeReadBuffer, 0);
        dataOpen_ = true;
    } catch (...) {
        buffered_.reset();
        raw_.reset();
        CloseData();
        throw;
    }
}

void MPEGVideoStreamAVTree::CloseData() {
    if (!dataOpen_) return;
    buffered_.reset();
    raw_.reset();
    dataOpen_ = false;
}

// Reads `length` bytes at `position` counted from currentOffset_, opening the data file when
// needed. The position may be negative as long as it stays in the file: with currentOffset_ 1000,
// -200 reads from byte 800. A stream error is returned as its code, while a short read throws.
int64_t MPEGVideoStreamAVTree::ReadData(void* buffer, int64_t length, int64_t position) {
    OpenData();
    if (!buffered_) ThrowDVDErr(kVideoNoOpenData);
    if (length < 0 || position < -int64_t(currentOffset_)) ThrowDVDErr(kAVTreeBadData);
    auto* out = static_cast<uint8_t*>(buffer);
    int64_t done = 0;
    while (done < length) {
        const uint32_t piece = uint32_t(std::min<int64_t>(length - done, INT32_MAX));
        uint32_t got = 0;
        const int32_t rc =
            buffered_->ReadAt(int64_t(currentOffset_) + position + done, out + done, piece, &got);
        if (rc != 0) return rc;
        if (got < piece) ThrowDVDErr(kVideoShortRead);
        done += got;
    }
    return 0;
}

// ---- Building and sizes

void MPEGVideoStreamAVTree::BuildNavigation(DVDProgressProc progress, void* userValue) {
    LoadSession();
    // OpenSource replaces raw_, which an open read buffer would still point to, so the data is
    // closed first.
    CloseData();
    try {
        OpenSource();
        if (!raw_) ThrowDVDErr(kVideoStreamNotMade);
        if (const int32_t rc = raw_->SetReadPos(0)) ThrowDVDErr(rc);
        EncoderVideoParamsEditor& params = GetNavigationParams();
        int32_t rc = 0;
        {
            CAVTreeNavigationProcessing processing(params, true);
            AVTreeProgress callback{progress, userValue};
            CMPEGFileParser parser(raw_.get(), progress != nullptr ? AVTreeProgressAdapter : nullptr,
                                   &callback);
            CNavigationCreator creator(parser, processing);
            rc = creator.Run();
        }
        if (rc != 0) ThrowDVDErrMsg(rc, "error parsing mpeg file");
        if (params.SaveContainers()) MarkSessionModified();
        OpenNavigation();
        const auto& units = seqs_->Units();
        // The last sequence unit marks the end of the stream, so the differences between last and
        // first cover the whole of it: keys 0 and 500 at 50 fields per second give 10 seconds.
        const int64_t fields = int64_t(units.back().sort.key) - int64_t(units.front().sort.key);
        const int64_t bytes = int64_t(units.back().sort.offset - units.front().sort.offset);
        const double duration = FieldsToSeconds(fields, GetVideoFormat());
        // Less than 0.01 seconds counts as no duration; the negated test catches NaN as well.
        if (!(duration >= 0.01))
            ThrowStreamMessageWithContext(kVideoDurationInvalid,
                                          "Duration from parsed raw mpeg file is zero");
        GetStreamInfo().SetDuration(duration);
        if (bytes == 0) ThrowStreamMessageWithContext(kVideoSizeInvalid, "Size from parsed raw mpeg is zero");
        GetStreamInfo().SetSize(uint64_t(bytes));
    } catch (...) {
        raw_.reset();
        throw;
    }
    raw_.reset();
}

void MPEGVideoStreamAVTree::UpdateFromSource(const FileSpec& spec) {
    MPEGMotionVideoStream::UpdateFromSource(spec);
    CloseData();
    try {
        OpenSource();
        if (!raw_) ThrowDVDErr(kVideoStreamNotMade);
        if (const int32_t rc = raw_->SetReadPos(0)) ThrowDVDErr(rc);
        MPEGKeyInfo keyInfo;
        ReadKeyInfoFromVideoStream(raw_.get(), keyInfo, nullptr, nullptr);
        if (keyInfo.isStill) ThrowStreamMessage(kVideoInvalidFileType);
        WriteKeyInfo(keyInfo, GetStreamInfo());
        if (const int32_t rc = raw_->SetReadPos(0)) ThrowDVDErr(rc);
        GetStreamInfo().SetMissingSeqHdr(!HasSequenceHeaderBeforeGOPs(*raw_));
        int64_t size = 0;
        if (const int32_t rc = raw_->GetSize(&size)) ThrowDVDErr(rc);
        // Bytes per second; a bit_rate_value of 0 gives no estimate (the navigation pass sets the
        // real duration).
        const uint32_t bytesPerSecond = uint32_t(keyInfo.bitRateValue * 400u) / 8u;
        // A first guess from file size and bit rate: a value of 15000 is 6,000,000 bits or 750,000
        // bytes per second, so 7,500,000 bytes give 10 seconds.
        GetStreamInfo().SetDuration(bytesPerSecond == 0 ? 0.0 : double(size) / double(bytesPerSecond));
    } catch (...) {
        raw_.reset();
        throw;
    }
    raw_.reset();
}

// Adds the part of the data file between two times to a multi-file stream by path and byte range
// instead of copying bytes; another kind of stream is refused. `endSeconds` comes back as the full
// duration when it was 0 or reached beyond the end.
void MPEGVideoStreamAVTree::WriteRange(rt_stream& out, double startSeconds, double& endSeconds) {
    OpenNavigation();
    RequireContainers();
    if (!HasNavigationData()) ThrowDVDErr(kAVTreeBadData);
    auto* multi = dynamic_cast<multi_rt_stream*>(&out);
    if (multi == nullptr) ThrowDVDErr(kStreamNotSupported);
    const std::string path = GetDataPath();
    const uint64_t start = FindEntryPoint(startSeconds)->sort.offset;
    uint64_t end = 0;
    const double duration = GetDuration();
    if (endSeconds == 0.0 || endSeconds >= duration) {
        endSeconds = duration;
        end = seqs_->Last()->sort.offset;
    } else {
        const uint32_t f = AVTreeFieldKey(SecondsToFields(endSeconds, GetVideoFormat()));
        const auto e = seqs_->Find({0, f}, false, true);
        const auto& pics = pics_->Units();
        const size_t at = FindPictureAtOffset(e->sort.offset);
        // Two layouts are accepted. Either the first picture of the end entry carries the entry's
        // time, or the picture stored after it does, as with B pictures shown before their
        // reference picture; then the cut is at the entry itself.
        if (pics[at].sort.key == e->sort.key) {
            end = pics.back().sort.offset;
            for (size_t i = at; i + 1 < pics.size(); ++i) {
                if (pics[i].element.CodingType() != 3 && pics[i].sort.key >= f) {
                    end = pics[i].sort.offset;
                    break;
                }
            }
        } else {
            if (at + 1 >= pics.size() || pics[at + 1].sort.key != e->sort.key)
                ThrowDVDErrMsg(kVideoNoEntryPoint, "Unable to locate a valid potential entry point");
            end = e->sort.offset;
        }
    }
    if (end <= start) return;
    int64_t last = int64_t(end);
    if (const int32_t rc = multi->AddFile(path.c_str(), int64_t(start), &last))
        throw KV_X(kDomainDVD, rc, multi->GetOpenFailure());
}

void MPEGVideoStreamAVTree::SaveSession() {
    if (!IsProxy() && navParams_.SaveContainers()) MarkSessionModified();
    MPEGMotionVideoStream::SaveSession();
}

void MPEGVideoStreamAVTree::SetLine21Data(int32_t, const std::string&, double, int32_t, const std::string&,
                                          double) {
    ThrowDVDErr(kStreamNotSupported);
}

uint64_t MPEGVideoStreamAVTree::GetSize(bool withLine21) {
    if (!HasSourceFile()) return BytesAtBitRate(*this, GetDuration());
    uint64_t size = GetStreamInfo().GetSize();
    if (withLine21) {
        try {
            const double duration = GetStreamInfo().GetDuration();
            const double field = GetFieldDuration();
            // For 10 seconds and a field of 0.02 seconds this is 3 x 500 + 9 x 100 = 2400 bytes.
            const double extra = 3.0 * std::round(duration / field) + 9.0 * std::round(duration * 10.0);
            // A field duration of 0 is caught here, after the division, which in floating point
            // gives infinity or NaN. The upper limit keeps the conversion to uint64_t in range; a
            // refused value makes the whole size 0.
            if (!(field > 0.0) || !std::isfinite(extra) || extra < 0.0 || extra > 1e18) return 0;
            size += uint64_t(extra);
        } catch (...) {
            return 0;
        }
    }
    return size;
}

uint64_t MPEGVideoStreamAVTree::GetSizeBetween(double startSeconds, double endSeconds, bool withLine21) {
    // A span as long as the stream is taken as the whole stream; the tolerance absorbs rounding in
    // the subtraction.
    if (std::fabs(endSeconds - startSeconds - GetStreamInfo().GetDuration()) < 0.00001)
        return GetSize(withLine21);
    if (endSeconds < startSeconds) return 0;
    if (!HasSourceFile()) return BytesAtBitRate(*this, endSeconds - startSeconds);
    OpenNavigation();
    // The two seeks below move the entry cursor, so its time is kept and sought again at the end.
    const double remembered = GetCurrentGOP()->presentationTime;
    uint64_t result = 0;
    try {
        double reached = 0;
        SeekToTimeEx(endSeconds, reached);
        const uint32_t format = GetVideoFormat();
        size_t endEntry = entry_;
        if (SecondsToFields(endSeconds, format) >= SecondsToFields(GetDuration(), format)) ++endEntry;
        const uint64_t end = seqs_->Units().at(endEntry).sort.offset;
        SeekToTimeEx(startSeconds, reached);
        const uint64_t start = seqs_->Units()[entry_].sort.offset;
        result = end >= start ? end - start : 0;
        if (withLine21) DebugWrite("Line 21 not yet implemented for AVTree video\n");
    } catch (...) {
        // A failed seek counts as size 0 and does not skip the return to the old entry.
        result = 0;
    }
    double reached = 0;
    SeekToTimeEx(remembered, reached);
    return result;
}
