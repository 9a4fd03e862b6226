// Hand-written editors of a stream file and of its chapter points, frame-cache references, sources
// and system-stream parts: chapter points in time order, frames by number, the part list.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/platform/base/system/MovieTime.h"
#include "dvd/schemas/stream/StreamFileSchemas.h"
#include "dvd/tree/editors/EditorArray.h"

class FileRef;
class FileSpec;

namespace Stream {

class SessionFileEditor;

// The editor of a chapter point. A chapter point at time x is compared with a probe (v, e) as the
// time (x, e), with the probe's own tolerance: it matches when |x - v| <= 2e, and it is before the
// probe when x < v and it does not match. A NaN time matches nothing and is before nothing.
class ChapterPointEditor : public ChapterPointEditorBase {
public:
    using ChapterPointEditorBase::ChapterPointEditorBase;
    EditorBase* Clone() const override { return new ChapterPointEditor(*this); }

    bool MatchesTime(const FuzzyTime& probe) const;
    bool IsBeforeTime(const FuzzyTime& probe) const;
};

using ChapterPointArray = EditorArray<ChapterPointEditor>;

// The editor of a frame-cache reference.
class FrameCacheRefEditor : public FrameCacheRefEditorBase {
public:
    using FrameCacheRefEditorBase::FrameCacheRefEditorBase;
    EditorBase* Clone() const override { return new FrameCacheRefEditor(*this); }
};

// A stream file's frame-cache references ("FrameCacheRefs", elements "FrameCacheRef"), the one for
// frame n named "FRAME_" followed by n in decimal.
class FrameCacheRefSet : public EditorSet<FrameCacheRefEditor> {
public:
    FrameCacheRefSet() noexcept = default;
    explicit FrameCacheRefSet(const EditorLocator& locator) : EditorSet<FrameCacheRefEditor>(locator) {}
    EditorBase* Clone() const override { return new FrameCacheRefSet(*this); }

    // "FRAME_" followed by the frame number: "FRAME_0", "FRAME_1200".
    static std::string FrameName(uint32_t frame);

    bool HasFrame(uint32_t frame) const;
    // The element of the frame; unbound when there is none.
    FrameCacheRefEditor FindFrame(uint32_t frame) const;
    // The element of the frame, created empty (one logged change) when there is none.
    FrameCacheRefEditor FindOrCreateFrame(uint32_t frame);
};

// The editor of a source; its content is copied as whole nodes.
class SourceEditor : public sourceEditorBase {
public:
    using sourceEditorBase::sourceEditorBase;
    EditorBase* Clone() const override { return new SourceEditor(*this); }
};

// The editor of a system-stream part.
class SystemStreamPartEditor : public SystemStreamPartEditorBase {
public:
    using SystemStreamPartEditorBase::SystemStreamPartEditorBase;
    EditorBase* Clone() const override { return new SystemStreamPartEditor(*this); }
};

// The parts of a stream file, in order ("SystemStreamParts", elements "SystemStreamPart").
using SystemStreamPartArray = EditorArray<SystemStreamPartEditor>;

// The editor of a stream file. Chapter points are kept in time order: AddChapterPoint inserts at
// the lower bound of its probe, and the look-ups assume that order (an unordered stored list gives
// answers for some position of it, never an index outside it).
class StreamFileEditor : public StreamFileEditorBase {
public:
    using StreamFileEditorBase::StreamFileEditorBase;
    EditorBase* Clone() const override { return new StreamFileEditor(*this); }

    // The identity ("UniqueID") of the stream information; 0 when it has none (nothing is created).
    uint32_t GetUniqueID() const;
    // True when "SystemStreamParts" has an element (nothing is created).
    bool HasSystemStreamParts() const;
    // `out` becomes the "File" reference of the first system-stream part (the part's "File" child
    // is created empty when it has none), or an unbound reference when the stream has no parts;
    // the stream's part list is not created.
    void GetFirstPartFile(FileRef& out) const;
    // Erases every part, last first, then appends one part (named from the "SystemStreamPart"
    // counter) whose "File" is a copy of `file`; "From", "To" and "AssetModDate" stay at their
    // defaults. Each step is a logged change.
    void SetSingleSourceFile(const FileRef& file);

    // True when "ThumbFile" holds a reference (nothing is created).
    bool HasThumbFile() const;
    // Erases every child of the "ThumbFile" node (each a logged change), leaving an empty reference.
    void ClearThumbFile();

    // ---- Files of the stream, relative to the session file that holds it. Each takes the owning
    // session file's location (GetOwnerSessionFile, then its GetSessionFileSpec) as the base
    // folder of the reference. A stream file outside a session file's array raises std::bad_cast,
    // or the parent-editor errors "Tree has no parent." / "Parent class is unregistered.".

    // The session file whose stream-file array holds this stream file: the parent editor as a
    // StreamFileArray, then its GetSessionFile (both kept by tree caches; use in place).
    SessionFileEditor& GetOwnerSessionFile() const;
    // The first system-stream part whose "File", resolved against the session file's location,
    // has a path equal to `path` ignoring letter case: `out` is bound to it and the answer is
    // true. False, `out` untouched, when none matches or there are no parts. Resolution errors
    // pass through.
    bool FindSystemStreamPartByPath(const std::string& path, SystemStreamPartEditor& out);
    // `out` becomes the "ThumbFile" reference (created empty when absent) with its base folder
    // set to the session file's location; answers it.
    FileRef& GetThumbFile(FileRef& out);
    // The thumbnail file: "ThumbFile" resolved against the session file's location, with the
    // engine's default resolve flags and locate chooser (file errors pass through).
    FileSpec GetThumbFileSpec();
    // "ThumbFile" becomes a copy of the reference, whose base folder is first set to the session
    // file's location. One logged change.
    void SetThumbFileRef(const FileRef& reference);
    // "ThumbFile" becomes a new reference to the file, stored relative to the session file's
    // location. One logged change.
    void SetThumbFileSpec(const FileSpec& file);

    // The kind (upper 16 bits) of the stream information's class type is 1 video, 2 still
    // picture, 3 audio. A stream file without stream information is none of them.
    bool IsVideo() const { return StreamKind() == 1; }
    bool IsStill() const { return StreamKind() == 2; }
    bool IsAudio() const { return StreamKind() == 3; }

    // The look-ups and RemoveChapterPoint create nothing; AddChapterPoint creates the array when
    // absent. Number of chapter points:
    uint32_t GetChapterPointCount() const;
    // `out` becomes the first chapter point not before the probe; unbound when there is none.
    ChapterPointEditor& FindChapterPointAtOrAfter(const FuzzyTime& probe, ChapterPointEditor& out);
    // As FindChapterPointAtOrAfter, but when that chapter point matches the probe, the one after
    // it (unbound when it was the last).
    ChapterPointEditor& FindChapterPointAfter(const FuzzyTime& probe, ChapterPointEditor& out);
    // `out` becomes the chapter point matching the probe at its place in time order, unchanged;
    // or a new chapter point (named from the "cp" counter, bound when this node is bound) inserted
    // there with "Time" set to the probe's value.
    ChapterPointEditor& AddChapterPoint(const FuzzyTime& probe, ChapterPointEditor& out);
    // Erases the first chapter point not before the probe when it matches the probe; otherwise
    // nothing.
    void RemoveChapterPoint(const FuzzyTime& probe);

private:
    uint32_t StreamKind() const;
    // The chapter-point array when the stream file has one, else an unbound array (count 0).
    ChapterPointArray FindChapterPoints() const;
    // Index of the first chapter point not before the probe; the count when there is none.
    uint32_t ChapterLowerBound(const ChapterPointArray& points, const FuzzyTime& probe) const;
};

} // namespace Stream
