// The on-demand VOB stream of a planned domain and the VIDEO_TS file streams of the formatter.
#include "dvd/build/WriterStream.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <iostream>
#include <utility>
#include <vector>

#include "dvd/build/BlockLists.h"
#include "dvd/build/BuildLogs.h"
#include "dvd/build/PackIterators.h"
#include "dvd/build/PackList.h"
#include "dvd/build/VIDEOTSLayout.h"
#include "dvd/build/VobNodes.h"
#include "dvd/build/VolumeTree.h"
#include "dvd/operations/compilation/StreamKinds.h"
#include "dvd/operations/compilation/StreamSourceReader.h"
#include "dvd/operations/compilation/TrackESAccessor.h"
#include "dvd/planning/NavFileStream.h"
#include "dvd/planning/PackHeaders.h"
#include "dvd/tree/diagnostics/DebugOutput.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/VideoTSFileNames.h"

namespace {

// Builds the VOB bytes of a domain sector by sector while a caller reads, skips or copies them.
// OpenVIDEOTSStream turns a file name into a domain and a start position, and OpenDomainStream
// gathers the domain's settings into a WriterStreamSetup for dvd_writer_rt_stream. In that stream
// Refill drives the work: BuildSector fills sector_ from the current pack, then the pack iterator
// moves on, so packs_ stands one pack ahead of the bytes being read. Payload comes from readers_,
// one entry per pack list, and each reader's progress must match the packs built so far. That is
// why long skips and rewinds drop the readers.
constexpr uint32_t kWriterPackBytes = 2048;
constexpr uint32_t kWriterHeaderedSector = 2054;
// Skips longer than this many sectors pass packs over without building them.
constexpr int64_t kWriterSkipBuildSectors = 32;
// Bytes read at a time while a track reader is brought to a stream offset.
constexpr uint64_t kWriterSkipChunk = 1 << 20;
// Sectors of one VOB file piece of a title domain.
constexpr int64_t kWriterPieceSectors = 524272;

// The stream kinds the data packer fills: video, AC-3, MPEG audio, LPCM, DTS, subpicture, DIVX.
bool WriterIsDataPackKind(int32_t kind) {
    switch (kind) {
    case kStreamVideo:
    case kStreamAC3:
    case kStreamMPA:
    case kStreamPCM:
    case kStreamDTS:
    case kStreamSPU:
    case kStreamDIVX:
        return true;
    default:
        return false;
    }
}

// Packs filled as a padding pack: highlight, real-time information and program end.
bool WriterIsPaddingKind(int32_t kind) {
    return kind == kStreamHLI || kind == kStreamRTI || kind == kStreamProgramEnd;
}

[[noreturn]] void WriterAccessorError(const char* what) {
    throw KV_X(FourCharCode("DVer"), -1,
               std::string("ERROR: Unable to ") + what +
                   " referenced track accessor.\n  Probable code error or bad Dravel\n");
}

// Runs a sector-building step, turning what it throws into the stream's result code; the exception is
// kept in `failure`.
template <class Step> int32_t WriterGuarded(std::exception_ptr& failure, Step&& step) {
    try {
        // The first matching handler wins, so KV_X stands before std::exception to keep its own
        // code instead of -1.
        return step();
    } catch (const KV_X& e) {
        failure = std::current_exception();
        return e.GetError();
    } catch (const std::exception& e) {
        failure = std::current_exception();
        DebugStream() << e.what() << std::endl;
        return -1;
    } catch (...) {
        failure = std::current_exception();
        return -1;
    }
}

// The title set whose files carry number n: a fresh layout numbers the title sets in name order, not
// in the volume's order, so VTS_nn is the title set the layout gave nn (its files' names come from
// there too); before the layout has numbered any, the volume's n-th. Null when there is none.
CVTSNode* WriterTitleSetNumbered(CVolumeNode& volume, int32_t n) {
    VIDEOTSLayout& layout = volume.Layout();
    bool numbered = false;
    for (const CVTSNode& node : volume.TitleSets()) {
        try {
            // One numbered title set is enough to trust the layout. Once numbered is true the
            // lookup is no longer made for the rest.
            numbered = numbered || layout.Get(node.Name()).HasNumber();
        } catch (const KV_X&) {
            // A title set the layout does not know yet.
        }
    }
    // OpenDomainStream calls this with n of 1 or more, so n - 1 cannot wrap below zero. The place
    // in the volume serves only while no number exists: with title sets held as B, A and numbered
    // by name, 1 must give A, while the first place holds B.
    if (!numbered)
        return size_t(n) <= volume.TitleSets().size() ? &volume.TitleSets()[size_t(n) - 1] : nullptr;
    try {
        return &volume.FindTitleSetByNumber(n);
    } catch (const KV_X&) {
        return nullptr;
    }
}

} // namespace

PackSourceOpener::~PackSourceOpener() = default;

std::unique_ptr<StreamSourceReader> TrackSourceOpener::Open(const PackList& list, uint64_t byteOffset) {
    const uint32_t source = list.AUs().Source();
    if (source == 0) return nullptr;
    const ESTrack* track = volume_.TrackOfSource(source);
    if (track == nullptr) WriterAccessorError("find");
    auto reader = std::make_unique<CTrackESAccessor>(volume_, *track);
    // The buffer is no larger than the distance to cover, and empty for offset 0, where the loop
    // does not run. An offset of 2,500,000 is read as 1,048,576, 1,048,576 and 402,848 bytes.
    std::vector<uint8_t> scratch(std::min<uint64_t>(byteOffset, kWriterSkipChunk));
    while (byteOffset > 0) {
        const auto piece = static_cast<uint32_t>(std::min<uint64_t>(byteOffset, scratch.size()));
        const int32_t code = reader->ReadPayload(scratch.data(), piece);
        if (code != 0) throw KV_X(FourCharCode("DVer"), code);
        byteOffset -= piece;
    }
    return reader;
}

dvd_writer_rt_stream::dvd_writer_rt_stream(std::unique_ptr<ProgramStreamPackIterator> packs,
                                           std::unique_ptr<PackSourceOpener> sources,
                                           const WriterStreamSetup& setup)
    : packs_(std::move(packs)), sources_(std::move(sources)), setup_(setup),
      sectorSize_(setup.headers ? kWriterHeaderedSector : kWriterPackBytes),
      dataOffset_(setup.headers ? kVideoTSSectorHeaderBytes : 0), position_(sectorSize_) {
    if (!packs_) throw KV_X(FourCharCode("KVer"), 1, "Writer stream without packs.");
    // The untouched copy must be taken before the first Refill moves packs_, because Rewind clones
    // it to get back to the first pack.
    start_ = packs_->Clone();
    startIndex_ = packs_->PackIndex();
    nav_.Init(setup_.apsMode, setup_.videoStandard);
    marks_.Reset();
    // This is a static call, not one on data_, so building a fresh packer would not replace it;
    // Rewind repeats it for the same reason.
    CDataPacker::ResetGOPCheck();
    // A constructor has no result code to return, so the code waits here and the next Read, CopyTo
    // or SkipRead hands it out once. The packer and planner set-up above must come first, since
    // this call already builds a sector.
    pendingError_ = Refill();
}

dvd_writer_rt_stream::~dvd_writer_rt_stream() = default;

StreamSourceReader* dvd_writer_rt_stream::ReaderFor(const PackCursor& pack) {
    if (!sources_) return nullptr;
    const PackList& list = pack.List();
    auto found = readers_.find(&list);
    if (found == readers_.end()) {
        // Read on from the first pack, a stream's reader was opened at its first pack.
        if (continuous_ && !pack.IsFirstPack() && list.AUs().Source() != 0) WriterAccessorError("find");
        // The stream offset is the start of the current access unit plus the bytes of it that
        // earlier packs used up. If the unit starts at 10,000 and the cursor is 500 bytes into it,
        // the reader opens at 10,500.
        const AUByteCursor& at = pack.AUCursor();
        const uint64_t offset = at.Iterator()->Offset() + uint64_t(at.Offset());
        // A null reader is stored as well, so a list without a payload source is not opened again
        // at each pack and its entry can still be erased at the last pack.
        found = readers_.emplace(&list, sources_->Open(list, offset)).first;
    }
    return found->second.get();
}

void dvd_writer_rt_stream::LogVOBStart() {
    DebugLogLevel log(3);
    if (!log.IsEnabled()) return;
    uint32_t vobID = 0;
    // Only a TitlePackIterator knows its block and VOB. With another iterator, no VOB set or an
    // index out of range, the log line is still written, with ID 0.
    auto* title = dynamic_cast<TitlePackIterator*>(packs_.get());
    if (title != nullptr && setup_.vobs != nullptr &&
        title->CurrentBlockIndex() < setup_.vobs->Blocks().size()) {
        const CBlockNode& block = setup_.vobs->Blocks()[title->CurrentBlockIndex()];
        const std::size_t vob = title->CurrentBlock().CurrentVOBIndex();
        if (vob < block.VOBs().size() && block.VOBs()[vob]) vobID = block.VOBs()[vob]->VOBID();
    }
    log.Write(true, "Writing VOB:\t" + std::to_string(vobID) + "\n");
}

void dvd_writer_rt_stream::BuildSector() {
    PackCursor& pack = packs_->Current();
    PackList& list = pack.List();
    const int32_t kind = list.Key().kind;
    if (kind == kStreamNAV && pack.IsFirstPack()) LogVOBStart();
    StreamSourceReader* reader = ReaderFor(pack);
    uint8_t mark = 0;
    // Mode 2 asks the source itself and leaves marks_ alone. Mode 1 calls the planner once for
    // each pack built. Either way the mark must be known before packing, because the packers take
    // it as an argument.
    if (setup_.markMode == 2)
        mark = kind != kStreamNAV && reader != nullptr && reader->MarksSectors() ? 2 : 0;
    else
        mark = marks_.NextPack(pack) ? 1 : 0;
    NavSyncObserver::OnPack(*packs_, static_cast<uint32_t>(packs_->PackIndex()));
    uint8_t* data = sector_.data() + dataOffset_;
    if (kind == kStreamNAV)
        nav_.Pack(pack, mark, data, reader);
    else if (WriterIsDataPackKind(kind))
        data_.Pack(pack, mark, data, reader);
    else if (WriterIsPaddingKind(kind))
        WritePaddingPack(data, pack.SCR());
    // The header is built even when headers are off, so LastHeader stays valid; only the copy into
    // the sector depends on the setting.
    lastHeader_.fill(0);
    setup_.header.Stamp(lastHeader_.data(), mark != 0);
    if (setup_.headers) std::memcpy(sector_.data(), lastHeader_.data(), kVideoTSSectorHeaderBytes);
    // The reader is released only after the packers have used it for the list's last pack.
    if (pack.IsLastPack() && sources_ && readers_.erase(&list) == 0 && list.AUs().Source() != 0)
        WriterAccessorError("destroy");
}

int32_t dvd_writer_rt_stream::Refill() {
    return WriterGuarded(failure_, [&]() -> int32_t {
        // The position drops by a sector only after a build succeeds. If BuildSector throws,
        // packs_ stays at the failing pack and position_ stays at or past the sector end, so Read
        // and CopyTo do not hand out half-built bytes.
        while (position_ >= sectorSize_ && !packs_->Done()) {
            BuildSector();
            packs_->Next();
            position_ -= sectorSize_;
        }
        if (packs_->Done()) end_ = true;
        return 0;
    });
}

void dvd_writer_rt_stream::Rewind() {
    packs_ = start_->Clone();
    readers_.clear();
    marks_.Reset();
    CDataPacker::ResetGOPCheck();
    end_ = false;
    pendingError_ = 0;
    failure_ = nullptr;
    continuous_ = true;
    position_ = sectorSize_;
}

int32_t dvd_writer_rt_stream::SkipForward(int64_t n) {
    if (n <= 0) return 0;
    int64_t position = int64_t(position_) + n;
    // A short skip builds the packs in between, which keeps the readers in step. A long one does
    // not, so the readers are dropped and ReaderFor may then open new ones in the middle of a
    // list.
    if (n > kWriterSkipBuildSectors * sectorSize_) {
        readers_.clear();
        continuous_ = false;
        // Stopping at two sectors leaves Refill the target to build. From position 0, a skip of
        // 100 sectors passes over 98 packs, then Refill builds two and ends at byte 0 of the
        // wanted sector.
        while (position > 2 * int64_t(sectorSize_) && !packs_->Done()) {
            packs_->Next();
            position -= sectorSize_;
        }
    }
    // A skip past the end stops at the end of the last sector.
    if (packs_->Done() && position > int64_t(sectorSize_)) position = sectorSize_;
    // The value fits in 32 bits here, since a long skip has been cut to two sectors at most or
    // clamped at the end.
    position_ = static_cast<uint32_t>(position);
    const int32_t code = Refill();
    if (packs_->Done() && position_ > sectorSize_) position_ = sectorSize_;
    return code;
}

int32_t dvd_writer_rt_stream::SkipRead(int64_t n) {
    if (pendingError_ != 0) return std::exchange(pendingError_, 0);
    return SkipForward(n);
}

int32_t dvd_writer_rt_stream::SetReadPos(int64_t p) {
    if (p < 0) return -1;
    const int64_t current = GetReadPos();
    // A pending error forces the rebuild even for a forward move. After Rewind and Refill the
    // position is 0, so p itself is the distance to skip.
    if (p >= current && pendingError_ == 0) return SkipForward(p - current);
    Rewind();
    const int32_t code = Refill();
    if (code != 0) return code;
    return SkipForward(p);
}

int64_t dvd_writer_rt_stream::GetReadPos() {
    // The 1 accounts for packs_ being one pack ahead. With 2048-byte sectors, a start index of 0,
    // packs_ at index 3 and position_ 100, the result is 2 x 2048 + 100 = 4196.
    return int64_t(packs_->PackIndex() - startIndex_ - 1) * sectorSize_ + position_;
}

int32_t dvd_writer_rt_stream::Read(void* buf, uint32_t n, uint32_t* got) {
    *got = 0;
    if (pendingError_ != 0) return std::exchange(pendingError_, 0);
    auto* out = static_cast<uint8_t*>(buf);
    while (n > 0 && position_ < sectorSize_) {
        const uint32_t piece = std::min(n, sectorSize_ - position_);
        std::memcpy(out + *got, sector_.data() + position_, piece);
        *got += piece;
        n -= piece;
        position_ += piece;
        // The next sector is built as soon as the last byte of this one is taken, so its error can
        // come back together with bytes already counted in got.
        const int32_t code = Refill();
        if (code != 0) return code;
    }
    return 0;
}

int32_t dvd_writer_rt_stream::CopyTo(rt_stream* dst, uint32_t n, uint32_t* copied) {
    *copied = 0;
    if (pendingError_ != 0) return std::exchange(pendingError_, 0);
    while (n > 0 && position_ < sectorSize_) {
        const uint32_t piece = std::min(n, sectorSize_ - position_);
        uint32_t written = 0;
        const int32_t result = dst->Write(sector_.data() + position_, piece, &written);
        *copied += written;
        position_ += written;
        n -= written;
        if (result != 0) return result;
        // A destination that reports success but takes nothing would otherwise keep this loop
        // running forever.
        if (written == 0) return -1;
        const int32_t code = Refill();
        if (code != 0) return code;
    }
    return 0;
}

CountedPtr<rt_stream> OpenDomainStream(CVolumeNode& volume, int32_t kind, int32_t titleSet, bool headers,
                                       std::unique_ptr<PackSourceOpener> sources) {
    DomainContent* domain = nullptr;
    uint32_t number = 0;
    if (kind == kWriterManagerMenus) {
        domain = &volume.Manager().Menu();
    } else if ((kind == kWriterTitleSetMenus || kind == kWriterTitleSetTitles) && titleSet >= 1) {
        if (CVTSNode* node = WriterTitleSetNumbered(volume, titleSet)) {
            domain = kind == kWriterTitleSetMenus ? &node->Menu() : &node->Title();
            number = uint32_t(titleSet);
        }
    }
    if (domain == nullptr || domain->owner == nullptr)
        throw KV_X(FourCharCode("DVer"), -1, "No such domain for the writer stream.");
    const bool encrypted = volume.EncryptionStatus() == 1;
    WriterStreamSetup setup;
    setup.headers = encrypted && headers;
    // The header is prepared even when the caller wants plain 2048-byte sectors, because apsMode
    // is read from it next and the NAV packs need that value either way.
    setup.header.PrepareForStream(encrypted, *domain->owner, number);
    setup.apsMode = setup.header.APS();
    setup.videoStandard = domain->video.VideoFormat;
    setup.markMode = domain->owner->Kind() == kVideoTSMarkMode2Kind ? 2 : 1;
    // The stream keeps pointers into the volume, so the volume must outlive it.
    setup.vobs = &domain->vobs;
    if (!sources) sources = std::make_unique<TrackSourceOpener>(volume);
    return CountedPtr<rt_stream>(new dvd_writer_rt_stream(std::make_unique<TitlePackIterator>(domain->vobs),
                                                          std::move(sources), setup));
}

CountedPtr<rt_stream> OpenVIDEOTSStream(CVolumeNode& volume, const std::string& name, bool headers,
                                        std::unique_ptr<PackSourceOpener> sources) {
    VIDEOTSFileName parts;
    const bool vob = ParseVIDEOTSFileName(name, parts) && parts.extension == "VOB";
    if (vob && parts.titleSet == 0)
        return OpenDomainStream(volume, kWriterManagerMenus, 0, headers, std::move(sources));
    if (vob) {
        const auto titleSet = static_cast<uint8_t>(parts.titleSet);
        const int32_t piece = parts.piece;
        if (piece == 0)
            return OpenDomainStream(volume, kWriterTitleSetMenus, titleSet, headers, std::move(sources));
        // The stream covers the whole title domain and does not stop at the end of the piece, so
        // the caller must limit how much it reads.
        CountedPtr<rt_stream> stream =
            OpenDomainStream(volume, kWriterTitleSetTitles, titleSet, headers, std::move(sources));
        int32_t code = stream->GetError();
        if (code == 0) {
            const auto* writer = static_cast<dvd_writer_rt_stream*>(stream.Get());
            // Piece 3 starts at 2 x 524,272 = 1,048,544 sectors, or byte 2,147,418,112 with
            // 2048-byte sectors. The size comes from the stream because headers may be asked for
            // and still be off. For piece 1 the call also matters: a failed first sector is
            // rebuilt and its error shows here.
            code = stream->SetReadPos(int64_t(piece - 1) * kWriterPieceSectors * writer->SectorSize());
        }
        if (code != 0) {
            const auto* writer = static_cast<dvd_writer_rt_stream*>(stream.Get());
            // The kept exception carries its text, so it is preferred to a new one holding only
            // the code.
            if (writer->Failure()) std::rethrow_exception(writer->Failure());
            throw KV_X(FourCharCode("DVer"), code);
        }
        return stream;
    }
    return CountedPtr<rt_stream>(new dvd_nav_writer_rt_stream(volume, name, headers));
}
