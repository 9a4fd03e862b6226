// The smaller tables and settings of a layout over the flat interface: logos, the file references that
// name logo and texture images, the layout tags of text lines, the background and the defaults of new
// graphic objects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "title/document/model/Layout.h"

namespace restrel {

inline constexpr uint8_t kLogoFile = 1;
inline constexpr uint8_t kTextureFile = 2;
inline constexpr uint16_t kFirstFileReference = 1000;
inline constexpr size_t kFileReferenceUnits = 260; // 259 characters and a terminator
inline constexpr uint8_t kAnyTagClass = 255;

inline uint32_t FileReferenceKey(uint16_t id, uint8_t kind) {
    return uint32_t(id) << 16 | kind;
}

// The caller's logo record (version 2).
struct LogoData {
    uint32_t version;
    uint32_t logoReference;
    uint32_t fileReference;
    int32_t useTexture;
    double alphaScale;
    double mixToShader;
    double pixelAspect; // from version 2
};
static_assert(sizeof(LogoData) == 40);

// The caller's file reference record: 528 bytes.
struct FileReferenceData {
    uint32_t version;
    char16_t fileString[kFileReferenceUnits];
    uint8_t seClass;
    uint8_t reserved;
    uint16_t seCode;
};
static_assert(sizeof(FileReferenceData) == 528);

// The caller's background record (version 4).
struct BackgroundData {
    uint32_t version;
    uint32_t ShaderReference;
    int32_t On;
    uint32_t paintingRange; // from version 4
};
static_assert(sizeof(BackgroundData) == 16);

// The caller's graphic object defaults (version 2).
struct GraphicDefaultsData {
    uint32_t version;
    uint32_t endCapType;
    uint32_t joinTypeClosed;
    uint32_t joinTypeOpen;
    double lineWidth;
    double miterLimit;
    double roundCornerFillets[8];
    double clippedCornerFillets[8];
    int32_t windBeziers; // from version 2
};
static_assert(sizeof(GraphicDefaultsData) == 168);

// Keyed maps of the layout: (id << 16) | kind. Modes: 0 find, 1 find or make, 2 (file references
// only) find or make, 3 remove.
using FileReferenceMap = std::map<uint32_t, FileReference>;
FileReferenceMap::iterator FindFileReference(LayoutRecord& layout, uint8_t kind, uint16_t id);
// A made entry has an empty path, the kind and the id; the end when none is found or made (and always
// for mode 3).
FileReferenceMap::iterator AccessFileReference(LayoutRecord& layout, uint8_t kind, uint16_t id,
                                               uint32_t mode);
// A text line's layout tag (kind 5); a made one has an empty text, the kind as its class and the object
// id as its code. Null when none is found or made.
LayoutTag* AccessObjectTag(LayoutRecord& layout, uint8_t kind, uint16_t object, uint32_t mode);
inline constexpr uint8_t kObjectTagKind = 5;
// Removes every logo of that id; how many went.
size_t RemoveLogoEntries(LayoutRecord& layout, uint32_t logo);

// The logo of that id; null when the layout has none.
LogoRecord* FindLogo(LayoutRecord* layout, uint32_t id);
uint32_t CreateLogo(LayoutRecord* layout);
uint32_t NextLogo(LayoutRecord* layout, uint32_t id);
uint8_t GetLogo(LayoutRecord* layout, uint32_t id, LogoData* record);
uint8_t SetLogo(LayoutRecord* layout, uint32_t id, const LogoData* record);
// Marks the text that shows the logo changed; with relayout its lines are measured again.
void PropagateLogoChange(LayoutRecord& layout, uint32_t logo, bool relayout);

// The id of the file reference of that kind with exactly that path, a new one from 1000 upward when
// there is none; 0 for a null layout or path, or when every id of the kind is taken.
uint16_t AddFileReference(LayoutRecord* layout, const char16_t* path, uint8_t kind);
uint8_t GetFileReference(LayoutRecord* layout, uint32_t id, uint8_t kind, FileReferenceData* record);

// A walk over the file references in key order; the key of the current one is kept, so the walk
// survives changes of the map.
struct FileReferenceCursor {
    LayoutRecord* layout = nullptr;
    uint32_t key = 0;
    bool atEnd = true;
};
FileReferenceCursor BeginFileReferences(LayoutRecord& layout);
// The characters the current path needs with its terminator (0 at the end); the path is copied only
// when the buffer holds them all.
uint32_t GetFileReferencePath(const FileReferenceCursor& cursor, char16_t* buffer, uint32_t length);
uint8_t SetFileReferencePath(FileReferenceCursor& cursor, const char16_t* path);
void NextFileReference(FileReferenceCursor& cursor);

// A walk over the layout tags of one class (255: every class but 6).
struct LayoutTagCursor {
    LayoutRecord* layout = nullptr;
    uint8_t filter = 0;
    uint32_t key = 0;
    bool atEnd = true;
};
LayoutTagCursor BeginLayoutTags(LayoutRecord& layout, uint8_t filter);
// The next accepted tag: as much of its text as the buffer holds with a terminator, its class and code.
uint8_t NextLayoutTag(LayoutTagCursor& cursor, char16_t* buffer, uint32_t length, uint32_t* tagClass,
                      uint32_t* code);

uint8_t GetBackground(LayoutRecord* layout, BackgroundData* record);
uint8_t SetBackground(LayoutRecord* layout, const BackgroundData* record);
uint8_t SetBackgroundShader(LayoutRecord* layout, uint32_t shader);
uint8_t GetGraphicDefaults(LayoutRecord* layout, GraphicDefaultsData* record);
uint8_t SetGraphicDefaults(LayoutRecord* layout, const GraphicDefaultsData* record);

} // namespace restrel
