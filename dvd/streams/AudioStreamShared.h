// What the audio streams over files and over MPEG maps share: the first access unit of a parsed stream,
// the copy of their encoder parameters into another stream file and the stream information read again.
#pragma once

#include <cstdint>

#include "dvd/streams/VideoAccessUnit.h"

class EditorBase;
class dvd_audio_stream;
namespace Stream {
class AudioEncParamsEditor;
}

// Sets the parser's start time to 0 and answers a fresh unit of `classType` whose duration is the time
// between the parser's frames 1 and 2.
VideoAccessUnit FirstAudioUnit(dvd_audio_stream& parser, uint32_t classType);
// `streamFile` (a StreamFile editor) gets its "AudioEncParams" replaced by copies of `own`'s children;
// nothing happens when both are the same node.
void CopyAudioEncParams(const EditorBase& streamFile, Stream::AudioEncParamsEditor& own);

// The stream information of `stream` read again over a fresh navigation: the navigation is closed (one
// of an earlier file or format describes nothing now), opened, the information set up from the parser
// and stored, and the navigation closed again, on failure too.
template <class AudioKind> void RereadAudioStreamInfo(AudioKind& stream) {
    stream.CloseNavigation();
    try {
        stream.OpenNavigation();
        stream.SetupInfoFromLowerStream();
        stream.StoreStreamInfo();
    } catch (...) {
        stream.CloseNavigation();
        throw;
    }
    stream.CloseNavigation();
}
