// The layout interfaces of the title engine: a layout as its callers hold it (kind, size, pages,
// aspect, extension, content extent, owner), and the holder of a document-library layout through
// which the engine's own code reaches the document and copies it whole.
#pragma once

#include <cstdint>

#include "title/document/Restrel.h"
#include "title/framework/ReferenceCount.h"
#include "title/framework/Transactions.h"
#include "title/framework/document/LayoutTypes.h"

namespace Lumaret {

class Layout;

// An object attached to a layout as its owner: told of the layout when attached and after every
// committed transaction of the layout.
class LayoutOwner : public virtual ReferenceCount {
public:
    virtual void LayoutChanged(Layout* layout) = 0;
    ~LayoutOwner() override = default;
};

// Failure values (a lock not granted, no document) are named per operation.
class Layout : public virtual ReferenceCount {
public:
    // Replaces the owner (null detaches): the new one is referenced and told of the layout under the
    // write lock, the old one released after it. 0, or -1 when the lock is refused.
    virtual int32_t AttachOwner(LayoutOwner* owner) = 0;
    // 0 still, 1 roll, 2 crawl; -1 for any other effect type or a failure.
    virtual int32_t GetLayoutKind() = 0;
    // Width in pixels, height in lines; 0 on failure.
    virtual int32_t GetWidth() = 0;
    virtual int32_t GetHeight() = 0;
    // Pages across (down) times the width (height); 0 on failure.
    virtual int32_t GetTotalWidth() = 0;
    virtual int32_t GetTotalHeight() = 0;
    // 1.0 on failure.
    virtual double GetScreenAspect() = 0;
    // 0, 1 or 2; -30 for another kind (-1 before any lock), -1 when the lock is refused, there is no
    // document or the kind does not read back.
    virtual int32_t SetLayoutKind(int32_t kind) = 0;
    // Grows the layout by the four margins (flags passed on to the document library), then tells the
    // event listeners that the layout changed; 0, or -1.
    virtual int32_t ExtendLayout(double left, double top, double right, double bottom, uint32_t flags) = 0;
    // Width and height of GetContentExtent, truncated; 0 when it leaves the box empty.
    virtual int32_t GetContentWidth() = 0;
    virtual int32_t GetContentHeight() = 0;
    // The content extent on whole pixels into *box (nothing for a null box or a failure).
    virtual void GetContentExtent(Box* box) = 0;
    ~Layout() override = default;
};

namespace Implementation {

// A layout object that owns a document-library layout; locked through its transaction safety.
class HasLayoutRec : public virtual Lumaret::TransactionSafety, public virtual Lumaret::ReferenceCount {
public:
    // The document-library layout; no lock taken.
    virtual LDLayout GetLayoutRec() = 0;
    // The document copied into destination with the document library's copy flags and recalculated
    // there, under the read lock; false for a null destination, a refused lock or no document.
    virtual bool CopyLayoutTo(LDLayout destination, uint32_t flags);
    // The source copied into the document under the write lock (not recalculated); false for a
    // refused lock or no document. The source is not null.
    virtual bool CopyLayoutFrom(LDLayout source, uint32_t flags);
    virtual LDLayout GetConstLayoutRec() { return GetLayoutRec(); }
    ~HasLayoutRec() override = default;
};

} // namespace Implementation

} // namespace Lumaret
