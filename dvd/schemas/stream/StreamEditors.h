// Hand-written editors of the stream records, the free-standing stream information array, and the
// registration of the stream schemas' prototypes.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/schemas/stream/StreamSchemas.h"
#include "dvd/tree/editors/EditorArray.h"

namespace Stream {

// The editor of a stream information record: the picture edges and the name tests with which
// menus are built from a template's named streams. Every test reads "Name" afresh; case is mapped
// byte by byte over ASCII only (bytes from 0x80 stay as they are).
class StreamInfoEditor : public StreamInfoEditorBase {
public:
    using StreamInfoEditorBase::StreamInfoEditorBase;
    EditorBase* Clone() const override { return new StreamInfoEditor(*this); }

    // "Right" - "Left" / "Bottom" - "Top" of "FrameRect", 0 when negative. The rectangle is created
    // empty when absent, as its getter does.
    int32_t GetFrameRight();
    int32_t GetFrameBottom();
    // "Right" / "Bottom" of "FrameRect"; the other edges are left alone.
    void SetFrameRight(int32_t right);
    void SetFrameBottom(int32_t bottom);

    // "Name" equals the text ignoring case.
    bool NameIs(const std::string& text) const;
    // "Name" begins with the text, both in lower case.
    bool NameStartsWith(const std::string& text) const;
    // "Name" as stored ends with the text in lower / upper case. An ending longer than the name
    // never matches.
    bool NameEndsWithLower(const std::string& text) const;
    bool NameEndsWithUpper(const std::string& text) const;

    bool IsBackground() const { return NameIs("background"); }
    bool IsButton() const { return NameIs("button"); }
    bool IsOverlay() const { return NameIs("overlay"); }
    // "button..." (not "button"); one of the navigation names "next j", "previous j", "root j",
    // "goup j", "home j"; "chapter..." ending neither in "J" nor in "t"; "index...", "indexself..."
    // or "folder..." ending in "j".
    bool IsButtonImage() const;
    // "overlay and highlight..." (not the bare name), or "chapter..." ending in "J".
    bool IsOverlayAndHighlight() const;
    // "chapter..." ending in "t".
    bool IsChapterText() const;
    // "overlay..." (not "overlay"), or IsOverlayAndHighlight.
    bool IsOverlayAsset() const;
    // "highlight..." (not "highlight"), or IsOverlayAndHighlight.
    bool IsHighlightAsset() const;
    bool IsOverlayOrHighlightAsset() const { return IsOverlayAsset() || IsHighlightAsset(); }
    // IsButtonImage, IsOverlayAsset, IsHighlightAsset, IsChapterText or IsOverlayAndHighlight.
    bool IsMenuItemAsset() const;

private:
    // A name that starts with `text` but is not `text`.
    bool NameExtends(const std::string& text) const { return NameStartsWith(text) && !NameIs(text); }
};

// The stream information records a media decoder describes while a file is imported: an array of
// "si" elements, also one that belongs to no document (its elements are then all named "si").
class StreamInfoArray : public EditorArray<StreamInfoEditor> {
public:
    StreamInfoArray() noexcept = default;
    explicit StreamInfoArray(const EditorLocator& locator) : EditorArray<StreamInfoEditor>(locator) {}
    // Bound to the array node with the element class "si"; `root` is the document root, null for a
    // free-standing array.
    StreamInfoArray(AVTreeMultiNode* array, const AVUndoAccessor& accessor, AVTreeMultiNode* root = nullptr);
    EditorBase* Clone() const override { return new StreamInfoArray(*this); }

    // AppendNew, then "UniqueID" = id; `info` is bound to the new record and answered.
    StreamInfoEditor& AddStreamInfo(uint32_t uniqueId, StreamInfoEditor& info);
};

// The editor of the audio encoder parameters.
class AudioEncParamsEditor : public AudioEncParamsEditorBase {
public:
    using AudioEncParamsEditorBase::AudioEncParamsEditorBase;
    EditorBase* Clone() const override { return new AudioEncParamsEditor(*this); }
};

// Registers the prototypes of the whole stream-file schema, in this order: stream information; the
// "SystemStreamPart" container and part; the "cp" container and chapter point; audio encoder
// parameters, map, video encoder parameters, video navigation containers; the "source" container
// and source; still parameters, highlight and subpicture parameters, overlay graphics, metadata
// and scene lists; the frame-cache reference and the stream file. Nothing is registered for
// "Alternates", "Scenes", the "alt" and "FrameCacheRef" containers. Run by the session file's
// registration; a second run replaces each prototype by an equal one.
void RegisterStreamFilePrototypes();

} // namespace Stream

// Registers the prototypes of every stream schema class and container that has one: the session
// file's registration, which registers the stream-file schema. Called at engine start-up; a second
// run replaces each prototype by an equal one.
void RegisterStreamEditorPrototypes();
