// The colour information of a menu: three button colour schemes and the subpicture's colours.
#pragma once

#include <cstdint>

#include "dvd/schemas/stream/HighlightSchemas.h"
#include "dvd/tree/editors/SchemaEditor.h"
#include "dvd/vocabulary/MenuKeys.h"

namespace MenuCore {

// "ColorInfo" nodes: the child "ColorInfo" of a menu. Every getter creates its record with the
// highlight records' defaults when missing. No prototype of this class or of the records below it
// is registered, so the factory answers null for every path at or below a "ColorInfo" node.
class ColorInfoEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    ColorInfoEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit ColorInfoEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    EditorLocator GetButtonColor1Node() { return GetChildTree(ColorInfoKeys::buttonColor1); }
    EditorLocator GetButtonColor2Node() { return GetChildTree(ColorInfoKeys::buttonColor2); }
    EditorLocator GetButtonColor3Node() { return GetChildTree(ColorInfoKeys::buttonColor3); }
    EditorLocator GetSPUColorsNode() { return GetChildTree(ColorInfoKeys::SPUColors); }
    EditorLocator GetSPUContrastNode() { return GetChildTree(ColorInfoKeys::SPUContrast); }
    Stream::HLIButtonColorEditor& GetButtonColor1(Stream::HLIButtonColorEditor& colors) {
        colors = Stream::HLIButtonColorEditor(GetButtonColor1Node());
        return colors;
    }
    Stream::HLIButtonColorEditor& GetButtonColor2(Stream::HLIButtonColorEditor& colors) {
        colors = Stream::HLIButtonColorEditor(GetButtonColor2Node());
        return colors;
    }
    Stream::HLIButtonColorEditor& GetButtonColor3(Stream::HLIButtonColorEditor& colors) {
        colors = Stream::HLIButtonColorEditor(GetButtonColor3Node());
        return colors;
    }
    // Colour numbers, and contrasts, of background, pattern and the two emphasis pixels.
    Stream::HLIColorEditor& GetSPUColors(Stream::HLIColorEditor& colors) {
        colors = Stream::HLIColorEditor(GetSPUColorsNode());
        return colors;
    }
    Stream::HLIColorEditor& GetSPUContrast(Stream::HLIColorEditor& contrasts) {
        contrasts = Stream::HLIColorEditor(GetSPUContrastNode());
        return contrasts;
    }
};

class ColorInfoEditor : public ColorInfoEditorBase {
public:
    using ColorInfoEditorBase::ColorInfoEditorBase;
    EditorBase* Clone() const override { return new ColorInfoEditor(*this); }

    // Scheme 1, 2 or 3 ("buttonColor1" to "buttonColor3", created when missing) into `colors`;
    // any other number leaves `colors` as it was.
    void GetButtonColor(int32_t kind, Stream::HLIButtonColorEditor& colors);
};

} // namespace MenuCore
