// Generated schema classes: button actions, web-enhanced events and time markers.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/tree/editors/SchemaEditor.h"
#include "dvd/vocabulary/ButtonActionKeys.h"

namespace DravelCore {

// "ButtonAction" nodes (keys: DravelCore::ButtonActionKeys).
class ButtonActionEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    ButtonActionEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit ButtonActionEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    EditorLocator GetCommandNode() { return GetChildContainer(ButtonActionKeys::Command); }
};

// "eDVDEvent" nodes (keys: DravelCore::eDVDEventKeys).
class eDVDEventEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    eDVDEventEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit eDVDEventEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

// "eDVDTimeMarker" nodes (keys: DravelCore::eDVDTimeMarkerKeys).
class eDVDTimeMarkerEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    eDVDTimeMarkerEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit eDVDTimeMarkerEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

} // namespace DravelCore
