// The tab-stop list model behind the text-object property editor: the tab stops of the text chain of the
// selected text objects as a list of structures, one tab editor per stop, read from and written to the
// document library's chain tabs. The editors themselves belong to the property editors, which install
// the factory that makes them; without one no tab can be added.
#pragma once

#include <cstdint>
#include <vector>

#include "title/document/Restrel.h"
#include "title/framework/ReferenceBalls.h"

namespace Lumaret::Implementation {

// Which tab an editor stands for: the list's tag, the tab's index in the chain and whether it is
// detached from every chain.
struct TabPlacement {
    int32_t tag = 1;
    int32_t index = 0;
    bool detached = false;
};

// One tab stop of a chain as a keyed structure; what the list uses of the property editors' tab editor.
class TabEditor {
public:
    // Writes the stop at the editor's index when it was modified (true when nothing needed writing).
    virtual bool Commit(LDLayout layout, int32_t chain) = 0;
    // Reads the stop at the editor's index; clears the modified mark.
    virtual bool Refresh(LDLayout layout, int32_t chain) = 0;
    virtual TabPlacement GetTab() = 0;
    virtual void SetTab(int32_t tag, int32_t index, bool detached) = 0;
    // Shown location = document position + offset.
    virtual void SetOffset(double offset) = 0;
    virtual void MarkModified() = 0;
    // The tab stop structure, or null.
    virtual Lumaret::Structure* GetStructure() = 0;
    virtual ~TabEditor() = default;
};

// Makes a tab editor as a child of the ball, in the ball's context; null when none can be made.
using TabEditorFactory = TabEditor* (*)(SuperReferenceBall* parentBall, Lumaret::TransactionSafety* context);

// Installs the factory (null removes it); the property editors install theirs once at start-up.
void SetTabEditorFactory(TabEditorFactory factory);
// The installed factory's editor, or null without a factory.
TabEditor* CreateTabEditor(SuperReferenceBall* parentBall, Lumaret::TransactionSafety* context);

class TabList {
public:
    virtual void SetEditorTag(int32_t tag) = 0;
    // Takes the tabs and tab mode of the chain with the smallest key among the objects' chains.
    virtual void Load(LDLayout layout) = 0;
    // Writes the tabs and tab mode when the objects' lines lie in exactly one chain.
    virtual void Save(LDLayout layout) = 0;
    virtual void RemoveAll(bool keepChanged) = 0;
    // The model's structure: "list" (the tab editors' structures) and "tab style".
    virtual Lumaret::Structure* GetStructure() = 0;
    virtual ~TabList() = default;
    // Stored when it differs by 0.000001 or more; only editors made afterwards receive it.
    virtual void SetOrigin(double origin) = 0;
    // The text objects whose chain is edited (copied).
    virtual void SetObjects(const std::vector<uint32_t>& ids) = 0;
};

struct TabListState;

class TabListImpl final : public virtual TabList {
public:
    TabListImpl() = default;
    TabListImpl(const TabListImpl&) = delete;
    TabListImpl& operator=(const TabListImpl&) = delete;
    // Releases the ball, which frees the state, the style record and the editors.
    ~TabListImpl() override;

    void SetEditorTag(int32_t tag) override;
    void Load(LDLayout layout) override;
    void Save(LDLayout layout) override;
    void RemoveAll(bool keepChanged) override;
    Lumaret::Structure* GetStructure() override;
    void SetOrigin(double origin) override;
    void SetObjects(const std::vector<uint32_t>& ids) override;

    virtual bool AppendTab();
    virtual bool RemoveLastTab();

    // The list's callbacks; user is the state.
    static bool InsertTab(void* user, int32_t index);
    static bool DeleteTab(void* user, int32_t index);
    static bool AddTab(void* user);

    // A parked editor taken back or a new one, placed at index (-1: at the end); null when none.
    static TabEditor* AcquireTabEditor(TabListState* state, int32_t index);
    // Moves the first editor placed at index to the end of the array; with mark, it and every editor
    // after it are marked modified.
    static bool ParkTabEditor(TabListState* state, int32_t index, bool mark);
    // Every editor's placement index becomes its array position.
    static void RenumberTabEditors(TabListState* state);
    // The objects' non-zero chain keys, ascending, each once.
    static std::vector<int32_t> CollectChainKeys(LDLayout layout, const std::vector<uint32_t>& ids);

    // What the model holds, read without a lock (for tests): the editors in array order (the tabs in
    // use first, then the parked ones), the number in use, the changed mark and the origin.
    const std::vector<TabEditor*>& Editors() const;
    int32_t CountInUse() const;
    bool Changed() const;
    double Origin() const;

private:
    friend TabList* CreateTabList(int32_t tag, Lumaret::ReferenceCount* parentBall,
                                  Lumaret::TransactionSafety* parentContext);

    TabListState* state_ = nullptr;
    std::vector<uint32_t> objects_;
};

// The model with its ball "TabListImpl ball", a child of the parent ball in the parent's context; null
// when it cannot be made.
TabList* CreateTabList(int32_t tag, Lumaret::ReferenceCount* parentBall,
                       Lumaret::TransactionSafety* parentContext);

} // namespace Lumaret::Implementation
