// Shaders and text descriptions as far as creating a layout needs them.
#include "title/document/model/TableRecords.h"

#include <algorithm>

#include "title/document/model/Bytes.h"
#include "title/document/model/Fonts.h"
#include "title/document/model/Module.h"
#include "title/document/model/Propagation.h"
#include "title/document/model/Shaders.h"
#include "title/document/rendering/ChainFlow.h"

namespace restrel {

TypeSpecBytes FreshTypeSpec() {
    TypeSpecBytes spec{};
    SetWord(spec.data(), typespec::kSize, uint32_t(kTypeSpecSize));
    SetWord(spec.data(), typespec::kVersion, kTypeSpecVersion);
    SetDouble(spec.data(), typespec::kSCaps, 75.0);
    return spec;
}

uint32_t CreateShader(LayoutRecord* layout, uint32_t source) {
    if (!layout) return 0;
    const ShaderRecord* from = source ? layout->tables.shaders.Find(source) : nullptr;
    const ShaderRecord copy = from ? *from : ShaderRecord{};
    const uint32_t id = NewShader(layout, 0);
    if (id == 0) return 0;
    ShaderRecord* made = layout->tables.shaders.Find(id);
    *made = copy;
    made->id = id;
    return id;
}

// A shader owns its texture: it goes with the shader.
void DeleteShader(LayoutRecord& layout, uint32_t shader) {
    const ShaderRecord* record = layout.tables.shaders.Find(shader);
    if (!record) return;
    const uint32_t texture = record->textureRef;
    layout.tables.shaders.Erase(shader);
    if (texture != 0) layout.tables.textures.Erase(texture);
    NoteShaderChange(layout, shader, kDeleted);
}

uint32_t CreateTextDescription(LayoutRecord* layout, uint32_t source) {
    if (!layout) return 0;
    IdTable<TextDescriptionRecord>& table = layout->tables.textDescriptions;
    const TextDescriptionRecord* from = table.Find(source ? source : layout->tables.defaultTextDescription);
    const TextDescriptionRecord copy = from ? *from : TextDescriptionRecord{};
    const uint32_t id = table.FirstFreeId(kFirstTableId);
    TextDescriptionRecord* made = table.Insert(id);
    if (!made) return 0;
    *made = copy;
    made->id = id;
    made->holderUses = made->contentUses = 0;
    NotificationScope scope(*layout);
    NoteTextDescriptionChange(*layout, id, kCreated);
    return id;
}

uint32_t DuplicateTextDescription(LayoutRecord* layout, uint32_t source) {
    if (!layout || !layout->tables.textDescriptions.Find(source)) return 0;
    const uint32_t id = CreateTextDescription(layout, source);
    if (id != 0) static_cast<void>(RetainTextDescription(layout, id, 1));
    return id;
}

uint8_t RetainTextDescription(LayoutRecord* layout, uint32_t id, uint32_t kind) {
    TextDescriptionRecord* td = layout && id ? layout->tables.textDescriptions.Find(id) : nullptr;
    if (!td || kind > 1) return 0;
    NotificationScope scope(*layout);
    ++(kind == 0 ? td->holderUses : td->contentUses);
    NoteTextDescriptionChange(*layout, id, kUseAdded);
    return 1;
}

uint8_t ReleaseTextDescription(LayoutRecord* layout, uint32_t id, uint32_t kind) {
    TextDescriptionRecord* td = layout && id ? layout->tables.textDescriptions.Find(id) : nullptr;
    if (!td || kind > 1) return 0;
    NotificationScope scope(*layout);
    uint32_t& count = kind == 0 ? td->holderUses : td->contentUses;
    count -= std::min(count, 1u);
    const bool deleted = td->holderUses == 0 && td->contentUses == 0;
    if (deleted) {
        layout->tables.textDescriptions.Erase(id);
        NoteTextDescriptionChange(*layout, id, kDeleted);
    }
    NoteTextDescriptionChange(*layout, id, kUseDropped);
    return deleted ? 1 : 0;
}

uint8_t SetTypeSpec(LayoutRecord* layout, uint32_t id, const uint8_t* spec, bool substitution) {
    if (!layout || !spec) return 0;
    if (!layout->tables.textDescriptions.Find(id)) return 0;
    TypeSpecBytes copy{};
    std::copy_n(spec, kTypeSpecSize, copy.begin());
    ChangeScopes scopes(*layout);
    TextDescriptionRecord resolved = *layout->tables.textDescriptions.Find(id);
    const bool found = ResolveTypeSpec(*layout, resolved, copy, substitution);
    // Resolving may add to the font map but not to the table: the record is still where it was. A font
    // that was not resolved leaves the description as it was, and the change is still reported.
    PropagateTextDescriptionChange(*layout, id, false, nullptr);
    if (found) *layout->tables.textDescriptions.Find(id) = resolved;
    std::vector<int32_t> chains;
    PropagateTextDescriptionChange(*layout, id, true, &chains);
    if (layout->state && layout->state->batchNesting == 0)
        for (int32_t key : chains)
            if (TextChain* chain = FindChainOfObject(*layout, key))
                static_cast<void>(ReflowChain(*layout, *chain));
    NoteTextDescriptionChange(*layout, id, kContentChanged);
    return found ? 1 : 0;
}

uint8_t GetTypeSpec(LayoutRecord* layout, uint8_t* spec, uint32_t id, bool useMissing) {
    const TextDescriptionRecord* td = layout && spec ? layout->tables.textDescriptions.Find(id) : nullptr;
    if (!td) return 0;
    TypeSpecBytes copy{};
    std::copy_n(spec, kTypeSpecSize, copy.begin());
    const bool filled = FillTypeSpec(layout, copy, *td, useMissing);
    std::copy(copy.begin(), copy.end(), spec);
    return filled ? 1 : 0;
}

uint8_t SetDefaultTypeSpec(LayoutRecord* layout, uint32_t id) {
    TypeSpecBytes spec = FreshTypeSpec();
    if (!GetTypeSpec(layout, spec.data(), id, false)) return 0;
    WithModuleMutex([&spec] { Module().defaultTypeSpec = spec; });
    return 1;
}

uint32_t GetDefaultTextDescription(LayoutRecord* layout) {
    return layout ? layout->tables.defaultTextDescription : 0;
}

uint32_t NextTextDescription(LayoutRecord* layout, uint32_t id) {
    return layout ? layout->tables.textDescriptions.Next(id) : 0;
}

uint8_t TextDescriptionExists(LayoutRecord* layout, uint32_t id) {
    return layout && layout->tables.textDescriptions.Find(id) ? 1 : 0;
}

uint32_t NewTextDescription(LayoutRecord* layout, uint32_t requested) {
    if (!layout) return 0;
    NotificationScope scope(*layout);
    SuspendLayoutScope suspended(*layout);
    IdTable<TextDescriptionRecord>& table = layout->tables.textDescriptions;
    uint32_t id = 0;
    if (requested != 0 && table.Insert(requested)) id = requested;
    if (id == 0) {
        id = table.FirstFreeId(kFirstTableId);
        static_cast<void>(table.Insert(id));
    }
    // The entry under the key: new, or one whose stored id did not match its key.
    auto at = table.LowerBound(id);
    if (at == table.entries.end() || at->key != id || at->record.id != 0) return id;
    at->record.id = id;
    NoteTextDescriptionChange(*layout, id, kCreated);
    if (const TextDescriptionRecord* from = table.Find(layout->tables.defaultTextDescription)) {
        TextDescriptionRecord copy = *from;
        copy.id = id;
        copy.holderUses = copy.contentUses = 0;
        *table.Find(id) = copy;
    } else {
        const TypeSpecBytes spec = WithModuleMutex([] { return Module().defaultTypeSpec; });
        static_cast<void>(SetTypeSpec(layout, id, spec.data(), true));
    }
    return id;
}

uint32_t EnsureDefaultTextDescription(LayoutRecord& layout) {
    const uint32_t current = layout.tables.defaultTextDescription;
    if (const TextDescriptionRecord* td = layout.tables.textDescriptions.Find(current)) {
        if (td->linked == 0) return DuplicateTextDescription(&layout, current);
        static_cast<void>(RetainTextDescription(&layout, current, 1));
        return current;
    }
    const uint32_t id = CreateTextDescription(&layout, 0);
    if (id == 0) return 0;
    static_cast<void>(RetainTextDescription(&layout, id, 1));
    const TypeSpecBytes spec = WithModuleMutex([] { return Module().defaultTypeSpec; });
    static_cast<void>(SetTypeSpec(&layout, id, spec.data(), true));
    return id;
}

void ReleaseCharacterLogo(LayoutRecord& layout, int32_t logo) {
    // A character's logo entry is its own: it goes with the character.
    if (logo != 0) layout.tables.logos.erase(uint32_t(logo));
}

} // namespace restrel
