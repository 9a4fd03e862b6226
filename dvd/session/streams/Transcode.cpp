// Transcoding marks of source streams for the project's disc type.
#include "dvd/session/streams/Transcode.h"

#include <string>

#include "dvd/model/DREditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/model/TranscodeParamsEditor.h"
#include "dvd/schemas/stream/StreamFileEditors.h"
#include "dvd/schemas/stream/StreamSchemas.h"
#include "dvd/schemas/stream/VideoEncoderParams.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDBaseStream.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/streams/StreamErrors.h"

namespace {

// Sets and reads the re-encode mark that a source stream carries for the project's disc type,
// together with the bit rate kept in the session's stream file record. Writing goes from a
// segment's stream reference to a session-file manager, then to the mark, the rate and a save.
// ApplyProjectSettings picks the segments and rates and hands each to MarkSegment;
// IsForcedForProject and GetTargetBitRate read the results back from a stream that the caller has
// open. The project type alone decides which mark is meant, so a mark set under one type does not
// count after the project changes to another.
constexpr int32_t kTranscodeVideoTrack = 1;
constexpr int32_t kTranscodeAudioTrack = 2;

// The stream's information record; an empty handle raises -19926 "Stream wrapper not initialized".
Stream::StreamInfoEditor TranscodeStreamInfo(DVDStream& stream) {
    // Tested first because the information record is reached through the stream object, which an
    // empty handle does not have.
    if (stream.IsEmpty()) ThrowStreamMessage(kStreamWrapperEmpty);
    return stream.GetStreamInfo();
}

// The stream file record behind a stream; an empty handle raises -19926.
Stream::StreamFileEditor& TranscodeStreamFile(DVDStream& stream) {
    if (stream.IsEmpty()) ThrowStreamMessage(kStreamWrapperEmpty);
    // Hands out a reference, not a copy, so the caller must keep the stream alive while using it.
    return stream.Get()->GetStreamFile();
}

// Sets the stream's mark for the project type; nothing for another type.
void SetProjectMark(DREditor& root, DVDStream& stream) {
    Stream::StreamInfoEditor info = TranscodeStreamInfo(stream);
    // The cases must stay in step with those of IsForcedForProject, or a mark would be written
    // under one type and looked for under another.
    switch (static_cast<uint32_t>(root.GetProjectType())) {
    case 0:
        info.SetForceToTranscodeForDVD(true);
        break;
    case 1:
        info.SetForceToTranscodeForSVD(true);
        break;
    case 2:
        info.SetForceToTranscodeForVCD(true);
        break;
    default:
        break;
    }
}

// Whether the stream file holds that parameter child (nothing is created).
bool HasChild(const Stream::StreamFileEditor& file, const char* name) {
    // The validity test comes first, so an unbound record answers false and is never searched.
    return file.IsValid() && file.FindChild(name).node != nullptr;
}

// The first segment of the chain's first track of the type; unbound when there is none.
SegmentEditor FirstSegmentOf(PGCEditor& pgc, int32_t type) {
    TrackEditor track = pgc.GetTrackOfType(type, 0);
    // A track without segments is treated like a missing track, so callers need only one IsValid
    // test before they use the result.
    if (!track.IsValid() || track.GetSegmentCount() == 0) return SegmentEditor();
    return track.GetFirstSegment();
}

} // namespace

namespace Transcode {

bool IsForcedForProject(DREditor& root, DVDStream& stream) {
    const Stream::StreamInfoEditor info = TranscodeStreamInfo(stream);
    switch (static_cast<uint32_t>(root.GetProjectType())) {
    case 0:
        return info.GetForceToTranscodeForDVD();
    case 1:
        return info.GetForceToTranscodeForSVD();
    case 2:
        return info.GetForceToTranscodeForVCD();
    default:
        return false;
    }
}

bool MarkSegment(DREditor& root, SegmentEditor& segment, uint32_t bitRate) {
    StreamRefEditor reference = segment.GetStreamRef();
    // The manager must stay in scope as long as the stream reference obtained from it is in use.
    BasicSessionFileMgr manager(root, reference.GetSFRef(), reference.GetStreamID());
    DVDStream& stream = manager.GetStream();
    SetProjectMark(root, stream);
    Stream::StreamFileEditor file;
    manager.GetSession().GetSessionFile().FindStreamFileByID(reference.GetStreamID(), file);
    // Audio parameters are looked for first, so a record holding both sets gets only its audio
    // rate written. With neither set, or with an invalid record, no rate is written but the mark
    // is still saved.
    if (HasChild(file, "AudioEncParams")) {
        Stream::AudioEncParamsEditor audio;
        file.GetAudioEncParams(audio).SetAudioBitRate(bitRate);
    } else if (HasChild(file, "MPEGVideoParams")) {
        Stream::MPVEPARAMEditor video;
        file.GetMPEGVideoParams(video).SetMeanBitRate(bitRate);
    }
    // Saving comes last so that the mark and the rate reach the session file together.
    manager.GetSession().Save();
    // The result is true even when no rate was written, so it does not tell whether a parameter
    // set was found.
    return true;
}

uint32_t GetTargetBitRate(DREditor& root, DVDStream& stream) {
    // A rate left in the file does not count without the mark: a stored 4000 still gives 0 while
    // the mark for the current type is clear. A stored rate of 0 looks the same to the caller.
    if (!IsForcedForProject(root, stream)) return 0;
    Stream::StreamFileEditor& file = TranscodeStreamFile(stream);
    if (HasChild(file, "AudioEncParams")) {
        Stream::AudioEncParamsEditor audio;
        return file.GetAudioEncParams(audio).GetAudioBitRate();
    }
    if (HasChild(file, "MPEGVideoParams")) {
        Stream::MPVEPARAMEditor video;
        return file.GetMPEGVideoParams(video).GetMeanBitRate();
    }
    return 0;
}

bool ApplyProjectSettings(DREditor& root, PGCEditor& pgc) {
    bool marked = false;
    TranscodeParamsEditor params = root.GetTranscodeParams();
    SegmentEditor video = FirstSegmentOf(pgc, kTranscodeVideoTrack);
    if (video.IsValid()) {
        StreamRefEditor reference = video.GetStreamRef();
        BasicSessionFileMgr manager(root, reference.GetSFRef(), reference.GetStreamID());
        DVDStream& stream = manager.GetStream();
        // Unlike audio, video is marked whatever its own bit rate is; only the stream kind and the
        // transcoded flag are tested.
        if (stream.IsVideo() && !TranscodeStreamInfo(stream).GetTranscoded()) {
            SetProjectMark(root, stream);
            MarkSegment(root, video, params.GetMeanBitrate());
            manager.GetSession().Save();
            marked = true;
        }
    }
    SegmentEditor audio = FirstSegmentOf(pgc, kTranscodeAudioTrack);
    if (audio.IsValid()) {
        StreamRefEditor reference = audio.GetStreamRef();
        BasicSessionFileMgr manager(root, reference.GetSFRef(), reference.GetStreamID());
        DVDStream& stream = manager.GetStream();
        if (stream.IsAudio() && !TranscodeStreamInfo(stream).GetTranscoded()) {
            SetProjectMark(root, stream);
            const uint32_t projectRate = params.GetAudioBitRate();
            // The comparison is strict: with a project rate of 192, a stream of 448 is given the
            // rate 192, while one of exactly 192 does not make the result true.
            if (TranscodeStreamInfo(stream).GetBitRate() > projectRate) {
                MarkSegment(root, audio, projectRate);
                manager.GetSession().Save();
                marked = true;
            }
        }
    }
    return marked;
}

} // namespace Transcode
