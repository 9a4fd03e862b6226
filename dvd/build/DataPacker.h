// Writes the data packs of a VOB (video, audio, subpicture, DIVX) from their planned layout and the
// stream's payload.
#pragma once

#include <cstdint>

class PackCursor;
class StreamSourceReader;

// Stateless apart from the VOBU of the last video pack it checked (one value for the whole program, so
// the GOP-start check runs once per VOBU).
class CDataPacker {
public:
    virtual ~CDataPacker();

    // Fills the 2048-byte packBuffer with the pack under packCursor: pack and PES headers (SCR, the low
    // 2 bits of scramblingControl, time stamps, the P-STD extension on the stream's first pack), the
    // private header of the stream kind, the payload read through streamReader (none: the payload bytes
    // are left as they are) and, for video, the sequence end code. Throws: std::out_of_range for a cursor
    // outside its plan; KV_X with the reader's code and "Error reading data from stream <name>. Time =
    // <s> seconds."; pgc_error -20402 "Failed to find a sequence start code at the start of a GOP" for a
    // VOBU's first video pack without 00 00 01 / 00 00 00 01 at its start; pgc_error -31000 "Failed to
    // find DTS frame start" for a DTS payload not opening with 7F FE; KV_X 'DVer' -1 for a stream kind
    // that has no data pack. After a throw the buffer is not a valid pack.
    virtual void Pack(PackCursor& packCursor, uint8_t scramblingControl, uint8_t* packBuffer,
                      StreamSourceReader* streamReader);

    // Forgets the VOBU of the last checked video pack (a new program).
    static void ResetGOPCheck();
};
