// The planners' access-unit reader over a track's elementary-stream accessor.
#include "dvd/planning/AccessorAUReader.h"

#include "dvd/build/VolumeTree.h"
#include "dvd/sessions/StreamParamManagers.h"

// The copy takes the accessor but not the buffered unit, so a pointer obtained from this reader
// never refers to the clone's storage.
std::unique_ptr<TrackAUReader> AccessorAUReader::Clone() const {
    return std::make_unique<AccessorAUReader>(accessor_);
}

const TrackAccessUnit* AccessorAUReader::GetCurrentAccessUnit() {
    // The unit is kept in the member so that the returned pointer has something to point at. It
    // stays valid only until the next call here or the reader's end, and stepping the accessor
    // does not refresh it.
    current_ = accessor_.GetCurrentAccessUnit();
    return current_ ? &*current_ : nullptr;
}

bool AccessorAUReader::GetVideoParams(VideoStreamParams& out) {
    const auto* video = dynamic_cast<const CStreamParamVideo*>(&accessor_.GetStreamParams());
    // On a type mismatch the caller's structure is left untouched.
    if (video == nullptr) return false;
    out.tvSystem = video->GetTVSystem();
    out.compression = video->GetCompression();
    out.aspectRatio = video->GetAspectRatio();
    out.width = video->GetWidth();
    out.height = video->GetHeight();
    out.progressive = video->IsProgressive();
    return true;
}

bool AccessorAUReader::GetAudioParams(AudioStreamParams& out) {
    CStreamParamInfoBase& params = accessor_.GetStreamParams();
    const auto* audio = dynamic_cast<const CStreamParamAudio*>(&params);
    if (audio == nullptr) return false;
    out.sampleRate = audio->GetSampleRate();
    out.coding = audio->GetCoding();
    out.channels = audio->GetChannelCount();
    // Other audio kinds pass the cast above but fail this one, and then report 0 bits.
    const auto* pcm = dynamic_cast<const CStreamParamPCM*>(&params);
    out.bitsPerSample = pcm != nullptr ? pcm->GetBitsPerSample() : 0;
    return true;
}

std::unique_ptr<TrackAUReader> AccessorReaderFactory::Open(const ESTrack& track, CVNode&) const {
    auto reader = std::make_unique<AccessorAUReader>(CTrackESAccessor(volume_, track));
    // Registration uses the id of the reader just built, so it has to follow its construction.
    volume_.RegisterTrackSource(reader->SourceID(), track);
    return reader;
}
