// The editing host's player interface: the records a player plug-in is handed for its timeline's
// render segments. Records that hold pointers are structs in the host's field order.
#pragma once

#include "outside/host/HostRecords.h"
#include "outside/host/Ivrane.h"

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

// ---- The playmod render suite "Marquel Playmod Render Suite", version 1.

inline constexpr char kPlaymodRenderSuiteName[] = "Marquel Playmod Render Suite";

// What the host calls when an asynchronous render finishes: the request the player gave, the host's
// token, and the cell holding the rendered buffer (the cell or the buffer may be null).
using PlaymodRenderCompletion = void (*)(void* request, intptr_t token, Vrpix** buffer);

// The suite's function table in the host's slot order; negative answers are refusals. Slot 1 asks for
// one frame at *time in the first format of the list the host can give, at the rectangle's size; the
// buffer is in *buffer on return when the host finished at once, else it comes through the completion
// slot 2 registered. Slot 3 cancels what is still outstanding (their completions still come, with no
// buffer). Slot 9 takes a value of the player's display choice (the host keeps it; its meaning is the
// host's own).
struct PlaymodRenderSuite {
    int32_t (*renderVideoFrame)(int32_t id, const int64_t* time, Vrpix** buffer, const uint32_t* formats,
                                int32_t formatCount, const Rect* destination, int32_t aspectNumerator,
                                int32_t aspectDenominator, int32_t quality, int32_t reserved,
                                int32_t flag); // 0
    int32_t (*renderAsync)(int32_t id, const int64_t* time, void* request, intptr_t* token, Vrpix** buffer,
                           const uint32_t* formats, int32_t formatCount, const Rect* destination,
                           int32_t aspectNumerator, int32_t aspectDenominator, int32_t first, int32_t second,
                           int32_t third);                                    // 1
    int32_t (*setCompletion)(int32_t id, PlaymodRenderCompletion completion); // 2
    int32_t (*cancelRenders)(int32_t id);                                     // 3
    void* unused4[5];
    int32_t (*setDisplayCopies)(int32_t id, int32_t value); // 9
};

// ---- The other suites a player acquires, version 1. The time suite: slot 0 the ticks per second,
// slot 1 the ticks per frame of a video standard (4 525/60, 3 625/50); negative answers are refusals.
inline constexpr char kPlaymodAudioSuiteName[] = "Marquel Playmod Audio Suite";
inline constexpr char kTimeSuiteName[] = "Marquel Time Suite";
inline constexpr char kPlayerAudioSuiteName[] = "Marquel Audio Suite";
inline constexpr char kPlaymodDeviceControlSuiteName[] = "Marquel Playmod Device Control Suite";
inline constexpr char kVrpixCreatorSuiteName[] = "Marquel Vrpix Creator Suite";
inline constexpr int32_t kTimeStandard525 = 4;
inline constexpr int32_t kTimeStandard625 = 3;

// The playmod audio suite's function table in the host's slot order (0 answers success). Slot 0
// starts the audio hardware path with a callback and its user data; slot 1 pulls the sound into the
// DV stream as the 28-byte record describes; slot 2 starts the output over a 28-byte range; slot 3
// gives one frame's sound in two channel buffers; slot 5 the current audio time; slot 6 moves the
// audio position; slot 7 changes the rate; slot 8 stops.
using PlaymodAudioCallback = void (*)(void* user);
struct PlaymodAudioSuite {
    int32_t (*startHardware)(int32_t id, PlaymodAudioCallback callback, void* user, int32_t a,
                             int32_t b);                                                   // 0
    int32_t (*pullIntoStream)(int32_t id, int32_t zero, const uint8_t* record);            // 1
    int32_t (*startOutput)(int32_t id, const uint8_t* range, int32_t value, int64_t lead); // 2
    int32_t (*frameAudio)(int32_t id, int32_t* cell, float** channels, int32_t samples);   // 3
    void* unused4;
    int32_t (*getTime)(int32_t id, int64_t* time);                          // 5
    int32_t (*setPosition)(int32_t id, const uint8_t* range, int32_t zero); // 6
    int32_t (*setRate)(int32_t id, float rate);                             // 7
    int32_t (*stop)(int32_t id);                                            // 8
};

// The audio suite: slot 1 interleaves `channelCount` float channel buffers of `samples` values into
// 16-bit little-endian samples.
struct PlayerAudioSuite {
    void* unused0;
    int32_t (*interleave)(float** channels, uint8_t* interleaved, int32_t channelCount, int32_t samples); // 1
};

// The pixel-buffer creator suite: slot 1 makes a copy of a buffer (its pixels, bounds and format).
struct VrpixCreatorSuite {
    void* unused0;
    int32_t (*copyBuffer)(Vrpix* source, Vrpix** copy, int32_t zero); // 1
};

// The transport's records. Play (selector 60): the timeline's in, out and start times, the loop
// (looping above 0), the rate, export to tape (non-zero), the device-control value and whether the
// sound stays off the device (non-zero).
struct PlayStartRec {
    int64_t inTime;
    int64_t outTime;
    int64_t startTime;
    int32_t loop;
    float rate;
    int32_t exportToTape;
    int32_t deviceControl;
    int32_t keepAudioOffDevice;
};
// Preroll (selector 55): an audio range and a value handed on to the audio start, and the
// device-control argument at byte 36.
struct PlayPrerollRec {
    uint8_t audioRange[28];
    int32_t audioValue;
    int32_t unused32;
    int32_t deviceControl;
};
// Get position (selector 57).
struct PlayPositionRec {
    int64_t time;
    int32_t playing;
};
// Still picture (selector 49): the host's pixel buffer at byte 8, the flags at 12 (bit 0 the
// desktop, bit 1 the device).
struct PlayStillRec {
    int32_t unused0[2];
    Vrpix* buffer;
    int32_t flags;
};

// The device-control suite: slots 0 and 1 prepare the device for recording, 2 prerolls it, 3 ends the
// recording; each takes the host's device-control value and answers 0 on success.
struct PlaymodDeviceControlSuite {
    int32_t (*prepare)(int32_t value);   // 0
    int32_t (*arm)(int32_t value);       // 1
    int32_t (*preroll)(int32_t value);   // 2
    int32_t (*endRecord)(int32_t value); // 3
};

// The host's callback table reaches a play module too: its record at byte 8, the video functions,
// holds at byte 20 the report made while exporting to tape when the frame sent is not the one due,
// with the host's instance identifier and the frame due less the frame sent (the frame due itself
// when none was found). The exporters' view of that record names the slot `makePalette`; the host
// keeps this function there for play modules.
using TapeFrameReport = int32_t (*)(int32_t instanceId, int32_t frameDifference);
inline TapeFrameReport TapeFrameReportOf(const HostCallbackTable* callbacks) {
    if (callbacks == nullptr || callbacks->palette == nullptr) return nullptr;
    // Through void (*)(): the slot holds a TapeFrameReport under the exporters' type, and is called as one.
    return reinterpret_cast<TapeFrameReport>(reinterpret_cast<void (*)()>(callbacks->palette->makePalette));
}

struct TimeSuite {
    int32_t (*getTicksPerSecond)(int64_t* ticks);                       // 0
    int32_t (*getTicksPerVideoFrame)(int32_t standard, int64_t* ticks); // 1
};

} // namespace host
