// The VOB bytes of one planned domain, built one pack at a time as a reader reaches them, and the streams
// the VIDEO_TS formatter opens by file name.
#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <string>

#include "dvd/build/DataPacker.h"
#include "dvd/build/NavPacker.h"
#include "dvd/build/NavSyncTracker.h"
#include "dvd/build/VideoTSWriter.h"
#include "dvd/platform/base/streams/CountedPtr.h"
#include "dvd/platform/base/streams/rt_stream.h"

class CVolumeNode;
class PackCursor;
class PackList;
class ProgramStreamPackIterator;
class StreamSourceReader;
class VOBSNode;

// Opens the payload reader of one stream of a VOB (a pack list), positioned at a byte of the stream.
class PackSourceOpener {
public:
    virtual ~PackSourceOpener();
    // The reader with byteOffset bytes of the stream passed over; null when the list has no payload
    // source (its access-unit list's source id is 0). Throws KV_X when the source cannot be opened or
    // read up to the offset.
    virtual std::unique_ptr<StreamSourceReader> Open(const PackList& list, uint64_t byteOffset) = 0;
};

// Opens a track accessor over the track the volume registered for the list's source id (the unique id of
// the planning-time reader that built the access-unit list). An id the volume does not know raises KV_X
// 'DVer' -1 "ERROR: Unable to find referenced track accessor." (a plan made without the volume's readers).
// The offset is reached by reading the track from its start (only a seek into the middle of a stream
// asks for one).
class TrackSourceOpener : public PackSourceOpener {
public:
    explicit TrackSourceOpener(CVolumeNode& volume) : volume_(volume) {}
    std::unique_ptr<StreamSourceReader> Open(const PackList& list, uint64_t byteOffset) override;

private:
    CVolumeNode& volume_;
};

// How a writer stream builds its sectors.
struct WriterStreamSetup {
    // 2054-byte sectors: the 6-byte header in front of every pack.
    bool headers = false;
    // The domain's VOB header (inactive on a volume that is not encrypted: six zero bytes).
    VideoTSSectorHeader header;
    // Analogue protection of the NAV packs (0 unless the volume is encrypted) and the video standard
    // (1 = 625 lines, else 525 lines).
    int32_t apsMode = 0;
    int32_t videoStandard = 2;
    // 1: the sector-mark planner chooses the marked packs; 2 (nodes of kind 3): the packs whose source
    // asks for it (StreamSourceReader::MarksSectors), never a NAV pack, get mark value 2.
    int32_t markMode = 1;
    // The VOB set the packs come from, for the VOB IDs of the build log (none: the log names VOB 0).
    const VOBSNode* vobs = nullptr;
};

// A read-only stream over the packs of one domain in plan order. Only the sector under the read position
// is held; it is built when the position reaches it, from the NAV packer for NAV packs, the data packer
// for video, audio, subpicture and DIVX packs, and as a padding pack (pack header with the pack's SCR,
// one padding packet) for highlight, real-time information and program-end packs; packs of any other
// kind keep the data part as it is. At level 3 the build log gets "Writing VOB:\t" and the VOB ID at
// each VOB's first NAV pack. Positions are bytes of sectorSize-byte sectors. An error of a packer or a
// reader makes the operation return its KV_X code (-1 for any other exception, whose text goes to
// standard output) and keeps the exception (Failure); the stream is then usable again only through
// SetReadPos, which rebuilds from the first pack. Read on from the first pack without a long skip, a
// stream whose reader is missing at a later pack raises "ERROR: Unable to find referenced track
// accessor.", and one missing at the last pack "ERROR: Unable to destroy referenced track accessor.".
// One thread at a time.
class dvd_writer_rt_stream : public rt_stream {
public:
    // Takes the iterator (at the domain's first pack) and the opener; the first sector is built at once
    // (its error is kept and returned by the first Read).
    dvd_writer_rt_stream(std::unique_ptr<ProgramStreamPackIterator> packs,
                         std::unique_ptr<PackSourceOpener> sources, const WriterStreamSetup& setup);
    ~dvd_writer_rt_stream() override;

    [[nodiscard]] int32_t GetError() override { return 0; }
    // Forward: SkipRead. Backward: rebuilt from the first pack, then skipped to p.
    [[nodiscard]] int32_t SetReadPos(int64_t p) override;
    int64_t GetReadPos() override;
    // Moves on n bytes; past 32 sectors the packs in between are passed over without being built.
    [[nodiscard]] int32_t SkipRead(int64_t n) override;
    // Up to n bytes; a short count (and 0) at the end of the domain.
    [[nodiscard]] int32_t Read(void* buf, uint32_t n, uint32_t* got) override;
    // Up to n bytes into dst's Write; stops at dst's first error and returns it.
    [[nodiscard]] int32_t CopyTo(rt_stream* dst, uint32_t n, uint32_t* copied) override;

    uint32_t SectorSize() const noexcept { return sectorSize_; }
    // The header of the sector last built, its mark bit included (kept also when headers are off).
    const std::array<uint8_t, kVideoTSSectorHeaderBytes>& LastHeader() const noexcept { return lastHeader_; }
    // The exception behind the last non-zero result of a sector-building operation; null when none.
    std::exception_ptr Failure() const noexcept { return failure_; }

private:
    // Builds sectors until one is under the position or the packs are spent; 0 or the error code.
    int32_t Refill();
    void BuildSector();
    // The reader of the pack's list, opened at its first pack (or, after a long skip, where reading
    // resumes); null without an opener or a payload source.
    StreamSourceReader* ReaderFor(const PackCursor& pack);
    void LogVOBStart();
    void Rewind();
    int32_t SkipForward(int64_t n);

    std::unique_ptr<ProgramStreamPackIterator> packs_;
    std::unique_ptr<ProgramStreamPackIterator> start_;
    int32_t startIndex_ = 0;
    std::unique_ptr<PackSourceOpener> sources_;
    WriterStreamSetup setup_;
    uint32_t sectorSize_;
    uint32_t dataOffset_;
    std::array<uint8_t, 2054> sector_{};
    std::array<uint8_t, kVideoTSSectorHeaderBytes> lastHeader_{};
    uint32_t position_;
    bool end_ = false;
    int32_t pendingError_ = 0;
    std::exception_ptr failure_;
    // Every pack since the first was built (no long skip passed packs over).
    bool continuous_ = true;
    CNavPacker nav_;
    CDataPacker data_;
    SectorMarkPlanner marks_;
    std::map<const PackList*, std::unique_ptr<StreamSourceReader>> readers_;
};

// The domains OpenDomainStream serves.
inline constexpr int32_t kWriterManagerMenus = 2;
inline constexpr int32_t kWriterTitleSetMenus = 3;
inline constexpr int32_t kWriterTitleSetTitles = 4;

// The stream of one domain of the volume: kind 2 the manager's menus, 3 the menus of title set
// `titleSet` (from 1), 4 its titles. Headers (2054-byte sectors) when asked for and the volume's
// encryption status is 1. KV_X 'DVer' -1 "No such domain for the writer stream." for another kind or a
// title set the volume does not have.
CountedPtr<rt_stream> OpenDomainStream(CVolumeNode& volume, int32_t kind, int32_t titleSet, bool headers,
                                       std::unique_ptr<PackSourceOpener> sources = nullptr);

// The stream of a VIDEO_TS file: "VIDEO_TS.VOB" the manager's menus; "VTS_nn_0.VOB" the menus of title
// set nn; "VTS_nn_m.VOB" (m from 1) the titles, positioned at (m - 1) x 524,272 sectors; every other
// name (IFO, BUP, AOB) the navigation writer stream. A positioning error is raised as KV_X with its code.
CountedPtr<rt_stream> OpenVIDEOTSStream(CVolumeNode& volume, const std::string& name, bool headers,
                                        std::unique_ptr<PackSourceOpener> sources = nullptr);
