// Assembly of one subpicture unit of a subpicture segment.
#include "dvd/ifo/SubpictureUnit.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "dvd/operations/compilation/RawBufferStream.h"
#include "dvd/schemas/stream/SubpictureParams.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/streams/StreamErrors.h"
#include "dvd/streams/subpicture/SubpictureCompiler.h"
#include "dvd/streams/subpicture/SubpictureScript.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// The subpicture encoder's failure, raised for a script the assembler refuses.
constexpr int32_t kSubpictureUnitEncodeFailed = -19906;
// The unit size field is 16 bits wide.
constexpr uint32_t kSubpictureUnitLargest = 65535;
// Display entries within this many seconds of 0 are the first command.
constexpr double kSubpictureUnitStartTolerance = 0.01668333333333333;
constexpr uint32_t kSubpictureUnitNTSC = 2;

[[noreturn]] void ThrowSubpictureUnitTooBig() {
    throw std::range_error("SPU too big");
}

} // namespace

namespace {

// The unit's own copy of the stream's parameters, over a tree of its own (a plain root holds the
// parameters node and the unique-name counters of the copy's entries), with the unit's stop entry:
// `duration` above 0 stops one frame before it when the parameters hold display entries; otherwise
// any stop entry is dropped. The stream's own parameters stay as they are.
struct SubpictureUnitParams {
    NodePtr root;
    std::unique_ptr<Stream::SPUParamsEditor> params;
    bool ntsc = false;
};

SubpictureUnitParams SubpictureUnitParamsFor(DVDStream& stream, double duration) {
    auto* own = dynamic_cast<Stream::SPUParamsEditor*>(&stream.GetEncoderParams());
    if (own == nullptr) ThrowKVErr(1);

    SubpictureUnitParams unit;
    unit.root = NodePtr(new AVTree(InternName("StreamFile")));
    AVTreeMultiNode* node =
        unit.root->AsMultiNode()->AddChild(new AVTree(InternName("SPUParams"))).AsMultiNode();
    Stream::SPUParamsEditorBase::kSchema.BindSchema(node, 0);
    unit.params = std::make_unique<Stream::SPUParamsEditor>(
        EditorLocator{node, unit.root->AsMultiNode(), AVUndoAccessor(), nullptr});
    Stream::SPUParamsEditor& local = *unit.params;
    local.AssignTree(own->GetNode());
    unit.ntsc = local.GetVideoFormat() == kSubpictureUnitNTSC;

    Stream::SPUTracksEditor ownTracks;
    const bool hasEntries = own->GetSPUTracks(ownTracks).GetDataCount() > 0;
    double seconds = duration;
    if (seconds > 0) {
        if (hasEntries) {
            seconds -= 1.0 / (unit.ntsc ? 29.970029970029973 : 25.0);
            if (!(seconds > 0)) seconds = 0;
        } else {
            seconds = 0;
        }
    }
    local.SetStopTime(seconds);
    return unit;
}

} // namespace

uint32_t AssembledSPUSize(DVDStream& stream, double duration) {
    SubpictureUnitParams unit = SubpictureUnitParamsFor(stream, duration);
    const uint32_t size = static_cast<uint32_t>(unit.params->GetSPUSize(true));
    return size + size % 2;
}

void AssembleSPU(DVDStream& stream, const StoredUnitReader& readStoredUnit, uint8_t* buffer,
                 uint32_t bufferLength, double duration, bool resetFirstCommand) {
    SubpictureUnitParams unit = SubpictureUnitParamsFor(stream, duration);
    Stream::SPUParamsEditor& local = *unit.params;
    const bool ntsc = unit.ntsc;

    if (resetFirstCommand) {
        Stream::SPUTracksEditor tracks;
        for (Stream::DataEditor entry : local.GetSPUTracks(tracks).GetSPDCMetaCmds()) {
            if (std::fabs(entry.GetCommandTime()) <= kSubpictureUnitStartTolerance) {
                entry.SetDisplayCommand(0);
                break;
            }
        }
    }

    // The stored unit's pixel data must fit the buffer after the 4 header bytes.
    const uint64_t pixelBytes = local.GetPXDSize();
    if (bufferLength < 4 || pixelBytes > bufferLength - 4) ThrowSubpictureUnitTooBig();
    readStoredUnit(buffer, bufferLength);

    std::stringstream script;
    MetaAssembler assembler(local, script, ntsc, buffer + 4);
    if (assembler.ErrorFlag() != 0) ThrowStreamMessage(kSubpictureUnitEncodeFailed);
    const int64_t commandBytes = assembler.CommandAreaSize();
    uint64_t size = 4 + pixelBytes + static_cast<uint64_t>(std::max<int64_t>(commandBytes, 0));
    const bool pad = size % 2 != 0;
    if (size + (pad ? 1 : 0) > bufferLength || size + (pad ? 1 : 0) > kSubpictureUnitLargest)
        ThrowSubpictureUnitTooBig();
    if (pad) buffer[size++] = 0xFF;
    buffer[0] = static_cast<uint8_t>(size >> 8);
    buffer[1] = static_cast<uint8_t>(size & 0xFF);

    const uint32_t tableStart = static_cast<uint32_t>(4 + pixelBytes);
    ORawBufferStream table;
    table.open(reinterpret_cast<char*>(buffer + tableStart), bufferLength - tableStart);
    CompileSubpictureScript(script, table, static_cast<uint16_t>(tableStart));
}
