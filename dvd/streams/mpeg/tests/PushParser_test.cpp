// Tests of the push-parser state machine: start codes across block boundaries, accounting, header
// capture, yields, chained parsers, cloning and the capture sinks.
#include "dvd/streams/mpeg/PushParser.h"
#include "dvd/streams/mpeg/tests/PackWalker.h"

#include "dvd/platform/base/streams/tests/MemoryStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using MPEGSystemStreamParser::Base;
using MPEGSystemStreamParser::CaptureParser;
using MPEGSystemStreamParser::RTStreamCaptureParser;
using MPEGSystemStreamParser::StateMachineBase;
using MPEGSystemStreamParser::StringCaptureParser;
using PushBytes = std::vector<uint8_t>;

// A parser whose Step is a test's function; the setters are open to the test.
class ScriptedParser : public StateMachineBase {
public:
    using StepFunction = std::function<const uint8_t*(ScriptedParser&, const uint8_t*, const uint8_t*)>;
    StepFunction onStep;

    using StateMachineBase::Capture;
    using StateMachineBase::ClearHeader;
    using StateMachineBase::FindStartCode;
    using StateMachineBase::FindStartCodeInto;
    using StateMachineBase::HeaderCapture;
    using StateMachineBase::PassAll;
    using StateMachineBase::ScanForByte;
    using StateMachineBase::Skip;
    using StateMachineBase::SkipAll;
    using StateMachineBase::Yield;

    std::unique_ptr<Base> Clone() override { return std::make_unique<ScriptedParser>(*this); }

protected:
    const uint8_t* Step(const uint8_t* first, const uint8_t* last) override {
        if (onStep) return onStep(*this, first, last);
        FindStartCode();
        return first;
    }
};

// Feeds data in blocks of the given sizes (the rest, if any, as one last block) and ends the parser;
// answers what each call returned, as offsets into data.
std::vector<size_t> FeedInBlocks(Base& parser, const PushBytes& data, const std::vector<size_t>& sizes) {
    std::vector<size_t> stops;
    size_t at = 0;
    auto feed = [&](size_t n) {
        parser.bytesOffered += n;
        stops.push_back(size_t(parser.Consume(data.data() + at, data.data() + at + n) - data.data()));
        at += n;
    };
    for (size_t n : sizes) feed(std::min(n, data.size() - at));
    if (at < data.size()) feed(data.size() - at);
    parser.EndOnce();
    return stops;
}

// What a start-code finder saw: identifier, position and the bytes accounted before it.
struct FoundStartCode {
    uint8_t id;
    uint64_t position;
    PushBytes before;
    bool operator==(const FoundStartCode& other) const {
        return id == other.id && position == other.position && before == other.before;
    }
};

// A parser that finds every start code, sending the bytes between start codes to `between`, and skips
// each start code's 4 bytes.
struct StartCodeFinder {
    ScriptedParser parser;
    PushBytes between;
    CaptureParser sink{&between, 1 << 20};
    std::vector<FoundStartCode> found;

    StartCodeFinder() {
        parser.onStep = [this](ScriptedParser& self, const uint8_t* first, const uint8_t*) {
            if (self.IsStartCodePending()) {
                found.push_back({self.GetStartCodeId(), self.GetPosition(), between});
                self.Skip(4);
            } else {
                self.FindStartCodeInto(&sink);
            }
            return first;
        };
    }
};

struct BlockSplitCase {
    const char* name;
    std::vector<size_t> blocks;
};

TEST(PushParser, StartCodeSplitOverBlocksIsFoundAndBytesAccountedOnce) {
    // 11 22 | 00 00 01 BA | 33 44
    const PushBytes data = {0x11, 0x22, 0x00, 0x00, 0x01, 0xBA, 0x33, 0x44};
    const BlockSplitCase cases[] = {
        {"whole", {8}},
        {"00 | 00 01 BA", {3, 5}},
        {"00 00 | 01 | BA", {4, 1, 1}},
        {"00 00 01 | BA", {5, 3}},
        {"byte by byte", {1, 1, 1, 1, 1, 1, 1, 1}},
        {"empty blocks between", {2, 0, 1, 0, 0, 2, 0, 3}},
    };
    for (const BlockSplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        StartCodeFinder f;
        FeedInBlocks(f.parser, data, c.blocks);
        ASSERT_EQ(f.found.size(), 1u);
        EXPECT_EQ(f.found[0], (FoundStartCode{0xBA, 2, {0x11, 0x22}}));
        EXPECT_EQ(f.between, (PushBytes{0x11, 0x22, 0x33, 0x44}));
        EXPECT_EQ(f.parser.GetPosition(), 8u);
        EXPECT_EQ(f.sink.bytesOffered, 4u);
    }
}

TEST(PushParser, ZeroRunBeforeOneIsOneStartCodeAtTheLastTwoZeros) {
    for (size_t zeros : {2u, 3u, 4u, 7u}) {
        SCOPED_TRACE(zeros);
        PushBytes data = {0x11};
        data.insert(data.end(), zeros, 0x00);
        data.insert(data.end(), {0x01, 0xB3, 0x55});
        for (size_t block : {size_t(1), size_t(2), data.size()}) {
            StartCodeFinder f;
            FeedInBlocks(f.parser, data, std::vector<size_t>(data.size() / block + 1, block));
            PushBytes before = {0x11};
            before.insert(before.end(), zeros - 2, 0x00);
            ASSERT_EQ(f.found.size(), 1u);
            EXPECT_EQ(f.found[0], (FoundStartCode{0xB3, zeros - 1, before}));
            EXPECT_EQ(f.parser.GetPosition(), data.size());
        }
    }
}

// Every start code of bytes dense in 00 and 01 (prefixes at every distance from each other and from
// the block ends, zero runs, 00 01 and 00 00 00 01 patterns) is found where a plain byte-by-byte
// search finds it, whatever the block sizes, and every other byte is accounted between them.
TEST(PushParser, StartCodesInDenseBytesAreFoundWhereAPlainSearchFindsThem) {
    std::mt19937 random(17);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        PushBytes data(size_t(1000 + random() % 3000));
        for (uint8_t& b : data) {
            const uint32_t r = random() % 16;
            b = r < 6 ? 0x00 : r < 9 ? 0x01 : uint8_t(random());
        }
        // A start code whose identifier is the input's last byte reaches no step; that end is not
        // what this test is about.
        data.insert(data.end(), 4, 0xFF);
        std::vector<std::pair<uint8_t, uint64_t>> expected;
        PushBytes expectedBetween;
        size_t at = 0;
        while (at < data.size()) {
            size_t i = at;
            while (i + 3 < data.size() && !(data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1)) ++i;
            if (i + 3 >= data.size()) {
                expectedBetween.insert(expectedBetween.end(), data.begin() + long(at), data.end());
                break;
            }
            expected.emplace_back(data[i + 3], i);
            expectedBetween.insert(expectedBetween.end(), data.begin() + long(at), data.begin() + long(i));
            at = i + 4;
        }
        const size_t largest = round % 2 == 0 ? 40 : 700;
        std::vector<size_t> blocks;
        for (size_t sum = 0; sum < data.size();) {
            blocks.push_back(size_t(random() % largest));
            sum += blocks.back();
        }
        StartCodeFinder f;
        FeedInBlocks(f.parser, data, blocks);
        std::vector<std::pair<uint8_t, uint64_t>> found;
        for (const FoundStartCode& code : f.found) found.emplace_back(code.id, code.position);
        EXPECT_EQ(found, expected);
        EXPECT_EQ(f.between, expectedBetween);
    }
}

TEST(PushParser, EmptyBlockChangesNothing) {
    StartCodeFinder f;
    const PushBytes data = {0x00, 0x00, 0x01, 0xE0, 0x00};
    f.parser.Consume(data.data(), data.data() + 2); // scanner holds 00 00
    const uint64_t position = f.parser.GetPosition();
    const int32_t pending = f.parser.GetPending();
    EXPECT_EQ(f.parser.Consume(data.data() + 2, data.data() + 2), data.data() + 2);
    EXPECT_EQ(f.parser.GetPosition(), position);
    EXPECT_EQ(f.parser.GetPending(), pending);
    EXPECT_TRUE(f.found.empty());
    f.parser.Consume(data.data() + 2, data.data() + 5);
    ASSERT_EQ(f.found.size(), 1u);
    EXPECT_EQ(f.found[0].position, 0u);
}

TEST(PushParser, CaptureOfFourAfterStartCodeTakesNoInput) {
    const PushBytes data = {0x77, 0x00, 0x00, 0x01, 0xBA, 0x44, 0x55};
    ScriptedParser parser;
    std::vector<size_t> stepAt;
    PushBytes header;
    parser.onStep = [&](ScriptedParser& self, const uint8_t* first, const uint8_t*) {
        stepAt.push_back(size_t(first - data.data()));
        if (self.IsStartCodePending()) {
            self.ClearHeader();
            self.Capture(self.HeaderCapture(), 4);
        } else if (stepAt.size() == 3) {
            header = self.GetHeader();
            self.SkipAll();
        } else {
            self.FindStartCode();
        }
        return first;
    };
    FeedInBlocks(parser, data, {7});
    // Start, found after the identifier, the capture done at once at the same position.
    EXPECT_EQ(stepAt, (std::vector<size_t>{0, 5, 5}));
    EXPECT_EQ(header, (PushBytes{0x00, 0x00, 0x01, 0xBA}));
    EXPECT_EQ(parser.GetPosition(), 7u);
}

TEST(PushParser, CountsAfterStartCodeRunFromItsFirstByte) {
    const PushBytes data = {0x00, 0x00, 0x01, 0xE0, 0x00, 0x03, 0xA1, 0xA2, 0xA3, 0x00, 0x00, 0x01, 0xB9};
    struct Case {
        const char* name;
        bool capture;
        int64_t count;
        size_t resumeAt;
    };
    const Case cases[] = {{"capture 7", true, 7, 7}, {"skip 6", false, 6, 6}, {"skip 9", false, 9, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (size_t block : {size_t(1), size_t(3), data.size()}) {
            ScriptedParser parser;
            std::vector<size_t> stepAt;
            PushBytes header;
            parser.onStep = [&](ScriptedParser& self, const uint8_t* first, const uint8_t* last) {
                // Blocks are fed at their place in data, so offsets come from the block's end.
                stepAt.push_back(size_t(self.GetPosition()));
                (void)last;
                if (stepAt.size() == 2) {
                    self.ClearHeader();
                    if (c.capture) {
                        self.Capture(self.HeaderCapture(), c.count);
                    } else {
                        self.Skip(c.count);
                    }
                } else if (stepAt.size() == 3) {
                    header = self.GetHeader();
                    self.SkipAll();
                } else {
                    self.FindStartCode();
                }
                return first;
            };
            FeedInBlocks(parser, data, std::vector<size_t>(data.size() / block + 1, block));
            ASSERT_EQ(stepAt.size(), 3u);
            EXPECT_EQ(stepAt[1], 0u); // start code pending: position of its first byte
            EXPECT_EQ(stepAt[2], c.resumeAt);
            if (c.capture) {
                EXPECT_EQ(header, (PushBytes{0x00, 0x00, 0x01, 0xE0, 0x00, 0x03, 0xA1}));
            }
            EXPECT_EQ(parser.GetPosition(), data.size());
        }
    }
}

// A packet parser that yields at the end of each packet: start code and length captured, payload skipped.
void MakePacketYielder(ScriptedParser& parser, std::vector<uint64_t>& yields) {
    parser.onStep = [&yields](ScriptedParser& self, const uint8_t* first, const uint8_t*) {
        if (self.IsStartCodePending()) {
            self.ClearHeader();
            self.Capture(self.HeaderCapture(), 6);
        } else if (self.GetHeader().size() == 6) {
            const std::vector<uint8_t>& h = self.GetHeader();
            self.ClearHeader();
            self.Skip(h[4] << 8 | h[5]);
        } else if (self.GetPending() == 0 && self.GetPosition() > 0 &&
                   (yields.empty() || yields.back() != self.GetPosition())) {
            yields.push_back(self.GetPosition());
            self.Yield();
        } else {
            self.FindStartCode();
        }
        return first;
    };
}

TEST(PushParser, YieldReturnsThePositionAndAtABlockEndTakesNothingFromTheNext) {
    // Packets of 6 + 3 and 6 + 1 bytes.
    const PushBytes data = {0x00, 0x00, 0x01, 0xE0, 0x00, 0x03, 0xA1, 0xA2,
                            0xA3, 0x00, 0x00, 0x01, 0xE0, 0x00, 0x01, 0xC1};
    {
        ScriptedParser parser;
        std::vector<uint64_t> yields;
        MakePacketYielder(parser, yields);
        parser.bytesOffered += data.size();
        // Within a block: the call returns at the packet's end.
        EXPECT_EQ(parser.Consume(data.data(), data.data() + data.size()), data.data() + 9);
        EXPECT_EQ(yields, (std::vector<uint64_t>{9}));
        EXPECT_EQ(parser.GetPosition(), 9u);
    }
    {
        ScriptedParser parser;
        std::vector<uint64_t> yields;
        MakePacketYielder(parser, yields);
        // The block ends where the packet ends: all taken; the next call takes nothing, the one after goes
        // on.
        EXPECT_EQ(parser.Consume(data.data(), data.data() + 9), data.data() + 9);
        EXPECT_EQ(yields, (std::vector<uint64_t>{9}));
        EXPECT_EQ(parser.Consume(data.data() + 9, data.data() + data.size()), data.data() + 9);
        EXPECT_EQ(parser.GetPosition(), 9u);
        EXPECT_EQ(parser.Consume(data.data() + 9, data.data() + data.size()), data.data() + data.size());
        EXPECT_EQ(parser.GetPosition(), 16u);
        EXPECT_EQ(yields, (std::vector<uint64_t>{9, 16}));
    }
}

TEST(PushParser, OuterParserResumesExactlyWhereItsSubParserYields) {
    // Two packets of 3 and 2 payload bytes with a pack start code between; the outer parser hands each
    // packet to the yielding sub-parser and records where it gets control back.
    const PushBytes data = {0x00, 0x00, 0x01, 0xE0, 0x00, 0x03, 0xA1, 0xA2, 0xA3, 0x00, 0x00, 0x01, 0xBA,
                            0x00, 0x00, 0x01, 0xE0, 0x00, 0x02, 0xB1, 0xB2, 0x00, 0x00, 0x01, 0xB9, 0xFF};
    for (size_t block : {size_t(1), size_t(2), size_t(4), size_t(9), data.size()}) {
        SCOPED_TRACE(block);
        ScriptedParser inner;
        std::vector<uint64_t> yields;
        MakePacketYielder(inner, yields);
        ScriptedParser outer;
        std::vector<uint64_t> resumed;
        std::vector<uint8_t> ids;
        outer.onStep = [&](ScriptedParser& self, const uint8_t* first, const uint8_t*) {
            if (self.IsStartCodePending()) {
                ids.push_back(self.GetStartCodeId());
                if (self.GetStartCodeId() == 0xE0) {
                    self.PassAll(&inner);
                } else {
                    self.Skip(4);
                }
            } else {
                if (self.GetPosition() > 0) resumed.push_back(self.GetPosition());
                self.FindStartCode();
            }
            return first;
        };
        FeedInBlocks(outer, data, std::vector<size_t>(data.size() / block + 1, block));
        EXPECT_EQ(ids, (std::vector<uint8_t>{0xE0, 0xBA, 0xE0, 0xB9}));
        // In the sub-parser's own count: it was given the packets' 9 + 8 bytes only.
        EXPECT_EQ(yields, (std::vector<uint64_t>{9, 17}));
        // Resumed after each packet (at its end) and after each skipped start code.
        EXPECT_EQ(resumed, (std::vector<uint64_t>{9, 13, 21, 25}));
        EXPECT_EQ(outer.GetPosition(), data.size());
        EXPECT_EQ(inner.GetPosition(), 17u);
    }
}

TEST(PushParser, ScanForByteStopsBeforeTheByte) {
    const PushBytes data = {0x10, 0x20, 0x30, 0x47, 0x50, 0x47};
    for (size_t block : {size_t(1), size_t(2), data.size()}) {
        ScriptedParser parser;
        std::vector<uint64_t> at;
        parser.onStep = [&at](ScriptedParser& self, const uint8_t* first, const uint8_t*) {
            at.push_back(self.GetPosition());
            if (at.size() == 1) {
                self.ScanForByte(0x47);
            } else if (at.size() == 2) {
                self.Skip(1);
            } else {
                self.SkipAll();
            }
            return first;
        };
        FeedInBlocks(parser, data, std::vector<size_t>(data.size() / block + 1, block));
        EXPECT_EQ(at, (std::vector<uint64_t>{0, 3, 4}));
        EXPECT_EQ(parser.GetPosition(), data.size());
    }
}

TEST(PushParser, HeaderBufferKeepsAtMost2048Bytes) {
    PushBytes data(6000, 0x5A);
    ScriptedParser parser;
    std::vector<uint64_t> at;
    size_t headerSize = 0;
    parser.onStep = [&](ScriptedParser& self, const uint8_t* first, const uint8_t*) {
        at.push_back(self.GetPosition());
        if (at.size() == 1) {
            self.Capture(self.HeaderCapture(), 5000);
        } else {
            headerSize = self.GetHeader().size();
            self.SkipAll();
        }
        return first;
    };
    FeedInBlocks(parser, data, {100, 1000, 3000});
    EXPECT_EQ(at, (std::vector<uint64_t>{0, 5000}));
    EXPECT_EQ(headerSize, StateMachineBase::kHeaderLimit);
    EXPECT_EQ(StateMachineBase::kHeaderLimit, 2048u);
}

TEST(PushParser, CloneCarriesStateAndCapturesIntoItsOwnHeader) {
    const PushBytes data = {0x00, 0x00, 0x01, 0xBB, 0x00, 0x06, 0x80, 0x01, 0x02, 0x03};
    ScriptedParser parser;
    std::vector<PushBytes> headers;
    parser.onStep = [&headers](ScriptedParser& self, const uint8_t* first, const uint8_t*) {
        if (self.IsStartCodePending()) {
            self.ClearHeader();
            self.Capture(self.HeaderCapture(), 8);
        } else if (!self.GetHeader().empty()) {
            headers.push_back(self.GetHeader());
            self.ClearHeader();
            self.SkipAll();
        } else {
            self.FindStartCode();
        }
        return first;
    };
    parser.Consume(data.data(), data.data() + 6); // halfway through the capture
    std::unique_ptr<Base> copy = parser.Clone();
    auto& clone = static_cast<ScriptedParser&>(*copy);
    EXPECT_EQ(clone.GetPosition(), 6u);
    EXPECT_EQ(clone.GetPending(), 2);
    clone.Consume(data.data() + 6, data.data() + data.size());
    ASSERT_EQ(headers.size(), 1u);
    EXPECT_EQ(headers[0], (PushBytes{0x00, 0x00, 0x01, 0xBB, 0x00, 0x06, 0x80, 0x01}));
    EXPECT_EQ(parser.GetHeader().size(), 6u); // the original's header did not grow
    EXPECT_EQ(clone.GetPosition(), data.size());
}

TEST(PushParser, FinishFlushesHeldBytesOnce) {
    const PushBytes data = {0xAA, 0x00, 0x00};
    StartCodeFinder f;
    FeedInBlocks(f.parser, data, {3});
    EXPECT_EQ(f.between, data);
    EXPECT_EQ(f.parser.GetPosition(), 3u);
    EXPECT_TRUE(f.parser.IsEnded());
    f.parser.EndOnce();
    EXPECT_EQ(f.between, data);
}

TEST(PushParser, CaptureSinksTakeEverythingAndKeepTheirLimit) {
    const PushBytes data = {1, 2, 3, 4, 5, 6};
    PushBytes vector;
    CaptureParser vectorSink(&vector, 4);
    std::string text;
    StringCaptureParser textSink(&text, 5);
    for (Base* sink : {static_cast<Base*>(&vectorSink), static_cast<Base*>(&textSink)}) {
        EXPECT_EQ(sink->Consume(data.data(), data.data() + 3), data.data() + 3);
        EXPECT_EQ(sink->Consume(data.data() + 3, data.data() + 6), data.data() + 6);
    }
    EXPECT_EQ(vector, (PushBytes{1, 2, 3, 4}));
    EXPECT_EQ(text, std::string("\1\2\3\4\5"));

    auto memory = new MemoryStream();
    CountedPtr<rt_stream> stream(memory);
    RTStreamCaptureParser streamSink(stream);
    EXPECT_EQ(streamSink.Consume(data.data(), data.data() + 6), data.data() + 6);
    EXPECT_EQ(streamSink.Consume(data.data(), data.data() + 2), data.data() + 2);
    EXPECT_EQ(memory->Data(), (PushBytes{1, 2, 3, 4, 5, 6, 1, 2}));
    EXPECT_EQ(streamSink.GetError(), 0);
}

TEST(PushParser, StreamCaptureKeepsTheFirstWriteFailure) {
    auto memory = new MemoryStream();
    memory->FailWritesAt(4, -5000);
    CountedPtr<rt_stream> stream(memory);
    RTStreamCaptureParser sink(stream);
    const PushBytes data = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(sink.Consume(data.data(), data.data() + 6), data.data() + 6);
    EXPECT_EQ(sink.GetError(), -5000);
    EXPECT_EQ(memory->Data(), (PushBytes{1, 2, 3, 4}));

    RTStreamCaptureParser none{CountedPtr<rt_stream>()};
    EXPECT_EQ(none.Consume(data.data(), data.data() + 6), data.data() + 6);
    EXPECT_EQ(none.GetError(), -1);
}

// Random bytes rich in start codes, pack and packet headers.
PushBytes StartCodeRichNoise(uint32_t seed, size_t size) {
    std::mt19937 random(seed);
    PushBytes data;
    const uint8_t ids[] = {0xBA, 0xBB, 0xBD, 0xBE, 0xE0, 0xC0, 0xB9, 0x00, 0xB3};
    while (data.size() < size) {
        switch (random() % 6) {
        case 0:
            data.insert(data.end(), {0x00, 0x00, 0x01, ids[random() % sizeof ids]});
            break;
        case 1:
            data.insert(data.end(), random() % 5, 0x00);
            break;
        default:
            data.push_back(uint8_t(random()));
        }
    }
    return data;
}

TEST(PushParser, AnyBytesInAnyBlocksGiveTheUnitsOfOneWholeBlock) {
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        const PushBytes data = StartCodeRichNoise(seed, 3000 + seed * 50);
        pushtest::PackWalker whole;
        pushtest::Feed(whole, data.data(), {data.size()});
        pushtest::PackWalker pieces;
        pushtest::Feed(pieces, data.data(), pushtest::RandomBlocks(data.size(), seed));
        EXPECT_EQ(pieces.units, whole.units);
        EXPECT_EQ(pieces.errors, whole.errors);
        EXPECT_LE(pieces.largestHeader, 14u);
        // Every byte accounted, but for a start code found at the very end and never stepped on.
        const uint64_t open = pieces.IsStartCodePending() ? 4 : 0;
        EXPECT_EQ(pieces.GetPosition() + open, data.size());
        EXPECT_EQ(whole.GetPosition(), pieces.GetPosition());
    }
}

// The start-code finder against a plain reference (the first 00 00 01 from where the last identifier
// ended) on seeded noise thick with zeros and ones, fed whole, byte by byte, in odd blocks and in
// random blocks: the same identifiers at the same positions, and every other byte passed on once.
TEST(PushParser, StartCodesMatchAPlainScanInAnyBlocks) {
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        PushBytes data = StartCodeRichNoise(seed, 1500);
        for (int i = 0; i < 1500; ++i) data.push_back(uint8_t(random() % 3 == 0 ? 0xE0 : random() % 3));
        data.insert(data.end(), {0x55, 0x55, 0x55}); // no start code is cut off by the end
        std::vector<std::pair<uint8_t, uint64_t>> expected;
        PushBytes others;
        for (size_t i = 0; i < data.size();) {
            if (i + 3 < data.size() && data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
                expected.emplace_back(data[i + 3], i);
                i += 4;
            } else {
                others.push_back(data[i++]);
            }
        }
        const std::vector<size_t> splits[] = {{data.size()},
                                              std::vector<size_t>(data.size(), 1),
                                              std::vector<size_t>(data.size() / 7 + 1, 7),
                                              pushtest::RandomBlocks(data.size(), seed, 40)};
        for (const std::vector<size_t>& blocks : splits) {
            StartCodeFinder f;
            FeedInBlocks(f.parser, data, blocks);
            std::vector<std::pair<uint8_t, uint64_t>> got;
            for (const FoundStartCode& code : f.found) got.emplace_back(code.id, code.position);
            EXPECT_EQ(got, expected) << blocks.size() << " blocks";
            EXPECT_EQ(f.between, others) << blocks.size() << " blocks";
        }
    }
}

// Where a plain byte search finds the first prefix end (the 01 of 00 00 01) at or after `from`, never
// looking before data + 0; answers `last` when there is none.
size_t PlainPrefixEnd(const PushBytes& data, size_t from, size_t last) {
    for (size_t i = std::max<size_t>(from, 2); i < last; ++i)
        if (data[i] == 1 && data[i - 1] == 0 && data[i - 2] == 0) return i;
    return last;
}

// Buffers in which the prefix search's 16- and 64-byte strides meet prefixes at every offset: a filler
// without zeros around one pattern placed at `offset`.
struct PrefixPatternCase {
    const char* name;
    PushBytes pattern;
};

const PrefixPatternCase kPrefixPatterns[] = {
    {"00 00 01", {0x00, 0x00, 0x01, 0xB3}},
    {"00 00 00 01", {0x00, 0x00, 0x00, 0x01, 0xE0}},
    {"run of zeros then 01", {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0xBA}},
    {"00 01 (no prefix)", {0x00, 0x01, 0x00, 0x01}},
    {"01 alone (no prefix)", {0x01}},
    {"00 00 02 (no prefix)", {0x00, 0x00, 0x02}},
    {"two prefixes back to back", {0x00, 0x00, 0x01, 0x00, 0x00, 0x01, 0x00}},
};

PushBytes PatternAt(const PushBytes& pattern, size_t offset, size_t size) {
    PushBytes data(size, 0x80);
    for (size_t i = 0; i < pattern.size() && offset + i < size; ++i) data[offset + i] = pattern[i];
    return data;
}

// Both forms of the prefix search (the wide one where this processor has it) answer the same
// position, see no prefix a plain search does not see before it, and leave the plain search from
// there the same first prefix as from the start: with patterns at every offset, ranges starting at
// every position and ending at the stride boundaries, empty and one-byte ranges included.
TEST(PushParser, PrefixSearchStopsWhereAPlainSearchFindsThePrefix) {
    const bool wide = MPEGSystemStreamParser::WidePrefixSearch();
    constexpr size_t kSize = 150;
    for (const PrefixPatternCase& c : kPrefixPatterns) {
        SCOPED_TRACE(c.name);
        for (size_t offset = 0; offset < kSize; ++offset) {
            const PushBytes data = PatternAt(c.pattern, offset, kSize);
            for (size_t from = 2; from <= 80; ++from) {
                for (size_t span : {size_t(0), size_t(1), size_t(15), size_t(16), size_t(17), size_t(63),
                                    size_t(64), size_t(65), size_t(128), kSize}) {
                    const size_t last = std::min(kSize, from + span);
                    const uint8_t* one = data.data() + from;
                    const uint8_t* end = data.data() + last;
                    const size_t expected = PlainPrefixEnd(data, from, last);
                    const size_t narrow =
                        size_t(MPEGSystemStreamParser::FindPrefixEnd(one, end, false) - data.data());
                    ASSERT_LE(narrow, expected)
                        << "offset " << offset << " from " << from << " last " << last;
                    ASSERT_EQ(PlainPrefixEnd(data, narrow, last), expected)
                        << "offset " << offset << " from " << from << " last " << last;
                    if (wide) {
                        const size_t wideAt =
                            size_t(MPEGSystemStreamParser::FindPrefixEnd(one, end, true) - data.data());
                        ASSERT_EQ(wideAt, narrow)
                            << "offset " << offset << " from " << from << " last " << last;
                    }
                }
            }
        }
    }
}

// The scanner over the same patterns, fed in two blocks split at every position (a prefix cut by a
// block end at each of its bytes) and whole: the start codes a plain search finds, at its positions.
TEST(PushParser, ScannerFindsPatternsAtEveryOffsetAndSplit) {
    constexpr size_t kSize = 140;
    for (const PrefixPatternCase& c : kPrefixPatterns) {
        SCOPED_TRACE(c.name);
        // A filler byte after the pattern: an identifier that is the input's last byte reaches no step.
        for (size_t offset = 0; offset + c.pattern.size() < kSize; offset += 3) {
            const PushBytes data = PatternAt(c.pattern, offset, kSize);
            std::vector<std::pair<uint8_t, uint64_t>> expected;
            for (size_t i = 0; i + 3 < kSize;) {
                if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
                    expected.emplace_back(data[i + 3], i);
                    i += 4;
                } else {
                    ++i;
                }
            }
            for (size_t split = 0; split <= kSize; ++split) {
                StartCodeFinder f;
                FeedInBlocks(f.parser, data, {split});
                std::vector<std::pair<uint8_t, uint64_t>> got;
                for (const FoundStartCode& code : f.found) got.emplace_back(code.id, code.position);
                ASSERT_EQ(got, expected) << "offset " << offset << " split " << split;
                ASSERT_EQ(f.between.size() + 4 * expected.size(), kSize)
                    << "offset " << offset << " split " << split;
            }
        }
    }
}

} // namespace
