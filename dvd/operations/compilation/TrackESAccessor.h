// The elementary-stream accessor of one track of a VOB's stream plan: the track's segments, each a
// stretch of a session-file stream, read as one stream on the VOB's time line, as bytes, as access
// units or, for highlight tracks, as one highlight record per time slice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <list>
#include <memory>
#include <optional>
#include <string>

#include "dvd/operations/compilation/StreamSourceReader.h"

class BasicSessionFileMgr;
class CStreamParamInfoBase;
class DVDStream;
class CVolumeNode;
class TrackTable;
struct ESSegment;
struct ESTrack;
struct VideoAccessUnit;

// The access unit an accessor hands out, on the VOB's time line (27 MHz ticks).
struct TrackAccessUnit {
    uint32_t classType = 0;
    int64_t vobTime = 0;
    // The unit's own duration; the segment's duration for subpicture and highlight units.
    int64_t duration = 0;
    uint32_t size = 0;
    // The picture record for video and still classes (valid until the accessor moves on); else null.
    const VideoAccessUnit* picture = nullptr;
};

// What the accessor reads of a segment record (ESSegment, filled by the planners):
//   SFRef       the session-file entry of the project that holds the stream
//   StreamID    the stream's unique id in that session
//   startTime   ES start: where the segment begins in the stream
//   duration    the segment's length
//   VOBOffset   VOB start: where the segment begins on the VOB's time line
//   totalBytes  the segment's data bytes (byte mode)
//   flag1/flag2 line-21 data of the first and second field present; value1/value2 their start values,
//               texts[3]/texts[4] their data files (handed to a video or still stream when opened)
//   texts[0..2] PGC name, track name and segment name (highlight tracks)
//   counter     subpicture kind (kinds 2 and 3: display time 0, so no stop entry in the unit)
//   flag1       of a subpicture segment: its subpicture flag (the unit's first command is a forced start)
//
// Modes: a first byte or highlight read puts the accessor in byte mode, a first access-unit call in AU
// mode; a call of the other kind before Reset raises KV_X ('DVer', -1) "Attempted to use
// CTrackESAccessor in a mixed mode". Result codes: 0 success, -19901 at the end of the data, else the
// code of a stream error (-19016 when the error carries none). One thread at a time.
class CTrackESAccessor : public StreamSourceReader {
public:
    enum Mode : int32_t { kUnused = 0, kByteMode = 1, kAUMode = 2, kPEMode = 3 };

    // The record buffer of a highlight track and the unit buffer of a subpicture track.
    static constexpr std::size_t kHighlightBytes = 694;
    static constexpr std::size_t kSubpictureBytes = 65384;

    // Over the track (not owned; it and the volume must outlive the accessor): draws the next unique
    // id, resets and opens the first segment's stream. `openFlag1`/`openFlag2` are handed to the
    // session-file manager's OpenStream of every segment. An empty segment list raises Reset's error;
    // a failed open raises KV_X ('DVer', its code).
    CTrackESAccessor(CVolumeNode& volume, const ESTrack& track, bool openFlag1 = false,
                     bool openFlag2 = false);
    // The same over tracks.At(index) (its "Invalid Track Index" error for a bad index).
    CTrackESAccessor(CVolumeNode& volume, const TrackTable& tracks, std::size_t index);
    // Same track, unique id, mode, positions, current segment and buffers; then the current
    // segment's stream is opened again (at its ES start).
    CTrackESAccessor(const CTrackESAccessor& other);
    CTrackESAccessor& operator=(const CTrackESAccessor& other);
    ~CTrackESAccessor() override;

    // The id this accessor was built with (copies keep it): the source of the lists it feeds.
    uint32_t GetUniqueID() const noexcept { return uniqueID_; }
    uint32_t GetFormat() const noexcept { return format_; }
    int16_t GetStreamNumber() const noexcept { return streamNumber_; }
    Mode GetMode() const noexcept { return mode_; }
    int64_t GetCurrentVOBTime() const noexcept { return vobTime_; }
    uint64_t GetBytePosition() const noexcept { return bytePosition_; }
    int64_t GetDurationPosition() const noexcept { return durationPosition_; }
    // The current segment; null when none is current.
    const ESSegment* GetCurrentSegment() const;
    // The open session-file manager; null after the last segment.
    BasicSessionFileMgr* GetSessionFileMgr() const noexcept { return manager_.get(); }

    // Mode unused, positions 0, the first segment current (its stream is not reopened). An empty
    // segment list raises KV_X ('DVer', -1) "ERROR: Empty segment list accessed by track accessor.".
    void Reset();
    // Positions the accessor at VOB time t, the stream at the matching stream time, the byte position
    // at byteOffset. Returns the stream offset for highlight tracks, 0 for subpicture tracks, 1 for
    // other tracks, and 0 with no segment current when t lies after every segment. Raises KV_X
    // ('DVer', code) when the stream does not open and message -19901 for a failed seek or a
    // subpicture segment entered anywhere but at its start.
    int64_t SeekToTime(int64_t t, uint64_t byteOffset);
    // Byte mode: the next `length` bytes of the track, across segments.
    int32_t ReadBytes(void* buffer, uint64_t length);
    // Byte mode: the 694-byte highlight record of the next slice of `sliceLength` ticks; -1 when no
    // segment is current.
    int32_t ReadHighlight(uint8_t* destination, int64_t sliceLength);
    // AU mode: the current unit; none after the end of the track. A subpicture unit has the size it
    // is assembled to (its stop entry and pad byte included), as its head declares.
    std::optional<TrackAccessUnit> GetCurrentAccessUnit();
    // AU mode: steps to the next unit, into the next segment when the unit lies past this one.
    int32_t NextAccessUnit();
    // The next segment becomes current (a seek when it continues the same stream); -19901 after the
    // last (which stays current, its stream closed); -1 when none is current.
    int32_t NextSegment();
    // A segment is current and t is at or after its end.
    bool IsPastSegmentEnd(int64_t t) const;
    // The current stream's parameter object; KV_X ('KVer', 1) when it has none.
    CStreamParamInfoBase& GetStreamParams();
    // The current segment's stream; KV_X ('KVer', 1) when none is open.
    DVDStream& GetStream();
    // Fills the start of the buffer with the current stream's stored unit (as many bytes as the stream
    // reports as its size, at most `length`); the bytes read.
    uint32_t ReadStoredUnit(uint8_t* buffer, uint32_t length);

    // What the VOB writers' packers read. ReadPayload: ReadBytes. FillHighlight: ReadHighlight with the
    // VOBU's duration as the slice. GetLPCMParameters: channels, sample rate and bits of the current
    // stream's PCM parameters, its first flag as emphasis, its second as mute and its dynamic range
    // value; the defaults when the stream is not PCM or has no parameters. ReaderName: the current
    // segment's track name, else "track " and the track number.
    int32_t ReadPayload(uint8_t* buffer, uint32_t length) override;
    int32_t FillHighlight(uint8_t* destination, int64_t vobuDuration) override;
    LPCMParameters GetLPCMParameters() override;
    std::string ReaderName() const override;
    // The text of the exception behind the last failed read or open of a segment's stream.
    std::string FailureText() const override { return lastOpenError_; }

    // The mode's name in the dump: "Unused", "ByteMode", "AUMode", "PEMode".
    static const char* ModeName(Mode mode);

private:
    using SegmentIterator = std::list<ESSegment>::const_iterator;

    void SetMode(Mode mode);
    bool HasCurrentSegment() const;
    // Opens the current segment's stream; 0 or the error code.
    int32_t OpenStream();
    // OpenStream, raising KV_X ('DVer', code) on failure.
    void OpenStreamOrThrow();
    void CopyFrom(const CTrackESAccessor& other);

    CVolumeNode* volume_ = nullptr;
    const ESTrack* track_ = nullptr;
    uint32_t uniqueID_ = 0;
    uint32_t format_ = 0;
    int16_t streamNumber_ = 0;
    bool openFlag1_ = false;
    bool openFlag2_ = false;
    Mode mode_ = kUnused;
    int64_t vobTime_ = 0;
    uint64_t bytePosition_ = 0;
    int64_t durationPosition_ = 0;
    SegmentIterator current_{};
    std::unique_ptr<BasicSessionFileMgr> manager_;
    std::unique_ptr<uint8_t[]> highlight_;
    std::unique_ptr<uint8_t[]> subpicture_;
    bool subpictureFilled_ = false;
    std::string lastOpenError_;

    friend std::ostream& operator<<(std::ostream& out, const CTrackESAccessor& accessor);
};

// "TrackESAccessor" and the lines of mode, unique id, format name, VOB time, byte and duration
// positions.
std::ostream& operator<<(std::ostream& out, const CTrackESAccessor& accessor);
