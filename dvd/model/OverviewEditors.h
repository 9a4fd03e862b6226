// Editors of the project's overview, its to-do list and its automatic build settings.
#pragma once

#include <cstdint>

#include "dvd/model/ProductionSchemas.h"
#include "dvd/model/ProjectRootSchemas.h"
#include "dvd/schemas/menu/MenuEditors.h"

// The project's overview (the root's "overview"): video standard, style and theme, navigation
// options and the defaults for new menus. A view: it never owns the node.
class DROverViewEditor : public DravelCore::DROverviewEditorBase {
public:
    // A frame's size in pixels.
    struct FrameSize {
        uint32_t width = 0;
        uint32_t height = 0;
        bool operator==(const FrameSize&) const = default;
    };

    DROverViewEditor() noexcept = default;
    explicit DROverViewEditor(const EditorLocator& locator) : DROverviewEditorBase(locator) {}
    EditorBase* Clone() const override { return new DROverViewEditor(*this); }

    // The selection focus, as the root editor reads and writes it (stored unsigned 32-bit; the
    // bits pass unchanged both ways).
    int32_t GetSelectionFocus() const;
    void SetSelectionFocus(int32_t focus);
    bool GetConvertAudioToAC3() const { return DROverviewEditorBase::GetConvertAudioToAC3(); }
    // 720 x 480 for an NTSC project (isNTSC true), 720 x 576 otherwise.
    FrameSize GetFrameSize() const;
    // The defaults and effects for new menus (the "Defaults" child, created when absent).
    MenuCore::DefaultsEffectsEditor GetDefaults();
};

// The project check's result (the root's "ToDo"): whether it ran and how many violations it found.
class ToDoEditor : public DravelCore::ToDoEditorBase {
public:
    ToDoEditor() noexcept = default;
    explicit ToDoEditor(const EditorLocator& locator) : ToDoEditorBase(locator) {}
    EditorBase* Clone() const override { return new ToDoEditor(*this); }
};

// The automatic build settings (the root's "autoDVD"). The engine only carries their keys and the
// "encodeClips" list through reading and writing a project.
class AutoDVDEditor : public DravelCore::AutoDVDEditorBase {
public:
    AutoDVDEditor() noexcept = default;
    explicit AutoDVDEditor(const EditorLocator& locator) : AutoDVDEditorBase(locator) {}
    EditorBase* Clone() const override { return new AutoDVDEditor(*this); }
};
