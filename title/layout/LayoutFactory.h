// The layout factory: creates empty still, roll and crawl layouts, reads layout XML and files of the
// older binary format, writes layout XML, copies and merges one layout into another and runs the two
// rename passes. It holds no state. Results: 0 success, -30 a required argument is null (and the
// cases named below), -1 any other failure; created and imported layouts come back holding one
// reference for the caller.
#pragma once

#include <cstdint>
#include <functional>

#include "title/framework/DataBlocks.h"
#include "title/framework/document/LayoutInterfaces.h"
#include "title/framework/document/LayoutRenaming.h"

namespace Lumaret {

class LayoutImport {
public:
    // ImportLegacyFileWithFlags with flags 0.
    virtual int32_t ImportLegacyFile(const char* fileName, Layout** out) = 0;
    // -1 also when the file cannot be opened.
    virtual int32_t ImportLegacyFileWithFlags(const char* fileName, uint32_t flags, Layout** out) = 0;
    virtual ~LayoutImport() = default;
};

class LayoutCopy {
public:
    // The source's content, width, height and aspect.
    virtual int32_t Copy(Layout* source, Layout* destination) = 0;
    // The source's content scaled to the destination's former width, height and aspect.
    virtual int32_t CopyKeepingSize(Layout* source, Layout* destination) = 0;
    // Object by object (1: also objects the destination lacks; 2: also remove those the source lacks);
    // no change notification.
    virtual int32_t UpdateFrom(Layout* source, Layout* destination, uint32_t flags) = 0;
    virtual ~LayoutCopy() = default;
};

using RenameCallback = Implementation::NamingCallback;

class LayoutFactory : public virtual LayoutImport, public virtual LayoutCopy {
public:
    virtual int32_t CreateStill(Layout** out, uint32_t width, uint32_t height, double aspect) = 0;
    virtual int32_t CreateRoll(Layout** out, uint32_t width, uint32_t height, double aspect) = 0;
    virtual int32_t CreateCrawl(Layout** out, uint32_t width, uint32_t height, double aspect) = 0;
    // -30 also for a block without readable layout XML (*out untouched).
    virtual int32_t Import(ReadOnlyDataBlock* block, Layout** out) = 0;
    virtual int32_t GetExportSize(Layout* layout, uint32_t* size) = 0;
    // -1 also when the block is smaller than the XML (nothing written).
    virtual int32_t Export(Layout* layout, DataBlock* block) = 0;
    virtual int32_t ImportInto(ReadOnlyDataBlock* block, Layout* layout) = 0;
    // The size stored always; -30 when the block is too small (nothing written).
    virtual int32_t ExportWithSize(Layout* layout, DataBlock* block, uint32_t* size) = 0;
    // Each distinct name asked once per pass; names that change are written back.
    virtual void RemapFileReferences(Layout* layout, RenameCallback callback, void* user) = 0;
    virtual void RemapFonts(Layout* layout, RenameCallback callback, void* user) = 0;
    ~LayoutFactory() override = default;
};

namespace Implementation {

class LayoutRecFactory final : public virtual Lumaret::LayoutFactory {
public:
    // A still layout 720 × 486, aspect 10/9.
    virtual int32_t CreateDefault(Layout** out);
    // -1 when the layout cannot be made or its kind does not read back as requested.
    virtual int32_t Create(Layout** out, uint32_t width, uint32_t height, double aspect, int32_t kind);
    // Through a temporary document: the source under its read lock, then the destination under its
    // write lock (never both at once), then the destination's change notification.
    virtual int32_t CopyLayout(Layout* source, Layout* destination, uint32_t flags);

    int32_t CreateStill(Layout** out, uint32_t width, uint32_t height, double aspect) override;
    int32_t CreateRoll(Layout** out, uint32_t width, uint32_t height, double aspect) override;
    int32_t CreateCrawl(Layout** out, uint32_t width, uint32_t height, double aspect) override;
    int32_t Import(ReadOnlyDataBlock* block, Layout** out) override;
    int32_t GetExportSize(Layout* layout, uint32_t* size) override;
    int32_t Export(Layout* layout, DataBlock* block) override;
    int32_t ImportInto(ReadOnlyDataBlock* block, Layout* layout) override;
    int32_t ExportWithSize(Layout* layout, DataBlock* block, uint32_t* size) override;
    void RemapFileReferences(Layout* layout, RenameCallback callback, void* user) override;
    void RemapFonts(Layout* layout, RenameCallback callback, void* user) override;

    int32_t ImportLegacyFile(const char* fileName, Layout** out) override;
    int32_t ImportLegacyFileWithFlags(const char* fileName, uint32_t flags, Layout** out) override;

    int32_t Copy(Layout* source, Layout* destination) override;
    int32_t CopyKeepingSize(Layout* source, Layout* destination) override;
    int32_t UpdateFrom(Layout* source, Layout* destination, uint32_t flags) override;

private:
    // Writes the layout's XML (block null: only the size); -30/-1 as the export operations answer.
    int32_t Save(Layout* layout, DataBlock* block, uint32_t* size);
    // Wraps a new document (destroyed on failure) and checks its kind.
    int32_t Wrap(LDLayout document, Layout** out);
    // The source's document copied into a temporary one under the source's read lock, then apply
    // (destination, temporary document); 0 when it answered true, -30 for a null layout, else -1. The
    // temporary document is destroyed in every case.
    static int32_t ThroughTemporary(Layout* source, Layout* destination,
                                    const std::function<bool(HasLayoutRec&, LDLayout)>& apply);
};

} // namespace Implementation

} // namespace Lumaret
