// Stream information's frame edges and name tests, the stream information array, and the stream
// schemas' registration.
#include "dvd/schemas/stream/StreamEditors.h"

#include "dvd/platform/base/text/TextConversion.h"
#include "dvd/schemas/stream/HighlightTracks.h"
#include "dvd/schemas/stream/MapSchemas.h"
#include "dvd/schemas/stream/StreamRecordSchemas.h"
#include "dvd/schemas/stream/SubpictureParams.h"

namespace Stream {

namespace {

// b - a, 0 when negative; computed wide so that no edge pair overflows.
int32_t NonNegativeSpan(int32_t a, int32_t b) {
    // Both edges are widened before subtracting: edges -2147483648 and 2147483647 give 4294967295,
    // which the last line caps at INT32_MAX, where a 32-bit subtraction would overflow.
    const int64_t span = int64_t{b} - int64_t{a};
    if (span <= 0) return 0;
    return span > INT32_MAX ? INT32_MAX : static_cast<int32_t>(span);
}

} // namespace

int32_t StreamInfoEditor::GetFrameRight() {
    // The answer is the span from the left edge, not the stored number: "Left" 10 and "Right" 730
    // give 720.
    RectEditor rect;
    GetFrameRect(rect);
    return NonNegativeSpan(rect.GetLeft(), rect.GetRight());
}

int32_t StreamInfoEditor::GetFrameBottom() {
    RectEditor rect;
    GetFrameRect(rect);
    return NonNegativeSpan(rect.GetTop(), rect.GetBottom());
}

// This stores the edge itself, while GetFrameRight answers a span. With "Left" 10, storing 730
// reads back as 720; the two agree only when "Left" is 0 and the edge is not negative.
void StreamInfoEditor::SetFrameRight(int32_t right) {
    RectEditor rect;
    GetFrameRect(rect).SetRight(right);
}

void StreamInfoEditor::SetFrameBottom(int32_t bottom) {
    RectEditor rect;
    GetFrameRect(rect).SetBottom(bottom);
}

bool StreamInfoEditor::NameIs(const std::string& text) const {
    return EqualNoCase(GetName(), text);
}

bool StreamInfoEditor::NameStartsWith(const std::string& text) const {
    return ToLower(GetName()).starts_with(ToLower(text));
}

// Only the text is mapped, never the name, so the test sees the case of the stored ending: "t"
// matches "Chapter 1t" but not "Chapter 1T". The chapter tests below depend on that difference.
bool StreamInfoEditor::NameEndsWithLower(const std::string& text) const {
    return GetName().ends_with(ToLower(text));
}

bool StreamInfoEditor::NameEndsWithUpper(const std::string& text) const {
    return GetName().ends_with(ToUpper(text));
}

bool StreamInfoEditor::IsButtonImage() const {
    if (NameExtends("button")) return true;
    for (const char* name : {"next j", "previous j", "root j", "goup j", "home j"}) {
        if (NameIs(name)) return true;
    }
    // Chapter names split three ways by their last letter. "chapter 1J" goes to
    // IsOverlayAndHighlight, "chapter 1t" to IsChapterText, and the rest land here, among them
    // "chapter 1", "chapter 1j" and "chapter 1T".
    if (NameStartsWith("chapter") && !NameEndsWithUpper("J") && !NameEndsWithLower("t")) return true;
    for (const char* prefix : {"index", "indexself", "folder"}) {
        // The prefix ignores case but the ending does not: "Index 2j" passes and "Index 2J" fails.
        if (NameStartsWith(prefix) && NameEndsWithLower("j")) return true;
    }
    return false;
}

bool StreamInfoEditor::IsOverlayAndHighlight() const {
    return NameExtends("overlay and highlight") || (NameStartsWith("chapter") && NameEndsWithUpper("J"));
}

bool StreamInfoEditor::IsChapterText() const {
    return NameStartsWith("chapter") && NameEndsWithLower("t");
}

bool StreamInfoEditor::IsOverlayAsset() const {
    // The bare name "overlay and highlight" also passes here, because it extends "overlay",
    // although IsOverlayAndHighlight and IsHighlightAsset both refuse it.
    return NameExtends("overlay") || IsOverlayAndHighlight();
}

bool StreamInfoEditor::IsHighlightAsset() const {
    return NameExtends("highlight") || IsOverlayAndHighlight();
}

bool StreamInfoEditor::IsMenuItemAsset() const {
    return IsButtonImage() || IsOverlayAsset() || IsHighlightAsset() || IsChapterText() ||
           IsOverlayAndHighlight();
}

StreamInfoArray::StreamInfoArray(AVTreeMultiNode* array, const AVUndoAccessor& accessor,
                                 AVTreeMultiNode* root)
    : EditorArray<StreamInfoEditor>(EditorLocator{array, root, accessor, &StreamInfoKeys::siElement}) {}

StreamInfoEditor& StreamInfoArray::AddStreamInfo(uint32_t uniqueId, StreamInfoEditor& info) {
    // The new record must be bound before the identity is set; in the other order "UniqueID" would
    // go to whatever `info` was bound to before.
    info = AppendNew();
    info.SetUniqueID(uniqueId);
    return info;
}

void RegisterStreamFilePrototypes() {
    StreamInfoEditorBase::kSchema.SetPrototype(StreamInfoEditor());
    // Containers are registered under their element key, single records under the schema object of
    // their editor base. A new record type with its own array therefore needs both calls, as the
    // part and the chapter point have here.
    SetElementPrototype(StreamFileKeys::SystemStreamPartsElement, SystemStreamPartArray());
    SystemStreamPartEditorBase::kSchema.SetPrototype(SystemStreamPartEditor());
    SetElementPrototype(StreamFileKeys::ChapterPointsElement, ChapterPointArray());
    ChapterPointEditorBase::kSchema.SetPrototype(ChapterPointEditor());
    AudioEncParamsEditorBase::kSchema.SetPrototype(AudioEncParamsEditor());
    // The map's registration also stores the video navigation containers.
    RegisterMapPrototypes();
    // The video encoder parameters with their settings and time lines.
    RegisterVideoEncoderPrototypes();
    SetElementPrototype(StreamFileKeys::SourceArrayElement, EditorArray<SourceEditor>());
    sourceEditorBase::kSchema.SetPrototype(SourceEditor());
    // Still parameters, overlay graphics, metadata and scene lists, then the highlight and
    // subpicture parameters.
    RegisterStreamRecordPrototypes();
    RegisterHighlightPrototypes();
    RegisterSubpicturePrototypes();
    FrameCacheRefEditorBase::kSchema.SetPrototype(FrameCacheRefEditor());
    StreamFileEditorBase::kSchema.SetPrototype(StreamFileEditor());
}

} // namespace Stream

void RegisterStreamEditorPrototypes() {
    // The stream-file schema is reached through the session file's registration, so it needs no
    // call of its own here.
    Stream::RegisterSessionFileEditorPrototypes();
}
