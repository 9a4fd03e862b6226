// The (S)VCD pack writers: pack and system headers, packet headers, padding and the payload source.
#include "dvd/vcd/plan/SVCDPackWriters.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "dvd/model/SegmentEditor.h"
#include "dvd/model/TrackSchemas.h"
#include "dvd/planning/PackHeaders.h"
#include "dvd/platform/base/streams/rt_stream.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vcd/control/SVCDBitRecords.h"
#include "dvd/vcd/plan/SVCDAUPlanners.h"
#include "dvd/vcd/plan/SVCDMuxPlanner.h"
#include "dvd/vcd/plan/SVCDVolumePlan.h"

namespace {

// At 50 bytes a unit this is 176,400 bytes a second, which is 75 sectors counted at 2352 bytes
// each, not at the 2324 written here.
constexpr uint32_t kPackWVcdMuxRate = 3528;  // 50-byte units per second
// 6972 * 50 = 348,600 bytes a second, exactly 150 sectors of 2324 bytes.
constexpr uint32_t kPackWSvcdMuxRate = 6972; // the same for an SVCD
constexpr uint32_t kPackWVcdHeader = 12;
constexpr uint32_t kPackWSvcdHeader = 14;
constexpr uint32_t kPackWAudioTrailer = 20; // zero bytes closing every VCD audio sector
// The three packet sizes are values for the packet length field when nothing else shares the
// sector: 2324 - 12 (pack header) - 6 (start code and length field) = 2306, less the 20-byte
// trailer for VCD audio = 2286. An SVCD pack header is 14 bytes, hence 2304. Changing a header or
// trailer size means changing these too.
constexpr uint16_t kPackWVcdVideoPacket = 2306;
constexpr uint16_t kPackWVcdAudioPacket = 2286;
constexpr uint16_t kPackWSvcdPacket = 2304;
// Four start-code bytes, two fixed bytes and four offsets of three bytes each. It must agree with
// what WriteSVCDScanInformation writes.
constexpr uint32_t kPackWScanBytes = 18;
constexpr int64_t kPackWTicksPer90kHz = 300;

uint8_t* PutStartCode(uint8_t* p, uint8_t code) {
    p[0] = 0;
    p[1] = 0;
    p[2] = 1;
    p[3] = code;
    return p + 4;
}

// A 22-bit rate between two marker bits: the rate field of the MPEG-1 pack header and of both
// system headers.
uint8_t* PutMarkedRate(uint8_t* p, uint32_t rate) {
    // The 22 bits are split 7 + 8 + 7 around the markers. Rate 3528 gives 0x80, 0x1B, 0x91.
    p[0] = static_cast<uint8_t>(0x80 | ((rate >> 15) & 0x7F));
    p[1] = static_cast<uint8_t>(rate >> 7);
    p[2] = static_cast<uint8_t>(((rate & 0x7F) << 1) | 1);
    return p + 3;
}

// '11' (system header) or '01' (packet header), the scale bit and the 13-bit buffer size.
uint8_t* PutBufferBound(uint8_t* p, uint8_t prefix, uint32_t scale, uint32_t size) {
    // The scale bit picks the unit of the size: 128 bytes when 0, 1024 bytes when 1. So 32 with
    // scale 0 means 4096 bytes and 46 with scale 1 means 47,104. With prefix 0xC0 the latter is
    // written as 0xE0, 0x2E.
    p[0] = static_cast<uint8_t>(prefix | (scale & 1) << 5 | ((size >> 8) & 0x1F));
    p[1] = static_cast<uint8_t>(size);
    return p + 2;
}

// Time stamps: the plan's 90 kHz values with bit 32 zero.
uint8_t* PutStamp(uint8_t* p, uint32_t value, uint8_t prefix) {
    // The value is widened before it is multiplied, because a 90 kHz count above about 14.3
    // million times 300 no longer fits 32 bits.
    WriteTimeStamp(p, int64_t(value) * kPackWTicksPer90kHz, prefix);
    return p + 5;
}

uint8_t* PutVcdPackHeader(uint8_t* p, uint32_t scr) {
    p = PutStartCode(p, 0xBA);
    p = PutStamp(p, scr, 0x20); // '0010', the 33-bit clock reference with its markers
    return PutMarkedRate(p, kPackWVcdMuxRate);
}

uint8_t* PutSvcdPackHeader(uint8_t* p, uint32_t scr) {
    // The returned pointer is dropped on purpose: p stays at the start of the pack, so the rate
    // word below lands on bytes 10 to 13, the last four of the 14-byte header.
    PutStartCode(p, 0xBA);
    WriteSCR(p, int64_t(scr) * kPackWTicksPer90kHz); // extension 0
    // Mux rate 6972, markers '11', five reserved '1' bits, no pack stuffing.
    WriteU32BE(p + 10, (kPackWSvcdMuxRate << 10) | 0x3F8);
    return p + kPackWSvcdHeader;
}

// A VCD padding packet of `len` bytes; 7 or fewer are plain 0xFF bytes.
uint8_t* PutVcdPadding(uint8_t* p, uint32_t len) {
    if (len <= 7) {
        std::memset(p, 0xFF, len);
        return p + len;
    }
    uint8_t* const end = p + len;
    p = PutStartCode(p, 0xBE);
    // The length field leaves out the six bytes of start code and length. The extra 0xFF for even
    // lengths keeps the run of 0xFF after the 0x0F byte even: len 8 gives length 2 and no run, len
    // 9 gives length 3 and a run of two.
    p = WriteU16BE(p, static_cast<uint16_t>(len - 6));
    if (len % 2 == 0) *p++ = 0xFF;
    *p++ = 0x0F;
    std::memset(p, 0xFF, size_t(end - p));
    return end;
}

// len counts the whole packet including its six header bytes, so it must be at least 6. Unlike the
// VCD form there is no short case and no 0x0F byte.
uint8_t* PutSvcdPadding(uint8_t* p, uint32_t len) {
    uint8_t* const end = p + len;
    p = PutStartCode(p, 0xBE);
    p = WriteU16BE(p, static_cast<uint16_t>(len - 6));
    std::memset(p, 0xFF, size_t(end - p));
    return end;
}

bool IsVideoId(uint32_t id) {
    return id >= 0xE0;
}

// A plan entry whose fields would not fit the sector is refused before anything is written.
void CheckFits(uint32_t used, uint32_t total) {
    // An exact fit passes. Callers sum every field first, so a refused entry has neither touched
    // the buffer nor consumed payload.
    if (used > total) ThrowDVDErr(-19024);
}

} // namespace

void WriteSVCDScanInformation(uint8_t* out, const uint32_t offsets[4]) {
    uint8_t* p = PutStartCode(out, 0xB2);
    *p++ = 0x10;
    *p++ = 0x0E;
    for (int i = 0; i < 4; ++i) {
        const uint32_t k = offsets[i];
        // An offset without a target sector is marked by three 0xFF bytes.
        if (k == kSVCDNoSector) {
            p[0] = p[1] = p[2] = 0xFF;
        } else {
            // The sector offset becomes minutes, seconds and frames at 75 sectors a second, in
            // BCD, with the top bit set in the last two bytes. 10000 is 2 min 13 s 25 frames,
            // written 0x02, 0x93, 0xA5.
            p[0] = SVCDToBCD(k / 4500);
            p[1] = static_cast<uint8_t>(SVCDToBCD((k / 75) % 60) | 0x80);
            p[2] = static_cast<uint8_t>(SVCDToBCD(k % 75) | 0x80);
        }
        p += 3;
    }
}

// ---- Payload source.

SVCDPackSource::SVCDPackSource(SVCDVolumePlan& plan, const SVCDTrackEditor& track,
                               const TrackEditor& sourceTrack, uint32_t firstSegment,
                               const AVTrackEditor& avTrack)
    : plan_(&plan), track_(track), sourceTrack_(sourceTrack), avTrack_(avTrack), segment_(firstSegment) {}

SVCDPackSource::~SVCDPackSource() = default;

void SVCDPackSource::OpenSegment() {
    // The old stream and its manager are dropped before anything can raise, so after a failure
    // stream_ is null and the next read tries the same segment again.
    stream_ = nullptr;
    manager_.reset();
    // Reached when the plan asks for more payload than the segments' budgets supply.
    if (segment_ >= sourceTrack_.GetSegmentCount()) ThrowDVDErr(kStreamNoMoreData);
    SegmentEditor segment = sourceTrack_.GetSegmentAt(segment_);
    SVCDSegmentStream opened = OpenSVCDSegmentStream(plan_->GetProject(), segment);
    // Reading starts at the segment's own start within its elementary stream. position_ and taken_
    // count from zero again for each segment.
    opened.stream->SeekToTime(segment.GetEsRelativeStart());
    manager_ = std::move(opened.manager);
    stream_ = opened.stream;
    position_ = 0;
    taken_ = 0;
}

// Byte count the current segment may supply. Segments pair with elementary streams by index; if
// there is just one stream entry, its count serves every segment. In other cases a segment without
// an entry gets 0, which makes ReadPayload step past it.
uint32_t SVCDPackSource::SegmentBudget() {
    const uint32_t count = avTrack_.GetEStreamCount();
    if (segment_ < count) return avTrack_.GetEStreamAt(segment_).GetStreamBytes();
    if (count == 1) return avTrack_.GetEStreamAt(0).GetStreamBytes();
    return 0;
}

// Fills buf with the next n bytes of the track, crossing segment ends as needed. With 100 bytes
// left in a segment and n = 2000, it reads 100, moves on and takes 1900 from the next. The
// position only moves forward, so sectors must be written in plan order, each one once.
void SVCDPackSource::ReadPayload(uint8_t* buf, uint32_t n) {
    while (n > 0) {
        if (stream_ == nullptr) OpenSegment();
        const uint32_t budget = SegmentBudget();
        const uint32_t left = budget > taken_ ? budget - taken_ : 0;
        const uint32_t now = std::min(left, n);
        if (now > 0) {
            // Streams answer the bytes read (motion video, audio) or 0 for a whole read (a still
            // picture's file); their own failures raise. Anything else is a short read.
            const int64_t got = stream_->ReadData(buf, now, position_);
            if (got != 0 && got != int64_t(now)) ThrowDVDErr(kStreamNoMoreData);
            position_ += now;
            taken_ += now;
            buf += now;
            n -= now;
        }
        // Only the index advances here; opening waits until more bytes are wanted. Using up the
        // last segment exactly therefore raises nothing.
        if (taken_ >= budget) { // this segment is used up: the next read starts the next one
            ++segment_;
            stream_ = nullptr;
            manager_.reset();
        }
    }
}

// ---- VCD.

VcdPack::VcdPack(SVCDVolumePlan& plan, const SVCDTrackEditor& track, const TrackEditor& sourceTrack,
                 uint32_t stillIndex, uint32_t streamId, const AVTrackEditor& avTrack)
    : SVCDPackSource(plan, track, sourceTrack, IsVideoId(streamId) ? stillIndex : 0, avTrack),
      streamId_(streamId) {}

VcdPack::~VcdPack() = default;

void VcdPack::WriteSystemHeaderSector(uint8_t* buf, uint32_t scr, uint32_t s) {
    // Without a buffer the sector is built in scratch_ and thrown away.
    uint8_t* const start = buf != nullptr ? buf : scratch_;
    uint8_t* p = PutVcdPackHeader(start, scr);
    const bool hiRes = s == 0xE2;
    p = PutStartCode(p, 0xBB);
    // Six fixed bytes follow the length field, then three for each stream listed: 9 for one
    // stream, 12 for the two entries of 0xE2.
    p = WriteU16BE(p, hiRes ? 12 : 9);
    p = PutMarkedRate(p, kPackWVcdMuxRate);
    const uint32_t audioBound = s < 0xE0 ? 1 : 0;
    const uint32_t csps = s < 0xE1 ? 1 : 0;
    *p++ = static_cast<uint8_t>(audioBound << 2 | csps);
    const uint32_t videoBound = s < 0xE0 ? 0 : s < 0xE2 ? 1 : 2;
    *p++ = static_cast<uint8_t>(0xE0 | videoBound); // audio lock, video lock, marker
    *p++ = 0xFF;
    const bool video = IsVideoId(s);
    *p++ = static_cast<uint8_t>(hiRes ? 0xE1 : s);
    p = PutBufferBound(p, 0xC0, video ? 1 : 0, video ? 46 : 32);
    if (hiRes) {
        *p++ = 0xE2;
        p = PutBufferBound(p, 0xC0, 1, 230);
    }
    const bool audio = s == 0xC0 || s == 0xC1;
    const uint32_t trailer = audio ? kPackWAudioTrailer : 0;
    // Padding takes what is left before the trailer: 2324 - 27 = 2297 bytes after a one-stream
    // video header, 2277 for audio, 2294 for 0xE2.
    p = PutVcdPadding(p, uint32_t(start + kSVCDSectorSize - p) - trailer);
    std::memset(p, 0, trailer);
}

void VcdPack::WriteDataSector(uint8_t* buf, const SVCDPackInfo& entry) {
    // A null buf still reads the payload into scratch_, so the source advances just as in a real
    // write.
    uint8_t* const start = buf != nullptr ? buf : scratch_;
    // An all-zero sector has no pack header and takes no payload from the source.
    if (entry.padding == kSVCDSectorSize) {
        std::memset(start, 0, kSVCDSectorSize);
        return;
    }
    const bool first = entry.kind == SVCDPackInfo::kFirstPacket;
    const bool last = entry.kind == SVCDPackInfo::kLastPacket;
    const bool pts = entry.pts != 0;
    const bool audioId = entry.streamId == 0xC0 || entry.streamId == 0xC1;
    const bool videoId = IsVideoId(entry.streamId);
    const uint32_t trailer = IsAudio() ? kPackWAudioTrailer : 0;
    // The 6 is the packet's start code and length field. Time stamps take 10 bytes for video (PTS
    // and DTS) and 5 for audio (PTS alone).
    const uint32_t used = kPackWVcdHeader + 6 + (first ? 2 : 0) + entry.stuffing +
                          (pts ? (videoId ? 10 : 5) : 0) + entry.payload + entry.padding + (last ? 4 : 0) +
                          trailer;
    CheckFits(used, kSVCDSectorSize);

    uint8_t* p = PutVcdPackHeader(start, entry.scr);
    p = PutStartCode(p, static_cast<uint8_t>(entry.streamId));
    // Padding and the end code lie outside the packet, so both are taken off its length. A last
    // video packet without padding has 2306 - 4 = 2302. The length agrees with the bytes written
    // only if the entry's fields fill the sector exactly.
    const uint16_t length = static_cast<uint16_t>((audioId ? kPackWVcdAudioPacket : kPackWVcdVideoPacket) -
                                                  (last ? 4 : 0) - entry.padding);
    p = WriteU16BE(p, length);
    // Only the stream's first packet declares the decoder buffer size.
    if (first) {
        const uint32_t size = entry.streamId == 0xE1   ? 46
                              : entry.streamId == 0xE2 ? 230
                              : IsAudio()              ? 32
                                                       : 46;
        p = PutBufferBound(p, 0x40, IsAudio() ? 0 : 1, size);
    }
    if (entry.stuffing > 0) {
        std::memset(p, 0xFF, entry.stuffing);
        if (entry.stuffing >= (IsAudio() ? 3 : 2)) p[entry.stuffing - 1] = 0x0F;
        p += entry.stuffing;
    }
    if (pts) {
        if (videoId) {
            p = PutStamp(p, entry.pts, 0x30);
            p = PutStamp(p, entry.dts, 0x10);
        } else {
            p = PutStamp(p, entry.pts, 0x20);
        }
    }
    ReadPayload(p, entry.payload);
    p += entry.payload;
    if (entry.padding != 0) p = PutVcdPadding(p, entry.padding);
    if (last) p = PutStartCode(p, 0xB9);
    std::memset(p, 0, trailer);
}

// ---- SVCD.

SvcdPack::SvcdPack(SVCDVolumePlan& plan, const SVCDTrackEditor& track, const TrackEditor& sourceTrack,
                   uint32_t stillIndex, uint32_t streamId, const AVTrackEditor& avTrack)
    : SVCDPackSource(plan, track, sourceTrack, IsVideoId(streamId) ? stillIndex : 0, avTrack),
      streamId_(streamId) {}

SvcdPack::~SvcdPack() = default;

void SvcdPack::WriteSystemHeaderSector(uint8_t* buf, uint32_t scr, uint32_t audioCount) {
    uint8_t* const start = buf != nullptr ? buf : scratch_;
    // Each audio stream adds three bytes to the header and takes the next id from 0xC0, so the cap
    // leaves 0xC0 and 0xC1.
    audioCount = std::min<uint32_t>(audioCount, 2);
    uint8_t* p = PutSvcdPackHeader(start, scr);
    p = PutStartCode(p, 0xBB);
    p = WriteU16BE(p, static_cast<uint16_t>(9 + 3 * audioCount));
    p = PutMarkedRate(p, kPackWSvcdMuxRate);
    *p++ = static_cast<uint8_t>(audioCount << 2); // fixed 0, CSPS 0
    *p++ = 0xE1;                                  // audio lock, video lock, marker, video bound 1
    *p++ = 0x7F;                                  // no packet rate restriction, reserved bits
    *p++ = static_cast<uint8_t>(streamId_);
    p = PutBufferBound(p, 0xC0, 1, 230);
    for (uint32_t a = 0; a < audioCount; ++a) {
        *p++ = static_cast<uint8_t>(0xC0 + a);
        p = PutBufferBound(p, 0xC0, 0, 32);
    }
    // 14 bytes of pack header and 15 of system header leave 2295, less three for each audio stream
    // listed.
    PutSvcdPadding(p, 2295 - 3 * audioCount);
}

void SvcdPack::WriteDataSector(uint8_t* buf, const SVCDPackInfo& entry, const uint32_t scanOffsets[4]) {
    uint8_t* const start = buf != nullptr ? buf : scratch_;
    const bool first = entry.kind == SVCDPackInfo::kFirstPacket;
    const bool last = entry.kind == SVCDPackInfo::kLastPacket;
    const bool pts = entry.pts != 0;
    uint8_t* p = PutSvcdPackHeader(start, entry.scr);
    // A closing sector without payload: 14 + 2306 + 4 fills the 2324 bytes, and the source is not
    // read.
    if (last && entry.padding == 2306) {
        p = PutSvcdPadding(p, 2306);
        PutStartCode(p, 0xB9);
        return;
    }
    // Size of the optional header fields, written below as the header data length. Stuffing
    // belongs to it, and a first packet adds three bytes for the buffer size extension.
    const uint32_t optional = (pts ? (IsAudio() ? 5 : 10) : 0) + entry.stuffing + (first ? 3 : 0);
    // The 9 is the start code, the length, two flag bytes and the header data length.
    const uint32_t used = kPackWSvcdHeader + 9 + optional + entry.payload + entry.padding + (last ? 4 : 0);
    CheckFits(used, kSVCDSectorSize);
    // The header data length is a single byte.
    if (optional > 255) ThrowDVDErr(-19024);

    // A time-stamped video packet (an I-picture's first) carries the scan information: its bytes are
    // read first to find where it goes. A picture whose encoder already left a scan-information block
    // gets that block updated; the 18 bytes planned for a new one become padding after the packet.
    const bool scan = !IsAudio() && pts && entry.payload >= kPackWScanBytes;
    std::vector<uint8_t> bytes;
    size_t sliceAt = 0, blockAt = 0;
    bool existing = false;
    uint32_t padding = entry.padding;
    if (scan) {
        // The planned payload already includes the 18 bytes of scan information, so a payload of
        // 2000 takes only 1982 from the stream.
        bytes.resize(entry.payload - kPackWScanBytes);
        ReadPayload(bytes.data(), uint32_t(bytes.size()));
        static const uint8_t kSliceStart[4] = {0, 0, 1, 1};
        static const uint8_t kScanBlock[6] = {0, 0, 1, 0xB2, 0x10, 0x0E};
        const auto slice = std::search(bytes.begin(), bytes.end(), kSliceStart, kSliceStart + 4);
        sliceAt = size_t(slice - bytes.begin()); // the end when there is no slice start
        // The search stops at the first slice, so similar bytes in the picture data are not
        // mistaken for a block.
        const auto block = std::search(bytes.begin(), slice, kScanBlock, kScanBlock + 6);
        blockAt = size_t(block - bytes.begin());
        // The block must lie whole before the slice, or before the end of the packet's bytes when
        // there is no slice. One cut off there is left alone and a new block is inserted, since
        // updating it would write beyond the data.
        existing = block != slice && blockAt + kPackWScanBytes <= sliceAt;
        // The sector stays full: with payload 2000 and no padding, the packet length falls from
        // 2304 to 2286 and an 18-byte padding packet follows.
        if (existing) padding += kPackWScanBytes;
    }

    p = PutStartCode(p, static_cast<uint8_t>(streamId_));
    p = WriteU16BE(p, static_cast<uint16_t>(kPackWSvcdPacket - (last ? 4 : 0) - padding));
    *p++ = 0x81;
    *p++ = static_cast<uint8_t>((pts ? (IsAudio() ? 0x80 : 0xC0) : 0) | (first ? 0x01 : 0));
    *p++ = static_cast<uint8_t>(optional);
    if (pts) {
        if (IsAudio()) {
            p = PutStamp(p, entry.pts, 0x20);
        } else {
            p = PutStamp(p, entry.pts, 0x30);
            p = PutStamp(p, entry.dts, 0x10);
        }
    }
    if (first) {
        *p++ = 0x1E; // P-STD buffer field present, reserved bits
        p = PutBufferBound(p, 0x40, IsAudio() ? 0 : 1, IsAudio() ? 32 : 230);
    }
    std::memset(p, 0xFF, entry.stuffing);
    p += entry.stuffing;

    // The picture bytes are copied whole, then the 18 bytes of the block are overwritten in place.
    if (scan && existing) {
        std::memcpy(p, bytes.data(), bytes.size());
        WriteSVCDScanInformation(p + blockAt, scanOffsets);
        p += bytes.size();
    } else if (scan) {
        // The new block goes between the picture's headers and its first slice, or after all the
        // bytes if no slice starts in this packet.
        std::memcpy(p, bytes.data(), sliceAt);
        p += sliceAt;
        WriteSVCDScanInformation(p, scanOffsets);
        p += kPackWScanBytes;
        std::memcpy(p, bytes.data() + sliceAt, bytes.size() - sliceAt);
        p += bytes.size() - sliceAt;
    } else {
        // Packets without scan information, including a time-stamped video packet with a payload
        // under 18 bytes, read their full payload straight into the sector.
        ReadPayload(p, entry.payload);
        p += entry.payload;
    }
    if (padding != 0) p = PutSvcdPadding(p, padding);
    // The end code takes the sector's last four bytes, which the packet length above left out.
    if (last) PutStartCode(p, 0xB9);
}
