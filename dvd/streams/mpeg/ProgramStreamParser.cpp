// Program stream, PES and DVD private-stream push parsers.
#include "dvd/streams/mpeg/ProgramStreamParser.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <vector>

#include "dvd/streams/mpeg/BitExtractor.h"

namespace MPEGSystemStreamParser {

namespace {

// Takes a program stream apart with nested state machines. MPEGStreamParser picks a parser from
// the first start code it recognises, ProgramStreamParser follows the packs and passes each packet
// to the parser of its stream id, and the packet parsers decode the headers and hand the payload
// on. A Step call looks at the state, asks the base for one operation (search, capture, skip, pass
// on or yield) and returns; the next call judges the result, mostly by the size of the captured
// header. A packet parser starts at the packet's start code and yields at its end, which brings
// control back to the pack level. Decoded values leave through virtual hooks that do nothing here.
uint16_t PsBigEndian16(const uint8_t* p) noexcept {
    return uint16_t(uint16_t(p[0]) << 8 | p[1]);
}

// Each byte is widened before its shift: a top byte of 0x80 or more, moved up 24 bits as a plain
// int, would not fit.
uint32_t PsBigEndian32(const uint8_t* p) noexcept {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// MPEGStreamParser

const uint8_t* MPEGStreamParser::Step(const uint8_t* first, const uint8_t* /*last*/) {
    // Once a parser is chosen the start codes are not looked at here again. yielded_ makes the
    // calls alternate between yielding to the caller and passing data to the same parser.
    if (recognised_) {
        // The chosen parser stopped early: give control to our caller there, then go on offering.
        if (!yielded_) {
            yielded_ = true;
            Yield();
            return first;
        }
        yielded_ = false;
        PassAll(chosen_);
        return first;
    }
    if (!IsStartCodePending()) {
        FindStartCode();
        return first;
    }
    const uint8_t id = GetStartCodeId();
    // 0xB3 is a video sequence header, 0xBA a pack header, and 0xC0 to 0xEF are the audio and
    // video packets of a bare PES stream. The first of these found decides for the whole input.
    if (id == 0xB3) {
        chosen_ = GetVideoESParser();
    } else if (id == 0xBA) {
        chosen_ = GetProgramStreamParser();
    } else if (id >= 0xC0 && id <= 0xEF) {
        chosen_ = GetPESParser(id);
    } else {
        FindStartCode();
        return first;
    }
    recognised_ = true;
    // Without a parser the rest is swallowed unread.
    PassAll(chosen_);
    return first;
}

// ---------------------------------------------------------------------------------------------------
// ProgramStreamParser

ProgramStreamParser::ProgramStreamParser(const ProgramStreamParser& other)
    : StateMachineBase(other), packStart_(other.packStart_), psState_(other.psState_),
      packsSeen_(other.packsSeen_), packSize_(other.packSize_), packSizeSteady_(other.packSizeSteady_),
      mpeg1Packs_(other.mpeg1Packs_), packetStart_(other.packetStart_), scanFrom_(other.scanFrom_),
      haveClock_(other.haveClock_), lastClock_(other.lastClock_), clockBackAt_(other.clockBackAt_),
      clockBackFrom_(other.clockBackFrom_), packsBehind_(other.packsBehind_), damage_(other.damage_) {}

ProgramStreamParser::~ProgramStreamParser() = default;

// The copy constructor leaves the sub-parsers out, and this call then moves them over. The copy
// goes on with them, while the original is left with empty slots and would create new ones at its
// next packets. A derived class needs its own override, or its clone is a plain
// ProgramStreamParser.
std::unique_ptr<Base> ProgramStreamParser::Clone() {
    auto copy = std::make_unique<ProgramStreamParser>(*this);
    copy->TakeStreamParsers(*this);
    return copy;
}

void ProgramStreamParser::TakeStreamParsers(ProgramStreamParser& other) noexcept {
    for (size_t i = 0; i < streamParsers_.size(); ++i) streamParsers_[i] = std::move(other.streamParsers_[i]);
}

Base* ProgramStreamParser::GetStreamParser(uint8_t streamId) const noexcept {
    // The slots start at kFirstStreamId, so a lower id would give an index in front of the array.
    if (streamId < kFirstStreamId) return nullptr;
    return streamParsers_[streamId - kFirstStreamId].get();
}

bool ProgramStreamParser::EndsInsideUnit() const noexcept {
    if (GetPending() > 0) return true;
    // A sub-parser between packets has yielded; one inside a packet still counts bytes it expects.
    for (const std::unique_ptr<Base>& parser : streamParsers_) {
        // The cast gives null both for an empty slot and for a parser that is no state machine;
        // neither counts as being inside a unit.
        const auto* machine = dynamic_cast<const StateMachineBase*>(parser.get());
        if (machine != nullptr && machine->GetPending() > 0) return true;
    }
    return false;
}

void ProgramStreamParser::Finish() {
    // The pack level is finished before the sub-parsers are told that their data has ended.
    StateMachineBase::Finish();
    for (auto& parser : streamParsers_)
        if (parser) parser->EndOnce();
}

void ProgramStreamParser::OnMPEG1PackHeader(const uint8_t* /*first*/, const uint8_t* /*last*/) {}

void ProgramStreamParser::OnMPEG2PackHeader(const uint8_t* /*first*/, const uint8_t* /*last*/) {}

void ProgramStreamParser::OnSystemHeader(const SystemHeader& /*header*/) {}

std::unique_ptr<Base> ProgramStreamParser::CreateStreamParser(uint8_t /*streamId*/) {
    // With no parser for an id, Step reads the packet's length and skips its data. The slot stays
    // empty, so the question is asked again at that stream's next packet.
    return nullptr;
}

// Expects the header from its start code on, at least 12 bytes: 6 for start code and length, 6 for
// the fixed fields. A header captured with 6 bytes only is therefore reported as bad data.
void ProgramStreamParser::ParseSystemHeader(const uint8_t* first, const uint8_t* last) {
    if (last - first <= 11) {
        Error(kBadStreamData);
        return;
    }
    try {
        BitExtractor bits(first + 6, last);
        SystemHeader header;
        // Single bits read without being stored are marker bits; they must be consumed to keep the
        // fields behind them aligned. All reads together take 41 of the 48 bits that the length
        // check guarantees.
        bits.GetBits(1);
        header.rateBound = bits.GetBits(22);
        bits.GetBits(1);
        header.audioBound = bits.GetBits(6);
        header.fixedFlag = bits.GetBits(1) != 0;
        header.cspsFlag = bits.GetBits(1) != 0;
        header.systemAudioLockFlag = bits.GetBits(1) != 0;
        header.systemVideoLockFlag = bits.GetBits(1) != 0;
        bits.GetBits(1);
        header.videoBound = bits.GetBits(5);
        header.packetRateRestrictionFlag = bits.GetBits(1) != 0;
        OnSystemHeader(header);
    } catch (const BitExtractor::no_more_bits_error&) {
        Error(kBadStreamData);
    }
}

void ProgramStreamParser::NoteDamage(const char* format, uint64_t position) {
    // Only the first damage is kept; later calls leave the text as it is. The format must hold
    // exactly one %llu, which takes the position.
    if (!damage_.empty()) return;
    char text[160];
    std::snprintf(text, sizeof text, format, static_cast<unsigned long long>(position));
    damage_ = text;
}

void ProgramStreamParser::CheckClock(uint64_t scr) {
    // The 33-bit clock may wrap: a step back is one of more than half its range.
    constexpr uint64_t kClockRange = uint64_t(1) << 33;
    // The difference is taken modulo 2^33. For a = 5 and b = 10 it is 2^33 - 5, more than half the
    // range, so a is before b. For a = 3 and b = 2^33 - 2 it is 5, so a clock that has just
    // wrapped counts as later.
    const auto before = [](uint64_t a, uint64_t b) {
        return ((a - b) & (kClockRange - 1)) >= kClockRange / 2;
    };
    // With clocks 100, 200, 150, 210 the pack at 150 is remembered together with the clock 200 it
    // fell behind. 210 is not before 200, so the clock has recovered and the remembered pack is
    // reported. If more than kOutOfOrderPacks further packs stay behind 200, the suspicion is
    // dropped without a report.
    if (clockBackAt_ != kNoPosition) {
        // A pack back on the clock it had left is a pack that was out of place; a clock that stays behind
        // for a while is a second stream joined to the first, which the map's times tell.
        if (!before(scr, clockBackFrom_)) {
            NoteDamage(
                "the pack at byte %llu has an earlier clock than the pack before it: packs are out of order",
                clockBackAt_);
            clockBackAt_ = kNoPosition;
        } else if (++packsBehind_ > kOutOfOrderPacks) {
            clockBackAt_ = kNoPosition;
        }
    } else if (haveClock_ && before(scr, lastClock_)) {
        // StartPack has already moved packStart_ to the pack whose clock is being checked, so this
        // is the position of the early pack.
        clockBackAt_ = packStart_;
        clockBackFrom_ = lastClock_;
        packsBehind_ = 0;
    }
    haveClock_ = true;
    // The last clock follows even while the packs are behind, so that after a dropped suspicion
    // the new clock is the one compared with.
    lastClock_ = scr;
}

// With a pack at 1000 and a pack size of 100, position 1300 qualifies because two whole empty
// sectors lie between. 1100 does not, being simply the next pack, nor does 1250, which is off the
// sector grid.
bool ProgramStreamParser::AfterEmptySectors(uint64_t at) const {
    return mpeg1Packs_ && packSizeSteady_ && packSize_ > 0 && at > packStart_ + packSize_ &&
           (at - packStart_) % packSize_ == 0;
}

void ProgramStreamParser::StartPack() {
    const uint64_t at = GetPosition();
    // The first pack has no predecessor to measure. The second one sets the pack size, and a later
    // distance that differs clears packSizeSteady_, which turns the pack-end checks in Step off
    // from then on.
    if (packsSeen_ > 0) {
        const uint64_t size = at - packStart_;
        if (packSize_ == 0) {
            packSize_ = size;
        } else if (size != packSize_ && !AfterEmptySectors(at)) {
            packSizeSteady_ = false;
        }
    }
    ++packsSeen_;
    packStart_ = at;
    ClearHeader();
    psState_ = kPackHeader;
    // 12 bytes are a whole MPEG-1 pack header. An MPEG-2 header has 14, and the kPackHeader state
    // asks for the other two once it has seen which kind it is.
    Capture(HeaderCapture(), 12);
}

// A case that returns has asked for its own operation. A case that breaks has asked for none and
// goes to the common end, which steps over a pending start code or searches for the next one.
const uint8_t* ProgramStreamParser::Step(const uint8_t* first, const uint8_t* /*last*/) {
    const std::vector<uint8_t>& h = GetHeader();
    switch (psState_) {
    case kBeforePack:
        if (IsStartCodePending() && GetStartCodeId() == 0xBA) {
            StartPack();
            return first;
        }
        break;
    case kPackHeader:
        psState_ = kInPack;
        // The byte after the start code tells the two kinds apart: 0010 in its top four bits means
        // MPEG-1 (0x21, for example), 01 in its top two bits means MPEG-2 (0x44). A capture that
        // came back short fails both tests and is treated as damage.
        if (h.size() == 12 && (h[4] & 0xF0) == 0x20) {
            mpeg1Packs_ = true;
            CheckClock(TimeStampAt(h.data() + 4));
            OnMPEG1PackHeader(h.data(), h.data() + 12);
        } else if (h.size() == 12 && (h[4] & 0xC0) == 0x40) {
            psState_ = kPack2Header;
            Capture(HeaderCapture(), 2);
            return first;
        } else {
            NoteDamage("the pack header at byte %llu is damaged", packStart_);
            Error(kBadStreamData);
            psState_ = kBeforePack;
        }
        break;
    case kPack2Header:
        mpeg1Packs_ = false;
        if (h.size() == 14) {
            // Collects the 33 clock bits around the marker bits: three and two bits from h[4],
            // eight from h[5], five and two from h[6], eight from h[7] and five from h[8]. The
            // finer extension behind them is left out, so the value has the same unit as an MPEG-1
            // clock.
            CheckClock(uint64_t(h[4] >> 3 & 7) << 30 | uint64_t(h[4] & 3) << 28 | uint64_t(h[5]) << 20 |
                       uint64_t(h[6] >> 3) << 15 | uint64_t(h[6] & 3) << 13 | uint64_t(h[7]) << 5 |
                       uint64_t(h[8] >> 3));
            OnMPEG2PackHeader(h.data(), h.data() + 14);
        }
        // Stuffing behind the 14 bytes is not captured; the search for the next start code steps
        // over it.
        psState_ = kInPack;
        break;
    case kSystemHeader:
        // Start code and length first; the fixed fields only when the length covers them, so that a
        // short header does not swallow the start of the next unit.
        if (h.size() == 6) {
            const uint16_t length = PsBigEndian16(h.data() + 4);
            if (length >= 6) {
                Capture(HeaderCapture(), 6);
                return first;
            }
            // A length below 6 leaves only the 6 bytes captured so far, which ParseSystemHeader
            // reports as bad data. The bytes the length does claim are then skipped.
            ParseSystemHeader(h.data(), h.data() + h.size());
            psState_ = kInPack;
            Skip(length);
            return first;
        }
        ParseSystemHeader(h.data(), h.data() + h.size());
        psState_ = kInPack;
        // The stream entries after the fixed fields belong to the header too.
        if (h.size() == 12) {
            // The length counts from behind the length field, and 6 of those bytes are already
            // captured: for a length of 18, 12 bytes of stream entries remain to be skipped.
            Skip(int64_t(PsBigEndian16(h.data() + 4)) - 6);
            return first;
        }
        break;
    case kSkipPacket:
        psState_ = kInPack;
        if (h.size() == 6) {
            // The captured 6 bytes are start code and length, so the length is exactly what is
            // left of the packet.
            Skip(PsBigEndian16(h.data() + 4));
            return first;
        }
        break;
    default:
        if (!IsStartCodePending()) break;
        // With packs of 2048 bytes, a pack at 0 and its last packet ending at 2000, a start code
        // at 2048 makes the 48 bytes between fill. A start code first found at 2060 means that the
        // bytes from 2000 on are noted as damage.
        const uint8_t id = GetStartCodeId();
        // Bytes the search stepped over that reach past the end of the pack (with packs of one size) are
        // no pack or packet; within its pack they are fill (a Video CD pack may end in zeros), and so are
        // whole empty sectors between the packs of a Video CD stream.
        if (scanFrom_ != kNoPosition && GetPosition() > scanFrom_ && packSizeSteady_ && packSize_ > 0 &&
            GetPosition() > packStart_ + packSize_ && !(id == 0xBA && AfterEmptySectors(GetPosition())))
            NoteDamage("the bytes at byte %llu are no pack or packet: a pack is damaged", scanFrom_);
        scanFrom_ = kNoPosition;
        if (id == 0xBA) {
            StartPack();
        } else if (id == 0xBB) {
            ClearHeader();
            psState_ = kSystemHeader;
            Capture(HeaderCapture(), 6);
        } else if (id < kFirstStreamId) {
            // Codes below the stream ids, other than pack and system header, carry no packet
            // length; only the code itself is stepped over.
            Skip(4);
        } else {
            std::unique_ptr<Base>& parser = streamParsers_[id - kFirstStreamId];
            if (!parser) parser = CreateStreamParser(id);
            if (parser) {
                // It takes the packet from its start code on and yields at the packet's end.
                packetStart_ = GetPosition();
                // The state stays kInPack meanwhile, so when the sub-parser yields, the next step
                // gets to the check of the packet's end below.
                PassAll(parser.get());
            } else {
                packetStart_ = GetPosition();
                ClearHeader();
                psState_ = kSkipPacket;
                Capture(HeaderCapture(), 6);
            }
        }
        return first;
    }
    if (IsStartCodePending()) {
        Skip(4);
    } else {
        // A pack at 0 of 2048 bytes whose packet ends at 2060 is noted as damaged. Ending exactly
        // at 2048 is in order, as the packet then fills its pack.
        if (psState_ == kInPack) {
            // A packet just passed on: with packs of one size it ends inside its own pack.
            if (packetStart_ != kNoPosition && packSizeSteady_ && packSize_ > 0 &&
                GetPosition() > packStart_ + packSize_)
                NoteDamage("the packet at byte %llu runs past the end of its pack: its length is damaged",
                           packetStart_);
            scanFrom_ = GetPosition();
        }
        // Cleared so that each packet is measured against its pack only once.
        packetStart_ = kNoPosition;
        FindStartCode();
    }
    return first;
}

// ---------------------------------------------------------------------------------------------------
// PESParser

std::unique_ptr<Base> PESParser::Clone() {
    return std::make_unique<PESParser>(*this);
}

bool PESParser::AcceptsStream(uint8_t streamId) {
    return streamId == streamId_;
}

void PESParser::OnPTS(uint64_t /*pts*/) {}

void PESParser::OnDTS(uint64_t /*dts*/) {}

// Gives up the current packet. The state goes back to kWaiting before the yield, so the next call
// looks for a fresh start code and does not read old header bytes.
void PESParser::FailPacket() {
    Error(kBadStreamData);
    pesState_ = kWaiting;
    ClearHeader();
    Yield();
}

void PESParser::SkipToPacketEnd() {
    // When header and packet end at the same byte this skips 0 bytes. A position already behind
    // the end means that the header took more than the packet's length allows, and the packet
    // fails.
    const uint64_t end = PacketEnd();
    if (end >= GetPosition()) {
        Skip(int64_t(end - GetPosition()));
    } else {
        FailPacket();
    }
}

const uint8_t* PESParser::Payload(const uint8_t* first, const uint8_t* /*last*/) {
    // The base class throws the payload away; a derived parser overrides this to use the data and
    // falls back to it for what it does not want.
    SkipToPacketEnd();
    return first;
}

void PESParser::ParseMPEG1Header(const uint8_t* first, const uint8_t* last) {
    if (last - first < 6) {
        Error(kBadStreamData);
        return;
    }
    try {
        // Reads the captured header again from behind the length field, since Step looked at
        // stuffing and buffer size only to find the header's end. For FF FF 60 20 0F the loop
        // drops both FF bytes, 60 20 goes as the 16-bit buffer field, and 0F then means no time
        // stamps.
        BitExtractor bits(first + 6, last);
        while (bits.PeekBits(8) == 0xFF) bits.GetBits(8);
        if (bits.PeekBits(2) == 1) bits.GetBits(16);
        switch (bits.PeekBits(4)) {
        case 0:
            break;
        case 2:
            OnPTS(ReadTimeStamp(bits));
            break;
        case 3: {
            const uint64_t pts = ReadTimeStamp(bits);
            // The PTS is reported before the DTS is read, so it still arrives when the header is
            // too short for the second stamp.
            OnPTS(pts);
            OnDTS(ReadTimeStamp(bits));
            break;
        }
        default:
            Error(kBadStreamData);
            break;
        }
    } catch (const BitExtractor::no_more_bits_error&) {
        Error(kBadStreamData);
    }
}

void PESParser::ParseMPEG2Header(const uint8_t* first, const uint8_t* last) {
    // Start code, length and the first flags byte, then the PTS/DTS flags (the top two bits of the second
    // flags byte) and the header data length: 9 bytes, after which each stamp the flags name takes 5.
    // Every field is byte-aligned, so the bytes are read directly; a stamp the header is too short for is
    // reported after the stamps before it, as a bit reader running out would.
    const ptrdiff_t size = first != nullptr && first < last ? last - first : 0;
    if (size < 9) {
        Error(kBadStreamData);
        return;
    }
    // A flags byte of 0x80 gives 2, a PTS alone at byte 9. 0xC0 gives 3, with the PTS at byte 9
    // and the DTS at byte 14.
    const uint8_t flags = uint8_t(first[7] >> 6);
    const uint8_t* stamp = first + 9;
    if (flags & 2) {
        if (last - stamp < 5) {
            Error(kBadStreamData);
            return;
        }
        OnPTS(TimeStampAt(stamp));
        stamp += 5;
    }
    if (flags & 1) {
        if (last - stamp < 5) {
            Error(kBadStreamData);
            return;
        }
        OnDTS(TimeStampAt(stamp));
    }
}

const uint8_t* PESParser::Step(const uint8_t* first, const uint8_t* last) {
    const std::vector<uint8_t>& h = GetHeader();
    // Captures that would make the header longer than its packet are refused.
    auto captureMore = [&](uint32_t n) {
        // The 6 bytes are start code and length field, which the packet length does not count.
        // With a length of 10 the header may reach 16 bytes, and kHeaderLimit bounds it however
        // long the packet claims to be.
        if (h.size() + n > 6u + packetLength_ || h.size() + n > kHeaderLimit) {
            FailPacket();
            return;
        }
        Capture(HeaderCapture(), n);
    };
    switch (pesState_) {
    case kWaiting:
        if (!IsStartCodePending()) {
            FindStartCode();
        } else if (AcceptsStream(GetStartCodeId())) {
            packetStart_ = GetPosition();
            pesState_ = kMPEG1Header;
            ClearHeader();
            // The seventh byte is the first one behind the length; it tells an MPEG-2 header from
            // the forms an MPEG-1 header can take.
            Capture(HeaderCapture(), 7);
        } else {
            Skip(4);
        }
        return first;
    case kMPEG1Header: {
        if (h.size() < 7) {
            FailPacket();
            return first;
        }
        packetLength_ = PsBigEndian16(h.data() + 4);
        // The last byte captured decides, not a fixed one. Stuffing (0xFF) fetches one more byte
        // and a buffer size field two, its second half and the byte behind it; the state stays the
        // same, so the new last byte is judged here next.
        const uint8_t c = h.back();
        if (c >= 0x80 && c <= 0xBF) {
            // The state is set before captureMore because a refused capture resets it to kWaiting
            // through FailPacket; in the other order that reset would be overwritten.
            pesState_ = kMPEG2Flags;
            captureMore(2);
        } else if (c == 0xFF) {
            captureMore(1);
        } else if (c >= 0x40 && c <= 0x7F) {
            captureMore(2);
        } else if (c >= 0x20 && c <= 0x2F) {
            pesState_ = kMPEG1TimeStamps;
            // A time stamp takes 5 bytes and its first one is already here, so 4 are missing; for
            // PTS and DTS together it is 9 of 10.
            captureMore(4);
        } else if (c >= 0x30 && c <= 0x3F) {
            pesState_ = kMPEG1TimeStamps;
            captureMore(9);
        } else if (c == 0x0F) {
            // The other branches have this limit checked by captureMore. This one captures nothing
            // more, so a packet length of 0, with 7 bytes already taken, has to be caught here.
            if (h.size() > 6u + packetLength_) {
                FailPacket();
                return first;
            }
            pesState_ = kPayload;
            headerLength_ = uint32_t(h.size());
            ParseMPEG1Header(h.data(), h.data() + h.size());
            return Payload(first, last);
        } else {
            FailPacket();
        }
        return first;
    }
    case kMPEG2Flags:
        if (h.size() < 9) {
            FailPacket();
            return first;
        }
        pesState_ = kMPEG2Fields;
        // Byte 8 is the length of all that follows in the header, stamps and stuffing alike: a
        // value of 10 gives a header of 19 bytes.
        captureMore(h[8]);
        return first;
    case kMPEG1TimeStamps:
    case kMPEG2Fields:
        if (pesState_ == kMPEG1TimeStamps) {
            pesState_ = kPayload;
            headerLength_ = uint32_t(h.size());
            ParseMPEG1Header(h.data(), h.data() + h.size());
        } else {
            pesState_ = kPayload;
            headerLength_ = uint32_t(h.size());
            ParseMPEG2Header(h.data(), h.data() + h.size());
        }
        return Payload(first, last);
    default:
        // Reached after each payload operation. As long as the packet has bytes left, Payload is
        // asked again, so an override may work in several steps; at the end the parser yields to
        // its caller.
        if (PacketEnd() > GetPosition()) return Payload(first, last);
        pesState_ = kWaiting;
        Yield();
        return first;
    }
}

// ---------------------------------------------------------------------------------------------------
// PS1PacketParser

PS1PacketParser::PS1PacketParser(const PS1PacketParser& other)
    : PESParser(other), substreamId_(other.substreamId_), skipToAccessUnit_(other.skipToAccessUnit_),
      infoReported_(other.infoReported_), phase_(other.phase_), phasePacket_(other.phasePacket_) {}

PS1PacketParser::~PS1PacketParser() = default;

// As in ProgramStreamParser, the substream parsers move to the copy and the original keeps empty
// slots.
std::unique_ptr<Base> PS1PacketParser::Clone() {
    auto copy = std::make_unique<PS1PacketParser>(*this);
    copy->TakeSubstreamParsers(*this);
    return copy;
}

void PS1PacketParser::TakeSubstreamParsers(PS1PacketParser& other) noexcept {
    for (size_t i = 0; i < substreamParsers_.size(); ++i)
        substreamParsers_[i] = std::move(other.substreamParsers_[i]);
}

void PS1PacketParser::Finish() {
    StateMachineBase::Finish();
    for (auto& parser : substreamParsers_)
        if (parser) parser->EndOnce();
}

// The sizes include the id byte itself: 7 for LPCM, 4 for AC-3 and 1 for subpictures, whose header
// is the id alone. 0 marks an id without such a header, and Payload skips those packets.
uint32_t PS1PacketParser::SubstreamHeaderSize(uint8_t substreamId) {
    if (substreamId >= 0xA0 && substreamId <= 0xA7) return 7;
    if (substreamId >= 0x80 && substreamId <= 0x87) return 4;
    if (substreamId >= 0x20 && substreamId <= 0x3F) return 1;
    return 0;
}

// Only looks and creates nothing, unlike GetSubstreamParser. Payload relies on the difference to
// recognise a substream's first packet.
bool PS1PacketParser::IsSubstreamKnown(uint8_t substreamId) {
    if (substreamId < kFirstSubstreamId || substreamId > kLastSubstreamId) return false;
    return substreamParsers_[substreamId - kFirstSubstreamId] != nullptr;
}

Base* PS1PacketParser::GetSubstreamParser(uint8_t substreamId) {
    if (substreamId < kFirstSubstreamId || substreamId > kLastSubstreamId) return nullptr;
    std::unique_ptr<Base>& parser = substreamParsers_[substreamId - kFirstSubstreamId];
    if (!parser) parser = CreateSubstreamParser(substreamId);
    return parser.get();
}

std::unique_ptr<Base> PS1PacketParser::CreateSubstreamParser(uint8_t /*substreamId*/) {
    return nullptr;
}

void PS1PacketParser::OnLPCMHeader(const LPCMSubstreamHeader& /*header*/) {}

void PS1PacketParser::OnAC3Header(const AC3SubstreamHeader& /*header*/) {}

void PS1PacketParser::SetInfoReported(bool reported) {
    infoReported_ = reported;
}

void PS1PacketParser::ParseSubstreamHeader(const uint8_t* first, const uint8_t* last) {
    if (!(first < last)) return;
    const size_t size = size_t(last - first);
    const uint8_t id = first[0];
    if (id >= 0x80 && id <= 0x87) {
        if (size != 4) {
            Error(kBadStreamData);
            return;
        }
        AC3SubstreamHeader header;
        header.substreamId = id;
        header.frameCount = first[1];
        header.firstAccessUnit = PsBigEndian16(first + 2);
        // The pointer counts from its own last byte, so 1 is the first byte behind the header: 1
        // skips nothing and 5 skips 4 bytes. 0 names no access unit and skips nothing either.
        skipToAccessUnit_ = header.firstAccessUnit == 0 ? 0 : int32_t(header.firstAccessUnit) - 1;
        OnAC3Header(header);
    } else if (id >= 0xA0 && id <= 0xA7) {
        if (size != 7) {
            Error(kBadStreamData);
            return;
        }
        LPCMSubstreamHeader header;
        header.substreamId = id;
        header.frameCount = first[1];
        header.firstAccessUnit = PsBigEndian16(first + 2);
        header.emphasis = uint8_t(first[4] >> 7);
        header.mute = uint8_t(first[4] >> 6 & 1);
        header.frameNumber = uint8_t(first[4] & 0x1F);
        header.quantization = uint8_t(first[5] >> 6);
        header.samplingFrequency = uint8_t(first[5] >> 4 & 3);
        header.channels = uint8_t(first[5] & 7);
        header.dynamicRange = first[6];
        // Three more header bytes follow the pointer here, so the data begins at 4: a pointer of 4
        // skips nothing and 10 skips 6 bytes.
        skipToAccessUnit_ = header.firstAccessUnit < 4 ? 0 : int32_t(header.firstAccessUnit) - 4;
        OnLPCMHeader(header);
    }
}

const uint8_t* PS1PacketParser::Payload(const uint8_t* first, const uint8_t* last) {
    // Runs several times for one packet, once after every capture or skip. phase_ remembers how
    // far it got, and phasePacket_ which packet that belongs to.
    const uint64_t end = PacketEnd();
    // A new packet starts its payload handling with the substream byte.
    if (phasePacket_ != GetPacketStart() || GetPosition() == GetPacketStart() + GetHeaderLength()) {
        phasePacket_ = GetPacketStart();
        phase_ = Phase::kSubstreamByte;
    }
    switch (phase_) {
    case Phase::kSubstreamByte:
        // The skip to the first access unit belongs to one packet's header only.
        skipToAccessUnit_ = 0;
        // An empty payload has no substream byte to capture; the base class ends or fails the
        // packet.
        if (end <= GetPosition()) return PESParser::Payload(first, last);
        ClearHeader();
        phase_ = Phase::kIdCaptured;
        Capture(HeaderCapture(), 1);
        return first;
    case Phase::kIdCaptured: {
        const std::vector<uint8_t>& h = GetHeader();
        if (h.size() != 1) {
            FailPacket();
            return first;
        }
        substreamId_ = h[0];
        const uint32_t size = SubstreamHeaderSize(substreamId_);
        if (size == 0) {
            ClearHeader();
            phase_ = Phase::kData;
            return PESParser::Payload(first, last);
        }
        // The id byte is already consumed. An LPCM header needs 6 more bytes, so with only 4 left
        // in the packet the packet fails before the capture could reach into the next one.
        if (GetPosition() + (size - 1) > end) {
            FailPacket();
            return first;
        }
        phase_ = Phase::kHeaderCaptured;
        if (size > 1) {
            Capture(HeaderCapture(), size - 1);
            return first;
        }
        [[fallthrough]];
    }
    case Phase::kHeaderCaptured: {
        const std::vector<uint8_t>& h = GetHeader();
        // For a subpicture the header still holds the id alone, which ParseSubstreamHeader passes
        // over without a report. Parsing must come before ClearHeader, as h refers to the same
        // buffer.
        if (!h.empty()) ParseSubstreamHeader(h.data(), h.data() + h.size());
        ClearHeader();
        phase_ = Phase::kData;
        [[fallthrough]];
    }
    case Phase::kData:
        break;
    }
    if (substreamId_ >= kFirstSubstreamId && substreamId_ <= kLastSubstreamId &&
        SubstreamHeaderSize(substreamId_) > 0) {
        if (end < GetPosition()) {
            FailPacket();
            return first;
        }
        // Only a substream without a parser starts at its first access unit, so a new parser does
        // not begin in the middle of a frame. A running parser gets the packet from its first byte
        // on, since that completes its last frame.
        if (!IsSubstreamKnown(substreamId_) && skipToAccessUnit_ > 0) {
            // Never past the packet: the pointer may claim more than the packet holds.
            const uint64_t skip = std::min<uint64_t>(uint64_t(skipToAccessUnit_), end - GetPosition());
            // Cleared before the skip, so that the next call goes on to create the parser instead
            // of skipping again.
            skipToAccessUnit_ = 0;
            Skip(int64_t(skip));
            return first;
        }
        // The parser gets the packet's remaining bytes only, without the substream header. When
        // none could be created, the base class skips them.
        if (Base* parser = GetSubstreamParser(substreamId_)) {
            Capture(parser, int64_t(end - GetPosition()));
            return first;
        }
    }
    return PESParser::Payload(first, last);
}

// ---------------------------------------------------------------------------------------------------
// PS2PacketParser

std::unique_ptr<Base> PS2PacketParser::Clone() {
    return std::make_unique<PS2PacketParser>(*this);
}

void PS2PacketParser::OnPCI(const PCIRecord& /*pci*/) {}

void PS2PacketParser::OnDSI(const DSIRecord& /*dsi*/) {}

void PS2PacketParser::ParsePCI(const uint8_t* first, const uint8_t* last) {
    // The data starts behind the substream byte. The last field read lies at bytes 20 to 23, which
    // makes 24 the least size.
    if (last - first < 24) {
        Error(kBadStreamData);
        return;
    }
    PCIRecord pci;
    pci.navPackLBN = PsBigEndian32(first);
    pci.vobuStartPTM = PsBigEndian32(first + 12);
    pci.vobuEndPTM = PsBigEndian32(first + 16);
    pci.vobuSeqEndPTM = PsBigEndian32(first + 20);
    OnPCI(pci);
}

void PS2PacketParser::ParseDSI(const uint8_t* first, const uint8_t* last) {
    // The last field read lies at bytes 28 to 31, hence the 32.
    if (last - first < 32) {
        Error(kBadStreamData);
        return;
    }
    DSIRecord dsi;
    dsi.navPackLBN = PsBigEndian32(first + 4);
    dsi.vobuEndAddress = PsBigEndian32(first + 8);
    dsi.vobuFirstRefEndAddress = PsBigEndian32(first + 12);
    dsi.vobuSecondRefEndAddress = PsBigEndian32(first + 16);
    dsi.vobuThirdRefEndAddress = PsBigEndian32(first + 20);
    dsi.vobId = PsBigEndian16(first + 24);
    dsi.cellId = first[27];
    dsi.cellElapsedTime = PsBigEndian32(first + 28);
    OnDSI(dsi);
}

const uint8_t* PS2PacketParser::Payload(const uint8_t* first, const uint8_t* /*last*/) {
    const uint64_t end = packetStart_ + 6 + packetLength_;
    // Start code and length are dropped first, so that the capture below puts the substream byte
    // at h[0] and its size can be compared with the packet length.
    ClearHeader();
    if (end < GetPosition()) {
        Error(kBadStreamData);
        ps2State_ = kWaiting;
        Yield();
        return first;
    }
    // Navigation packets are captured whole (their substream byte is checked once it is there); any
    // other packet is skipped with the header left empty, so that nothing is decoded at its end.
    ps2State_ = packetLength_ == kDSILength ? kDSI : kPCI;
    if (packetLength_ == kPCILength || packetLength_ == kDSILength) {
        Capture(HeaderCapture(), int64_t(end - GetPosition()));
    } else {
        Skip(int64_t(end - GetPosition()));
    }
    return first;
}

const uint8_t* PS2PacketParser::Step(const uint8_t* first, const uint8_t* last) {
    const std::vector<uint8_t>& h = GetHeader();
    switch (ps2State_) {
    case kWaiting:
        if (!IsStartCodePending()) {
            FindStartCode();
        } else if (GetStartCodeId() == 0xBF) {
            packetStart_ = GetPosition();
            ps2State_ = kLength;
            ClearHeader();
            Capture(HeaderCapture(), 6);
        } else {
            Skip(4);
        }
        return first;
    case kLength:
        if (h.size() != 6) {
            ps2State_ = kWaiting;
            Yield();
            return first;
        }
        packetLength_ = PsBigEndian16(h.data() + 4);
        // A packet of length 0 ends where its header ends. There is nothing to capture, so control
        // goes straight back to the caller.
        if (packetStart_ + 6 + packetLength_ <= GetPosition()) {
            ps2State_ = kWaiting;
            Yield();
            return first;
        }
        return Payload(first, last);
    default:
        if (!h.empty()) {
            substreamId_ = h[0];
            const size_t expected = ps2State_ == kPCI ? kPCILength : kDSILength;
            const uint8_t wanted = ps2State_ == kPCI ? 0 : 1;
            // A capture cut short or an unexpected substream byte is passed over without an error.
            // For a skipped packet h is empty and this test is not reached, although the state
            // says kPCI.
            if (h.size() == expected && substreamId_ == wanted) {
                if (ps2State_ == kPCI) {
                    ParsePCI(h.data() + 1, h.data() + h.size());
                } else {
                    ParseDSI(h.data() + 1, h.data() + h.size());
                }
            }
        }
        ClearHeader();
        // State and header are reset before yielding, so the next call begins with a new packet.
        ps2State_ = kWaiting;
        Yield();
        return first;
    }
}

} // namespace MPEGSystemStreamParser
