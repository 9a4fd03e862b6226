// Removing what nothing in a layout uses any more.
#include "title/document/model/Pruning.h"

#include <set>

#include "title/document/model/Objects.h"
#include "title/document/model/TextChains.h"

namespace restrel {

namespace {

// Finds what the characters, draw objects and defaults of a layout still name and erases the table
// entries nothing names. The prunes form a chain in which each reads what the one before left:
// styles decide which shaders stay, shaders decide which textures stay, and the textures and logos
// left decide the file references. Run out of that order, entries named only by something about to
// go would survive.
constexpr uint32_t kLogoGraphic = 12; // the primitive of a logo graphic

// Calls visit on every character record of every line of every chain of every layer.
template <typename Visit> void ForEachCharacter(LayoutRecord& layout, Visit&& visit) {
    for (const std::unique_ptr<Page>& page : layout.pages)
        if (page)
            for (TextChain& chain : page->chains)
                for (TE_RECORD* line : chain.lines)
                    if (line)
                        for (const TextCharacter& c : line->characters) visit(c);
}

template <typename Visit> void ForEachDrawObject(LayoutRecord& layout, Visit&& visit) {
    for (const std::unique_ptr<Page>& page : layout.pages)
        if (page)
            for (GE_RECORD* graphic : page->drawObjects)
                if (graphic) visit(*graphic);
}

// Erases the entries whose two use counts are both 0.
template <typename Record> void EraseUnused(IdTable<Record>& table) {
    // The holder count is only read here, so an entry that is held stays even when no content uses
    // it.
    std::erase_if(table.entries, [](const typename IdTable<Record>::Entry& e) {
        return e.record.holderUses == 0 && e.record.contentUses == 0;
    });
}

} // namespace

void PruneTextDescriptions(LayoutRecord& layout) {
    IdTable<TextDescriptionRecord>& table = layout.tables.textDescriptions;
    // The content count is rebuilt from 0 on each run, so stale counts do not matter.
    for (auto& e : table.entries) e.record.contentUses = 0;
    ForEachCharacter(layout, [&](const TextCharacter& c) {
        if (TextDescriptionRecord* td = table.Find(c.textDescription)) ++td->contentUses;
    });
    // The default counts as one use and so survives in a layout without text.
    if (TextDescriptionRecord* td = table.Find(layout.tables.defaultTextDescription)) ++td->contentUses;
    EraseUnused(table);
}

void PruneStyles(LayoutRecord& layout) {
    IdTable<StyleRecord>& table = layout.tables.styles;
    for (auto& e : table.entries) e.record.contentUses = 0;
    const auto use = [&](uint32_t id) {
        if (StyleRecord* s = table.Find(id)) ++s->contentUses;
    };
    ForEachCharacter(layout, [&](const TextCharacter& c) { use(c.style); });
    ForEachDrawObject(layout, [&](const GE_RECORD& g) { use(g.style); });
    use(layout.tables.defaultStyle);
    EraseUnused(table);
    // Must follow the erasure: a shader named only by a style just erased has to count as unnamed.
    PruneShaders(layout);
}

void PruneShaders(LayoutRecord& layout) {
    std::set<uint32_t> named{layout.tables.backgroundShader};
    for (const auto& e : layout.tables.styles.entries) {
        named.insert(e.record.painterShaders.begin(), e.record.painterShaders.end());
        named.insert(e.record.placeHolderShaders.begin(), e.record.placeHolderShaders.end());
        named.insert(e.record.shadowShader);
    }
    std::erase_if(layout.tables.shaders.entries,
                  [&](const IdTable<ShaderRecord>::Entry& e) { return !named.contains(e.key); });
    PruneTextures(layout);
}

void PruneTextures(LayoutRecord& layout) {
    std::set<uint32_t> named;
    for (const auto& e : layout.tables.shaders.entries) named.insert(e.record.textureRef);
    // Textures are matched by the id in the record, while shaders above are matched by their table
    // key.
    std::erase_if(layout.tables.textures.entries,
                  [&](const IdTable<TextureRecord>::Entry& e) { return !named.contains(e.record.id); });
}

void PruneLogos(LayoutRecord& layout) {
    std::map<uint32_t, LogoRecord>& logos = layout.tables.logos;
    std::map<uint32_t, LogoRecord> kept;
    const auto keep = [&](uint32_t id) {
        auto at = logos.find(id);
        if (at != logos.end()) kept.insert(*at);
    };
    ForEachDrawObject(layout, [&](GE_RECORD& g) {
        if (g.primitive == kLogoGraphic)
            keep(g.logo);
        else
            g.logo = 0;
    });
    // The characters are walked only if something would be lost. With logos 1, 2 and 3 and
    // graphics showing 1 and 3, two are kept, so the walk runs and can still save 2.
    if (kept.size() < logos.size())
        ForEachCharacter(layout, [&](const TextCharacter& c) {
            if (c.logoReference != 0) keep(uint32_t(c.logoReference));
        });
    // The kept logos are copies, so a pointer to a logo taken before this call is dangling
    // afterwards, even if its id stays.
    logos.swap(kept);
}

void PruneFileReferences(LayoutRecord& layout) {
    std::map<uint32_t, FileReference>& references = layout.tables.fileReferences;
    if (references.empty()) return;
    std::map<uint32_t, FileReference> kept;
    const auto keep = [&](uint32_t key) {
        auto at = references.find(key);
        if (at != references.end()) kept.insert(*at);
    };
    // The key is the id in the high 16 bits and the kind in the low ones: texture reference 1000
    // gives 65536002, and logo reference 1000 gives 65536001.
    for (const auto& e : layout.tables.textures.entries)
        if (e.record.id == e.key) keep(e.record.textureNameRef * 65536u + 2u);
    for (const auto& [id, logo] : layout.tables.logos)
        if (logo.fileReference != 0) keep(logo.fileReference * 65536u + 1u);
    references.swap(kept);
}

// The result is 0 on every path, so it tells the caller nothing about whether anything was pruned.
int32_t RecalculateLayout(LayoutRecord* layout) {
    if (!layout || !layout->state) return 0;
    PruneTextDescriptions(*layout);
    PruneStyles(*layout);
    PruneLogos(*layout);
    PruneFileReferences(*layout);
    return 0;
}

} // namespace restrel
