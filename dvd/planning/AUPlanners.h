// Access-unit planners: they read the access units of one stream of a VOB, snap their times to the
// field or frame grid, check the limits of DVD-Video (picture size, constant audio bit rate, no
// overlapping subpictures, one highlight per navigation packet) and fill the VOB's access-unit lists.
// Also the navigation-packet and DIVX lists, the byte sizes of the segments of a VOB's
// elementary-stream plan, and the decode numbering of plan tracks.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class AUListRegistry;
class AudioAUList48K;
class CVNode;
class ESPlan;
class SPUAUList;
class Tickler;
class VideoAUList;
class VOBUIterator;
struct CellPlan;
struct TrackAccessUnit;

// Coding parameters of a video stream, as its parameter object gives them.
struct VideoStreamParams {
    uint32_t tvSystem = 0; // 1 625 lines (PAL), 2 525 lines (NTSC)
    uint32_t compression = 0;
    uint32_t aspectRatio = 0; // 0 unknown, 1 4:3, 2 16:9
    uint32_t width = 0;
    uint32_t height = 0;
    bool progressive = false;
};

// Coding parameters of an audio stream, as its parameter object gives them.
struct AudioStreamParams {
    double sampleRate = 0.0; // samples per second
    uint32_t coding = 3;     // 0 linear PCM, 1 AC-3, 2 MPEG audio, 3 none, 4 DTS
    uint16_t channels = 0;
    uint16_t bitsPerSample = 0; // linear PCM only
};

// Reads the access units of one track of a VOB's plan, segment after segment (the track
// elementary-stream accessor, or a stand-in). Copies read on from the same position. A video unit's
// picture gives GOP start, sequence end, the header bytes in front of the picture (its frame start
// offset), coding type, structure (0 top, 1 bottom field, 2 frame) and the field flags.
class TrackAUReader {
public:
    virtual ~TrackAUReader();
    virtual std::unique_ptr<TrackAUReader> Clone() const = 0;
    // Identifier of the data source; lists keep it as their source.
    virtual uint32_t SourceID() const = 0;
    virtual uint16_t GetStreamNumber() const = 0;
    // The current unit; null after the last one.
    virtual const TrackAccessUnit* GetCurrentAccessUnit() = 0;
    // 0 when a further unit is current, -19901 after the last one, else an error code of the stream.
    virtual int32_t NextAccessUnit() = 0;
    // The stream's parameters; false when its parameter object is not of that kind.
    virtual bool GetVideoParams(VideoStreamParams& out) = 0;
    virtual bool GetAudioParams(AudioStreamParams& out) = 0;
};

// The largest picture outside relaxed compliance: the video buffer (0x3A000 bytes).
inline constexpr uint32_t kMaxVideoPictureBytes = 237568;
// Bytes of the highlight information of one navigation packet.
inline constexpr uint64_t kHighlightSegmentBytes = 694;

// A planner of one stream's access-unit list. Step(n) handles up to n units and answers how many (0
// once the stream is finished, and on every later call); Progress is the fraction of the VOB done.
class AUListPlanner {
public:
    virtual ~AUListPlanner();
    virtual uint32_t Step(uint32_t n) = 0;
    virtual double Progress() const = 0;

protected:
    AUListPlanner(const TrackAUReader& reader, CVNode& vob);

    std::unique_ptr<TrackAUReader> reader_;
    CVNode* vob_;
    bool done_ = false;
};

// The VOB's pictures (list (3, 0)). Times snap to the field period P around the rounded first PTS;
// a KV_X or other error of a step comes out as pgc_error with the VOB's context at the current PTS.
class VideoAUPlanner : public AUListPlanner {
public:
    // KV_X 'KVer' 1 when the registry answers no video list; KV_X 'DVer' -1 "VideoAUPlanner: No video
    // params?" when the stream has no video parameters; -19901 when the stream has no unit.
    VideoAUPlanner(AUListRegistry& registry, const TrackAUReader& reader, int64_t fieldPeriod, CVNode& vob);
    uint32_t Step(uint32_t n) override;
    double Progress() const override;

private:
    void AddUnit(const TrackAccessUnit& unit, bool relaxed);

    int64_t period_;
    int64_t firstPTS_;
    int64_t roundedFirstPTS_;
    int64_t currentPTS_ = 0;
    VideoAUList* list_;
};

// One audio stream's frames: every frame must have the first frame's size; the list receives gapless
// times one frame period apart, and a unit whose time disagrees writes one console warning per stream.
class AudioAUPlanner : public AUListPlanner {
public:
    // The list's kind follows the first unit's class (MPEG audio, AC-3, DTS, else linear PCM from the
    // stream's parameters, validated); a class outside the audio classes raises KV_X 'KVer' 1.
    AudioAUPlanner(AUListRegistry& registry, const TrackAUReader& reader, uint32_t streamNumber, CVNode& vob);
    uint32_t Step(uint32_t n) override;
    double Progress() const override;

private:
    void AddUnit(const TrackAccessUnit& unit);

    int64_t firstTime49_;
    int64_t period49_ = 0;
    uint32_t firstSize_;
    int64_t expectedTime49_;
    bool warned_ = false;
    AudioAUList48K* list_ = nullptr;
};

// One subpicture stream: units start on frame boundaries counted from the VOB's first decoded
// picture and must not overlap.
class SPUAUPlanner : public AUListPlanner {
public:
    SPUAUPlanner(AUListRegistry& registry, const TrackAUReader& reader, int64_t fieldPeriod,
                 uint32_t streamNumber, CVNode& vob);
    uint32_t Step(uint32_t n) override;
    double Progress() const override;

private:
    void AddUnit(const TrackAccessUnit& unit);

    AUListRegistry* registry_;
    int64_t field_;
    bool referenceSet_ = false;
    int64_t reference_ = 0;
    int64_t lastStart_ = -1;
    int64_t lastDuration_ = 0;
    SPUAUList* list_;
};

// Run a planner to the end in slices of 20 pictures, 100 audio frames or 20 subpictures, reporting
// its progress after every slice.
void PlanVideo(AUListRegistry& registry, const TrackAUReader& reader, int64_t fieldPeriod, CVNode& vob,
               const Tickler& tickler);
void PlanAudio(AUListRegistry& registry, const TrackAUReader& reader, uint32_t streamNumber, CVNode& vob,
               const Tickler& tickler);
void PlanSubpicture(AUListRegistry& registry, const TrackAUReader& reader, int64_t fieldPeriod,
                    uint32_t streamNumber, CVNode& vob, const Tickler& tickler);

// The navigation-packet list (1, 0): one packet per VOBU from the iterator on, without highlights.
void PlanNavigation(AUListRegistry& registry, int64_t fieldPeriod, VOBUIterator vobus);
// The navigation-packet list with the highlights of the reader: the VOBU in which a highlight starts
// carries "New HLI", every later VOBU that starts before it ends "Repeat HLI". Highlight times snap to
// frames counted from the video start. pgc_error "HLI buffer overflow." when two highlights touch one
// VOBU or one lies before the first VOBU; reports 1.0 when done.
void PlanNavigationWithHighlights(AUListRegistry& registry, int64_t fieldPeriod, int64_t videoStart,
                                  VOBUIterator vobus, const TrackAUReader& highlights, CVNode& vob,
                                  const Tickler& tickler);
// The DIVX list (16, 0): every interval-th picture of the video list; nothing without a video list
// (or for an interval of 0).
void PlanDIVX(AUListRegistry& registry, uint32_t interval);
// The byte size of every segment of the plan from the registered lists. An audio segment beyond the
// end of its list is shortened to the audio it covers; std::runtime_error "Segment has no content."
// when it covers none, "Illegal audio stream class." for a class outside the audio classes.
void SizeSegments(ESPlan& plan, const AUListRegistry& registry);
// The elementary-stream plan of a VOB from its planned cells (in cell order, each starting where the
// one before ends): per stream piece key a track (stills recorded as MPEG video, multi-subpicture as
// subpicture; decode number from StreamNumber), and a segment per piece of positive length with its
// attributes, placed at the cell's start plus its offset in the cell; sizes 0.
std::unique_ptr<ESPlan> BuildStreamPlan(const std::vector<CellPlan>& cells, uint8_t modeA, uint8_t modeB);
// Tracks of the plan whose format is an audio class, as an 8-bit count.
uint8_t CountAudioTracks(const ESPlan& plan);
// The decode number of a plan track (also its number in the registry): 0 for video and stills;
// subpictures stride x (index - 1) plus the variant when it is 1 or 2; index - 1 for the rest.
uint32_t StreamNumber(uint32_t classCode, uint32_t stride, uint32_t index, uint32_t variant);
