// Hand-written editors of the project's top-level node kinds that so far add nothing to their schema classes.
//
// Each is a view over its node (no data of its own) whose Clone is a new editor of the same class
// bound the same way; its class name is its schema class's. The operations of these node kinds
// join them here as they are built.
#pragma once

#include "dvd/model/AudioZoneEditors.h"
#include "dvd/model/EditHistorySchemas.h"
#include "dvd/model/EncodeClipSchemas.h"
#include "dvd/model/EntryPointSchemas.h"
#include "dvd/model/FadeEditors.h"
#include "dvd/model/FadeEffectSchemas.h"
#include "dvd/model/GlobalPaletteArray.h"
#include "dvd/model/HistoryEditor.h"
#include "dvd/model/PaletteEditors.h"
#include "dvd/model/ProductionSchemas.h"
#include "dvd/model/ProjectRootSchemas.h"
#include "dvd/model/RegisterBitFieldSchemas.h"
#include "dvd/model/RemoteCommandEditor.h"
#include "dvd/model/StreamAttributeEditors.h"
#include "dvd/model/SvcdModelSchemas.h"
#include "dvd/model/TTEditor.h"
#include "dvd/model/TitleSetSchemas.h"
#include "dvd/model/TranscodeParamsEditor.h"
#include "dvd/model/VMGEditor.h"
#include "dvd/model/VTSEditor.h"
#include "dvd/model/VideoManagerSchemas.h"
#include "dvd/model/VolumeInfoSchemas.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/tree/editors/EditorArray.h"

class ToDoEditor : public DravelCore::ToDoEditorBase {
public:
    ToDoEditor() noexcept = default;
    explicit ToDoEditor(const EditorLocator& locator) : ToDoEditorBase(locator) {}
    EditorBase* Clone() const override { return new ToDoEditor(*this); }
};

class DROverViewEditor : public DravelCore::DROverviewEditorBase {
public:
    DROverViewEditor() noexcept = default;
    explicit DROverViewEditor(const EditorLocator& locator) : DROverviewEditorBase(locator) {}
    EditorBase* Clone() const override { return new DROverViewEditor(*this); }
};

class AutoDVDEditor : public DravelCore::AutoDVDEditorBase {
public:
    AutoDVDEditor() noexcept = default;
    explicit AutoDVDEditor(const EditorLocator& locator) : AutoDVDEditorBase(locator) {}
    EditorBase* Clone() const override { return new AutoDVDEditor(*this); }
};

class SVCDEditor : public DravelCore::SVCDEditorBase {
public:
    SVCDEditor() noexcept = default;
    explicit SVCDEditor(const EditorLocator& locator) : SVCDEditorBase(locator) {}
    EditorBase* Clone() const override { return new SVCDEditor(*this); }
};

class CMDEditor : public DravelCore::CMDEditorBase {
public:
    CMDEditor() noexcept = default;
    explicit CMDEditor(const EditorLocator& locator) : CMDEditorBase(locator) {}
    EditorBase* Clone() const override { return new CMDEditor(*this); }
};

class VolInfoEditor : public DravelCore::VolInfoEditorBase {
public:
    VolInfoEditor() noexcept = default;
    explicit VolInfoEditor(const EditorLocator& locator) : VolInfoEditorBase(locator) {}
    EditorBase* Clone() const override { return new VolInfoEditor(*this); }
};
