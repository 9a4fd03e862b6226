// libFuzzer target of the MPEG push-parser framework: any bytes, pushed in block sizes the input chooses,
// through a program-stream walker and a chain of parsers handing packets to a sub-parser that yields at
// each packet's end. Findings: a crash, a hang, a header buffer beyond 2048 bytes, bytes not accounted
// exactly once, units that depend on how the input was split, or a bit extractor that reads past its range
// or throws anything but no_more_bits_error.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "dvd/streams/mpeg/BitExtractor.h"
#include "dvd/streams/mpeg/PushParser.h"
#include "dvd/streams/mpeg/tests/PackWalker.h"

namespace {

using MPEGSystemStreamParser::Base;
using MPEGSystemStreamParser::StateMachineBase;

// Takes a packet from its start code: start code and length into the header, then a capture of up to
// twice the packet length into the header (stressing its limit), then a yield at the packet's end.
class PacketTaker : public StateMachineBase {
public:
    uint64_t packets = 0;
    size_t largestHeader = 0;
    std::unique_ptr<Base> Clone() override { return std::make_unique<PacketTaker>(*this); }

protected:
    const uint8_t* Step(const uint8_t* first, const uint8_t* /*last*/) override {
        largestHeader = std::max(largestHeader, GetHeader().size());
        if (IsStartCodePending()) {
            ClearHeader();
            Capture(HeaderCapture(), 6);
            state_ = State::kHeader;
        } else if (state_ == State::kHeader) {
            const uint32_t length =
                GetHeader().size() == 6 ? uint32_t(GetHeader()[4]) << 8 | GetHeader()[5] : 0;
            Capture(HeaderCapture(), 2 * int64_t(length));
            state_ = State::kBody;
            ++packets;
        } else if (state_ == State::kBody) {
            Yield();
            state_ = State::kSeek;
        } else {
            FindStartCode();
        }
        return first;
    }

private:
    enum class State { kSeek, kHeader, kBody };
    State state_ = State::kSeek;
};

// Hands every packet of stream id 0xE0 to a PacketTaker, skips other start codes, and counts where it
// gets control back.
class PacketChain : public StateMachineBase {
public:
    PacketTaker taker;
    uint64_t resumed = 0;
    std::unique_ptr<Base> Clone() override { return std::make_unique<PacketChain>(*this); }

protected:
    const uint8_t* Step(const uint8_t* first, const uint8_t* /*last*/) override {
        if (!IsStartCodePending()) {
            ++resumed;
            FindStartCode();
        } else if (GetStartCodeId() == 0xE0) {
            PassAll(&taker);
        } else {
            Skip(4);
        }
        return first;
    }
};

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

uint64_t Accounted(const StateMachineBase& parser) {
    return parser.GetPosition() + (parser.IsStartCodePending() ? 4 : 0);
}

// Reads fields of widths taken from the data until the extractor runs dry; a read throws exactly when it
// asks for more bits than are left.
void ReadBits(const uint8_t* data, size_t size) {
    BitExtractor bits(data, data + size);
    for (size_t i = 0; i < size + 2; ++i) {
        const uint32_t width = i < size ? data[i] % 40 : 1;
        const uint64_t before = bits.Available();
        const uint32_t wanted = width > 32 ? 32 : width;
        try {
            (void)bits.GetBits(width);
            Check(wanted <= before && bits.Available() == before - wanted);
        } catch (const BitExtractor::no_more_bits_error&) {
            Check(wanted > before && bits.Available() == before);
            return;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first 4 bytes choose the block sizes; the rest is the stream.
    uint32_t seed = 0;
    for (size_t i = 0; i < 4 && i < size; ++i) seed = seed << 8 | data[i];
    const uint8_t* stream = data + (size < 4 ? size : 4);
    const size_t length = size - size_t(stream - data);
    const std::vector<size_t> blocks = pushtest::RandomBlocks(length, seed, 4096);

    pushtest::PackWalker whole;
    pushtest::Feed(whole, stream, {length});
    pushtest::PackWalker pieces;
    pushtest::Feed(pieces, stream, blocks);
    Check(pieces.units == whole.units);
    Check(Accounted(whole) == length && Accounted(pieces) == length);
    Check(pieces.bytesOffered == length);
    Check(whole.largestHeader <= 14 && pieces.largestHeader <= 14);

    PacketChain chain;
    pushtest::Feed(chain, stream, blocks);
    Check(Accounted(chain) == length);
    Check(chain.taker.largestHeader <= StateMachineBase::kHeaderLimit);
    Check(chain.taker.GetHeader().size() <= StateMachineBase::kHeaderLimit);

    ReadBits(stream, length);
    return 0;
}
