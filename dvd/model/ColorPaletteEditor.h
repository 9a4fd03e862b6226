// The colour palette of a program chain: its entries and the list of its 16 colours.
#pragma once

#include "dvd/model/ProgramChainControlSchemas.h"
#include "dvd/tree/editors/EditorArray.h"

// One colour of a program chain's subpicture palette ("ColorPalette", elements "cp" of `PGC_PLT`):
// luminance and the two colour differences, stored as given (values above 255 are not clamped).
class ColorPaletteEditor : public DravelCore::ColorPaletteEditorBase {
public:
    ColorPaletteEditor() noexcept = default;
    explicit ColorPaletteEditor(const EditorLocator& locator) : ColorPaletteEditorBase(locator) {}
    EditorBase* Clone() const override { return new ColorPaletteEditor(*this); }

    // Installs a default editor as the "ColorPalette" prototype.
    static void RegisterPrototypes();
};

// A program chain's palette (`PGC_PLT`), walked in array order by begin()/end(). New entries are
// bound to their key table when the program chain is, and stay plain otherwise.
class ColorPaletteArray : public EditorArray<ColorPaletteEditor> {
public:
    ColorPaletteArray() noexcept = default;
    explicit ColorPaletteArray(const EditorLocator& locator) : EditorArray<ColorPaletteEditor>(locator) {}
    EditorBase* Clone() const override { return new ColorPaletteArray(*this); }

    // A new empty entry at the index (clamped to the count) / at the end; its editor.
    ColorPaletteEditor InsertNewAt(uint32_t index) { return InsertAt(index); }
    ColorPaletteEditor AppendNew() { return Append(); }
};
