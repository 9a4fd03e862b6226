// The style records of menus: descriptors, the hand-written record editors and their registration.
#include "dvd/schemas/menu/MenuStyleRecords.h"

#include <iterator>

#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/TrackSchemas.h"
#include "dvd/platform/base/pixmaps/ColourConversion.h"

// clang-format off
namespace MenuCore {

namespace {

constinit const SchemaChild kFontChildren[] = {
    {&FontKeys::Color, SchemaChildKind::Tree, &HSLEditorBase::kSchema, nullptr},
};
constinit const SchemaChild kShadowChildren[] = {
    {&ShadowKeys::Color, SchemaChildKind::Tree, &HSLEditorBase::kSchema, nullptr},
};
constinit const SchemaChild kDefaultsEffectsChildren[] = {
    {&DefaultsEffectsKeys::DeltaHSL, SchemaChildKind::Tree, &DeltaHSLEditorBase::kSchema, nullptr},
    {&DefaultsEffectsKeys::Font, SchemaChildKind::Tree, &FontEditorBase::kSchema, nullptr},
    {&DefaultsEffectsKeys::HSL, SchemaChildKind::Tree, &HSLEditorBase::kSchema, nullptr},
    {&DefaultsEffectsKeys::Shadow, SchemaChildKind::Tree, &ShadowEditorBase::kSchema, nullptr},
};
constinit const SchemaChild kAlphaMaskChildren[] = {
    {&AlphaMaskKeys::Stream, SchemaChildKind::Tree, &DravelCore::StreamRefEditorBase::kSchema, nullptr},
};

} // namespace

constinit const SchemaClass DeltaHSLEditorBase::kSchema{"MenuCore::DeltaHSLEditorBase", &DeltaHSLKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass HSLEditorBase::kSchema{"MenuCore::HSLEditorBase", &HSLKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass FontEditorBase::kSchema{"MenuCore::FontEditorBase", &FontKeys::kGroup,
    std::begin(kFontChildren), std::end(kFontChildren)};
constinit const SchemaClass PointEditorBase::kSchema{"MenuCore::PointEditorBase", &PointKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass RectEditorBase::kSchema{"MenuCore::RectEditorBase", &RectKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass SizeEditorBase::kSchema{"MenuCore::SizeEditorBase", &SizeKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass SubRectEditorBase::kSchema{"MenuCore::SubRectEditorBase", &SubRectKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass ShadowEditorBase::kSchema{"MenuCore::ShadowEditorBase", &ShadowKeys::kGroup,
    std::begin(kShadowChildren), std::end(kShadowChildren)};
constinit const SchemaClass ColorContrastEditorBase::kSchema{"MenuCore::ColorContrastEditorBase", &ColorContrastKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass DefaultsEffectsEditorBase::kSchema{"MenuCore::DefaultsEffectsEditorBase", &DefaultsEffectsKeys::kGroup,
    std::begin(kDefaultsEffectsChildren), std::end(kDefaultsEffectsChildren)};
constinit const SchemaClass AlphaMaskEditorBase::kSchema{"MenuCore::AlphaMaskEditorBase", &AlphaMaskKeys::kGroup,
    std::begin(kAlphaMaskChildren), std::end(kAlphaMaskChildren)};
// clang-format on

// ---- HSL

void HSLEditor::SetHSL(double hue, double saturation, double lightness, uint8_t mask) {
    if ((mask & kHSLSetHue) != 0) SetHue(hue);
    if ((mask & kHSLSetSaturation) != 0) SetSaturation(saturation);
    if ((mask & kHSLSetLightness) != 0) SetLightness(lightness);
}

void HSLEditor::GetRGB(uint8_t& red, uint8_t& green, uint8_t& blue) const {
    HslToRgb(GetHue(), GetSaturation(), GetLightness(), red, green, blue);
}

// ---- Font

void FontEditor::GetFont(uint32_t& script, uint32_t& uniCharSet, std::string& face, uint32_t& size,
                         uint32_t& style, HSLEditor& color) {
    script = GetScript();
    uniCharSet = GetUniCharSet();
    face = GetFace();
    size = GetSize();
    style = GetStyle();
    GetColor(color);
}

void FontEditor::SetFont(const FontRecord& record) {
    if ((record.mask & kFontSetScript) != 0) SetScript(record.script);
    if ((record.mask & kFontSetUniCharSet) != 0) SetUniCharSet(record.uniCharSet);
    if ((record.mask & kFontSetFace) != 0) SetFace(record.face);
    if ((record.mask & kFontSetSize) != 0) SetSize(record.size);
    if ((record.mask & kFontSetStyle) != 0) SetStyle(record.style);
    if ((record.mask & kFontSetColor) != 0) SetColor(record.color);
}

// ---- SubRect

void SubRectEditor::SetRect(double x, double y, double width, double height) {
    // Compared here rather than left to the field: a bound node would record an unchanged slot.
    const double edges[4] = {x, y, x + width, y + height};
    const AVTreeKey* const keys[4] = {&SubRectKeys::Left, &SubRectKeys::Top, &SubRectKeys::Right,
                                      &SubRectKeys::Bottom};
    for (int i = 0; i < 4; ++i) {
        if (GetField<StdFieldEditor<double>>(*keys[i]) == edges[i]) continue;
        SetField<StdFieldEditor<double>>(*keys[i], edges[i]);
    }
}

DoubleRect SubRectEditor::GetRect() const {
    return DoubleRect::FromEdges(GetLeft(), GetTop(), GetRight(), GetBottom());
}

// ---- Shadow

void ShadowEditor::GetShadow(HSLEditor& color, double& opacity, double& blur, double& distance,
                             double& angle) {
    GetColor(color);
    opacity = GetOpacity();
    blur = GetBlur();
    distance = GetDistance();
    angle = GetAngle();
}

void ShadowEditor::SetShadow(const ShadowRecord& record) {
    if ((record.mask & kShadowSetColor) != 0) SetColor(record.color);
    if ((record.mask & kShadowSetOpacity) != 0) SetOpacity(record.opacity);
    if ((record.mask & kShadowSetBlur) != 0) SetBlur(record.blur);
    if ((record.mask & kShadowSetDistance) != 0) SetDistance(record.distance);
    if ((record.mask & kShadowSetAngle) != 0) SetAngle(record.angle);
}

// ---- AlphaMask

StreamRefEditor& AlphaMaskEditorBase::GetStream(StreamRefEditor& stream) {
    stream = StreamRefEditor(GetStreamNode());
    return stream;
}

} // namespace MenuCore

void RegisterStyleRecordPrototypes() {
    MenuCore::RectEditorBase::kSchema.SetPrototype(MenuCore::RectEditor());
    MenuCore::SubRectEditorBase::kSchema.SetPrototype(MenuCore::SubRectEditor());
    MenuCore::PointEditorBase::kSchema.SetPrototype(MenuCore::PointEditor());
    MenuCore::SizeEditorBase::kSchema.SetPrototype(MenuCore::SizeEditor());
    MenuCore::FontEditorBase::kSchema.SetPrototype(MenuCore::FontEditor());
    MenuCore::HSLEditorBase::kSchema.SetPrototype(MenuCore::HSLEditor());
    MenuCore::DeltaHSLEditorBase::kSchema.SetPrototype(MenuCore::DeltaHSLEditor());
    MenuCore::ShadowEditorBase::kSchema.SetPrototype(MenuCore::ShadowEditor());
    MenuCore::ColorContrastEditorBase::kSchema.SetPrototype(MenuCore::ColorContrastEditor());
    MenuCore::DefaultsEffectsEditorBase::kSchema.SetPrototype(MenuCore::DefaultsEffectsEditor());
}
