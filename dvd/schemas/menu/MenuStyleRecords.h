// The small style records of menus (colours, fonts, shadows, rectangles, masks) and their editors.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/platform/base/geometry/Rectangles.h"
#include "dvd/tree/editors/SchemaEditor.h"
#include "dvd/vocabulary/MenuKeys.h"

class StreamRefEditor;

namespace MenuCore {

// ---- "DeltaHSL": a change of hue, saturation and lightness. No key has an accessor.

class DeltaHSLEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    DeltaHSLEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit DeltaHSLEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

class DeltaHSLEditor : public DeltaHSLEditorBase {
public:
    using DeltaHSLEditorBase::DeltaHSLEditorBase;
    EditorBase* Clone() const override { return new DeltaHSLEditor(*this); }
};

// ---- "HSL": a colour as hue, saturation and lightness, each a fraction from 0 to 1.

class HSLEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    HSLEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit HSLEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // A value outside 0..1 (NaN too) raises the field's range error and changes nothing. Reads
    // answer what is stored, which a file may have left outside the range.
    double GetHue() const { return GetField<StdFieldEditor<double>>(HSLKeys::Hue); }
    void SetHue(double v) { SetField<DoubleLimitsFieldEditor<0, 1>>(HSLKeys::Hue, v); }
    double GetLightness() const { return GetField<StdFieldEditor<double>>(HSLKeys::Lightness); }
    void SetLightness(double v) { SetField<DoubleLimitsFieldEditor<0, 1>>(HSLKeys::Lightness, v); }
    double GetSaturation() const { return GetField<StdFieldEditor<double>>(HSLKeys::Saturation); }
    void SetSaturation(double v) { SetField<DoubleLimitsFieldEditor<0, 1>>(HSLKeys::Saturation, v); }
};

// The parts SetHSL writes.
inline constexpr uint8_t kHSLSetHue = 0x20;
inline constexpr uint8_t kHSLSetSaturation = 0x40;
inline constexpr uint8_t kHSLSetLightness = 0x80;

// A colour with the parts to write (kHSLSet*).
struct HSLRecord {
    double hue = 0.0;
    double saturation = 0.0;
    double lightness = 0.0;
    uint8_t mask = 0;
};

class HSLEditor : public HSLEditorBase {
public:
    using HSLEditorBase::HSLEditorBase;
    EditorBase* Clone() const override { return new HSLEditor(*this); }

    // Writes the parts the mask selects (kHSLSet*; other bits are ignored) in the order hue,
    // saturation, lightness, each as its own change. A value outside 0..1 raises the field's
    // range error; the parts written before it stay written.
    void SetHSL(double hue, double saturation, double lightness, uint8_t mask);
    void SetHSL(const HSLRecord& record) {
        SetHSL(record.hue, record.saturation, record.lightness, record.mask);
    }
    // The colour as red, green and blue bytes (HslToRgb: each channel times 255, truncated).
    // Stored values outside 0..1 (from a file) give channels clamped to 0..255, NaN gives 0.
    void GetRGB(uint8_t& red, uint8_t& green, uint8_t& blue) const;
};

// ---- "Font": face, size, style, script, character set and colour of a text.

class FontEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    FontEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit FontEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    std::string GetFace() const { return GetField<StdFieldEditor<std::string>>(FontKeys::Face); }
    void SetFace(const std::string& v) { SetField<StdFieldEditor<std::string>>(FontKeys::Face, v); }
    uint32_t GetScript() const { return GetField<StdFieldEditor<uint32_t>>(FontKeys::Script); }
    void SetScript(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(FontKeys::Script, v); }
    uint32_t GetSize() const { return GetField<StdFieldEditor<uint32_t>>(FontKeys::Size); }
    void SetSize(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(FontKeys::Size, v); }
    uint32_t GetStyle() const { return GetField<StdFieldEditor<uint32_t>>(FontKeys::Style); }
    void SetStyle(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(FontKeys::Style, v); }
    // The default is 4294967295, stored as the 32-bit -1.
    uint32_t GetUniCharSet() const { return GetField<StdFieldEditor<uint32_t>>(FontKeys::UniCharSet); }
    void SetUniCharSet(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(FontKeys::UniCharSet, v); }

    // The colour "Color", created when missing.
    EditorLocator GetColorNode() { return GetChildTree(FontKeys::Color); }
    HSLEditor& GetColor(HSLEditor& color) {
        color = HSLEditor(GetColorNode());
        return color;
    }
    // "Color" becomes a copy of the given record's node (one change); an unbound editor empties it.
    void SetColor(const HSLEditorBase& color) { SetChildTree(FontKeys::Color, color); }
};

// The fields SetFont writes.
inline constexpr uint8_t kFontSetScript = 0x01;
inline constexpr uint8_t kFontSetFace = 0x02;
inline constexpr uint8_t kFontSetSize = 0x04;
inline constexpr uint8_t kFontSetStyle = 0x08;
inline constexpr uint8_t kFontSetColor = 0x10;
inline constexpr uint8_t kFontSetUniCharSet = 0x20;

// A font with the fields to write (kFontSet*). The colour is the node an HSL editor is bound to.
struct FontRecord {
    uint32_t script = 0;
    uint32_t uniCharSet = 0;
    std::string face;
    uint32_t size = 0;
    uint32_t style = 0;
    HSLEditor color;
    uint8_t mask = 0;
};

class FontEditor : public FontEditorBase {
public:
    using FontEditorBase::FontEditorBase;
    EditorBase* Clone() const override { return new FontEditor(*this); }

    using FontEditorBase::GetColor;
    // The colour, created when missing.
    HSLEditor GetColor() { return HSLEditor(GetColorNode()); }
    // Reads all six fields; the face is assigned into the caller's text, the colour into the
    // caller's editor (the child is created when missing).
    void GetFont(uint32_t& script, uint32_t& uniCharSet, std::string& face, uint32_t& size, uint32_t& style,
                 HSLEditor& color);
    // Writes the fields the mask selects, each its own change, in the order script, character
    // set, face, size, style, colour. Mask 0 writes nothing.
    void SetFont(const FontRecord& record);
};

// ---- "Point", "Rect", "Size": integer geometry.

class PointEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    PointEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit PointEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

class PointEditor : public PointEditorBase {
public:
    using PointEditorBase::PointEditorBase;
    EditorBase* Clone() const override { return new PointEditor(*this); }
};

class RectEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    RectEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit RectEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // Edges in pixels (the subtitle rectangle of the subtitle import parameters).
    int32_t GetBottom() const { return GetField<StdFieldEditor<int32_t>>(RectKeys::Bottom); }
    void SetBottom(int32_t v) { SetField<StdFieldEditor<int32_t>>(RectKeys::Bottom, v); }
    int32_t GetLeft() const { return GetField<StdFieldEditor<int32_t>>(RectKeys::Left); }
    void SetLeft(int32_t v) { SetField<StdFieldEditor<int32_t>>(RectKeys::Left, v); }
    int32_t GetRight() const { return GetField<StdFieldEditor<int32_t>>(RectKeys::Right); }
    void SetRight(int32_t v) { SetField<StdFieldEditor<int32_t>>(RectKeys::Right, v); }
    int32_t GetTop() const { return GetField<StdFieldEditor<int32_t>>(RectKeys::Top); }
    void SetTop(int32_t v) { SetField<StdFieldEditor<int32_t>>(RectKeys::Top, v); }
};

class RectEditor : public RectEditorBase {
public:
    using RectEditorBase::RectEditorBase;
    EditorBase* Clone() const override { return new RectEditor(*this); }
};

class SizeEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    SizeEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit SizeEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

class SizeEditor : public SizeEditorBase {
public:
    using SizeEditorBase::SizeEditorBase;
    EditorBase* Clone() const override { return new SizeEditor(*this); }
};

// ---- "SubRect": a rectangle in fractions of the enclosing frame (0 the left or top edge, 1 the
// right or bottom edge). Values are not range-checked: a file may hold NaN or 1e30.

class SubRectEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    SubRectEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit SubRectEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    double GetBottom() const { return GetField<StdFieldEditor<double>>(SubRectKeys::Bottom); }
    void SetBottom(double v) { SetField<StdFieldEditor<double>>(SubRectKeys::Bottom, v); }
    double GetLeft() const { return GetField<StdFieldEditor<double>>(SubRectKeys::Left); }
    void SetLeft(double v) { SetField<StdFieldEditor<double>>(SubRectKeys::Left, v); }
    double GetRight() const { return GetField<StdFieldEditor<double>>(SubRectKeys::Right); }
    void SetRight(double v) { SetField<StdFieldEditor<double>>(SubRectKeys::Right, v); }
    double GetTop() const { return GetField<StdFieldEditor<double>>(SubRectKeys::Top); }
    void SetTop(double v) { SetField<StdFieldEditor<double>>(SubRectKeys::Top, v); }
};

class SubRectEditor : public SubRectEditorBase {
public:
    using SubRectEditorBase::SubRectEditorBase;
    EditorBase* Clone() const override { return new SubRectEditor(*this); }

    // Writes Left = x, Top = y, Right = x + width, Bottom = y + height in this order, skipping
    // every field whose stored value already equals the new one (so no change is recorded for
    // it, in a bound node too).
    void SetRect(double x, double y, double width, double height);
    void SetRect(const DoubleRect& rect) { SetRect(rect.x, rect.y, rect.width, rect.height); }
    // (Left, Top, Right - Left, Bottom - Top), a negative width or height read as 0.
    DoubleRect GetRect() const;
};

// ---- "Shadow": a drop shadow.

class ShadowEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    ShadowEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit ShadowEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // Angle, distance and opacity take 0..1, blur 1..2147483647; a value outside (NaN too) raises
    // the field's range error and changes nothing.
    double GetAngle() const { return GetField<StdFieldEditor<double>>(ShadowKeys::Angle); }
    void SetAngle(double v) { SetField<DoubleLimitsFieldEditor<0, 1>>(ShadowKeys::Angle, v); }
    double GetBlur() const { return GetField<StdFieldEditor<double>>(ShadowKeys::Blur); }
    void SetBlur(double v) { SetField<DoubleLimitsFieldEditor<1, 2147483647>>(ShadowKeys::Blur, v); }
    double GetDistance() const { return GetField<StdFieldEditor<double>>(ShadowKeys::Distance); }
    void SetDistance(double v) { SetField<DoubleLimitsFieldEditor<0, 1>>(ShadowKeys::Distance, v); }
    double GetOpacity() const { return GetField<StdFieldEditor<double>>(ShadowKeys::Opacity); }
    void SetOpacity(double v) { SetField<DoubleLimitsFieldEditor<0, 1>>(ShadowKeys::Opacity, v); }

    // The colour "Color", created when missing.
    EditorLocator GetColorNode() { return GetChildTree(ShadowKeys::Color); }
    HSLEditor& GetColor(HSLEditor& color) {
        color = HSLEditor(GetColorNode());
        return color;
    }
    // "Color" becomes a copy of the given record's node (one change); an unbound editor empties it.
    void SetColor(const HSLEditorBase& color) { SetChildTree(ShadowKeys::Color, color); }
};

// The fields SetShadow writes.
inline constexpr uint32_t kShadowSetColor = 0x100;
inline constexpr uint32_t kShadowSetOpacity = 0x200;
inline constexpr uint32_t kShadowSetBlur = 0x400;
inline constexpr uint32_t kShadowSetDistance = 0x800;
inline constexpr uint32_t kShadowSetAngle = 0x1000;

// A shadow with the fields to write (kShadowSet*). The colour is the node an HSL editor is bound to.
struct ShadowRecord {
    HSLEditor color;
    double opacity = 1.0;
    double blur = 1.0;
    double distance = 0.0;
    double angle = 0.0;
    uint32_t mask = 0;
};

class ShadowEditor : public ShadowEditorBase {
public:
    using ShadowEditorBase::ShadowEditorBase;
    EditorBase* Clone() const override { return new ShadowEditor(*this); }

    using ShadowEditorBase::GetColor;
    // The colour, created when missing.
    HSLEditor GetColor() { return HSLEditor(GetColorNode()); }
    // The colour is assigned into the caller's editor (created when missing); the doubles are read.
    void GetShadow(HSLEditor& color, double& opacity, double& blur, double& distance, double& angle);
    // Writes the fields the mask selects, each its own change, in the order colour, opacity,
    // blur, distance, angle. A value out of its range raises the field's range error; the fields
    // written before it stay written (an enclosing undo action rolls them back).
    void SetShadow(const ShadowRecord& record);
};

// ---- "ColorContrast": a colour with a contrast. No key has an accessor.

class ColorContrastEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    ColorContrastEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit ColorContrastEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

class ColorContrastEditor : public ColorContrastEditorBase {
public:
    using ColorContrastEditorBase::ColorContrastEditorBase;
    EditorBase* Clone() const override { return new ColorContrastEditor(*this); }
};

// ---- "DefaultsEffects": a menu's (or the project's) default text and effect settings.

class DefaultsEffectsEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    DefaultsEffectsEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit DefaultsEffectsEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // Children, created when missing.
    EditorLocator GetFontNode() { return GetChildTree(DefaultsEffectsKeys::Font); }
    FontEditor& GetFont(FontEditor& font) {
        font = FontEditor(GetFontNode());
        return font;
    }
    EditorLocator GetShadowNode() { return GetChildTree(DefaultsEffectsKeys::Shadow); }
    ShadowEditor& GetShadow(ShadowEditor& shadow) {
        shadow = ShadowEditor(GetShadowNode());
        return shadow;
    }
    // "Shadow" becomes a copy of the given record's node (one change); an unbound editor empties it.
    void SetShadow(const ShadowEditorBase& shadow) { SetChildTree(DefaultsEffectsKeys::Shadow, shadow); }
};

class DefaultsEffectsEditor : public DefaultsEffectsEditorBase {
public:
    using DefaultsEffectsEditorBase::DefaultsEffectsEditorBase;
    EditorBase* Clone() const override { return new DefaultsEffectsEditor(*this); }

    using DefaultsEffectsEditorBase::GetFont;
    using DefaultsEffectsEditorBase::GetShadow;
    FontEditor GetFont() { return FontEditor(GetFontNode()); }
    ShadowEditor GetShadow() { return ShadowEditor(GetShadowNode()); }
};

// ---- "AlphaMask": the shape mask of a thumbnail. No prototype of its editor is registered.

class AlphaMaskEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    AlphaMaskEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit AlphaMaskEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    bool GetOn() const { return GetField<StdFieldEditor<bool>>(AlphaMaskKeys::On); }
    // The source of the mask, created when missing.
    EditorLocator GetStreamNode() { return GetChildTree(AlphaMaskKeys::Stream); }
    StreamRefEditor& GetStream(StreamRefEditor& stream);
};

class AlphaMaskEditor : public AlphaMaskEditorBase {
public:
    using AlphaMaskEditorBase::AlphaMaskEditorBase;
    EditorBase* Clone() const override { return new AlphaMaskEditor(*this); }
};

} // namespace MenuCore

// Stores a default editor of each style record as its class's prototype, in the order Rect,
// SubRect, Point, Size, Font, HSL, DeltaHSL, Shadow, ColorContrast, DefaultsEffects (none of the
// alpha mask). A second run replaces each prototype by an equal one.
void RegisterStyleRecordPrototypes();
