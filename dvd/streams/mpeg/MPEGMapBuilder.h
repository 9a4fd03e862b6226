// MPEG map builder: pushes an MPEG program stream, a DVD title set, a VCD ".DAT" file or a video
// elementary stream through the MPEG parsers and writes one stream file with its MPEG map per elementary
// stream found into a session file.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dvd/files/FileSpec.h"
#include "dvd/schemas/stream/MapSchemas.h"
#include "dvd/schemas/stream/SessionFileEditor.h"
#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/schemas/stream/StreamFileEditors.h"
#include "dvd/schemas/stream/StreamSchemas.h"
#include "dvd/streams/mpeg/AC3FrameParser.h"
#include "dvd/streams/mpeg/ElementaryParsers.h"
#include "dvd/streams/mpeg/ProgramStreamParser.h"
#include "dvd/streams/mpeg/PushParser.h"

class AudioFrameSizePredictor;
class GOPBuilder;
class Tickler;

namespace MPEGSystemStreamParser {
class MPMapBuilderPSParser;
template <class Parser> class MPMapBuilderPacketParser;
class MPMapBuilderPESParser;
class MPMapBuilderPS1Parser;
class MPMapBuilderPS2Parser;
class MPMapBuilderVideoParser;
class MPMapBuilderAudioParser;
class MPMapBuilderAC3FrameParser;
} // namespace MPEGSystemStreamParser

// One file of a builder's input: the bytes [from, from + length) of the file.
struct MPEGFilePiece {
    FileSpec file;
    uint64_t from = 0;
    uint64_t length = 0;
};

// Where the payload lies in a VCD/SVCD ".DAT" file (RIFF "CDXA" with raw 2352-byte CD sectors).
struct CDXALayout {
    // Bytes of the RIFF header before the first sector.
    uint32_t dataStart = 0;
    uint32_t sectorHeaderSize = 0;
    uint32_t sectorDataSize = 0;
    uint32_t sectorTrailerSize = 0;
    // The CD sector sync pattern: 00, ten times FF, 00.
    uint8_t syncPattern[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    uint32_t syncLength = 0;
};

// Maps every elementary stream of its input into a new stream file of the session file it was made
// over: "StreamInfo" (class type, name, rates, duration, size) and an "MPEGMap" of entry points (one per
// sequence header, GOP header or DVD navigation unit; audio entries beside the video ones), and at the
// end the "SystemStreamParts" naming the input files. Positions count from the first start code the
// builder recognised. Errors of the stream data throw KV_X in the 'DVer' domain (-20400 bad data, -19010
// an MPEG audio layer code of 0); an MPEG audio frame of a size the stream cannot have throws
// std::runtime_error "Bad MPEG audio frame size.". A builder maps one input; its stream files stay in
// the session also when the parse throws (owners that want none left remove them).
class MPEGMapBuilder : public MPEGSystemStreamParser::MPEGStreamParser {
public:
    // (stream id, substream id); the substream id is 0 except for private stream 1 (0xBD).
    using StreamKey = std::pair<uint8_t, uint8_t>;

    static constexpr size_t kNoExtension = ~size_t(0);

    // What the builder knows of one elementary stream of one VOB.
    struct StreamRecord {
        StreamRecord();
        StreamRecord(const StreamRecord&) = delete;
        StreamRecord& operator=(const StreamRecord&) = delete;
        ~StreamRecord();

        // Last PTS seen and not yet used; kNoPTS when none.
        uint64_t pendingPTS;
        // Elementary-stream offset at which the current entry began.
        uint64_t entryStart = 0;
        Stream::StreamFileEditor file;
        Stream::StreamInfoEditor info;
        Stream::MPEGMapEditor map;
        // The entry the last MakeEntry appended to map: its last entry while entryOpen (entries are
        // only appended), kept so that each picture of the entry is noted without looking it up.
        Stream::EntryEditor lastEntry;
        // Headers captured for the current entry.
        std::string headerData;
        // Pictures (and a sequence end) seen in the current entry.
        uint32_t pictureCount = 0;
        // Last slice start code id (0 at the start of an MPEG-1 picture).
        uint32_t lastSlice = 0;
        // Last video start code id; a sequence end at first, so that nothing before the first sequence
        // header makes an entry.
        uint8_t lastStartCode = 0xB7;
        // The last sequence header was followed by a sequence extension (MPEG-2 video); false for MPEG-1,
        // whose slices may span rows, so that their ids skip.
        bool mpeg2 = false;
        // Offset in headerData of the extension unit that followed the last sequence header, whose
        // identifier is read when its unit ends; kNoExtension when none is waiting.
        size_t extensionAt = kNoExtension;
        MPEGSystemStreamParser::StringCaptureParser headerSink;
        // Created on the first MPEG audio frame.
        std::unique_ptr<AudioFrameSizePredictor> frameSizes;
        std::unique_ptr<MPEGSystemStreamParser::Base> esParser;
        // "FirstAccessUnitPtr" of the next entry.
        uint16_t firstAccessUnit = 0;
        bool entryOpen = false;
        uint32_t gopCount = 0;
        uint32_t sequenceHeaderCount = 0;
        // Duration of one MPEG audio frame and the sum over the open entry, in 1/1,323,000,000 s.
        uint64_t frameDuration = 0;
        uint64_t entryAudioTime = 0;
        // The first AC-3 frame's stream information, held until the stream file is made.
        MPEGSystemStreamParser::AC3StreamInfo ac3Info;
        bool ac3InfoHeld = false;
        // The stream file (made with the stream's first entry) and its index in the session.
        bool hasFile = false;
        uint32_t fileIndex = 0;
        // The stream file was removed at the end of the parse (it had no entry).
        bool removed = false;
        // A video entry of headers ended before any picture of its own: the map's timing fails at it
        // and keeps nothing after it, so the stream gets no further entry and its headers are no
        // longer captured (a stream of nothing but header codes costs one entry, not one per code).
        bool entriesEnded = false;
    };

    struct VOBRecord {
        std::map<StreamKey, std::unique_ptr<StreamRecord>> streams;
        uint32_t lastVobuEnd = 0xFFFFFFFF;
        uint64_t ptsOffset = 0;
    };

    // A PTS slot that holds none: both 32-bit halves all ones.
    static constexpr uint64_t kNoPTS = ~uint64_t(0);
    // Blocks in which files are fed to the builder, and the read buffer they pass through.
    static constexpr uint32_t kBlockSize = 65536;
    static constexpr uint32_t kReadBufferSize = 131072;

    // Binds a copy of the editor, notes the session's "LastUniqueID" and stream file count, and sets
    // its "CurrentVersion" to 6.
    explicit MPEGMapBuilder(const Stream::SessionFileEditor& session);
    MPEGMapBuilder(const MPEGMapBuilder&) = delete;
    // EndOnce; an exception there is written to the console as "Error in ~MPEGMapBuilder()." and
    // swallowed.
    ~MPEGMapBuilder() override;

    // FinishMap (false).
    void Finish() override;
    // A builder with this one's state; the session editor, the stream records and every parser move
    // into it (the parsers then report to the clone).
    std::unique_ptr<Base> Clone() override;

    // Feeds the whole input named by the file (the VOB files of its title set for a DVD title-set
    // name, else the file alone) through the builder, then ends the parse and writes the
    // "SystemStreamParts".
    void ParseFile(const FileSpec& file, const Tickler& tickler);
    // Reads the pieces as one byte stream (the sector payload of a lone CDXA file) in 65536-byte blocks,
    // one tickler step per block; then EndOnce and WriteSystemStreamParts.
    void ParseFilePieces(std::vector<MPEGFilePiece> pieces, const Tickler& tickler);
    // Offers the next n bytes of the input (counted in bytesOffered) to the parse, for owners that see
    // the input pass by in pieces of any size (a zero-length piece offers nothing). Errors of the
    // stream data throw as in the parse of a file.
    void Feed(const uint8_t* data, size_t n);
    // Every stream file of the parse gets "AssetModDate" (the first piece's file date) and one
    // "SystemStreamParts" entry per piece ("File" relative to the session, "From", "To"), an entry whose
    // "File" already names the piece's path being reused.
    void WriteSystemStreamParts(const std::vector<MPEGFilePiece>& pieces);
    // The same for owners that read the input themselves: one part per path from 0 to its length;
    // each path is stored as given (relative ones relative to the session file); modDate null takes
    // the first path's file date, a given date is used without looking at any file.
    void WriteSystemStreamParts(const std::vector<std::string>& paths, const std::vector<uint64_t>& lengths,
                                const int32_t* modDate = nullptr);
    // True when the file is RIFF "CDXA" whose first sector starts with the CD sync pattern; the layout
    // is then filled in.
    static bool DetectCDXA(const FileSpec& file, CDXALayout& layout);
    // Reads a program stream file (not a title set or a CDXA file) through a program stream parser
    // that only walks its packs and answers the first damage it shows (ProgramStreamParser::GetDamage,
    // positions counted from the file's first byte); empty when none, or when the file cannot be read.
    // For a parse that stopped early: the packs behind the point where the stream data failed may tell
    // why.
    static std::string ScanPackDamage(const FileSpec& file);
    // The title set's VOB files VTS_tt_1.VOB to VTS_tt_8.VOB beside the file, up to the first missing.
    static std::vector<MPEGFilePiece> ExpandTitleSet(const FileSpec& file, int32_t titleSet);
    // The title set a DVD file name selects (12 characters, extension "VOB", "IFO" or "BUP"; digits 5
    // and 6, a non-digit counting 0, a number outside 1-99 giving 1), or 0 for any other name.
    static int32_t TitleSetOfName(const std::string& name);

    // The stream's elementary-stream parser, created on first use.
    MPEGSystemStreamParser::Base* GetStreamParser(StreamKey key);
    // The end-of-parse pass: closes the open entries, sets sizes and durations, runs the video pass,
    // removes the stream files without entries and numbers the rest.
    void FinishMap(bool complete);
    // FinishMap (true).
    virtual void Complete();

    // 0 nothing recognised, 1 DVD VOB with navigation packs, 2 program stream, 4 video elementary stream.
    uint32_t GetKind() const noexcept { return kind; }
    const std::map<uint32_t, VOBRecord>& GetVOBs() const noexcept { return vobs; }
    // True when the program stream input ended inside a pack or a packet (a file cut short): its last
    // picture or audio frame is incomplete. False for other inputs.
    bool EndedInsideUnit() const noexcept;
    // The first sign of damaged or reordered packs the program stream parser found (empty when none).
    std::string GetPackDamage() const;
    // What the end-of-parse pass found breaking a program stream's video, which the map itself lays end to
    // end regardless: "the time stamps jump: ..." when a group of pictures starts, by the stream's own
    // clock, more than 1 s away from where the pictures before it end (two streams joined), "the picture
    // size changes" when a sequence header names another size than the first; null when neither, and for
    // other inputs.
    const char* GetDiscontinuity() const noexcept { return discontinuity; }
    Stream::SessionFileEditor& GetSession() noexcept { return session; }

protected:
    void Error(int32_t code) override;
    MPEGSystemStreamParser::Base* GetProgramStreamParser() override;
    MPEGSystemStreamParser::Base* GetPESParser(uint8_t streamId) override;
    MPEGSystemStreamParser::Base* GetVideoESParser() override;
    // Called by the video pass for every entry whose GOP it rebuilt. Base: nothing.
    virtual void OnGOPTimes(GOPBuilder& builder);
    // Finds or creates the stream record of a VOB. Its stream file is made with its first entry, so
    // that streams without entries (however many VOB ids a file names) cost no stream file.
    virtual StreamRecord& GetStreamRecord(uint32_t vobId, StreamKey key);

    // The first video entry's field duration (ticks) and progressive_sequence, from its "HeaderData";
    // the stream information found there goes to the stream file.
    void DetectFieldDuration(StreamRecord& record, uint64_t& fieldDuration, bool& progressiveSequence);
    // The video pass: times every entry, adds chapter points, sets "EPTM", "Duration", "Size", "BitRate"
    // and "MissingSeqHdr".
    void FinishVideoMap(StreamRecord& record, bool complete);

    // The clone's constructor: the parser state is copied; the caller moves the rest.
    struct TakeState {};
    MPEGMapBuilder(const MPEGMapBuilder& source, TakeState);

private:
    // The parts of the pieces, with modDate as every stream file's "AssetModDate"; with texts, part i
    // names the path text texts[i] as given instead of piece i's file.
    void WriteSystemStreamParts(const std::vector<MPEGFilePiece>& pieces, int32_t modDate,
                                const std::vector<std::string>* texts);
    friend class MPEGSystemStreamParser::MPMapBuilderPSParser;
    template <class Parser> friend class MPEGSystemStreamParser::MPMapBuilderPacketParser;
    friend class MPEGSystemStreamParser::MPMapBuilderPESParser;
    friend class MPEGSystemStreamParser::MPMapBuilderPS1Parser;
    friend class MPEGSystemStreamParser::MPMapBuilderPS2Parser;
    friend class MPEGSystemStreamParser::MPMapBuilderVideoParser;
    friend class MPEGSystemStreamParser::MPMapBuilderAudioParser;
    friend class MPEGSystemStreamParser::MPMapBuilderAC3FrameParser;

    // Callbacks of the builder's parsers.
    void OnPackHeader(uint64_t packStart);
    void OnPESHeader(uint64_t packetStart, uint8_t streamId);
    void OnStreamPTS(uint64_t pts);
    void OnPCI(const MPEGSystemStreamParser::PCIRecord& pci);
    void OnDSI(const MPEGSystemStreamParser::DSIRecord& dsi);
    bool OnLPCMHeader(const MPEGSystemStreamParser::LPCMSubstreamHeader& header, uint64_t lastPTS);
    bool OnAC3Header(const MPEGSystemStreamParser::AC3SubstreamHeader& header, uint64_t lastPTS);
    void OnAC3StreamInfo(const MPEGSystemStreamParser::AC3StreamInfo& info);
    bool OnMPEGAudioFrame(const MPEGSystemStreamParser::AudioFrame& frame);
    MPEGSystemStreamParser::Base* OnVideoStartCode(uint8_t id, uint64_t pos);
    MPEGSystemStreamParser::Base* GetSubstreamESParser(uint8_t substreamId);
    bool HasESParser(uint8_t substreamId);
    // Called by the PES parser with the payload start of the current packet.
    void SetPacketStart(uint64_t esBytes) noexcept { esPacketStart = esBytes; }
    // Re-points every parser of this builder at `to` (after a Clone).
    void RebindParsers(MPEGMapBuilder* to);

    // Appends the record's stream file to the session and names it, once.
    void MakeStreamFile(StreamRecord& record, uint32_t vob, StreamKey key);
    void WriteAC3Info(StreamRecord& record);
    void AddEntry(uint32_t type, uint64_t pos);
    void CloseOtherEntries();
    void CloseEntry(StreamRecord& record);
    // Whether a new entry of the type for the stream of `key` is not made: the stream's open entry of
    // headers ended before any picture of its own (it then keeps the headers it captured and the
    // stream's entries end), or its entries ended before. Navigation entries (type 1) always are made.
    bool EndsPicturelessEntry(uint32_t type, StreamKey key);
    void MakeEntry(StreamKey key);
    StreamRecord& CurrentRecord() { return GetStreamRecord(vobId, {currentStreamId, currentSubstreamId}); }

    Stream::SessionFileEditor session;
    uint32_t kind = 0;
    const char* discontinuity = nullptr;
    std::map<uint32_t, VOBRecord> vobs;
    uint32_t entryType = 0;
    uint64_t entryBytePos = 0;
    uint32_t lastEntryType = 0;
    uint32_t lastEntryIndex = 0;
    uint64_t navPackPos = 0;
    uint32_t vobuStartPTM = 0xFFFFFFFF;
    uint32_t vobuEndPTM = 0xFFFFFFFF;
    uint32_t vobuSeqEndPTM = 0xFFFFFFFF;
    uint32_t vobId = 0;
    uint32_t cellId = 0;
    uint32_t navPackLBN = 0;
    uint32_t vobuEndAddress = 0;
    uint32_t firstRefEnd = 0;
    uint32_t secondRefEnd = 0;
    uint32_t thirdRefEnd = 0;
    uint32_t cellElapsedTime = 0;
    bool firstNavEntryDone = false;
    uint64_t ptsBase = 0;
    uint64_t packPos = 0;
    uint64_t pesPos = 0;
    uint64_t esPacketStart = 0;
    uint8_t currentStreamId = 0;
    uint8_t currentSubstreamId = 0;
    uint32_t initialStreamFileCount = 0;
    uint32_t initialLastUniqueID = 0;
    std::unique_ptr<MPEGSystemStreamParser::MPMapBuilderPSParser> psParser;
    // Records with a stream file, in the order the files were made (their session order).
    std::vector<StreamRecord*> filesMade;
};
