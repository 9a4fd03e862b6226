// Input of the decoding core: the 2048-byte block reader with its end padding, the bit window, the
// start-code search, the system layer that takes the video bytes out of stream 0xE0, and diagnostics.
#include "dvd/transcode/mpeg2dec/DecodeCore.h"

#include <cstdio>
#include <cstring>

#include "dvd/platform/base/streams/rt_stream.h"
#include "dvd/platform/base/system/SimpleException.h"
#include "dvd/tree/diagnostics/DebugOutput.h"

namespace {

constexpr uint32_t kInputBlockSize = 2048;
constexpr uint8_t kSequenceEndBytes[4] = {0x00, 0x00, 0x01, 0xB7};

// Fills [from, end) of the buffer with sequence end codes.
void FillWithEndCodes(uint8_t* from, uint8_t* end) {
    for (uint8_t* p = from; p < end; ++p) *p = kSequenceEndBytes[size_t(p - from) % 4];
}

uint8_t NextInputByte(Mpeg2DecodeState& s) {
    if (s.readPointer >= s.endPointer) FillInputBuffer();
    return *s.readPointer++;
}

void SkipInputBytes(Mpeg2DecodeState& s, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) (void)NextInputByte(s);
}

uint8_t NextVideoByte(Mpeg2DecodeState& s) {
    if (s.systemStream) {
        while (s.packetRemaining <= 0) EnterNextVideoPacket();
        --s.packetRemaining;
    }
    return NextInputByte(s);
}

void RefillWindow(Mpeg2DecodeState& s) {
    while (s.bitCount <= 56) {
        s.bitWindow |= uint64_t(NextVideoByte(s)) << (56 - s.bitCount);
        s.bitCount += 8;
    }
}

// From here on every input byte is a sequence end code (the end of the data, or a program end code).
void SwitchToEndCodes(Mpeg2DecodeState& s) {
    s.endCodesOnly = true;
    s.inputEnded = true;
    s.readPointer = s.buffer;
    s.endPointer = s.buffer + kInputBlockSize;
    FillWithEndCodes(s.buffer, s.endPointer);
    s.packetRemaining = INT32_MAX;
}

// Both kinds of line go to the engine's debug output, never the caller's standard streams.
void DefaultDiagnostic(bool /*toError*/, const char* text) {
    DebugWrite(text);
}

} // namespace

void DecodeDiagnostic(bool toError, const char* text) {
    const Mpeg2DecodeState& s = GetDecodeState();
    (s.diagnostics != nullptr ? s.diagnostics : DefaultDiagnostic)(toError, text);
}

void BindDecoderInput(rt_stream* stream) {
    GetDecodeState().stream = stream;
}

void SetDecoderReadPosition(int64_t position) {
    Mpeg2DecodeState& s = GetDecodeState();
    // A stream that cannot seek reads on from where it is; the data then decides what is found.
    (void)s.stream->SetReadPos(position);
    s.readPointer = s.buffer;
    s.endPointer = s.buffer;
    s.inputEnded = false;
    s.endCodesOnly = false;
    s.packetRemaining = 0;
    s.bitWindow = 0;
    s.bitCount = 0;
    RefillWindow(s);
}

void FillInputBuffer() {
    Mpeg2DecodeState& s = GetDecodeState();
    uint8_t* end = s.buffer + kInputBlockSize;
    if (s.endCodesOnly) {
        FillWithEndCodes(s.buffer, end);
    } else {
        uint32_t got = 0;
        // A failed read ends the data where it failed, like a short one.
        (void)s.stream->Read(s.buffer, kInputBlockSize, &got);
        if (got > kInputBlockSize) got = 0;
        if (got < kInputBlockSize) {
            uint32_t padded = (got + 3) & ~3u;
            std::memset(s.buffer + got, 0, padded - got);
            FillWithEndCodes(s.buffer + padded, end);
            s.inputEnded = true;
        }
    }
    s.readPointer = s.buffer;
    s.endPointer = end;
}

void RefillDecoderBits(Mpeg2DecodeState& s) {
    RefillWindow(s);
}

void NextStartCode() {
    Mpeg2DecodeState& s = GetDecodeState();
    FlushBits(s.bitCount & 7);
    while (ShowBits(24) != 1) FlushBits(8);
}

void EnterNextVideoPacket() {
    Mpeg2DecodeState& s = GetDecodeState();
    for (;;) {
        uint32_t code = 0xFFFFFFFFu;
        while ((code & 0xFFFFFF00u) != 0x100u) code = (code << 8) | NextInputByte(s);
        if (code == 0x1BA) { // pack: the rest of a longer header is passed over by the next search
            SkipInputBytes(s, 8);
            continue;
        }
        if (code == 0x1B9 || (code == 0x1B7 && s.inputEnded)) {
            // Program end, or the end codes that pad the end of the data.
            SwitchToEndCodes(s);
            return;
        }
        if (code < 0x1BB) {
            char text[64];
            std::snprintf(text, sizeof text, "Unexpected startcode %08x in system layer\n", unsigned(code));
            DecodeDiagnostic(true, text);
            throw simple_exception("Unexpected startcode in system layer.", kModuleDecodeSystems, __LINE__);
        }
        int32_t length = int32_t(NextInputByte(s)) << 8;
        length |= NextInputByte(s);
        if (code != 0x1E0) {
            SkipInputBytes(s, uint32_t(length));
            continue;
        }
        uint8_t b = NextInputByte(s);
        int32_t used = 1;
        if ((b >> 6) == 2) {
            (void)NextInputByte(s); // flags
            const int32_t headerLength = NextInputByte(s);
            SkipInputBytes(s, uint32_t(headerLength));
            used = 3 + headerLength;
            DecodeDiagnostic(false, "MPEG-2 PES packet\n");
        } else {
            while (b == 0xFF && used < length) {
                b = NextInputByte(s);
                ++used;
            }
            if ((b >> 6) == 1) {
                (void)NextInputByte(s);
                b = NextInputByte(s);
                used += 2;
            }
            if ((b >> 4) == 2) {
                SkipInputBytes(s, 4);
                used += 4;
            } else if ((b >> 4) == 3) {
                SkipInputBytes(s, 9);
                used += 9;
            } else if (b != 0x0F) {
                DecodeDiagnostic(true, "Error in packet header\n");
                throw simple_exception("Error in packet header.", kModuleDecodeSystems, __LINE__);
            }
        }
        if (used > length) {
            // The header runs past the packet's own length: the packet cannot be followed.
            DecodeDiagnostic(true, "Error in packet header\n");
            throw simple_exception("Error in packet header.", kModuleDecodeSystems, __LINE__);
        }
        s.packetRemaining = length - used;
        if (s.packetRemaining > 0) return;
    }
}
