// A stream reader for the packer tests: hands out the bytes of an in-memory stream in order, notes the
// stream offset of every read and can fail a chosen read.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "dvd/build/DataPacker.h"
#include "dvd/build/NavPacker.h"
#include "dvd/build/PackIterators.h"
#include "dvd/build/PackList.h"
#include "dvd/operations/compilation/StreamSourceReader.h"

namespace packertest {

class MemoryReader : public StreamSourceReader {
public:
    explicit MemoryReader(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

    int32_t ReadPayload(uint8_t* buffer, uint32_t length) override {
        if (reads_ == failRead) return failCode;
        ++reads_;
        offsets.push_back(position_);
        for (uint32_t i = 0; i < length; ++i)
            buffer[i] = position_ + i < bytes_.size() ? bytes_[position_ + i] : uint8_t{0xAA};
        position_ += length;
        return 0;
    }
    int32_t FillHighlight(uint8_t* destination, int64_t vobuDuration) override {
        highlightDuration = vobuDuration;
        if (failCode != 0 && failRead == 0) return failCode;
        std::memcpy(destination, highlight.data(), highlight.size());
        return endsAfterFill ? -19901 : 0;
    }
    LPCMParameters GetLPCMParameters() override { return lpcm; }
    std::string ReaderName() const override { return "Stream A"; }

    std::vector<uint64_t> offsets; // stream offset of every read
    LPCMParameters lpcm;
    std::vector<uint8_t> highlight = std::vector<uint8_t>(694, 0);
    int64_t highlightDuration = -1;
    int failRead = -1; // index of the read that fails
    int32_t failCode = 0;
    bool endsAfterFill = false; // the filled record was the track's last: "End of stream has been reached"

private:
    std::vector<uint8_t> bytes_;
    uint64_t position_ = 0;
    int reads_ = 0;
};

// Packs a multiplexed title domain pack by pack, straight through the packers (NAV packs with
// protection 0 for 525 lines, the rest from `reader`), and answers the bytes. `beforePack`, when
// given, sees each pack's iterator and address first.
inline std::vector<uint8_t>
PackStraight(VOBSNode& set, StreamSourceReader& reader,
             const std::function<void(TitlePackIterator&, uint32_t)>& beforePack = {}) {
    CDataPacker::ResetGOPCheck();
    CDataPacker data;
    CNavPacker nav;
    nav.Init(0, 2);
    std::vector<uint8_t> out;
    TitlePackIterator packs(set);
    for (uint32_t lbn = 0; !packs.Done(); packs.Next(), ++lbn) {
        if (beforePack) beforePack(packs, lbn);
        PackCursor& pack = packs.Current();
        uint8_t buffer[2048] = {};
        if (pack.List().Key().kind == kStreamNAV)
            nav.Pack(pack, 0, buffer, nullptr);
        else
            data.Pack(pack, 0, buffer, &reader);
        out.insert(out.end(), buffer, buffer + sizeof(buffer));
    }
    return out;
}

} // namespace packertest
