// The first access unit of an audio parser and the copy of audio encoder parameters.
#include "dvd/streams/AudioStreamShared.h"

#include "dvd/schemas/stream/SessionFileEditor.h"
#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/streams/ElementaryAudio.h"

VideoAccessUnit FirstAudioUnit(dvd_audio_stream& parser, uint32_t classType) {
    // The parser keeps this start time after the call; a caller that needs another one sets it
    // afterwards.
    parser.SetStartTime(0.0);
    VideoAccessUnit unit;
    unit.classType = classType;
    double t1 = 0.0;
    double t2 = 0.0;
    const int32_t one = 1;
    const int32_t two = 2;
    parser.FrameToTime(&t1, &one);
    parser.FrameToTime(&t2, &two);
    // A difference of two frame times: with 1152 samples a frame at 48000 Hz it comes to 0.024 s.
    unit.duration = t2 - t1;
    return unit;
}

void CopyAudioEncParams(const EditorBase& streamFile, Stream::AudioEncParamsEditor& own) {
    Stream::StreamFileEditor target(streamFile.GetLocator());
    Stream::AudioEncParamsEditor targetParams;
    target.GetAudioEncParams(targetParams);
    // Without this test AssignTree would replace the children of the very node it copies from.
    if (targetParams.IsSameNode(own)) return;
    targetParams.AssignTree(own.GetNode());
}
