// The access-unit index stream: picture and header bytes found in committed chunks, access units
// gathered from the encoder's aux messages, and the XML text written for each unit.
#include "encoder/gildane/streams/IndexStream.h"

#include <array>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "outside/vivezudadev/BufStream.h"

namespace gildane {

using vivezudadev::bufstream;

namespace {

// Passes an encoder's output on to a main stream while describing it as XML in a second stream.
// Reserve remembers the chunk being filled, and Commit searches it for header bytes and a picture
// header. The access-unit message has to follow the commit of its picture: it joins the bytes
// found last with a time stamp and adds them to the pending unit. That unit is written when a
// message starts the next one or when the stream closes. Neither underlying stream is closed or
// freed here, so both stay with the caller.
constexpr size_t kSlots = 128;
// Frame periods in 27 MHz ticks by MPEG frame-rate code 1 to 8.
constexpr uint64_t kPeriods[] = {0, 1126125, 1125000, 1080000, 900900, 900000, 540000, 450450, 450000};

// A slot's index is the picture's temporal reference, so a unit's pictures are written in display
// order although they arrive in coding order. The offset counts from the start of the unit.
struct PictureSlot {
    bool used = false;
    std::vector<uint8_t> header;
    int64_t offset = 0;
};

// Times are held in 27 MHz ticks and divided by 300 only for output. reserved points into the main
// stream's buffer and is borrowed from Reserve until the matching Commit. main is non-null; index
// may be null, and then no text is written.
struct IndexState {
    bufstream* main = nullptr;
    bufstream* index = nullptr;
    uint8_t* reserved = nullptr;
    uint64_t position = 0;
    uint64_t totalDuration = 0;
    std::vector<uint8_t> lastHeader;
    uint64_t lastHeaderPosition = 0;
    std::vector<uint8_t> lastPicture;
    uint64_t lastPicturePosition = 0;
    bool opened = false;
    uint64_t period = 0;
    uint64_t halfPeriod = 0;
    uint32_t pictureFlag = 0;
    // The pending access unit; lowest -1 while none is pending.
    uint16_t unitFlags = 0;
    uint64_t unitStart = 0;
    int64_t lowest = -1;
    int64_t highest = -1;
    uint32_t highestFlag = 0;
    uint32_t unitSize = 0;
    std::vector<uint8_t> unitHeader;
    std::array<PictureSlot, kSlots> slots;
};

IndexState* IndexOf(bufstream* stream) {
    return stream == nullptr ? nullptr : static_cast<IndexState*>(stream->state);
}

// Builds the value from single bytes, so the record needs no alignment.
uint32_t Le32(const uint8_t* at) {
    return uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
}

void Text(IndexState& state, const char* text) {
    if (state.index != nullptr && state.index->write_bytes != nullptr)
        state.index->write_bytes(state.index, reinterpret_cast<const uint8_t*>(text),
                                 uint32_t(std::strlen(text)));
}

void Bytes(IndexState& state, const uint8_t* bytes, size_t size) {
    if (size != 0 && state.index != nullptr && state.index->write_bytes != nullptr)
        state.index->write_bytes(state.index, bytes, uint32_t(size));
}

void OpenStreamElement(IndexState& state) {
    // A unit, user data or the trailer may come first; whichever does writes the root element,
    // once.
    if (state.opened) return;
    Text(state, "<Stream>\n");
    state.opened = true;
}

void HeaderData(IndexState& state, size_t indent, const std::vector<uint8_t>& bytes) {
    const std::string text =
        std::string(indent, ' ') + "<HeaderData>" + Base64(bytes.data(), bytes.size()) + "</HeaderData>\n";
    Text(state, text.c_str());
}

void WriteUnit(IndexState& state) {
    char line[96];
    OpenStreamElement(state);
    Text(state, " <AccessUnit>\n");
    Text(state, (state.unitFlags & vivezudadev::kUnitSequenceHeader) != 0 ? "  <UnitType>SEQ</UnitType>\n"
                                                                          : "  <UnitType>GOP</UnitType>\n");
    std::snprintf(line, sizeof line, "  <Position>%" PRId64 "</Position>\n", int64_t(state.unitStart));
    Text(state, line);
    std::snprintf(line, sizeof line, "  <PTS>%" PRId64 "</PTS>\n", state.lowest / 300);
    Text(state, line);
    // The highest stamp is where the last picture starts, so its own period is added. At a period
    // of 900900, stamps from 0 to 10810800 give 11711700 ticks, written as 39039.
    uint64_t duration = uint64_t(state.highest) + state.period - uint64_t(state.lowest);
    // The flag makes the last picture count for one and a half periods, 1351350 ticks at a period
    // of 900900.
    if (state.highestFlag != 0) duration += state.halfPeriod;
    // Summed in ticks, so the rounding of each unit's written duration does not add up in the
    // total.
    state.totalDuration += duration;
    std::snprintf(line, sizeof line, "  <Duration>%" PRId64 "</Duration>\n", int64_t(duration / 300));
    Text(state, line);
    std::snprintf(line, sizeof line, "  <Size>%d</Size>\n", int32_t(state.unitSize));
    Text(state, line);
    HeaderData(state, 2, state.unitHeader);
    for (const PictureSlot& slot : state.slots) {
        if (!slot.used) continue;
        Text(state, "  <PictureData>\n");
        HeaderData(state, 3, slot.header);
        std::snprintf(line, sizeof line, "   <Offset>%d</Offset>\n",
                      int32_t(uint32_t(uint64_t(slot.offset))));
        Text(state, line);
        Text(state, "  </PictureData>\n");
    }
    Text(state, " </AccessUnit>\n");
}

uint32_t IndexFreeSpace(bufstream* stream) {
    IndexState* state = IndexOf(stream);
    return state == nullptr ? 0 : state->main->free_space(state->main);
}

uint8_t* IndexReserve(bufstream* stream, uint32_t n) {
    IndexState* state = IndexOf(stream);
    if (state == nullptr) return nullptr;
    // Commit receives a count but no address, so the pointer is kept for it. A null answer makes
    // Commit skip the search.
    state->reserved = state->main->reserve(state->main, n);
    return state->reserved;
}

// The first position from `from` where 00 00 01 xx begins with xx in [low, high]; n when none.
size_t FindStartCode(const uint8_t* bytes, size_t n, size_t from, uint8_t low, uint8_t high) {
    // memchr jumps to the next zero byte, and after a failed match the search moves on by just one
    // byte: in 00 00 00 01 00 the code is still found at the second byte.
    for (size_t p = from; p + 4 <= n; ++p) {
        const void* found = std::memchr(bytes + p, 0, n - p);
        if (found == nullptr) return n;
        p = size_t(static_cast<const uint8_t*>(found) - bytes);
        if (p + 4 > n) return n;
        if (bytes[p + 1] == 0 && bytes[p + 2] == 1 && bytes[p + 3] >= low && bytes[p + 3] <= high) return p;
    }
    return n;
}

uint32_t IndexCommit(bufstream* stream, uint32_t n) {
    IndexState* state = IndexOf(stream);
    if (state == nullptr) return 0;
    const uint8_t* bytes = state->reserved;
    // Fewer than four bytes cannot hold a start code. The search sees one chunk at a time, so a
    // header is picked up only when it lies in the same chunk as the start code that ends it.
    if (bytes != nullptr && n >= 4) {
        const size_t picture = FindStartCode(bytes, n, 0, 0x00, 0x00);
        if (picture < n) {
            try {
                // Everything in front of the picture start code is kept as header data. A chunk
                // that begins with the picture leaves the earlier header in force.
                if (picture > 0) {
                    state->lastHeader.assign(bytes, bytes + picture);
                    state->lastHeaderPosition = state->position;
                }
                // Slice start codes run from 0x01 to 0xAF, and the first one ends the picture's
                // headers. The search starts behind the picture's own four-byte code.
                const size_t slice = FindStartCode(bytes, n, picture + 4, 0x01, 0xAF);
                if (slice < n) {
                    state->lastPicture.assign(bytes + picture, bytes + slice);
                    state->lastPicturePosition = state->position;
                }
            } catch (const std::bad_alloc&) {
                // Without memory the index misses this header; the data still goes through.
            }
        }
    }
    // Advanced only after the search, because the positions stored above mean the start of this
    // chunk.
    state->position += n;
    return state->main->commit(state->main, n);
}

uint32_t IndexWriteBytes(bufstream* stream, const uint8_t* data, uint32_t n) {
    IndexState* state = IndexOf(stream);
    return state == nullptr ? 0 : state->main->write_bytes(state->main, data, n);
}

uint32_t IndexChunkSize(bufstream* stream) {
    IndexState* state = IndexOf(stream);
    return state == nullptr ? 0 : state->main->chunk_size(state->main);
}

int32_t IndexSplitFile(bufstream* stream) {
    IndexState* state = IndexOf(stream);
    return state == nullptr ? -1 : state->main->split_file(state->main);
}

// Takes the message for one picture. A sequence or GOP flag ends the pending unit and begins a new
// one; the picture then joins the unit that is pending. The caller has checked that the record is
// long enough for the reads at 0, 6, 24 and 28.
void AccessUnit(IndexState& state, const uint8_t* record) {
    const uint32_t bytes = Le32(record);
    const uint16_t flags = uint16_t(record[6] | record[7] << 8);
    const int64_t pts = int64_t(uint64_t{Le32(record + 24)} | uint64_t{Le32(record + 28)} << 32);
    if ((flags & (vivezudadev::kUnitSequenceHeader | vivezudadev::kUnitGop)) != 0) {
        // Must precede the reset below, which clears the slots and limits WriteUnit reads. While
        // lowest is -1 the unit has no picture and nothing is written.
        if (state.lowest != -1) WriteUnit(state);
        for (PictureSlot& slot : state.slots) {
            slot.used = false;
            slot.header.clear();
        }
        state.unitFlags = flags;
        state.lowest = -1;
        state.highest = -1;
        state.unitStart = state.lastHeaderPosition;
        state.unitSize = 0;
        state.unitHeader = state.lastHeader;
    }
    // Four bytes of start code and the two that hold the 10-bit temporal reference: 0x01 0x40
    // gives 4 | 1 = 5.
    if (state.lastPicture.size() < 6) return;
    const uint32_t reference = uint32_t(state.lastPicture[4]) << 2 | uint32_t(state.lastPicture[5]) >> 6;
    // Ten bits reach 1023 but there are 128 slots; a picture beyond them is left out of the unit's
    // size and times as well.
    if (reference >= kSlots) return;
    PictureSlot& slot = state.slots[reference];
    slot.used = true;
    // Stamps do not rise in coding order, since a B picture follows a reference picture shown
    // after it. Both limits are therefore tracked separately.
    if (state.lowest == -1 || pts < state.lowest) state.lowest = pts;
    if (pts > state.highest) {
        state.highest = pts;
        // Saved along with the stamp because the next picture message replaces pictureFlag. The
        // picture message must come before its access-unit message.
        state.highestFlag = state.pictureFlag;
    }
    // Both positions are chunk starts: a unit whose header and first picture share the chunk at
    // 5000, with the next picture's chunk at 9000, gets offsets 0 and 4000.
    slot.offset = int64_t(state.lastPicturePosition - state.unitStart);
    slot.header = state.lastPicture;
    state.unitSize += bytes;
}

int32_t IndexAuxInfo(bufstream* stream, uint32_t value, uint32_t id, void* record, uint32_t recordSize) {
    IndexState* state = IndexOf(stream);
    if (state == nullptr) return 0;
    const uint32_t size = recordSize & 0xFF;
    const auto* bytes = static_cast<const uint8_t*>(record);
    try {
        switch (id) {
        case vivezudadev::kAuxPicture:
            if (bytes != nullptr && size >= vivezudadev::kPictureRecordSize)
                state->pictureFlag = Le32(bytes + 8);
            break;
        case vivezudadev::kAuxSequence:
            // Once a known rate code has set the period, later sequence messages do not change it.
            // An unknown code leaves 0, so the next message tries again.
            if (bytes != nullptr && size >= vivezudadev::kSequenceRecordSize && state->period == 0) {
                const uint32_t pulldown = Le32(bytes + 16);
                // Pulldown 1 or 2 overrides the record's own rate with code 4, 30000/1001 pictures
                // a second: 27000000 * 1001 / 30000 = 900900 ticks.
                const uint32_t code = pulldown == 1 || pulldown == 2 ? 4 : Le32(bytes + 4);
                state->period = code < std::size(kPeriods) ? kPeriods[code] : 0;
                state->halfPeriod = state->period / 2;
            }
            break;
        case vivezudadev::kAuxAccessUnit:
            if (state->index != nullptr && bytes != nullptr && size >= vivezudadev::kAccessUnitRecordSize)
                AccessUnit(*state, bytes);
            break;
        case vivezudadev::kAuxFlush:
            // The index gets its own flush here; the main stream receives the same message below.
            if (state->index != nullptr && state->index->aux_info != nullptr)
                state->index->aux_info(state->index, 0, vivezudadev::kAuxFlush, nullptr, 0);
            break;
        case vivezudadev::kAuxUserData:
            // The record carries a pointer, so its size must match the structure exactly before it
            // is copied out.
            if (state->index != nullptr && record != nullptr && size == sizeof(vivezudadev::UserDataRecord)) {
                vivezudadev::UserDataRecord data;
                std::memcpy(&data, record, sizeof data);
                OpenStreamElement(*state);
                Text(*state, "<UserData>");
                if (data.bytes != nullptr) Bytes(*state, data.bytes, data.length);
                Text(*state, "</UserData>\n");
            }
            break;
        default:
            break;
        }
    } catch (const std::bad_alloc&) {
        // The unit is not recorded; the message still goes on to the main stream.
    }
    // Outside the try block, so the message goes on even when memory ran out above. The record is
    // passed as it came, which lets the main stream fill it in for a query.
    state->main->aux_info(state->main, value, id, record, recordSize);
    return 0;
}

void IndexClose(bufstream* stream, int32_t abort) {
    IndexState* state = IndexOf(stream);
    if (state == nullptr) return;
    if (state->index != nullptr) {
        try {
            // No further header will push out the last unit, so it is written here. An abort drops
            // it but still ends the XML with the trailer.
            if (abort == 0 && state->lowest != -1) WriteUnit(*state);
            OpenStreamElement(*state);
            char line[96];
            std::snprintf(line, sizeof line, " <StreamDuration>%" PRId64 "</StreamDuration>\n",
                          int64_t(state->totalDuration / 300));
            Text(*state, line);
            std::snprintf(line, sizeof line, " <StreamSize>%" PRId64 "</StreamSize>\n",
                          int64_t(state->position));
            Text(*state, line);
            Text(*state, "</Stream>\n");
        } catch (const std::bad_alloc&) {
            // The trailer is lost; the data stream is complete.
        }
    }
    delete state;
    stream->state = nullptr;
}

void IndexDestroy(bufstream* stream) {
    if (stream == nullptr) return;
    if (stream->state != nullptr) IndexClose(stream, 0);
    delete stream;
}

} // namespace

std::string Base64(const uint8_t* bytes, size_t size) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    // Four characters for each started group of three: 5 bytes give 7 / 3 * 4 = 8.
    text.reserve((size + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        // Bytes 4D 61 6E form 0x4D616E, which splits into 19, 22, 5 and 46, or "TWFu".
        const uint32_t group = uint32_t{bytes[i]} << 16 | uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6) text += kAlphabet[(group >> shift) & 0x3F];
    }
    // One or two bytes remain. Missing bits are zero and '=' fills the group: 4D gives "TQ==", 4D
    // 61 gives "TWE=".
    if (i < size) {
        const bool two = i + 1 < size;
        const uint32_t group = uint32_t{bytes[i]} << 16 | (two ? uint32_t{bytes[i + 1]} << 8 : 0);
        text += kAlphabet[(group >> 18) & 0x3F];
        text += kAlphabet[(group >> 12) & 0x3F];
        text += two ? kAlphabet[(group >> 6) & 0x3F] : '=';
        text += '=';
    }
    return text;
}

bufstream* open_bufstream_write_with_index(bufstream* main, bufstream* index,
                                           StreamMessageCallback callback) {
    if (main == nullptr) {
        if (callback != nullptr) callback("No main stream buffer .");
        return nullptr;
    }
    auto* stream = new (std::nothrow) bufstream{};
    // The state is tried only after the stream was allocated, so one null test covers both
    // failures, and deleting a null stream does nothing.
    auto* state = stream == nullptr ? nullptr : new (std::nothrow) IndexState;
    if (state == nullptr) {
        delete stream;
        if (callback != nullptr) callback("Unable to allocate memory for open_bufstream_write_with_index.");
        return nullptr;
    }
    state->main = main;
    state->index = index;
    stream->free_space = &IndexFreeSpace;
    stream->reserve = &IndexReserve;
    stream->commit = &IndexCommit;
    stream->write_bytes = &IndexWriteBytes;
    stream->chunk_size = &IndexChunkSize;
    stream->aux_info = &IndexAuxInfo;
    stream->split_file = &IndexSplitFile;
    stream->close = &IndexClose;
    stream->destroy = &IndexDestroy;
    stream->flags = 0;
    stream->state = state;
    return stream;
}

} // namespace gildane
