// The editing host's player interface: the records a player plug-in is handed for its timeline's
// render segments. Records that hold pointers are structs in the host's field order.
#pragma once

#include <cstdint>

namespace host {

// Host file type and DV subtype of a clip: 'AVIV' keeps the first character in the highest byte,
// 'dvsd' in the lowest.
inline constexpr uint32_t kClipFileTypeAvi = 0x41564956;
inline constexpr uint32_t kClipSubtypeDvsd = 0x64737664;

// Node kinds of a segment's content description.
inline constexpr int32_t kSegmentNodeClip = 0;
inline constexpr int32_t kSegmentNodePair = 3;

// One node of the host's description of what a segment is made of (host-owned, read only). A pair
// names two nodes, either of which may be null; a clip describes one source file.
struct PlaySegmentNode {
    int32_t unused0[2];
    int32_t kind;
    int32_t unused12[2];
    const PlaySegmentNode* first;
    const PlaySegmentNode* second;
    uint32_t fileType;
    uint32_t subtype;
    double speed;
    int32_t rateNumerator;
    int32_t rateDenominator;
    int32_t aspectNumerator;
    int32_t aspectDenominator;
    int32_t flags;
};

// A segment the host adds: [start, end) in ticks and its content (may be null).
struct PlaySegmentRec {
    int32_t unused0[2];
    int64_t start;
    int64_t end;
    const PlaySegmentNode* content;
};

// The host asks for the segment holding `time`; the player fills the rest.
struct PlaySegmentQueryRec {
    int32_t unused0[2];
    int64_t time;
    int64_t start;
    int64_t end;
    int32_t needsRender;
    int32_t zero;
};

} // namespace host
