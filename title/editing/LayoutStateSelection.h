// The selection of an editing state: a caret, a text range, text and graphic objects, or one control
// point, with the lists derived from it at validation, its observers, its value record and that
// record's XML form (UTF-16 with byte order mark).
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "title/editing/LayoutStateNavigation.h"
#include "title/framework/DataBlocks.h"

namespace Lumaret {

// The value of a selection at one moment; each part with its presence flag.
struct SelectionSnapshot {
    std::vector<uint16_t> textObjects;
    uint8_t hasTextObjects = 0;
    std::vector<uint16_t> graphicObjects;
    uint8_t hasGraphicObjects = 0;
    uint32_t caretId = 0;
    int32_t caretIndex = 0;
    uint8_t hasCaret = 0;
    uint32_t rangeStartId = 0;
    int32_t rangeStartIndex = 0;
    uint32_t rangeEndId = 0;
    int32_t rangeEndIndex = 0;
    uint8_t hasRange = 0;
    uint32_t controlPointId = 0;
    int32_t controlPointIndex = 0;
    uint8_t hasControlPoint = 0;

    void Reset() { *this = SelectionSnapshot(); }
    bool operator==(const SelectionSnapshot&) const = default;
};

} // namespace Lumaret

namespace Lumaret::Implementation {

class LayoutStateSelection : public virtual LayoutStateNavigation {
public:
    using Observer = void (*)(LayoutStateSelection* selection, void* user);

    LayoutStateSelection() = default;
    ~LayoutStateSelection() = default;
    LayoutStateSelection(const LayoutStateSelection&) = delete;
    LayoutStateSelection& operator=(const LayoutStateSelection&) = delete;

    // Changes (write lock; Clear takes none).
    void Clear();
    bool SetCaret(uint16_t id, int32_t index);
    bool SetTextRange(const ObjectTextPosition& start, const ObjectTextPosition& end);
    bool SetRangePositions(const ChainTextPosition& start, const ChainTextPosition& end);
    bool SetCaretAtPosition(const ChainTextPosition& position);
    bool SelectObjects(const std::vector<uint16_t>& ids);
    bool SelectObject(uint16_t id) { return SelectObjects({id}); }
    bool AddObjectsToSelection(const std::vector<uint16_t>& ids);
    bool AddObjectToSelection(uint16_t id) { return AddObjectsToSelection({id}); }
    bool DeselectObject(uint16_t id);
    void DeselectObjects(const std::vector<uint16_t>& ids);
    // Moves the caret within its selected object; true without change when the caret is elsewhere.
    bool SetCaretIndex(uint16_t id, int32_t index);
    bool SelectControlPoint(uint16_t id, int32_t index);
    bool EnterLoneTextObject();
    bool SetCurrentLayer(int32_t layer);
    void SetCaretMode(int32_t mode);
    int32_t GetCaretMode() const { return caretMode_; }
    void Reset();
    void DropChangedObjects(const uint16_t* first, const uint16_t* end);
    void Validate();

    // Queries (read lock).
    int32_t GetKind();
    int32_t GetBaseKind();
    bool IsKind(int32_t kind);
    bool GetCaret(ObjectTextPosition* caret);
    bool GetTextRangeEnds(ChainTextPosition* start, ChainTextPosition* end);
    bool GetTextRange(ObjectTextPosition* start, ObjectTextPosition* end);
    // The range's ends in document order; false without a range.
    bool GetOrderedTextRange(ObjectTextPosition* start, ObjectTextPosition* end);
    bool GetCaretIndexIn(uint16_t id, int32_t* index);
    // The part of the range (in document order) inside a selected object.
    bool GetRangeInObject(uint16_t id, int32_t* start, int32_t* end);
    // The range's chain and the objects one line before its start and one line after its end (0 where
    // the move stays in its object).
    bool GetRangeBoundaryObjects(uint32_t* chain, uint16_t* before, uint16_t* after);
    // The id when exactly one object is selected, else 0.
    uint16_t GetSingleSelectedObject();
    bool IsObjectSelected(uint16_t id);
    bool GetSelectedTextObjects(std::vector<uint16_t>* ids);
    bool GetSelectedGraphicObjects(std::vector<uint16_t>* ids);
    bool CopySelectedObjects(std::vector<uint16_t>* ids);
    bool GetSelectedControlPoint(uint16_t* id, int32_t* index);
    // Appended: the selected graphics that show a logo.
    bool GetSelectedLogoGraphics(std::vector<uint16_t>* ids);
    // The chains of the selected text objects, sorted, each once.
    bool GetSelectedChains(std::vector<uint32_t>* chains);
    bool IsChainSelected();
    bool IsControlPointSelected(uint16_t id, int32_t index, int32_t mode);
    int32_t GetCurrentLayer();
    const std::vector<uint16_t>& EffectiveTextObjects() const { return effectiveTextObjects_; }
    // The hit tests of the current layer, of the selected objects, and the object to act on.
    bool HitTestCurrentLayer(std::vector<ObjectHit>* hits, const Point& point, const Point& tolerance);
    bool HitTestSelected(std::vector<ObjectHit>* hits, const Point& point, const Point& tolerance);
    uint16_t HitTestSelectionOrLayer(const Point& point, const Point& tolerance);

    int32_t AddSelectionObserver(Observer callback, void* user);
    int32_t AddHighlightObserver(Observer callback, void* user);
    void RemoveSelectionObserver(int32_t id);
    // The object under the pointer as the tools report it: 0 stored for a selected object; the
    // highlight observers run, in id order, only when the stored value changes.
    void SetHighlight(uint16_t id);
    uint16_t GetHighlight();
    // The tools' feedback that the adornments draw: the caret mode as the tools set it, the tool-mode
    // flag, which marks the selection changed when it changes, and the rubber band (all zero: none),
    // stored and marked only when a value moves by 1e-6 or more. Write lock to set, read lock to get.
    int32_t GetCaretMode();
    void SetToolModeFlag(bool flag);
    bool GetToolModeFlag();
    void SetRubberBand(const Lumaret::Box& band);
    Lumaret::Box GetRubberBand();

    void TakeSnapshot(SelectionSnapshot* record);
    void ApplyState(const SelectionSnapshot& record);
    void Refresh();

    // The XML form of a record: the prologue (mark and declaration), then the root with its content.
    static void WriteXmlPrologue(std::vector<char16_t>* out);
    static void WriteXml(std::vector<char16_t>* out, const SelectionSnapshot& record);
    static bool ParseXml(SelectionSnapshot* record, const uint8_t* bytes, size_t count);
    static bool ReadXml(SelectionSnapshot* record, Lumaret::ReadOnlyDataBlock* block);

    // The editing state's three operations over the XML form: 0, or -1 (nothing written or changed).
    int32_t GetSelectionStateSize(uint32_t* size);
    int32_t SaveSelectionState(Lumaret::DataBlock* block);
    int32_t RestoreSelectionState(Lumaret::ReadOnlyDataBlock* block);

    // A block larger than this is refused before anything is allocated; the largest document the
    // writer makes (65,536 ids in both object lists) is under 6 MiB.
    static constexpr uint32_t kMaximumStateBytes = uint32_t(16) << 20;

private:
    bool HasRange() const;
    bool OrderedRange(ObjectTextPosition* start, ObjectTextPosition* end);
    bool ClampedChainPosition(const ChainTextPosition& in, ObjectTextPosition* object,
                              ChainTextPosition* out);
    void WriteDocument(std::vector<char16_t>* out);

    uint8_t changed_ = 0;
    ObjectTextPosition caret_;
    ObjectTextPosition controlPoint_;
    uint16_t highlight_ = 0;
    int32_t currentLayer_ = 0;
    std::vector<uint16_t> textObjects_;
    std::vector<uint16_t> graphicObjects_;
    std::vector<uint16_t> selectedObjects_;
    std::vector<uint16_t> effectiveTextObjects_;
    ChainTextPosition rangeStart_;
    ChainTextPosition rangeEnd_;
    int32_t caretMode_ = 0;
    int32_t lastObserverId_ = 0;
    std::map<int32_t, std::pair<Observer, void*>> selectionObservers_;
    std::map<int32_t, std::pair<Observer, void*>> highlightObservers_;
    bool toolModeFlag_ = false;
    Lumaret::Box rubberBand_;
};

} // namespace Lumaret::Implementation
