// The two access-unit passes of a domain and the checks that make all its video and audio agree: the
// first pass fixes the domain's video attributes from its first video and plans every video list; the
// second fixes or checks the attributes of each audio stream number and plans the audio, subpicture,
// navigation-packet and DIVX lists and the segment sizes of every VOB.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

class CVNode;
class Tickler;
class TrackAUReader;
class VOBSNode;
struct AudioInfo;
struct AudioStreamParams;
struct DomainContent;
struct ESTrack;
struct VideoInfo;
struct VideoStreamParams;

// Opens the access-unit reader of one track of a VOB's plan.
class TrackAUReaderFactory {
public:
    virtual ~TrackAUReaderFactory();
    virtual std::unique_ptr<TrackAUReader> Open(const ESTrack& track, CVNode& vob) const = 0;
};

// Error codes of the attribute checks (pgc_error; audio uses the default -31000).
inline constexpr int32_t kErrPictureSize = -20403;
inline constexpr int32_t kErrAspectRatio = -20405;
inline constexpr int32_t kErrVideoFormat = -20406;
// Audio stream numbers of a domain's attribute table.
inline constexpr uint32_t kAudioAttributeStreams = 8;

// The first pass over the domain's VOBs (preserved VOBs and VOBs without a plan are skipped): the
// first video stream sets the domain's video attributes and field period, every later one is checked
// against them; every video stream is planned. At AssetCompliance 1 an unknown aspect ratio reads 4:3.
void FirstPassAUPlanner(DomainContent& domain, const TrackAUReaderFactory& readers, const Tickler& tickler);
// The second pass: per VOB (not preserved) its audio (attributes set or checked), subpicture and
// highlight streams, the plain navigation list when it has no highlight stream, the DIVX list when
// the domain's owner asks for one, and the segment sizes. KV_X 'DVer' -1 "Video format not supported
// on DVD." when the domain's video standard is neither 1 nor 2.
void SecondPassAUPlanner(DomainContent& domain, const TrackAUReaderFactory& readers, const Tickler& tickler);
// Re-applies the attributes of a VOB taken over unchanged: its video streams set the domain's video
// attributes (the last wins), its audio streams set or check theirs; unless tolerant, its subpicture
// streams are marked present (a stream that cannot be read is skipped). A VOB without a plan is left
// alone; KV_X 'KVer' 1 for a VOB in no domain.
void ApplyVOBStreamAttributes(CVNode& vob, bool tolerant, const TrackAUReaderFactory& readers);
// Every access-unit list of every VOB of the blocks, in order.
void DumpAccessUnitLists(std::ostream& out, const VOBSNode& blocks);

// pgc_error -20406 "Unsupported video format." for a standard other than 1 or 2; else copies the
// standard, aspect ratio, compression and sizes.
void SetDomainVideoAttributes(const VideoStreamParams& params, VideoInfo& attributes, const CVNode& vob);
// The first disagreement as pgc_error: standard (-20406), aspect ratio (-20405), compression
// (-20406), horizontal then vertical size (-20403).
void CheckDomainVideoAttributes(const VideoStreamParams& params, const CVNode& vob,
                                const VideoInfo& attributes);
// Sets audio entry s when it is unset, else checks it (coding type; for linear PCM also quantization,
// rate and channels). Every failure is pgc_error -31000 with the VOB's context; a stream number of 8
// or more is refused ("Audio stream number out of range.").
void SetOrCheckAudioAttributes(uint32_t streamNumber, const AudioStreamParams& params,
                               std::vector<AudioInfo>& attributes, const CVNode& vob, bool tolerant);
