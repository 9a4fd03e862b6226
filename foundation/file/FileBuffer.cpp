// The file buffer's entry points; files stay unbuffered until the buffer itself is in place.
#include "foundation/file/FileBuffer.h"

namespace elvast::file {

FILEp_BufferData* BufferOf(Handle) {
    return nullptr;
}

int32_t SetBuffer(Handle, int32_t) {
    return 0;
}

int32_t ReleaseBuffer(Handle) {
    return 0;
}

bool BufferedRead(Handle, int32_t*, void*, int32_t*) {
    return false;
}

bool BufferedWrite(Handle, int32_t*, const void*, int32_t*) {
    return false;
}

bool BufferedInqPos(Handle, int32_t*, int32_t*) {
    return false;
}

bool BufferedSetPos(Handle, int32_t, int32_t, int32_t*) {
    return false;
}

int32_t FlushBuffer(Handle, int32_t* written) {
    if (written != nullptr) *written = 0;
    return 0;
}

int32_t RestartBuffer(Handle) {
    return 0;
}

} // namespace elvast::file
