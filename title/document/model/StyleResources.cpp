// Owned shaders and textures of styles: duplication, deletion and equality.
#include "title/document/model/StyleResources.h"

#include <cmath>

#include "title/document/model/Shaders.h"
#include "title/document/model/Styles.h"
#include "title/document/model/TableRecords.h"

namespace restrel {

namespace {

// Copies, deletes and compares what styles own. Copying a style gives each filled slot a shader of
// its own, numbered from the new style's id, and that shader a texture of its own, so deleting one
// style leaves the other's resources alone. Deletion runs only when both use counts are zero.
// Equality ignores ids and use counts of styles and follows shader and texture references to
// compare contents.
constexpr uint32_t kStyleShaderBlock = 65536;
constexpr uint32_t kFirstOwnedShader = 2;
constexpr uint32_t kFirstTexture = 4096;

// Inserting at the lower bound keeps the entries sorted by key, which the lookup depends on. The
// returned reference holds only until the next insertion into or removal from the same table.
template <typename Record> Record& FindOrInsert(IdTable<Record>& table, uint32_t id) {
    auto at = table.LowerBound(id);
    if (at != table.entries.end() && at->key == id) return at->record;
    return table.entries.insert(at, typename IdTable<Record>::Entry{id, Record{}})->record;
}

// The settings of a shader: everything after its texture reference.
ShaderRecord ShaderSettings(ShaderRecord s) {
    // The argument is a copy, so identity can be blanked here and two shaders compared as whole
    // records.
    s.reserved[0] = s.reserved[1] = 0;
    s.id = 0;
    s.textureRef = 0;
    return s;
}

// Only the id is blanked; textureNameRef stays, so textures naming different sources remain
// different.
TextureRecord TextureSettings(TextureRecord t) {
    t.id = 0;
    return t;
}

} // namespace

ShaderRecord& FindOrInsertShader(IdTable<ShaderRecord>& table, uint32_t id) {
    return FindOrInsert(table, id);
}

TextureRecord& FindOrInsertTexture(IdTable<TextureRecord>& table, uint32_t id) {
    return FindOrInsert(table, id);
}

uint32_t DuplicateShader(LayoutRecord& layout, const StyleRecord& owner, uint32_t shader) {
    IdTable<ShaderRecord>& shaders = layout.tables.shaders;
    auto at = shaders.LowerBound(shader);
    if (at == shaders.entries.end() || at->key != shader) return 0;
    // Taken by value because inserting the new shader may move the table's entries.
    const ShaderRecord source = at->record;
    if (source.id != shader) return 0;
    // Owner 4096 starts the search at 4096 * 65536 + 2 = 268435458. The product is cut to 32 bits,
    // so only the low 16 bits of the owner's id choose the block.
    const uint32_t n =
        FindFreeTableId(shaders, uint32_t(uint64_t(owner.id) * kStyleShaderBlock + kFirstOwnedShader));
    ShaderRecord& made = FindOrInsertShader(shaders, n);
    // A non-zero id means the entry was already in use, and it must not be overwritten.
    if (made.id != 0) return 0;
    made = source;
    made.id = n;
    const uint32_t t = source.textureRef;
    if (t != 0 && layout.tables.textures.Find(t)) {
        // Copied before the insertion below for the same reason as the shader; the reference to
        // the new shader stays good, as only the texture table grows from here on.
        const TextureRecord texture = *layout.tables.textures.Find(t);
        const uint32_t m = FindFreeTableId(layout.tables.textures, kFirstTexture);
        made.textureRef = m;
        TextureRecord& copy = FindOrInsertTexture(layout.tables.textures, m);
        if (copy.id == 0) {
            copy = texture;
            copy.id = m;
        }
    }
    return n;
}

// The pointers lead into the style passed in, so callers can read and rewrite its slots, but only
// while that record stays where it is.
std::vector<uint32_t*> OwnedShaderSlots(StyleRecord& style) {
    std::vector<uint32_t*> slots;
    for (size_t i = 0; i < style.painterShaders.size(); ++i) {
        slots.push_back(&style.painterShaders[i]);
        slots.push_back(&style.placeHolderShaders[i]);
    }
    slots.push_back(&style.shadowShader);
    return slots;
}

// The target must already have its final id, since the new shaders are numbered from it. Its
// earlier shader references are overwritten without being deleted, which suits the newly created
// style that DuplicateStyle passes. A shader named in two slots is copied twice, one for each.
void CopyStyleBody(LayoutRecord& layout, const StyleRecord& source, StyleRecord& target) {
    const uint32_t id = target.id, holder = target.holderUses, content = target.contentUses;
    target = source;
    target.id = id;
    target.holderUses = holder;
    target.contentUses = content;
    for (uint32_t* slot : OwnedShaderSlots(target))
        *slot = *slot != 0 ? DuplicateShader(layout, target, *slot) : 0;
}

bool DeleteStyleIfUnused(LayoutRecord& layout, uint32_t id) {
    StyleRecord* style = layout.tables.styles.Find(id);
    if (!style || style->holderUses != 0 || style->contentUses != 0) return false;
    // The slots are walked in a local copy, so the pointers do not depend on the table entry while
    // shaders are being deleted.
    StyleRecord owned = *style;
    for (uint32_t* slot : OwnedShaderSlots(owned)) {
        if (*slot != 0) DeleteShader(layout, *slot);
        *slot = 0;
    }
    layout.tables.styles.Erase(id);
    NoteStyleChange(layout, id, kDeleted);
    return true;
}

void DeleteTexture(LayoutRecord& layout, uint32_t texture) {
    static_cast<void>(layout.tables.textures.Erase(texture));
}

bool DeleteTextDescriptionIfUnused(LayoutRecord& layout, uint32_t id) {
    const TextDescriptionRecord* td = layout.tables.textDescriptions.Find(id);
    if (!td || td->holderUses != 0 || td->contentUses != 0) return false;
    layout.tables.textDescriptions.Erase(id);
    NoteTextDescriptionChange(layout, id, kDeleted);
    return true;
}

// Different texture references still match when both textures exist and have equal settings. A
// shader with a texture never equals one without.
bool ShaderBodiesEqual(LayoutRecord& layout, const ShaderRecord& x, const ShaderRecord& y) {
    if (!(ShaderSettings(x) == ShaderSettings(y))) return false;
    if (x.textureRef == y.textureRef) return true;
    const TextureRecord* a = layout.tables.textures.Find(x.textureRef);
    const TextureRecord* b = layout.tables.textures.Find(y.textureRef);
    return a && b && TextureSettings(*a) == TextureSettings(*b);
}

bool ShadersEqual(LayoutRecord& layout, uint32_t a, uint32_t b) {
    // Covers two empty slots as well: 0 and 0 are equal though neither names a shader.
    if (a == b) return true;
    const ShaderRecord* x = layout.tables.shaders.Find(a);
    const ShaderRecord* y = layout.tables.shaders.Find(b);
    return x && y && ShaderBodiesEqual(layout, *x, *y);
}

bool FragmentListsEqual(const std::vector<Fragment>& a, const std::vector<Fragment>& b) {
    return a == b;
}

bool StylesEqual(LayoutRecord& layout, const StyleRecord& x, const StyleRecord& y) {
    if (x.type != y.type || x.positionDominance != y.positionDominance || x.lineGradient != y.lineGradient ||
        x.linked != y.linked || x.PainterRampType != y.PainterRampType)
        return false;
    // Written as a negated comparison so that not-a-number counts as different. Distortions of 10
    // and 10.0000005 match, 10 and 10.00001 do not.
    if (!(std::fabs(x.faceDistortX - y.faceDistortX) <= 1e-6) ||
        !(std::fabs(x.faceDistortY - y.faceDistortY) <= 1e-6))
        return false;
    // A coarser limit than for distortion: 0.5 and 0.50005 are equal, 0.5 and 0.5002 are not.
    if (!(std::fabs(x.shadow_softness - y.shadow_softness) < 0.0001)) return false;
    if (x.personality != y.personality || x.EmbellishmentSizeRule != y.EmbellishmentSizeRule) return false;
    if (!FragmentListsEqual(x.fragments, y.fragments)) return false;
    if (!ShadersEqual(layout, x.shadowShader, y.shadowShader)) return false;
    for (size_t i = 0; i < x.painterShaders.size(); ++i)
        if (!ShadersEqual(layout, x.painterShaders[i], y.painterShaders[i])) return false;
    for (size_t i = 0; i < x.placeHolderShaders.size(); ++i)
        if (!ShadersEqual(layout, x.placeHolderShaders[i], y.placeHolderShaders[i])) return false;
    return true;
}

bool TextDescriptionsEqual(const TextDescriptionRecord& x, const TextDescriptionRecord& y) {
    // The same id settles it without looking at the contents; otherwise id and use counts are
    // zeroed in copies so they cannot decide the result.
    if (x.id == y.id) return true;
    TextDescriptionRecord a = x, b = y;
    a.holderUses = a.contentUses = a.id = 0;
    b.holderUses = b.contentUses = b.id = 0;
    return a == b;
}

void CopyTextDescriptionValues(TextDescriptionRecord& destination, const TextDescriptionRecord& source) {
    // The assignment replaces the whole record, so the values that tie the destination to its own
    // users are saved first and put back.
    const uint32_t id = destination.id, holder = destination.holderUses, content = destination.contentUses;
    destination = source;
    destination.id = id;
    destination.holderUses = holder;
    destination.contentUses = content;
}

} // namespace restrel
