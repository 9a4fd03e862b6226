// The character outline cache: a memory outline cache over a swap outline cache, both instances of the
// title engine's cache template keyed by character tickets, and the outline source through which one
// character's shapes are requested and read. The memory cache's lock is always taken before the swap
// cache's: its entries ask the swap cache from inside their own cache's lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "title/glyphs/GlyphRecords.h"
#include "title/glyphs/outline/TriangleEdges.h"
#include "title/imagecache/Cache.h"

namespace imagecache {
class ReaderWriterLock;
}

namespace glyphs {

class COutlineData;
struct CharacterStep;

// Which data object a cache box makes for a ticket: the memory cache's or the swap cache's. The
// cache template produces a box's data object through FirstStep().header.Create.
struct CharacterStepKind {
    COutlineData* (*create)() = nullptr;
    bool Complete() const { return create != nullptr; }
    COutlineData* Create(const CharacterStep& step) const;
};

struct CharacterStep {
    CharacterStepKind header;
};

// The key of both outline caches. Unused bytes are zero.
struct CharacterTicket {
    char name[32] = {}; // the character flags as "%08X"
    uint16_t code = 0;
    uint8_t spare = 0;       // always 0; part of the order
    uint8_t secondSpare = 0; // always 0
    void* context = nullptr; // first argument of the outline callback
    int32_t scale = 0;
    GROutlineCallback callback = nullptr;
    int32_t kind = 0;         // 8 for every request of a finish
    uint32_t flags = 0;       // 0x4000 keeps the request out of the caches; 0x3000, 0x200 choose the format
    uint32_t options = 0;     // the outline option word
    CharacterStepKind header; // set by the cache it is handed to; no part of the order

    size_t StepCount() const { return 1; }
    CharacterStep FirstStep() const { return {header}; }
};

// Name (as strncmp over 32 characters), first spare byte, code, scale value, request kind.
bool operator<(const CharacterTicket& a, const CharacterTicket& b);

// The ticket of a request: flags as its name, the other values as given.
CharacterTicket MakeCharacterTicket(void* context, uint32_t flags, int32_t scale, GROutlineCallback callback,
                                    uint16_t code, int32_t kind, uint32_t options);

// What the caches hand out: a character outline record and its size; (null, 0) is none. The memory
// cache adds the edge numbers of the record's shapes, kept beside it for the entry's life (null from
// the swap cache, direct production, or without memory).
struct OutlinePair {
    uint8_t* handle = nullptr;
    int32_t size = 0;
    CShapeEdges* edges = nullptr;
};

using OutlineCacheT = imagecache::CacheT<CharacterTicket, OutlinePair>;

// The data object of an entry of either cache, held by the cache template's box. Its hooks run under
// the lock of the cache that holds it.
class COutlineData {
public:
    virtual ~COutlineData() = default;
    // The get hook: the pair for the ticket, (null, 0) when there is none.
    virtual void Extract(OutlinePair* out, CharacterTicket ticket, OutlineCacheT* owner) = 0;
    // True while a holder has the record.
    virtual bool IsBusy() = 0;
    bool Owns(OutlinePair) { return true; }
    // The release hook; always true.
    virtual bool TakeBack(OutlinePair pair, OutlineCacheT* owner) = 0;
    bool IsValid() { return true; }
    // Bytes held, summed against the cache's budget.
    virtual int32_t GetCost() = 0;
    // The cache template's name for it.
    int32_t Cost() { return GetCost(); }
};

// A record produced straight from the ticket's outline callback (size query, fill, conversion and
// record building); (null, 0) when there is no outline. The block the callback may fill is at most
// 16 MiB, read only as far as the callback says it wrote and the buffer holds. Throws nothing.
OutlinePair ProduceOutlineRecord(const CharacterTicket& ticket);

// The memory cache's and the swap cache's Get and Return: (null, 0) and false without the cache.
OutlinePair GetCharacter(CharacterTicket ticket);
bool ReturnCharacter(OutlinePair pair);
OutlinePair GetSwappedCharacter(CharacterTicket ticket);
bool ReturnSwappedCharacter(OutlinePair pair);

// Budgets in bytes.
inline constexpr int32_t kMemoryOutlineCacheBytes = 0x400000;
inline constexpr int32_t kSwapOutlineCacheBytes = 0x10000000;
// The name of the swap file set.
inline constexpr char kSwapSetName[] = "CG Cache";

// Creates the caches once; false when the memory cache existed already or could not be made.
bool InitializeOutlineCaches();
// Destroys the memory cache, then the swap cache and its file set; false when there was no swap cache.
bool TerminateOutlineCaches();

// For tests: the lock of each cache (null without it), and the number of entries each holds.
imagecache::ReaderWriterLock* MemoryOutlineCacheLock();
imagecache::ReaderWriterLock* SwapOutlineCacheLock();
int32_t MemoryOutlineCacheEntries();
int32_t SwapOutlineCacheEntries();

// The record holder of an outline source.
struct OutlineHolder {
    uint8_t* record = nullptr;
    int32_t size = 0;
    uint8_t fromCache = 0; // 1: from the memory cache; 0: produced directly
    // The edge numbers of the record's shapes: the memory cache entry's, or the source's own.
    CShapeEdges* edges = nullptr;
};

// The interface through which one character's shapes are requested and read. The read operations
// expect a record: ask IsEmpty or test Request's result first.
class COutlineSource {
public:
    // The record for these values; the source's holder, or null when there is no record.
    virtual OutlineHolder* Request(void* context, uint32_t flags, int32_t scale, GROutlineCallback callback,
                                   int32_t code, int32_t kind) = 0;
    virtual ~COutlineSource() = default;
    virtual const uint8_t* GetRecord() = 0;
    virtual int32_t GetShapeCount() = 0;
    virtual const uint8_t* GetShape(int32_t i) = 0;
    virtual const uint8_t* GetOutlinePoints(int32_t i) = 0;
    virtual const uint8_t* GetHolePoints(int32_t i, int32_t j) = 0;
    virtual const uint8_t* GetTriangleIndices(int32_t i) = 0;
    virtual int32_t GetTriangleIndexCount(int32_t i) = 0;
    // The numbers of shape i's triangle edges (FindTriangleEdges over its indices), kept while the
    // record is held; null when the source has none for it.
    virtual const TriangleEdges* GetTriangleEdges(int32_t) { return nullptr; }
    virtual double GetScaleValue() = 0;
    virtual bool IsEmpty() = 0;
    // ORs bits into the outline option word of the next Request.
    virtual void AddFlags(uint32_t bits) = 0;
};

// The outline source over the memory cache, or over direct production for flag 0x4000. Gives back
// what it holds on every new Request and when destroyed.
class CCachedOutlineSource final : public COutlineSource {
public:
    CCachedOutlineSource() = default;
    ~CCachedOutlineSource() override;
    CCachedOutlineSource(const CCachedOutlineSource&) = delete;
    CCachedOutlineSource& operator=(const CCachedOutlineSource&) = delete;

    OutlineHolder* Request(void* context, uint32_t flags, int32_t scale, GROutlineCallback callback,
                           int32_t code, int32_t kind) override;
    const uint8_t* GetRecord() override;
    int32_t GetShapeCount() override;
    const uint8_t* GetShape(int32_t i) override;
    const uint8_t* GetOutlinePoints(int32_t i) override;
    const uint8_t* GetHolePoints(int32_t i, int32_t j) override;
    const uint8_t* GetTriangleIndices(int32_t i) override;
    int32_t GetTriangleIndexCount(int32_t i) override;
    // A record from the memory cache has the numbers its entry keeps across requests, worked out on
    // the first call for a shape; a record produced directly has its own, null on the first call for a
    // shape and worked out on the second (numbering a shape costs more than one draw saves). Safe from
    // several threads.
    const TriangleEdges* GetTriangleEdges(int32_t i) override;
    double GetScaleValue() override;
    bool IsEmpty() override;
    void AddFlags(uint32_t bits) override;

private:
    void GiveBack();

    uint32_t options_ = 0;
    OutlineHolder* current_ = nullptr;
    OutlineHolder holder_;
    // The edge numbers of a record produced directly.
    std::unique_ptr<CShapeEdges> ownEdges_;
};

// The character flag that keeps a request out of the caches.
inline constexpr uint32_t kFlagDirectOutline = 0x4000;
// The request kind of every finish.
inline constexpr int32_t kFinishRequestKind = 8;

} // namespace glyphs
