// What the audio streams over files and over MPEG maps share: the first access unit of a parsed stream
// and the copy of their encoder parameters into another stream file.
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
