// Data packs of a VOB: headers from the pack plan, the private header of the stream kind, the payload
// and the checks made on it.
#include "dvd/build/DataPacker.h"

#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <string>

#include "dvd/build/BuildLogs.h"
#include "dvd/build/PackList.h"
#include "dvd/build/VobNodes.h"
#include "dvd/operations/compilation/PGCError.h"
#include "dvd/operations/compilation/StreamKinds.h"
#include "dvd/operations/compilation/StreamSourceReader.h"
#include "dvd/planning/ChunkPlan.h"
#include "dvd/planning/PackWriters.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

constexpr int32_t kGOPStartError = -20402;
constexpr double kDataPackerTicksPerSecond = 27000000.0;
// Bytes of a video payload searched for the start code prefix.
constexpr uint32_t kGOPCheckBytes = 21;
// Debug channels of the pack dumps.
constexpr int kVideoDumpChannel = 52;
constexpr int kAudioDumpChannel = 53;
constexpr int kSubpictureDumpChannel = 54;
constexpr int kDIVXDumpChannel = 55;

// The VOBU of the last video pack whose start was checked, for the whole program.
const ProgramStreamEntry* gLastCheckedVOBU = nullptr;

// A payload that opens a GOP: byte 0 is 0 and the first non-zero byte among 1 to 20 is 0x01 and not
// byte 1 (at least two zeros before it). A payload of zeros only passes.
bool OpensWithStartCode(const uint8_t* payload, uint32_t size) {
    if (size == 0) return true;
    if (payload[0] != 0) return false;
    const uint32_t end = size < kGOPCheckBytes ? size : kGOPCheckBytes;
    for (uint32_t i = 1; i < end; ++i) {
        if (payload[i] == 0) continue;
        return payload[i] == 0x01 && i != 1;
    }
    return true;
}

// The first GOP of a VOB plays without the GOP before it: when it is open (its leading B pictures
// refer to that GOP), its header's broken_link flag is set, so that a player drops those pictures
// instead of showing them undecodable. The GOP header lies among the first bytes of the VOB's first
// video pack, after the sequence header and its extensions.
void MarkOpenFirstGOP(uint8_t* payload, uint32_t size) {
    for (uint32_t i = 0; i + 8 <= size; ++i) {
        if (payload[i] != 0 || payload[i + 1] != 0 || payload[i + 2] != 1) continue;
        const uint8_t id = payload[i + 3];
        if (id == 0x00) return; // a picture came first: no GOP header to mark
        if (id != 0xB8) continue;
        uint8_t& flags = payload[i + 7]; // the last time-code bit, closed_gop, broken_link
        if ((flags & 0x40) == 0) flags = uint8_t(flags | 0x20);
        return;
    }
}

DataPackKind KindOf(int32_t streamKind) {
    switch (streamKind) {
    case kStreamVideo:
        return DataPackKind::Video;
    case kStreamMPA:
        return DataPackKind::MPEGAudio;
    case kStreamAC3:
        return DataPackKind::AC3;
    case kStreamPCM:
        return DataPackKind::LPCM;
    case kStreamDTS:
        return DataPackKind::DTS;
    case kStreamSPU:
        return DataPackKind::Subpicture;
    case kStreamDIVX:
        return DataPackKind::DIVX;
    default:
        ThrowDVDErrMsg(-1, "Illegal stream type for a data pack.");
    }
}

bool EndsWithSequenceEnd(const ChunkPlan& plan) {
    for (const ChunkSegment& segment : plan.segments)
        if (segment.kind == kChunkSequenceEnd) return true;
    return false;
}

PGCInfo VOBUContext(const ProgramStreamEntry* entry) {
    return entry ? PGCInfo::FromVOBU(*entry, entry->StartTime) : PGCInfo();
}

void DumpDataPack(DataPackKind kind, const uint8_t* pack) {
    int channel = kAudioDumpChannel;
    if (kind == DataPackKind::Video) channel = kVideoDumpChannel;
    if (kind == DataPackKind::Subpicture) channel = kSubpictureDumpChannel;
    if (kind == DataPackKind::DIVX) channel = kDIVXDumpChannel;
    LogChannelScope log(channel);
    if (!log.IsEnabled()) return;
    switch (kind) {
    case DataPackKind::Video:
        DumpVideoPack(log.Stream(), pack);
        break;
    case DataPackKind::Subpicture:
        DumpSubpicturePack(log.Stream(), pack);
        break;
    case DataPackKind::DIVX:
        DumpDIVXPack(log.Stream(), pack);
        break;
    default:
        DumpAudioPack(log.Stream(), pack);
        break;
    }
}

} // namespace

CDataPacker::~CDataPacker() = default;

void CDataPacker::ResetGOPCheck() {
    gLastCheckedVOBU = nullptr;
}

void CDataPacker::Pack(PackCursor& packCursor, uint8_t scramblingControl, uint8_t* packBuffer,
                       StreamSourceReader* streamReader) {
    if (packCursor.AtEnd() || packCursor.Index() >= packCursor.List().SCRs().size())
        throw std::out_of_range("invalid vector<T> subscript");
    const int64_t scr = packCursor.SCR();
    const KeyIndexPair key = packCursor.List().Key();
    const DataPackKind kind = KindOf(key.kind);
    const ChunkPlan& plan = packCursor.Plan();
    const ProgramStreamEntry* vobu = packCursor.Entry();
    const bool sequenceEnd = kind == DataPackKind::Video && EndsWithSequenceEnd(plan);
    const auto payload = static_cast<uint32_t>(plan.auBytes);

    DataPackWriter record;
    record.Attach(packBuffer);
    record.SetStreamNumber(static_cast<uint8_t>(packCursor.List().StreamNumber()));
    record.SetSCR(scr);
    if (plan.hasPTS) record.SetTimeStamps(plan.pts, plan.GetDTS());
    record.SetBufferExtension(packCursor.IsFirstPack());
    record.SetScramblingControl(scramblingControl);
    record.SetPayloadSize(payload + (sequenceEnd ? 4 : 0));
    record.BuildHeaders(kind);

    const auto frames = static_cast<uint8_t>(packCursor.UnitCount());
    // No unit starting in the pack: the pointer is 0.
    const uint32_t firstUnit =
        frames != 0 ? static_cast<uint32_t>(packCursor.FirstUnitOffset()) : record.Position() + 3;
    switch (kind) {
    case DataPackKind::Video:
    case DataPackKind::MPEGAudio:
        record.SetStreamId();
        break;
    case DataPackKind::AC3:
    case DataPackKind::DTS:
        record.WriteAudioHeader(frames, firstUnit);
        break;
    case DataPackKind::LPCM: {
        const LPCMParameters lpcm = streamReader ? streamReader->GetLPCMParameters() : LPCMParameters();
        const uint8_t channels = static_cast<uint8_t>(lpcm.channels == 0 ? 0 : lpcm.channels - 1);
        record.WriteLPCMHeader(frames, firstUnit, lpcm.emphasis ? 1 : 0, lpcm.mute ? 1 : 0,
                               static_cast<uint8_t>(packCursor.LpcmFrameNumber()),
                               static_cast<int>(lpcm.bitsPerSample), channels, lpcm.dynamicRange,
                               lpcm.sampleRate == 48000 ? 0 : 1);
        break;
    }
    case DataPackKind::Subpicture:
        record.WriteSubpictureHeader();
        break;
    case DataPackKind::DIVX:
        record.WriteDIVXHeader();
        break;
    }

    uint8_t* data = packBuffer + record.Position();
    if (streamReader != nullptr) {
        const int32_t result = streamReader->ReadPayload(data, payload);
        if (result != 0) {
            std::ostringstream text;
            text << "Error reading data from stream " << streamReader->ReaderName() << "."
                 << " Time = " << double(plan.pts) / kDataPackerTicksPerSecond << " seconds.";
            const std::string why = streamReader->FailureText();
            if (!why.empty()) text << " " << why;
            throw KV_X(kDomainDVD, result, text.str());
        }
    }

    if (kind == DataPackKind::Video) {
        if (packCursor.IsFirstPack()) MarkOpenFirstGOP(data, payload);
        if (sequenceEnd) {
            data[payload] = 0x00;
            data[payload + 1] = 0x00;
            data[payload + 2] = 0x01;
            data[payload + 3] = 0xB7;
        }
        if (vobu != gLastCheckedVOBU) {
            gLastCheckedVOBU = vobu;
            if (!OpensWithStartCode(data, payload))
                throw pgc_error("Failed to find a sequence start code at the start of a GOP", kGOPStartError,
                                VOBUContext(vobu));
        }
    }
    if (kind == DataPackKind::DTS && (payload < 2 || data[0] != 0x7F || data[1] != 0xFE))
        throw pgc_error("Failed to find DTS frame start", VOBUContext(vobu));

    DumpDataPack(kind, packBuffer);
}
