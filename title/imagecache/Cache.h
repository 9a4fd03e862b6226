// The cache template's public interface CacheT and the flush predicate: what the users of a cache
// (the image cache's exports, the glyph rasteriser's character cache) call.
#pragma once

#include <cstdint>

namespace imagecache {

template <typename Ticket, typename Data> class CacheT {
public:
    // Chooses the boxes that Flush marks; the base marks every one.
    class FlushPredicate {
    public:
        virtual ~FlushPredicate() = default;
        virtual bool operator()(Ticket) const { return true; }
    };

    virtual ~CacheT() = default;
    // Fills *out with a picture for the ticket, producing it when needed; true when *out holds one.
    // Every Data handed out is given back once with Return.
    virtual bool Get(Ticket ticket, Data* out) = 0;
    // Takes back a Data that Get handed out; false (changing nothing) for one it never handed out or
    // that its factory refuses.
    virtual bool Return(Data data) = 0;
    // Keeps every box of an equal ticket from later lookups; true when one was newly marked.
    virtual bool Invalidate(Ticket ticket) = 0;
    // Keeps the boxes whose ticket the predicate chooses from later lookups; always true.
    virtual bool Flush(const FlushPredicate& predicate) = 0;
    virtual bool FlushAll() = 0;
    // The total size in bytes; SetSize answers the size after the change.
    virtual int32_t SetSize(int32_t bytes) = 0;
    virtual int32_t GetSize() = 0;
};

} // namespace imagecache
