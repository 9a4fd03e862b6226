// Logos, file references, layout tags, the background and the graphic object defaults.
#include "title/document/model/References.h"

#include <algorithm>

#include "title/document/model/Bytes.h"
#include "title/document/model/Shaders.h"

namespace restrel {

// Reads and edits the small tables of a layout, mostly through calls that return 0 for a null
// argument or a missing entry. File references and layout tags sit in ordered maps keyed by id in
// the high half and kind in the low half, so a walk goes by id first and then by kind. Cursors
// store a key instead of an iterator and look it up again at each step. The caller's records carry
// a version that decides which trailing fields are read or written. Changing a logo or the
// background sends one notice before the tables change and another after.
FileReferenceMap::iterator FindFileReference(LayoutRecord& layout, uint8_t kind, uint16_t id) {
    return layout.tables.fileReferences.find(FileReferenceKey(id, kind));
}

FileReferenceMap::iterator AccessFileReference(LayoutRecord& layout, uint8_t kind, uint16_t id,
                                               uint32_t mode) {
    FileReferenceMap& references = layout.tables.fileReferences;
    auto at = FindFileReference(layout, kind, id);
    if (at != references.end()) {
        if (mode == 3) {
            references.erase(at);
            return references.end();
        }
        return at;
    }
    // An absent entry is made only for modes 1 and 2; finding and removing leave the map as it
    // was.
    if (mode != 1 && mode != 2) return references.end();
    return references.emplace(FileReferenceKey(id, kind), FileReference{u"", id, kind}).first;
}

LayoutTag* AccessObjectTag(LayoutRecord& layout, uint8_t kind, uint16_t object, uint32_t mode) {
    auto& tags = layout.tables.layoutTags;
    // Object 7 with kind 5 gives the key 7 * 65536 + 5 = 458757.
    const uint32_t key = uint32_t(object) << 16 | kind;
    auto at = tags.find(key);
    if (at != tags.end()) {
        if (mode == 3) {
            tags.erase(at);
            return nullptr;
        }
        // Unlike file references, mode 2 yields null here whether or not the tag exists, and makes
        // nothing.
        return mode <= 1 ? &at->second : nullptr;
    }
    if (mode != 1) return nullptr;
    LayoutTag& made = tags[key];
    made.seClass = kind;
    made.seCode = object;
    return &made;
}

size_t RemoveLogoEntries(LayoutRecord& layout, uint32_t logo) {
    return layout.tables.logos.erase(logo);
}

LogoRecord* FindLogo(LayoutRecord* layout, uint32_t id) {
    if (!layout) return nullptr;
    auto at = layout->tables.logos.find(id);
    // An entry whose record carries another id than its key counts as absent, which also makes the
    // get and set calls below return 0.
    return at != layout->tables.logos.end() && at->second.id == id ? &at->second : nullptr;
}

namespace {

// Copies at most length - 1 units of text and a terminator; nothing into a buffer of no room.
void CopyTerminated(const std::u16string& text, char16_t* buffer, size_t length) {
    if (!buffer || length == 0) return;
    // The early return for length 0 keeps the subtraction from wrapping. A buffer of 4 units given
    // "abcdef" receives "abc" and the terminator.
    const size_t count = std::min(text.size(), length - 1);
    std::copy_n(text.begin(), count, buffer);
    buffer[count] = u'\0';
}

// Class 6 is left out of the walk over any class, but a filter of exactly 6 still finds it.
bool Accepted(const LayoutTag& tag, uint8_t filter) {
    return filter == kAnyTagClass ? tag.seClass != 6 : tag.seClass == filter;
}

} // namespace

uint32_t CreateLogo(LayoutRecord* layout) {
    if (!layout) return 0;
    auto& logos = layout->tables.logos;
    uint32_t candidate = kFirstTableId;
    auto at = logos.lower_bound(candidate);
    // Map and candidate advance together until the first gap: if the first three ids from the
    // start are taken and the fourth is free, the fourth is used. Past the largest 32-bit id the
    // search goes on from 1, so 0 is never handed out as an id.
    while (at != logos.end() && at->first == candidate) {
        if (candidate == 0xFFFFFFFFu) {
            candidate = 1;
            at = logos.lower_bound(candidate);
            continue;
        }
        ++at;
        ++candidate;
    }
    LogoRecord& made = logos[candidate];
    if (made.id != 0) return 0;
    made.id = candidate;
    // A new logo starts with the aspect of the layout's own frame.
    made.pixelAspect = layout->pSCREENAR;
    return candidate;
}

// Passing 0 starts the walk and a result of 0 ends it. The id passed must still be in the map, so
// a caller that deletes while walking has to fetch the next id first.
uint32_t NextLogo(LayoutRecord* layout, uint32_t id) {
    if (!layout) return 0;
    auto& logos = layout->tables.logos;
    if (id == 0) return logos.empty() ? 0 : logos.begin()->first;
    auto at = logos.find(id);
    if (at == logos.end() || ++at == logos.end()) return 0;
    return at->first;
}

uint8_t GetLogo(LayoutRecord* layout, uint32_t id, LogoData* record) {
    const LogoRecord* logo = FindLogo(layout, id);
    if (!logo || !record) return 0;
    record->logoReference = logo->id;
    record->fileReference = logo->fileReference;
    record->useTexture = logo->useTexture;
    record->alphaScale = logo->alphaScale;
    record->mixToShader = logo->mixToShader;
    // The version is input: the caller sets it before the call, and a version 1 record keeps its
    // last field untouched.
    if (record->version >= 2) record->pixelAspect = logo->pixelAspect;
    return 1;
}

uint8_t SetLogo(LayoutRecord* layout, uint32_t id, const LogoData* record) {
    LogoRecord* logo = FindLogo(layout, id);
    if (!logo || !record) return 0;
    ChangeScopes scopes(*layout);
    // The users of the logo are marked while the old values still stand; the second call, after
    // the fields are stored, has their lines measured with the new ones.
    PropagateLogoChange(*layout, id, false);
    logo->fileReference = record->fileReference;
    logo->alphaScale = record->alphaScale;
    logo->mixToShader = record->mixToShader;
    logo->useTexture = BoolWord(record->useTexture);
    // A version 1 record does not keep the old aspect but resets it to that of the layout.
    logo->pixelAspect = record->version >= 2 ? record->pixelAspect : layout->pSCREENAR;
    PropagateLogoChange(*layout, id, true);
    return 1;
}

uint16_t AddFileReference(LayoutRecord* layout, const char16_t* path, uint8_t kind) {
    if (!layout || !path) return 0;
    const std::u16string wanted(path);
    auto& references = layout->tables.fileReferences;
    // An existing reference is shared only if both kind and path match, so a logo and a texture
    // with the same path get separate entries.
    for (const auto& [key, reference] : references)
        if ((key & 0xFFFFu) == kind && reference.fileString == wanted) return uint16_t(key >> 16);
    // The counter is wider than the id so that the loop can pass 0xFFFF and end; a 16-bit counter
    // would wrap to 0. With 1000 and 1002 taken for this kind, 1001 is returned.
    for (uint32_t n = kFirstFileReference; n <= 0xFFFFu; ++n) {
        const uint32_t key = FileReferenceKey(uint16_t(n), kind);
        if (references.count(key)) continue;
        references[key] = FileReference{wanted, uint16_t(n), kind};
        return uint16_t(n);
    }
    return 0;
}

uint8_t GetFileReference(LayoutRecord* layout, uint32_t id, uint8_t kind, FileReferenceData* record) {
    // Larger ids are refused before the cast, which would otherwise turn 66536 into 1000 and
    // return another entry.
    if (!layout || !record || id > 0xFFFFu) return 0;
    auto at = FindFileReference(*layout, kind, uint16_t(id));
    if (at == layout->tables.fileReferences.end()) return 0;
    record->seClass = at->second.seClass;
    record->seCode = at->second.seCode;
    CopyTerminated(at->second.fileString, record->fileString, kFileReferenceUnits);
    return 1;
}

FileReferenceCursor BeginFileReferences(LayoutRecord& layout) {
    FileReferenceCursor cursor{&layout, 0, layout.tables.fileReferences.empty()};
    if (!cursor.atEnd) cursor.key = layout.tables.fileReferences.begin()->first;
    return cursor;
}

uint32_t GetFileReferencePath(const FileReferenceCursor& cursor, char16_t* buffer, uint32_t length) {
    if (cursor.atEnd || !cursor.layout) return 0;
    auto at = cursor.layout->tables.fileReferences.find(cursor.key);
    // The current entry may have been removed since the last step; the result is then 0 although
    // the cursor is not at its end.
    if (at == cursor.layout->tables.fileReferences.end()) return 0;
    const std::u16string& path = at->second.fileString;
    const size_t needed = path.size() + 1;
    // A path of 10 units returns 11, and a buffer of 10 receives nothing. Calling with a null
    // buffer first gives the size to allocate.
    if (buffer && length >= needed) CopyTerminated(path, buffer, needed);
    return uint32_t(std::min<size_t>(needed, 0xFFFFFFFFu));
}

uint8_t SetFileReferencePath(FileReferenceCursor& cursor, const char16_t* path) {
    if (cursor.atEnd || !cursor.layout || !path) return 0;
    auto at = cursor.layout->tables.fileReferences.find(cursor.key);
    if (at == cursor.layout->tables.fileReferences.end()) return 0;
    // The key stays the same, so logos and textures that name this reference by id follow the new
    // path.
    at->second.fileString = path;
    return 1;
}

void NextFileReference(FileReferenceCursor& cursor) {
    if (cursor.atEnd || !cursor.layout) return;
    auto& references = cursor.layout->tables.fileReferences;
    // Searching for the next larger key works even if the current entry has been erased meanwhile.
    auto at = references.upper_bound(cursor.key);
    cursor.atEnd = at == references.end();
    if (!cursor.atEnd) cursor.key = at->first;
}

LayoutTagCursor BeginLayoutTags(LayoutRecord& layout, uint8_t filter) {
    LayoutTagCursor cursor{&layout, filter, 0, layout.tables.layoutTags.empty()};
    if (!cursor.atEnd) cursor.key = layout.tables.layoutTags.begin()->first;
    return cursor;
}

uint8_t NextLayoutTag(LayoutTagCursor& cursor, char16_t* buffer, uint32_t length, uint32_t* tagClass,
                      uint32_t* code) {
    if (!cursor.layout) return 0;
    auto& tags = cursor.layout->tables.layoutTags;
    while (!cursor.atEnd) {
        // The key names the next tag to look at, not the last one returned. If that tag has been
        // erased, the search lands on the one after it.
        auto at = tags.lower_bound(cursor.key);
        if (at == tags.end()) break;
        auto next = std::next(at);
        // The cursor moves on before the filter is applied, so a rejected tag cannot be visited
        // again by the loop.
        cursor.atEnd = next == tags.end();
        if (!cursor.atEnd) cursor.key = next->first;
        if (!Accepted(at->second, cursor.filter)) continue;
        CopyTerminated(at->second.fileString, buffer, length);
        if (tagClass) *tagClass = at->second.seClass;
        if (code) *code = at->second.seCode;
        return 1;
    }
    cursor.atEnd = true;
    return 0;
}

uint8_t GetBackground(LayoutRecord* layout, BackgroundData* record) {
    if (!layout || !record) return 0;
    record->ShaderReference = layout->tables.backgroundShader;
    record->On = layout->tables.backgroundOn ? 1 : 0;
    if (record->version >= 4) record->paintingRange = uint32_t(layout->tables.paintingRange);
    return 1;
}

uint8_t SetBackground(LayoutRecord* layout, const BackgroundData* record) {
    if (!layout || !record) return 0;
    NotificationScope queue(*layout);
    ObjectBatchScope batch(*layout);
    LayoutTables& tables = layout->tables;
    const uint32_t old = tables.backgroundShader;
    NoteShaderChange(*layout, old, kUseDropped);
    const uint8_t on = BoolWord(record->On);
    const bool onChanged = tables.backgroundOn != on;
    // Both tests need the old state, so they run before the tables change. Replacing the shader of
    // a background that is off does not count as a change of extent.
    if (onChanged || (record->ShaderReference != old && tables.backgroundOn)) NoteExtentChange(*layout);
    tables.backgroundShader = record->ShaderReference;
    // Older records have no range and keep the stored one. The 64-bit type holds every unsigned
    // input without turning large values negative.
    const int64_t range = record->version >= 4 ? int64_t(record->paintingRange) : tables.paintingRange;
    if (onChanged && range == 0) tables.contentExtentValid = 0;
    tables.backgroundOn = on;
    if (record->version >= 4) {
        if (range != tables.paintingRange) tables.contentExtentValid = 0;
        // Values other than 0 and 1 are stored as 0: a range of 5 over a stored 0 still marks the
        // extent stale, then leaves 0.
        tables.paintingRange = range == 0 || range == 1 ? int32_t(range) : 0;
    }
    NoteShaderChange(*layout, tables.backgroundShader, kUseAdded);
    return 1;
}

uint8_t SetBackgroundShader(LayoutRecord* layout, uint32_t shader) {
    if (!layout) return 0;
    // The current switch and range are passed back unchanged, so only the shader differs.
    const BackgroundData record{4, shader, layout->tables.backgroundOn,
                                uint32_t(layout->tables.paintingRange)};
    return SetBackground(layout, &record);
}

uint8_t GetGraphicDefaults(LayoutRecord* layout, GraphicDefaultsData* record) {
    if (!layout || !record) return 0;
    const GraphicObjectDefaults& d = layout->defaults.graphics;
    record->endCapType = uint32_t(d.endCapType);
    record->joinTypeClosed = uint32_t(d.joinTypeClosed);
    record->joinTypeOpen = uint32_t(d.joinTypeOpen);
    record->lineWidth = d.lineWidth;
    record->miterLimit = d.miterLimit;
    std::copy(d.roundCornerFillets.begin(), d.roundCornerFillets.end(), record->roundCornerFillets);
    std::copy(d.clippedCornerFillets.begin(), d.clippedCornerFillets.end(), record->clippedCornerFillets);
    if (record->version >= 2) record->windBeziers = d.windBeziers;
    return 1;
}

uint8_t SetGraphicDefaults(LayoutRecord* layout, const GraphicDefaultsData* record) {
    if (!layout || !record) return 0;
    GraphicObjectDefaults& d = layout->defaults.graphics;
    d.endCapType = int32_t(record->endCapType);
    d.joinTypeClosed = int32_t(record->joinTypeClosed);
    d.joinTypeOpen = int32_t(record->joinTypeOpen);
    d.lineWidth = record->lineWidth;
    d.miterLimit = record->miterLimit;
    std::copy_n(record->roundCornerFillets, 8, d.roundCornerFillets.begin());
    std::copy_n(record->clippedCornerFillets, 8, d.clippedCornerFillets.begin());
    // A version 1 record leaves this setting as it is, whereas the aspect of a logo is reset in
    // the same case.
    if (record->version >= 2) d.windBeziers = BoolWord(record->windBeziers);
    return 1;
}

} // namespace restrel
