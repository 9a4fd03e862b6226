// The encoding ordinals of the encoder library stand-in: an instance over libavcodec that writes
// its elementary stream and side information into the host's byte stream.
#pragma once

#include "outside/vivezudadev/EncoderLibrary.h"

namespace vivezudadev {

EncoderInstance* CreateInstance(ResourceCallback callback, const uint8_t* record, uint32_t firstFrame);
int32_t InitInstance(EncoderInstance* instance, bufstream* output, uint32_t flags, const uintptr_t* options);
int32_t EncodeFrame(EncoderInstance* instance, const uint8_t* frame, int32_t pitch, uint32_t width,
                    uint32_t height, uint32_t fourcc, uint32_t flags, PreviewRequest* request);
int32_t FinishInstance(EncoderInstance* instance, uint32_t abort);
void FreeInstance(EncoderInstance* instance);

} // namespace vivezudadev
