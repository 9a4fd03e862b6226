// Feeding the MPEG map builder from files: title-set expansion, CDXA detection, the block-reading loop
// and the stream files' "SystemStreamParts".
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "dvd/files/FileRef.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/platform/base/streams/BufferedStream.h"
#include "dvd/platform/base/streams/SectorStreams.h"
#include "dvd/platform/base/streams/SimpleStreams.h"
#include "dvd/platform/io/FileStreams.h"
#include "dvd/platform/io/MultiFileStream.h"
#include "dvd/streams/mpeg/MPEGMapBuilder.h"
#include "dvd/streams/mpeg/ProgramStreamParser.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/DebugOutput.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// A sector splits as 24 header bytes, 2324 payload bytes and 4 trailer bytes, which add up to the
// 2352 bytes of a raw CD sector. The 24 begin with the 12-byte sync pattern below, so the first
// sector's header is enough to test for it.
constexpr uint32_t kCDXAHeaderBytes = 44;
constexpr uint32_t kCDXASectorHeader = 24;
constexpr uint32_t kCDXASectorBytes = 2352;
constexpr uint32_t kCDXASectorTrailer = 4;
constexpr uint8_t kCDSync[12] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};

// Reads exactly n bytes from the stream's read position; false when fewer arrive.
bool MapInputReadExactly(rt_stream& stream, void* buffer, uint32_t n) {
    // Starts at 0 so that a read that delivers nothing counts as short. The count alone decides
    // the result; the return code of Read is not used.
    uint32_t got = 0;
    (void)stream.Read(buffer, n, &got);
    return got == n;
}

} // namespace

// Only the length, the extension in capitals and two digits are looked at, not the "VTS_" prefix.
// "VTS_03_1.VOB" has '0' and '3' at indexes 4 and 5 and gives 3; "VIDEO_TS.VOB" has 'O' and '_'
// there, which count as 0, and gives 1. A result of 0 therefore means "not a title-set name" and
// is never a title set number.
int32_t MPEGMapBuilder::TitleSetOfName(const std::string& name) {
    if (name.size() != 12) return 0;
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return 0;
    const std::string extension = name.substr(dot + 1);
    if (extension != "VOB" && extension != "IFO" && extension != "BUP") return 0;
    auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : 0; };
    const int32_t number = digit(name[4]) * 10 + digit(name[5]);
    return number < 1 || number > 99 ? 1 : number;
}

// Counting begins at 1, so a "VTS_tt_0.VOB" is not part of the input. The pieces must stay in this
// order because they are later read as one continuous stream. The list is empty when the first
// file is missing.
std::vector<MPEGFilePiece> MPEGMapBuilder::ExpandTitleSet(const FileSpec& file, int32_t titleSet) {
    std::vector<MPEGFilePiece> pieces;
    const FileSpec folder = file.GetParent();
    for (int n = 1; n <= 8; ++n) {
        char name[16];
        // The remainder keeps the number at two digits for a title set from 0 up, so the name has
        // 12 characters and fits the buffer with its terminator: title set 3 and n = 1 give
        // "VTS_03_1.VOB".
        std::snprintf(name, sizeof name, "VTS_%02d_%d.VOB", int(titleSet % 100), n);
        const FileSpec vob = folder.GetChild(name);
        if (!vob.Exists()) break;
        pieces.push_back(MPEGFilePiece{vob, 0, vob.GetSize()});
    }
    return pieces;
}

bool MPEGMapBuilder::DetectCDXA(const FileSpec& file, CDXALayout& layout) {
    FileSpec spec(file);
    if (!spec.Exists()) return false;
    universal_file_rt_stream stream(&spec, kFileStreamRead, false);
    if (stream.GetError() != 0) return false;
    uint8_t header[kCDXAHeaderBytes];
    if (!MapInputReadExactly(stream, header, kCDXAHeaderBytes)) return false;
    // The form type "CDXA" at offset 8 is directly followed by the "fmt" chunk name, so seven
    // characters test both at once.
    if (std::memcmp(header + 8, "CDXAfmt", 7) != 0) return false;
    uint8_t sector[kCDXASectorHeader];
    if (!MapInputReadExactly(stream, sector, kCDXASectorHeader)) return false;
    if (std::memcmp(sector, kCDSync, sizeof kCDSync) != 0) return false;
    // The layout is written only after every test has passed; a false result leaves the caller's
    // structure as it was.
    layout.dataStart = kCDXAHeaderBytes;
    layout.sectorHeaderSize = kCDXASectorHeader;
    layout.sectorDataSize = 2348 - kCDXASectorHeader;
    layout.sectorTrailerSize = kCDXASectorTrailer;
    std::memcpy(layout.syncPattern, kCDSync, sizeof kCDSync);
    layout.syncLength = sizeof kCDSync;
    return true;
}

// Title-set names and CDXA files are turned away because the walker reads the raw bytes of one
// single file, and its positions count from that file's first byte. An empty result thus also
// covers input that was not examined.
std::string MPEGMapBuilder::ScanPackDamage(const FileSpec& file) {
    CDXALayout layout;
    if (!file.Exists() || TitleSetOfName(file.GetName()) != 0 || DetectCDXA(file, layout))
        return std::string();
    FileSpec spec(file);
    universal_file_rt_stream stream(&spec, kFileStreamRead, false);
    if (stream.GetError() != 0) return std::string();
    buffered_rt_stream reader(&stream, int32_t(kReadBufferSize), 0);
    MPEGSystemStreamParser::ProgramStreamParser walker;
    std::vector<uint8_t> block(kBlockSize);
    for (;;) {
        // The block is parsed where the read ring holds it, else from a copy.
        uint32_t got = 0;
        const uint8_t* p = nullptr;
        reader.ReadInPlace(kBlockSize, block.data(), &p, &got);
        if (got == 0) break;
        walker.bytesOffered += got;
        const uint8_t* const last = p + got;
        int stalls = 0;
        // Consume may stop before the end of the block, so the rest is offered again. One call
        // without progress is tolerated; after a second in a row the rest of this block is skipped
        // and reading goes on with the next.
        while (p < last && stalls < 2) {
            const uint8_t* q = walker.Consume(p, last);
            stalls = q <= p ? stalls + 1 : 0;
            if (q > p) p = q;
        }
        // Only the first damage is wanted, so the rest of the file need not be read once one is
        // known.
        if (!walker.GetDamage().empty()) break;
    }
    walker.EndOnce();
    return walker.GetDamage();
}

// Any file of a title set selects the whole set: "VTS_03_0.IFO" and "VTS_03_2.VOB" lead to the
// same list of VOB files. If the set has no first VOB, the list is empty, and the parse then ends
// without input and writes no parts.
void MPEGMapBuilder::ParseFile(const FileSpec& file, const Tickler& tickler) {
    std::vector<MPEGFilePiece> pieces;
    const int32_t titleSet = TitleSetOfName(file.GetName());
    if (titleSet != 0) {
        pieces = ExpandTitleSet(file, titleSet);
    } else {
        pieces.push_back(MPEGFilePiece{file, 0, file.GetSize()});
    }
    ParseFilePieces(std::move(pieces), tickler);
}

void MPEGMapBuilder::ParseFilePieces(std::vector<MPEGFilePiece> pieces, const Tickler& tickler) {
    // The byte streams of a CDXA chain, kept until the reading ends.
    CountedPtr<rt_stream> cdxaFile;
    // Each link gets a raw pointer to the one before it. Declaring them in chain order, ahead of
    // the input and the reader, makes destruction run from the reader back to the file, so no link
    // outlives what it reads from.
    std::unique_ptr<buffered_rt_stream> cdxaBuffer;
    std::unique_ptr<offset_rt_stream> cdxaOffset;
    std::unique_ptr<sector_pad_check_rt_stream> cdxaSectors;
    multi_rt_stream input(false);

    CDXALayout layout;
    if (pieces.size() == 1 && DetectCDXA(pieces[0].file, layout)) {
        MPEGFilePiece& piece = pieces[0];
        try {
            FileSpec spec(piece.file);
            cdxaFile = CountedPtr<rt_stream>(new universal_file_rt_stream(&spec, kFileStreamRead, false));
            cdxaBuffer = std::make_unique<buffered_rt_stream>(cdxaFile.Get(), int32_t(kBlockSize), 0);
            cdxaOffset = std::make_unique<offset_rt_stream>(cdxaBuffer.get(), int64_t(layout.dataStart));
            cdxaSectors = std::make_unique<sector_pad_check_rt_stream>(
                cdxaOffset.get(), int32_t(layout.sectorHeaderSize), int32_t(layout.sectorDataSize),
                int32_t(layout.sectorTrailerSize), layout.syncPattern, layout.syncLength);
        } catch (const std::bad_alloc&) {
            throw KV_X(kDomainKV, 1);
        }
        if (!cdxaFile || !cdxaBuffer || !cdxaOffset || !cdxaSectors) throw KV_X(kDomainKV, 1);
        // The end is a position in the raw file, header and sector framing included. A file that
        // ends within the RIFF header gives a body of 0 instead of an unsigned wrap-around.
        const uint64_t end = piece.from + piece.length;
        const uint64_t body = end > layout.dataStart ? end - layout.dataStart : 0;
        const uint64_t sectors = body / kCDXASectorBytes;
        const uint64_t overhead = layout.sectorHeaderSize + layout.sectorTrailerSize;
        // A body that is not a whole number of sectors is only reported to the debug output; the
        // parse goes on.
        if (body % kCDXASectorBytes != 0)
            DebugStream() << "MPEGMapBuilder::ParseFilePieces - possible invalid file: "
                          << piece.file.GetPath() << "Size = " << body << std::endl;
        // The piece itself is changed, so the block count and the "To" positions written at the
        // end are in payload bytes. A file of 23564 bytes read from 0 has a body of 23520, which
        // is 10 sectors; 28 bytes of framing for each leave 23240, or 10 times 2324.
        piece.length = body - overhead * sectors;
        if (input.AddStream(cdxaSectors.get(), int64_t(piece.from), int64_t(piece.from + piece.length)) != 0)
            throw KV_X(kDomainKV, 1);
    } else {
        for (const MPEGFilePiece& piece : pieces) {
            int64_t end = int64_t(piece.from + piece.length);
            // A file that cannot be opened contributes nothing: the reading ends where it would begin.
            if (input.AddFile(piece.file.GetPath().c_str(), int64_t(piece.from), &end) != 0) break;
        }
    }

    uint64_t total = 0;
    for (const MPEGFilePiece& piece : pieces) total += piece.length;
    // Rounds up, so a last partial block counts as a step: 65536 bytes make 1 block and 65537 make
    // 2. The count is then capped because the tickler takes a signed 32-bit number.
    const uint64_t blocks = (total + kBlockSize - 1) / kBlockSize;
    CountingTickler counter(tickler, int32_t(std::min<uint64_t>(blocks, INT32_MAX)), 1);

    buffered_rt_stream reader(&input, int32_t(kReadBufferSize), 0);
    std::vector<uint8_t> block(kBlockSize);
    for (;;) {
        // The block is parsed where the read ring holds it, else from a copy.
        uint32_t got = 0;
        const uint8_t* data = nullptr;
        reader.ReadInPlace(kBlockSize, block.data(), &data, &got);
        if (got == 0) break;
        Feed(data, got);
        counter.Step();
    }
    // The parse has to end before the parts are written: the end pass removes stream files without
    // entries and marks their records, and the writer skips the marked ones.
    EndOnce();
    WriteSystemStreamParts(pieces);
}

void MPEGMapBuilder::Feed(const uint8_t* data, size_t n) {
    // Counted once per call, outside the loop, because the loop can offer the same bytes to
    // Consume more than once.
    bytesOffered += n;
    const uint8_t* p = data;
    const uint8_t* const last = data + n;
    // The recogniser gives control back when its parser yields; offer the rest again until all is
    // taken (a call that takes nothing twice in a row would never end: the rest is dropped).
    int stalls = 0;
    while (p < last && stalls < 2) {
        const uint8_t* q = Consume(p, last);
        stalls = q <= p ? stalls + 1 : 0;
        if (q > p) p = q;
    }
}

// The emptiness test protects the access to the first piece, whose file date goes to all the
// stream files.
void MPEGMapBuilder::WriteSystemStreamParts(const std::vector<MPEGFilePiece>& pieces) {
    if (pieces.empty()) return;
    WriteSystemStreamParts(pieces, pieces[0].file.GetModifiedDate(), nullptr);
}

void MPEGMapBuilder::WriteSystemStreamParts(const std::vector<MPEGFilePiece>& pieces, int32_t modDate,
                                            const std::vector<std::string>* texts) {
    const FileSpec base = session.GetSessionFileSpec();
    // Only records that were given a stream file are in this list, so streams that never had an
    // entry need no test here.
    for (StreamRecord* made : filesMade) {
        StreamRecord& r = *made;
        if (r.removed) continue;
        r.info.SetAssetModDate(uint32_t(modDate));
        for (size_t i = 0; i < pieces.size(); ++i) {
            const MPEGFilePiece& piece = pieces[i];
            const std::string path = texts != nullptr ? (*texts)[i] : piece.file.GetPath();
            Stream::SystemStreamPartEditor part;
            // Looking the path up first lets a repeated call update the existing part instead of
            // adding a second one for the same file.
            if (!r.file.FindSystemStreamPartByPath(path, part))
                part = r.file.GetSystemStreamParts().AppendNew();
            // The reference is built in a scratch node of its own and then handed to the part; the
            // node has to live until SetFile has run.
            NodePtr node(new AVTree(InternName("File")));
            FileRef reference(node->AsMultiNode());
            if (texts != nullptr) {
                reference = FileRef(node->AsMultiNode(), path, base);
            } else {
                reference.SetFromSpec(piece.file, base);
            }
            part.SetFile(reference);
            part.SetFrom(piece.from);
            // "To" is exclusive: a piece from 0 with length 1000 gets "From" 0 and "To" 1000.
            part.SetTo(piece.from + piece.length);
        }
    }
}

void MPEGMapBuilder::WriteSystemStreamParts(const std::vector<std::string>& paths,
                                            const std::vector<uint64_t>& lengths, const int32_t* modDate) {
    if (paths.empty()) return;
    // The paths are stored as given: they may be relative to the session file, or name files that do
    // not exist yet (the VOBs of a disc image being built), so no file is looked at unless the date is
    // to come from the first one.
    std::vector<MPEGFilePiece> pieces;
    // Piece i carries only the length for path i; its empty FileSpec is not consulted, as the path
    // texts are passed along and take precedence. A path without a matching length gets 0, so its
    // part is an empty range.
    for (size_t i = 0; i < paths.size(); ++i)
        pieces.push_back(MPEGFilePiece{FileSpec(), 0, i < lengths.size() ? lengths[i] : 0});
    WriteSystemStreamParts(pieces, modDate != nullptr ? *modDate : FileSpec(paths[0]).GetModifiedDate(),
                           &paths);
}
