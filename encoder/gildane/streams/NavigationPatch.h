// The DVD navigation data a file stream collects from the encoder's aux messages while it writes
// a program stream (VOBUs, cell boundaries, synchronisation values, one segment per written file),
// and the patch that rewrites every VOBU's navigation pack in place when the stream closes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gildane {

// Aux messages of the navigation data; "word n" is the little-endian 32-bit word at byte n of the
// record, and a record too short for the words a message reads is ignored.
inline constexpr uint32_t kNavCollect = 0xF1000;      // switch collection on
inline constexpr uint32_t kNavVobu = 0xF2000;         // word 0 start sector, word 4 duration (90 kHz)
inline constexpr uint32_t kNavSegmentEnd = 0xF4000;   // word 0 the current file's end time
inline constexpr uint32_t kNavEndOfStream = 0xE0000;  // words 0, 4, 8, 12
inline constexpr uint32_t kNavHighlight = 0xE0020;    // highlight times are patched too
inline constexpr uint32_t kNavCellBoundary = 0xE0080; // a cell begins at the next VOBU
inline constexpr uint32_t kNavFirstAudio = 0xE0100;   // create the list
inline constexpr uint32_t kNavSecondAudio = 0xE0200;
inline constexpr uint32_t kNavSubpicture = 0xE0400;
inline constexpr uint32_t kNavFirstAudioValue = 0xE0800; // append the call's value
inline constexpr uint32_t kNavSecondAudioValue = 0xE1000;
inline constexpr uint32_t kNavSubpictureValue = 0xE2000;
inline constexpr uint32_t kNavNoPatch = 0xF8000; // leave the files as written

inline constexpr uint32_t kNavMaxVobus = 50400;
inline constexpr uint32_t kNavMaxCells = 999;
inline constexpr uint32_t kNavPackBytes = 2048;

class NavigationCollector {
public:
    // True when id is one of the messages above (the caller answers 0 for it). currentPath is
    // the file the stream writes now; collection begins with its segment.
    bool Handle(uint32_t value, uint32_t id, const void* record, uint32_t recordSize,
                const char* currentPath);
    // A split began newPath: a new segment from the current VOBU on, while collecting.
    void Split(const char* newPath);
    // When collecting and not switched off: patches every segment's file (Windows paths), each
    // from its own start; a file that cannot be opened, or a pack past its end, ends that file's
    // patch and the others still go. Then all collected data is dropped.
    void Patch();

    // The patch of one pack (kNavPackBytes at pack) for VOBU i of a segment [first, end) in the
    // cell range [cs, ce).
    void PatchPack(uint8_t* pack, uint32_t i, uint32_t cs, uint32_t ce, uint32_t segmentEnd,
                   uint32_t endTime) const;

private:
    struct Segment {
        uint32_t firstVobu;
        uint32_t vobuCount;
        uint32_t endTime;
        std::string path;
    };
    void Clear();
    void PatchSegment(const Segment& segment) const;

    bool collecting_ = false;
    bool patch_ = true;
    bool highlight_ = false;
    uint32_t mode_ = 0;
    uint32_t addressLimit_ = 0;
    uint32_t endAdjustment_ = 0;
    std::vector<uint32_t> sectors_;
    std::vector<uint32_t> durations_;
    std::vector<uint32_t> boundaries_;
    bool firstAudioMade_ = false;
    bool secondAudioMade_ = false;
    bool subpictureMade_ = false;
    std::vector<int32_t> firstAudio_;
    std::vector<int32_t> secondAudio_;
    std::vector<int32_t> subpicture_;
    std::vector<Segment> segments_;
};

} // namespace gildane
