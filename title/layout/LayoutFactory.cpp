// The layout factory.
#include "title/layout/LayoutFactory.h"

#include <functional>
#include <new>
#include <vector>

#include "title/framework/ScopedLocks.h"
#include "title/layout/LayoutRec.h"

namespace Lumaret::Implementation {

namespace {

constexpr int32_t kNullArgument = -30;
constexpr int32_t kFailed = -1;

// A block the document library can read: the caller's own when it is writable, else a heap copy of
// its bytes (one reference, released by the holder).
class ReadableBlock {
public:
    // The block must not be null, since a failed cast goes on to call it; the import operations
    // test for that first. After a failure in the copying below, block_ stays null and Get answers
    // null.
    explicit ReadableBlock(ReadOnlyDataBlock* block) : block_(dynamic_cast<DataBlock*>(block)) {
        if (block_ != nullptr) return;
        const uint32_t size = block->GetSize();
        copy_ = new (std::nothrow) HeapDataBlock(size);
        if (copy_ == nullptr) return;
        std::vector<uint8_t> bytes(size);
        // The bytes read, the size of the copy and the bytes written must all equal the source's
        // size, so a short transfer never reaches the library. A size of 0 skips the transfer and
        // gives an empty block.
        if (size != 0 && (block->Read(bytes.data(), size) != size || copy_->GetSize() != size ||
                          copy_->Write(bytes.data(), size) != size))
            return;
        block_ = copy_;
    }
    ~ReadableBlock() {
        // The test is on copy_, not block_: a copy that could not be filled is still owned here,
        // while the caller's own block is never released.
        if (copy_ != nullptr) copy_->Release();
    }
    ReadableBlock(const ReadableBlock&) = delete;
    ReadableBlock& operator=(const ReadableBlock&) = delete;
    DataBlock* Get() const { return block_; }

private:
    DataBlock* block_;
    HeapDataBlock* copy_ = nullptr;
};

// The layout as one of the engine's, or null.
HasLayoutRec* EngineLayout(Layout* layout) {
    // A layout of another implementation gives null, which the operations below answer with -1.
    return dynamic_cast<HasLayoutRec*>(layout);
}

// A layout without LayoutRecInterface is passed over silently.
void NotifyLayoutChanged(Layout* layout) {
    if (auto* const rec = dynamic_cast<LayoutRecInterface*>(layout)) rec->NotifyChanged();
}

} // namespace

int32_t LayoutRecFactory::CreateDefault(Layout** out) {
    return Create(out, 720, 486, 10.0 / 9.0, 0);
}

int32_t LayoutRecFactory::Create(Layout** out, uint32_t width, uint32_t height, double aspect, int32_t kind) {
    if (out == nullptr) return kNullArgument;
    LayoutRecInterface* const layout = CreateLayoutRec(width, height, aspect, kind);
    if (layout == nullptr) return kFailed;
    // GetLayoutKind answers -1 for anything but 0, 1 or 2, so a request for kind 7 compares 65535
    // with 7 and the new layout is released. The same test stops a still, roll or crawl layout
    // whose document could not be created.
    if (uint16_t(layout->GetLayoutKind()) != uint16_t(kind)) {
        layout->Release();
        return kFailed;
    }
    *out = layout;
    return 0;
}

int32_t LayoutRecFactory::CreateStill(Layout** out, uint32_t width, uint32_t height, double aspect) {
    return Create(out, width, height, aspect, 0);
}
int32_t LayoutRecFactory::CreateRoll(Layout** out, uint32_t width, uint32_t height, double aspect) {
    return Create(out, width, height, aspect, 1);
}
int32_t LayoutRecFactory::CreateCrawl(Layout** out, uint32_t width, uint32_t height, double aspect) {
    return Create(out, width, height, aspect, 2);
}

// Takes over the document whatever the outcome, so callers must not destroy it after this call.
// Until a layout object exists it is destroyed here; from then on the layout's destructor does it.
int32_t LayoutRecFactory::Wrap(LDLayout document, Layout** out) {
    LayoutRecInterface* const layout = CreateLayoutRecFromHandle(document);
    if (layout == nullptr) {
        LDDestroyLayout(document);
        return kFailed;
    }
    if (layout->GetLayoutKind() == -1) {
        // Releasing the layout destroys the document with it; a call to LDDestroyLayout here would
        // destroy it a second time.
        layout->Release();
        return kFailed;
    }
    *out = layout;
    return 0;
}

int32_t LayoutRecFactory::Import(ReadOnlyDataBlock* block, Layout** out) {
    if (block == nullptr || out == nullptr) return kNullArgument;
    const LDLayout document = LDCreateLayout(1);
    if (document == nullptr) return kFailed;
    const ReadableBlock readable(block);
    // A block that cannot be read and XML that cannot be loaded both answer -30 here, while
    // ImportInto answers -1 for them.
    if (readable.Get() == nullptr || LDLoadLayout(document, readable.Get()) == 0) {
        LDDestroyLayout(document);
        return kNullArgument;
    }
    return Wrap(document, out);
}

int32_t LayoutRecFactory::ImportLegacyFile(const char* fileName, Layout** out) {
    return ImportLegacyFileWithFlags(fileName, 0, out);
}

// A file that cannot be opened fails the import (rather than giving a layout of the defaults).
int32_t LayoutRecFactory::ImportLegacyFileWithFlags(const char* fileName, uint32_t flags, Layout** out) {
    if (fileName == nullptr || out == nullptr) return kNullArgument;
    const LDLayout document = LDCreateLayout(1);
    if (document == nullptr) return kFailed;
    if (LDImportLegacyLayoutFile(document, fileName, flags) == 0) {
        LDDestroyLayout(document);
        return kFailed;
    }
    return Wrap(document, out);
}

int32_t LayoutRecFactory::ImportInto(ReadOnlyDataBlock* block, Layout* layout) {
    if (block == nullptr || layout == nullptr) return kNullArgument;
    HasLayoutRec* const holder = EngineLayout(layout);
    if (holder == nullptr) return kFailed;
    // Held until the return, so the load and the change notification are one step for other
    // threads; the notification's own write lock nests in this one.
    WriteLock lock(holder);
    if (!lock.IsLocked() || holder->GetLayoutRec() == nullptr) return kFailed;
    const ReadableBlock readable(block);
    if (readable.Get() == nullptr || LDLoadLayout(holder->GetLayoutRec(), readable.Get()) == 0)
        return kFailed;
    NotifyLayoutChanged(layout);
    return 0;
}

int32_t LayoutRecFactory::Save(Layout* layout, DataBlock* block, uint32_t* size) {
    HasLayoutRec* const holder = EngineLayout(layout);
    if (holder == nullptr) return kFailed;
    WriteLock lock(holder);
    if (!lock.IsLocked() || holder->GetLayoutRec() == nullptr) return kFailed;
    // A null block asks for the size only. An answer of 0 or below is stored as size 0 while the
    // result is still 0, so each caller has to test the size itself.
    const int32_t written = LDSaveLayout(holder->GetLayoutRec(), block);
    *size = written > 0 ? uint32_t(written) : 0;
    return 0;
}

int32_t LayoutRecFactory::GetExportSize(Layout* layout, uint32_t* size) {
    if (layout == nullptr || size == nullptr) return kNullArgument;
    uint32_t bytes = 0;
    // Measured into a local, so *size changes only on success.
    if (Save(layout, nullptr, &bytes) != 0 || bytes == 0) return kFailed;
    *size = bytes;
    return 0;
}

int32_t LayoutRecFactory::Export(Layout* layout, DataBlock* block) {
    if (layout == nullptr || block == nullptr) return kNullArgument;
    uint32_t bytes = 0;
    if (Save(layout, block, &bytes) != 0) return kFailed;
    // With XML of 5000 bytes and a block of 4096 this answers -1, and the caller does not learn
    // the size needed.
    return bytes > 0 && bytes <= block->GetSize() ? 0 : kFailed;
}

int32_t LayoutRecFactory::ExportWithSize(Layout* layout, DataBlock* block, uint32_t* size) {
    if (layout == nullptr || block == nullptr || size == nullptr) return kNullArgument;
    uint32_t bytes = 0;
    if (Save(layout, block, &bytes) != 0) return kFailed;
    *size = bytes;
    // The size is stored before these tests: with XML of 5000 bytes and a block of 4096 the caller
    // gets 5000 and -30, and can try again with a larger block. A size of 0 answers -1.
    if (bytes == 0) return kFailed;
    return bytes <= block->GetSize() ? 0 : kNullArgument;
}

int32_t LayoutRecFactory::ThroughTemporary(Layout* source, Layout* destination,
                                           const std::function<bool(HasLayoutRec&, LDLayout)>& apply) {
    if (source == nullptr || destination == nullptr) return kNullArgument;
    const LDLayout temporary = LDCreateLayout(1);
    if (temporary == nullptr) return kFailed;
    bool made = false;
    // Flags 0 here: the caller's flags act only in the second step, on the destination. Since the
    // source's lock ends before the destination's begins, two copies in opposite directions cannot
    // wait for each other.
    if (CopyLayoutInto(source, temporary, 0))
        if (HasLayoutRec* const target = EngineLayout(destination)) made = apply(*target, temporary);
    LDDestroyLayout(temporary);
    return made ? 0 : kFailed;
}

int32_t LayoutRecFactory::CopyLayout(Layout* source, Layout* destination, uint32_t flags) {
    const int32_t result =
        ThroughTemporary(source, destination, [flags](HasLayoutRec& target, LDLayout temporary) {
            return target.CopyLayoutFrom(temporary, flags);
        });
    // Sent after the destination's write lock was given back.
    if (result == 0) NotifyLayoutChanged(destination);
    return result;
}

int32_t LayoutRecFactory::Copy(Layout* source, Layout* destination) {
    return CopyLayout(source, destination, 0);
}

int32_t LayoutRecFactory::CopyKeepingSize(Layout* source, Layout* destination) {
    return CopyLayout(source, destination, 2);
}

// Under the destination's write lock, without a change notification.
int32_t LayoutRecFactory::UpdateFrom(Layout* source, Layout* destination, uint32_t flags) {
    return ThroughTemporary(source, destination, [flags](HasLayoutRec& target, LDLayout temporary) {
        // This lambda works on the destination's document directly, so it must take the lock
        // itself; CopyLayout leaves the locking to CopyLayoutFrom.
        WriteLock lock(&target);
        if (!lock.IsLocked() || target.GetLayoutRec() == nullptr) return false;
        LDUpdateLayoutFrom(target.GetLayoutRec(), temporary, flags);
        return true;
    });
}

void LayoutRecFactory::RemapFileReferences(Layout* layout, RenameCallback callback, void* user) {
    // The qualification is needed: inside this member the bare name would find the member itself
    // and call it without end.
    Implementation::RemapFileReferences(layout, callback, user);
}

void LayoutRecFactory::RemapFonts(Layout* layout, RenameCallback callback, void* user) {
    RemapFontNames(layout, callback, user);
}

} // namespace Lumaret::Implementation
