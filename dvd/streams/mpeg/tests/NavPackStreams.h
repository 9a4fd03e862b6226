// Test and benchmark inputs of the MPEG map builder built byte by byte: MPEG-2 packs, PES packets, DVD
// navigation packs (PCI and DSI) naming any VOB id, a minimal AC-3 frame, and a program stream whose
// navigation units name thousands of different VOB ids.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace navpack {

using Bytes = std::vector<uint8_t>;

inline void Append(Bytes& out, std::initializer_list<int> bytes) {
    for (int b : bytes) out.push_back(uint8_t(b));
}

inline void Append(Bytes& out, const Bytes& bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// Offers the bytes to a push parser (the map builder) in one block, for as long as it takes them; the
// bytes count into its `bytesOffered`.
template <class Parser> void Feed(Parser& parser, const Bytes& bytes) {
    parser.bytesOffered += bytes.size();
    const uint8_t* p = bytes.data();
    const uint8_t* last = p + bytes.size();
    while (p < last) {
        const uint8_t* q = parser.Consume(p, last);
        if (q <= p) break;
        p = q;
    }
}

inline void PutBE16(Bytes& out, size_t at, uint32_t v) {
    out[at] = uint8_t(v >> 8);
    out[at + 1] = uint8_t(v);
}

inline void PutBE32(Bytes& out, size_t at, uint32_t v) {
    out[at] = uint8_t(v >> 24);
    out[at + 1] = uint8_t(v >> 16);
    out[at + 2] = uint8_t(v >> 8);
    out[at + 3] = uint8_t(v);
}

// MPEG-2 pack header: '01' SCR, mux rate, no stuffing (14 bytes).
inline void MPEG2Pack(Bytes& out) {
    Append(out, {0, 0, 1, 0xBA, 0x44, 0x00, 0x04, 0x00, 0x04, 0x01, 0x01, 0x89, 0xC3, 0xF8});
}

// MPEG-1 pack header: '0010' SCR, mux rate (12 bytes).
inline void MPEG1Pack(Bytes& out) {
    Append(out, {0, 0, 1, 0xBA, 0x21, 0x00, 0x01, 0x00, 0x01, 0x80, 0x1B, 0x83});
}

// A packet: start code, 16-bit length, body.
inline void Packet(Bytes& out, uint8_t streamId, const Bytes& body) {
    Append(out, {0, 0, 1, streamId, int(body.size() >> 8), int(body.size() & 0xFF)});
    Append(out, body);
}

// An MPEG-2 PES body with a PTS (90 kHz) and the payload.
inline Bytes PESBody(uint64_t pts, const Bytes& payload) {
    Bytes body = {0x81, 0x80, 5};
    body.push_back(uint8_t(0x20 | (pts >> 29 & 0x0E) | 1));
    body.push_back(uint8_t(pts >> 22));
    body.push_back(uint8_t((pts >> 14 & 0xFE) | 1));
    body.push_back(uint8_t(pts >> 7));
    body.push_back(uint8_t((pts << 1 & 0xFE) | 1));
    Append(body, payload);
    return body;
}

// A DVD navigation pack: pack header, PCI packet (980 bytes: substream 0, then the VOBU start and end
// PTMs at 13 and 17) and DSI packet (1018 bytes: substream 1, the first reference end address at 13,
// the VOB id at 25, the cell id at 28).
inline void NavPack(Bytes& out, uint32_t vobId, uint32_t startPTM, uint32_t endPTM, uint32_t firstRefEnd,
                    uint8_t cellId = 1) {
    MPEG2Pack(out);
    Bytes pci(980, 0);
    PutBE32(pci, 13, startPTM);
    PutBE32(pci, 17, endPTM);
    PutBE32(pci, 21, endPTM);
    Packet(out, 0xBF, pci);
    Bytes dsi(1018, 0);
    dsi[0] = 1;
    PutBE32(dsi, 13, firstRefEnd);
    PutBE16(dsi, 25, vobId);
    dsi[28] = cellId;
    Packet(out, 0xBF, dsi);
}

// One AC-3 frame of 64 kbit/s at 48 kHz, 2/0 channels (256 bytes): sync word, CRC left 0, fscod 0 with
// frmsizecod 8, bsid 8, bsmod 0, acmod 2; the rest zero.
inline Bytes AC3Frame() {
    Bytes frame(256, 0);
    frame[0] = 0x0B;
    frame[1] = 0x77;
    frame[4] = 0x08;
    frame[5] = 0x40;
    frame[6] = 0x40;
    return frame;
}

// One MPEG-1 Layer II frame of 64 kbit/s at 48 kHz, stereo (192 bytes, no padding).
inline Bytes MP2Frame() {
    Bytes frame(192, 0);
    frame[0] = 0xFF;
    frame[1] = 0xFD;
    frame[2] = 0x44;
    frame[3] = 0x00;
    return frame;
}

// A closed GOP of one MPEG-2 I picture of 720x480 at 29.97 frames/s: sequence header, sequence
// extension (main profile at main level, progressive_sequence 0, 4:2:0), GOP header, picture header,
// picture coding extension (frame picture, top field first) and one slice, then a sequence end code
// when asked.
inline Bytes MPEG2Picture(bool sequenceEnd = false) {
    Bytes v;
    Append(v, {0, 0, 1, 0xB3, 0x2D, 0x01, 0xE0, 0x34, 0xFF, 0xFF, 0xE0, 0x18});
    Append(v, {0, 0, 1, 0xB5, 0x14, 0x8A, 0x00, 0x01, 0x00, 0x00});
    Append(v, {0, 0, 1, 0xB8, 0x00, 0x08, 0x00, 0x40});
    Append(v, {0, 0, 1, 0x00, 0x00, 0x0F, 0xFF, 0xF8});
    Append(v, {0, 0, 1, 0xB5, 0x8F, 0xFF, 0xF3, 0x80});
    Append(v, {0, 0, 1, 0x01, 0x12, 0x34, 0x56});
    if (sequenceEnd) Append(v, {0, 0, 1, 0xB7});
    return v;
}

// What each navigation unit of ManyVOBIds carries besides its navigation pack.
struct VOBIdUnit {
    // A video packet (MPEG-2 sequence header and extension, GOP header, one I picture of one slice): the
    // video stream of the VOB gets its entry (type 1, at the navigation pack) there.
    bool video = true;
    // An AC-3 packet (substream 0x80) of two frames stamped inside the VOBU: an entry and a parser.
    bool ac3 = true;
    // An MPEG audio packet stamped before the VOBU: a parser and a stream file but no entry.
    bool staleAudio = true;
};

// A program stream of `count` navigation units, the n-th naming VOB id n + 1 (up to 65535, then from 1
// again), each VOBU from 1 s to 1.0334 s of its VOB and holding a reference picture (so the DSI makes no
// entry of its own).
inline Bytes ManyVOBIds(uint32_t count, const VOBIdUnit& unit = VOBIdUnit()) {
    Bytes out;
    const Bytes ac3Frame = AC3Frame();
    const Bytes mp2Frame = MP2Frame();
    const Bytes video = MPEG2Picture();
    for (uint32_t n = 0; n < count; ++n) {
        const uint32_t vobId = n % 65535 + 1;
        NavPack(out, vobId, 90000, 93003, 1);
        MPEG2Pack(out);
        if (unit.video) Packet(out, 0xE0, PESBody(90000, video));
        if (unit.ac3) {
            Bytes payload = {0x80, 2, 0, 1};
            Append(payload, ac3Frame);
            Append(payload, ac3Frame);
            Packet(out, 0xBD, PESBody(90000, payload));
        }
        if (unit.staleAudio) Packet(out, 0xC0, PESBody(1000, mp2Frame));
    }
    return out;
}

} // namespace navpack
