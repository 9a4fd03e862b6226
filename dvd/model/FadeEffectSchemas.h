// Generated schema classes: the project's fades and effects and of their typed parameter sets.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/tree/editors/SchemaEditor.h"
#include "dvd/vocabulary/FadeEffectKeys.h"

namespace DravelCore {

// "Fade" nodes (keys: DravelCore::FadeKeys).
class FadeEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    FadeEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit FadeEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

// "FX" nodes (keys: DravelCore::FXKeys).
class FXEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    FXEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit FXEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

// "ParamSet" nodes (keys: DravelCore::ParamSetKeys).
class ParamSetEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    ParamSetEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit ParamSetEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

// "psBool" nodes (keys: DravelCore::psBoolKeys).
class psBoolEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    psBoolEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit psBoolEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

// "psDouble" nodes (keys: DravelCore::psDoubleKeys).
class psDoubleEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    psDoubleEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit psDoubleEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

// "psLong" nodes (keys: DravelCore::psLongKeys).
class psLongEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    psLongEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit psLongEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

// "psString" nodes (keys: DravelCore::psStringKeys).
class psStringEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    psStringEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit psStringEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

// "psUInt32" nodes (keys: DravelCore::psUInt32Keys).
class psUInt32EditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    psUInt32EditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit psUInt32EditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

} // namespace DravelCore
