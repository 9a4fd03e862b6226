// The two outline caches, their data objects, production from the outline callback, and the outline
// source.
#include "title/glyphs/outline/OutlineCache.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "base/ByteOrder.h"
#include "outside/morlane/Morlane.h"
#include "title/glyphs/outline/OutlineConversion.h"
#include "title/glyphs/outline/OutlineRecord.h"
#include "title/imagecache/CacheImplementation.h"
#include "title/imagecache/GreedyReplacement.h"

namespace glyphs {

namespace {

using Box = imagecache::Factory_Box<COutlineData, CharacterTicket>;
using OutlinePrivate = imagecache::CachePrivateInterface<CharacterTicket, OutlinePair, COutlineData>;
using OutlineCache =
    imagecache::CacheImplementation<CharacterTicket, OutlinePair, COutlineData, CharacterStepKind,
                                    imagecache::Greedy_CRA<OutlinePrivate, imagecache::DefaultFBWeight<Box>>>;

// The largest outline block a production asks the callback to fill.
constexpr int32_t kMaxOutlineBytes = 16 << 20;
// Room the buffers of a production start with, in 8-byte units.
constexpr size_t kReservedUnits = 0x8000;

// Process-wide: made by GRInitialize, destroyed by GRTerminate (which callers do not overlap with
// requests); read by the requests and the caches' cleaner threads.
std::atomic<OutlineCache*> g_memoryCache{nullptr};
std::atomic<OutlineCache*> g_swapCache{nullptr};
morlane::SysHandle g_swapSet = 0;
// The swap cache's production buffer, used only under the swap cache's lock.
std::vector<uint64_t> g_scratch;

// Fills and converts an outline block in `buffer` and builds its record.
OutlinePair Produce(const CharacterTicket& ticket, std::vector<uint64_t>& buffer) {
    if (ticket.callback == nullptr) return {};
    uint8_t metrics[kMetricsSize] = {};
    const GRFixedMatrix identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    const int32_t needed = ticket.callback(ticket.context, ticket.code, metrics, 0, nullptr, &identity);
    // A size the callback cannot mean (negative, or beyond what an outline may take) gives no record.
    if (needed < 0 || needed > kMaxOutlineBytes) return {};
    buffer.resize((2 * size_t(needed) + 8) / 8);
    auto* bytes = reinterpret_cast<uint8_t*>(buffer.data());
    const int32_t written = ticket.callback(ticket.context, ticket.code, metrics, needed, bytes, &identity);
    if (written < 1) return {};
    const size_t length = std::min(size_t(written), buffer.size() * sizeof(uint64_t));
    CShapeSet set;
    ConvertCharacterOutline(set, ticket.scale, bytes, length, ticket.flags, ticket.options);
    const OutlineRecordBlock block = BuildOutlineRecord(set, ticket.scale, metrics);
    return {block.record, block.size};
}

// The data object of a memory-cache entry: one reference into the swap cache.
class CharacterData final : public COutlineData {
public:
    ~CharacterData() override { ReturnSwappedCharacter(held_); }

    void Extract(OutlinePair* out, CharacterTicket ticket, OutlineCacheT*) override {
        if (held_.handle == nullptr) held_ = GetSwappedCharacter(ticket);
        // Only a held record has a holder: a failed swap request is asked again next time. The record
        // held stays the entry's for its life, and so do the edge numbers beside it.
        if (held_.handle != nullptr) {
            ++useCount_;
            if (edges_ == nullptr) edges_.reset(new (std::nothrow) CShapeEdges(true));
        }
        *out = held_;
        out->edges = held_.handle != nullptr ? edges_.get() : nullptr;
    }
    bool IsBusy() override { return useCount_ > 0; }
    bool TakeBack(OutlinePair pair, OutlineCacheT*) override {
        if (useCount_ > 0 && pair.handle == held_.handle) {
            --useCount_;
        } else {
            ReturnSwappedCharacter(pair);
        }
        return true;
    }
    int32_t GetCost() override { return held_.handle != nullptr ? held_.size : 0; }

    static COutlineData* Make() { return new (std::nothrow) CharacterData; }

private:
    OutlinePair held_;
    int32_t useCount_ = 0;
    std::unique_ptr<CShapeEdges> edges_;
};

// The next swap file name: the set's prefix, "Character_" and the process's file counter, which never
// goes back, so that no name is used twice. Runs under the swap cache's lock.
std::string NextSwapFileName() {
    static uint64_t counter = 0;
    char prefix[65] = {};
    if (morlane::MLGetSwapPrefixText(morlane::MLGetSwapPrefix(), prefix) == 0) prefix[0] = 0;
    return std::string(prefix) + "Character_" + std::to_string(counter++);
}

// The data object of a swap-cache entry: the record stays in memory while a holder has it; when the
// last gives it back it is written once to a swap file of its own (4 bytes of its size L, little-endian,
// then the L bytes) and freed, and the next request reads it back. A file that could not be written in
// full, or that reads back short, long, or with a record whose size and offsets do not fit L, is
// deleted and the record produced again under a new name: no file outlives what it was meant to hold.
class SwappedCharacterData final : public COutlineData {
public:
    SwappedCharacterData() {
        if (g_scratch.capacity() < kReservedUnits) g_scratch.reserve(kReservedUnits);
    }
    ~SwappedCharacterData() override {
        FreeOutlineRecord(record_.handle);
        Forget();
    }

    void Extract(OutlinePair* out, CharacterTicket ticket, OutlineCacheT*) override {
        if (record_.handle != nullptr) {
            ++useCount_;
            *out = record_;
            return;
        }
        if (written_) {
            const OutlinePair read = ReadBack();
            if (read.handle != nullptr) {
                record_ = read;
                cost_ = read.size;
                useCount_ = 1;
                *out = record_;
                return;
            }
            Forget();
        }
        name_ = NextSwapFileName();
        useCount_ = 0;
        record_ = ProduceShared(ticket);
        if (record_.handle != nullptr) useCount_ = 1;
        *out = record_;
    }
    bool IsBusy() override { return useCount_ > 0; }
    bool TakeBack(OutlinePair pair, OutlineCacheT*) override {
        if (useCount_ <= 0 || pair.handle != record_.handle) return true;
        if (--useCount_ > 0) return true;
        if (!written_)
            WriteOut();
        else
            cost_ = 0; // the file holds these bytes already
        FreeOutlineRecord(record_.handle);
        record_ = {};
        return true;
    }
    int32_t GetCost() override { return cost_; }

    static COutlineData* Make() {
        try {
            return new SwappedCharacterData;
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }

private:
    // Production through the shared scratch buffer, which is left empty afterwards.
    static OutlinePair ProduceShared(const CharacterTicket& ticket) {
        OutlinePair pair;
        try {
            pair = Produce(ticket, g_scratch);
        } catch (const std::bad_alloc&) {
            pair = {};
        }
        g_scratch.clear();
        g_scratch.shrink_to_fit();
        return pair;
    }

    // Writes the record to the entry's file; on any short write or failed close the file goes.
    void WriteOut() {
        const morlane::SysHandle file = morlane::MLOpenSwapFile(g_swapSet, name_.c_str(), "wb");
        if (file == 0) {
            cost_ = 0;
            return;
        }
        uint8_t length[4];
        byteorder::PutLE32(length, uint32_t(record_.size));
        bool whole = morlane::MLWriteFile(length, 4, 1, file) == 1 &&
                     morlane::MLWriteFile(record_.handle, uint32_t(record_.size), 1, file) == 1;
        whole = morlane::MLCloseFile(file) != 0 && whole;
        if (!whole) {
            static_cast<void>(morlane::MLDeleteSwapFile(g_swapSet, name_.c_str()));
            cost_ = 0;
            return;
        }
        cost_ = record_.size;
        written_ = true;
        writtenSize_ = record_.size;
    }

    // The record of the entry's file, or (null, 0) when the file is missing, short, longer than what
    // was written, or holds a record that does not fit its size.
    OutlinePair ReadBack() const {
        const morlane::SysHandle file = morlane::MLOpenSwapFile(g_swapSet, name_.c_str(), "rb");
        if (file == 0) return {};
        OutlinePair pair;
        uint8_t length[4];
        if (morlane::MLReadFile(length, 4, 1, file) == 1 &&
            int32_t(byteorder::GetLE32(length)) == writtenSize_ && writtenSize_ > 0) {
            auto* record = static_cast<uint8_t*>(std::malloc(size_t(writtenSize_)));
            uint8_t beyond = 0;
            if (record != nullptr && morlane::MLReadFile(record, uint32_t(writtenSize_), 1, file) == 1 &&
                morlane::MLReadFile(&beyond, 1, 1, file) == 0 && OutlineRecordFits(record, writtenSize_))
                pair = {record, writtenSize_};
            else
                std::free(record);
        }
        static_cast<void>(morlane::MLCloseFile(file));
        return pair;
    }

    // Deletes the entry's file when it wrote one.
    void Forget() {
        if (written_) static_cast<void>(morlane::MLDeleteSwapFile(g_swapSet, name_.c_str()));
        written_ = false;
        writtenSize_ = 0;
    }

    std::string name_;
    int32_t cost_ = 0;
    bool written_ = false;
    OutlinePair record_;
    int32_t writtenSize_ = 0; // L of the file, while written_
    int32_t useCount_ = 0;
};

OutlineCache* MakeCache(int32_t bytes) {
    try {
        return new OutlineCache(bytes);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

OutlinePair Get(OutlineCache* cache, CharacterTicket ticket, COutlineData* (*make)()) {
    if (cache == nullptr) return {};
    ticket.header.create = make;
    OutlinePair pair;
    return cache->Get(ticket, &pair) ? pair : OutlinePair{};
}

} // namespace

COutlineData* CharacterStepKind::Create(const CharacterStep&) const {
    return create();
}

bool operator<(const CharacterTicket& a, const CharacterTicket& b) {
    const int byName = std::strncmp(a.name, b.name, sizeof a.name);
    if (byName != 0) return byName < 0;
    if (a.spare != b.spare) return a.spare < b.spare;
    if (a.code != b.code) return a.code < b.code;
    if (a.scale != b.scale) return a.scale < b.scale;
    return a.kind < b.kind;
}

CharacterTicket MakeCharacterTicket(void* context, uint32_t flags, int32_t scale, GROutlineCallback callback,
                                    uint16_t code, int32_t kind, uint32_t options) {
    CharacterTicket ticket;
    std::snprintf(ticket.name, sizeof ticket.name, "%08X", flags);
    ticket.code = code;
    ticket.context = context;
    ticket.scale = scale;
    ticket.callback = callback;
    ticket.kind = kind;
    ticket.flags = flags;
    ticket.options = options;
    return ticket;
}

OutlinePair ProduceOutlineRecord(const CharacterTicket& ticket) {
    try {
        std::vector<uint64_t> buffer;
        buffer.reserve(kReservedUnits);
        return Produce(ticket, buffer);
    } catch (const std::bad_alloc&) {
        return {};
    }
}

OutlinePair GetCharacter(CharacterTicket ticket) {
    return Get(g_memoryCache.load(), ticket, &CharacterData::Make);
}

bool ReturnCharacter(OutlinePair pair) {
    OutlineCache* cache = g_memoryCache.load();
    return cache != nullptr && cache->Return(pair);
}

OutlinePair GetSwappedCharacter(CharacterTicket ticket) {
    return Get(g_swapCache.load(), ticket, &SwappedCharacterData::Make);
}

bool ReturnSwappedCharacter(OutlinePair pair) {
    OutlineCache* cache = g_swapCache.load();
    return pair.handle != nullptr && cache != nullptr && cache->Return(pair);
}

bool InitializeOutlineCaches() {
    if (g_swapCache.load() == nullptr) {
        morlane::MLCreateSwapSet(&g_swapSet, kSwapSetName);
        g_swapCache.store(MakeCache(kSwapOutlineCacheBytes));
    }
    if (g_memoryCache.load() != nullptr) return false;
    g_memoryCache.store(MakeCache(kMemoryOutlineCacheBytes));
    return g_memoryCache.load() != nullptr;
}

bool TerminateOutlineCaches() {
    // The memory cache goes first: its entries give their references back to the swap cache.
    delete g_memoryCache.exchange(nullptr);
    OutlineCache* swap = g_swapCache.exchange(nullptr);
    if (swap == nullptr) return false;
    delete swap;
    if (g_swapSet != 0) morlane::MLDestroySwapSet(g_swapSet);
    g_swapSet = 0;
    return true;
}

imagecache::ReaderWriterLock* MemoryOutlineCacheLock() {
    OutlineCache* cache = g_memoryCache.load();
    return cache != nullptr ? &cache->GetLock() : nullptr;
}

imagecache::ReaderWriterLock* SwapOutlineCacheLock() {
    OutlineCache* cache = g_swapCache.load();
    return cache != nullptr ? &cache->GetLock() : nullptr;
}

int32_t MemoryOutlineCacheEntries() {
    OutlineCache* cache = g_memoryCache.load();
    if (cache == nullptr) return 0;
    imagecache::WriterSection section(cache->GetLock());
    return cache->BoxCount();
}

int32_t SwapOutlineCacheEntries() {
    OutlineCache* cache = g_swapCache.load();
    if (cache == nullptr) return 0;
    imagecache::WriterSection section(cache->GetLock());
    return cache->BoxCount();
}

CCachedOutlineSource::~CCachedOutlineSource() {
    GiveBack();
}

void CCachedOutlineSource::GiveBack() {
    if (holder_.record != nullptr) {
        if (holder_.fromCache)
            ReturnCharacter({holder_.record, holder_.size});
        else
            FreeOutlineRecord(holder_.record);
    }
    holder_ = {};
    current_ = nullptr;
    ownEdges_.reset();
}

OutlineHolder* CCachedOutlineSource::Request(void* context, uint32_t flags, int32_t scale,
                                             GROutlineCallback callback, int32_t code, int32_t kind) {
    GiveBack();
    const CharacterTicket ticket =
        MakeCharacterTicket(context, flags, scale, callback, uint16_t(code), kind, options_);
    OutlinePair pair;
    if ((flags & kFlagDirectOutline) != 0) {
        pair = ProduceOutlineRecord(ticket);
        holder_.fromCache = 0;
    } else {
        pair = GetCharacter(ticket);
        holder_.fromCache = 1;
    }
    holder_.record = pair.handle;
    holder_.size = pair.size;
    holder_.edges = pair.edges;
    if (pair.handle != nullptr && holder_.fromCache == 0) {
        ownEdges_.reset(new (std::nothrow) CShapeEdges(false));
        holder_.edges = ownEdges_.get();
    }
    current_ = holder_.record != nullptr ? &holder_ : nullptr;
    return current_;
}

const uint8_t* CCachedOutlineSource::GetRecord() {
    return holder_.record;
}

int32_t CCachedOutlineSource::GetShapeCount() {
    return outline_record::ShapeCount(holder_.record);
}

const uint8_t* CCachedOutlineSource::GetShape(int32_t i) {
    return outline_record::Shape(holder_.record, i);
}

const uint8_t* CCachedOutlineSource::GetOutlinePoints(int32_t i) {
    return outline_record::OutlinePoints(holder_.record, i);
}

const uint8_t* CCachedOutlineSource::GetHolePoints(int32_t i, int32_t j) {
    return outline_record::HolePoints(holder_.record, i, j);
}

const uint8_t* CCachedOutlineSource::GetTriangleIndices(int32_t i) {
    return outline_record::TriangleIndices(holder_.record, i);
}

int32_t CCachedOutlineSource::GetTriangleIndexCount(int32_t i) {
    return outline_record::TriangleIndexCount(outline_record::Shape(holder_.record, i));
}

const TriangleEdges* CCachedOutlineSource::GetTriangleEdges(int32_t i) {
    return holder_.edges != nullptr ? holder_.edges->Get(holder_.record, i) : nullptr;
}

double CCachedOutlineSource::GetScaleValue() {
    return double(outline_record::Scale(holder_.record));
}

bool CCachedOutlineSource::IsEmpty() {
    return current_ == nullptr;
}

void CCachedOutlineSource::AddFlags(uint32_t bits) {
    options_ |= bits;
}

} // namespace glyphs
