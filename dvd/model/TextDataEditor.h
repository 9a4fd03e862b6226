// Editors of DVD text data: language units ("td"), their text items ("srp") and the lists of both.
#pragma once

#include "dvd/model/TextDataSchemas.h"
#include "dvd/tree/editors/EditorArray.h"

// One text item of a unit: identifier code and the bytes that go to the disc.
class TextDataSRPEditor : public DravelCore::TextDataSRPEditorBase {
public:
    TextDataSRPEditor() noexcept = default;
    explicit TextDataSRPEditor(const EditorLocator& locator) : TextDataSRPEditorBase(locator) {}
    TextDataSRPEditor(const TextDataSRPEditor& other) = default;
    TextDataSRPEditor& operator=(const TextDataSRPEditor& other) = default;
    ~TextDataSRPEditor() override;
    EditorBase* Clone() const override { return new TextDataSRPEditor(*this); }

    // A default TextDataSRPEditor becomes the TextDataSRP class prototype.
    static void RegisterPrototypes();
};

// The items of a unit, in order.
using TextDataSRPArray = EditorArray<TextDataSRPEditor>;

// One language unit: language code, character set and the item list.
class TextDataEditor : public DravelCore::TextDataEditorBase {
public:
    TextDataEditor() noexcept = default;
    explicit TextDataEditor(const EditorLocator& locator) : TextDataEditorBase(locator) {}
    TextDataEditor(const TextDataEditor& other) = default;
    TextDataEditor& operator=(const TextDataEditor& other) = default;
    ~TextDataEditor() override;
    EditorBase* Clone() const override { return new TextDataEditor(*this); }

    // In order: the item list prototype ("srp"), the item prototype, the unit prototype. Every
    // kind that holds units calls it; each run replaces what the one before installed.
    static void RegisterPrototypes();

    // The unit's item list (created when absent).
    TextDataSRPArray GetItems() { return TextDataSRPArray(GetTXTDT_LU_SRPNode()); }
};

// A list of units ("td" elements of a TXTDT_LU array). Its Clone is the template's: a list
// editor of the same binding and element kind.
class TextDataArray : public EditorArray<TextDataEditor> {
public:
    TextDataArray() noexcept = default;
    explicit TextDataArray(const EditorLocator& locator) : EditorArray<TextDataEditor>(locator) {}
};
