// Editors of the project's fades, effects, motion-menu encoder parameters and encode clips.
//
// Fades, effects, parameter sets and encode clips are carried in the project file, bound to their
// key tables and kept unchanged through reading and writing; no operation reads their keys, so
// their editors add nothing to the schema classes.
#pragma once

#include <cstdint>

#include "dvd/model/EncodeClipSchemas.h"
#include "dvd/model/FadeEffectSchemas.h"
#include "dvd/tree/editors/EditorArray.h"

// A fade definition of the project's "Fades" set (elements "fade").
class FadeEditor : public DravelCore::FadeEditorBase {
public:
    FadeEditor() noexcept = default;
    explicit FadeEditor(const EditorLocator& locator) : FadeEditorBase(locator) {}
    EditorBase* Clone() const override { return new FadeEditor(*this); }
};

class FadeSet : public EditorSet<FadeEditor> {
public:
    FadeSet() noexcept = default;
    explicit FadeSet(const EditorLocator& locator) : EditorSet<FadeEditor>(locator) {}
    EditorBase* Clone() const override { return new FadeSet(*this); }
};

// The encoder parameters of motion menus (the root's "MMenuEncParms").
class MMenuEncParmsEditor : public DravelCore::MMenuEncParmsEditorBase {
public:
    MMenuEncParmsEditor() noexcept = default;
    explicit MMenuEncParmsEditor(const EditorLocator& locator) : MMenuEncParmsEditorBase(locator) {}
    EditorBase* Clone() const override { return new MMenuEncParmsEditor(*this); }

    // Start-up: a default editor becomes the MMenuEncParms prototype.
    static void RegisterPrototype() { kSchema.SetPrototype(MMenuEncParmsEditor()); }

    // The motion-menu bit rate in bits per second, stored as its 32-bit pattern (an undoable
    // change). A new project gets 6000000.
    void SetBitrate(int32_t bitsPerSecond) {
        MMenuEncParmsEditorBase::SetBitrate(static_cast<uint32_t>(bitsPerSecond));
    }
};

// One clip of an automated encode (elements "encodeClip" of the auto-DVD "encodeClips" array).
class EncodeClipEditor : public DravelCore::EncodeClipEditorBase {
public:
    EncodeClipEditor() noexcept = default;
    explicit EncodeClipEditor(const EditorLocator& locator) : EncodeClipEditorBase(locator) {}
    EditorBase* Clone() const override { return new EncodeClipEditor(*this); }

    // Start-up: a default editor becomes the EncodeClip prototype.
    static void RegisterPrototypes() { kSchema.SetPrototype(EncodeClipEditor()); }
};

using EncodeClipArray = EditorArray<EncodeClipEditor>;
