// Assembly of one subpicture unit of a subpicture segment.
#include "dvd/ifo/SubpictureUnit.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>

#include "dvd/operations/RawBufferStream.h"
#include "dvd/operations/TrackESAccessor.h"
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

void AssembleSPU(CTrackESAccessor& accessor, uint8_t* buffer, uint32_t bufferLength, double duration,
                 bool resetFirstCommand) {
    DVDStream& stream = accessor.GetStream();
    auto* own = dynamic_cast<Stream::SPUParamsEditor*>(&stream.GetEncoderParams());
    if (own == nullptr) ThrowKVErr(1);

    // A copy of the parameters over a tree of its own: the stop entry and the forced start are the
    // unit's, not the stream's
    // (a plain root holds the parameters node and the unique-name counters of the copy's entries).
    NodePtr root(new AVTree(InternName("StreamFile")));
    AVTreeMultiNode* node = root->AsMultiNode()->AddChild(new AVTree(InternName("SPUParams"))).AsMultiNode();
    Stream::SPUParamsEditorBase::kSchema.BindSchema(node, 0);
    Stream::SPUParamsEditor local(EditorLocator{node, root->AsMultiNode(), AVUndoAccessor(), nullptr});
    local.AssignTree(own->GetNode());
    const bool ntsc = local.GetVideoFormat() == kSubpictureUnitNTSC;

    Stream::SPUTracksEditor ownTracks;
    const bool hasEntries = own->GetSPUTracks(ownTracks).GetDataCount() > 0;
    double seconds = duration;
    if (seconds > 0) {
        if (hasEntries) {
            seconds -= 1.0 / (ntsc ? 29.970029970029973 : 25.0);
            if (!(seconds > 0)) seconds = 0;
        } else {
            seconds = 0;
        }
    }
    local.SetStopTime(seconds);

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
    accessor.ReadStoredUnit(buffer, bufferLength);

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
