// The menu schema's hand-written editor members and the registration of its editor prototypes.
#include "dvd/schemas/menu/MenuEditors.h"

#include <utility>

#include "dvd/model/TrackSchemas.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"

namespace {

// A stream reference of a menu layer, edited in place.
class MenuLayerStreamRef : public DravelCore::StreamRefEditorBase {
public:
    using StreamRefEditorBase::StreamRefEditorBase;
    EditorBase* Clone() const override { return new MenuLayerStreamRef(*this); }
};

// Calls visit(reference node) for every existing stream reference of the menu's items, in item
// order: the image layer's, the subpicture layer's, the thumbnail layer's alpha mask's. Nothing is
// created; elements and children of another kind than expected are skipped.
template <class Visit> void ForEachMenuStreamRef(AVTree& menu, Visit&& visit) {
    using namespace MenuCore;
    AVTreeArray* items = FieldKey::FindArray(MenuKeys::MenuItems, menu);
    if (items == nullptr) return;
    for (uint32_t i = 0; i < items->ChildCount(); ++i) {
        AVTree* item = AVTree::GetChildTreeAt(*items, i);
        if (item == nullptr) continue;
        if (AVTree* layer = FieldKey::FindSubtree(MenuItemKeys::ImageLayer, *item)) {
            if (AVTree* reference = FieldKey::FindSubtree(ImageLayerKeys::Stream, *layer)) visit(*reference);
        }
        if (AVTree* layer = FieldKey::FindSubtree(MenuItemKeys::SubpictureLayer, *item)) {
            if (AVTree* reference = FieldKey::FindSubtree(SubpictureLayerKeys::Stream, *layer))
                visit(*reference);
        }
        if (AVTree* layer = FieldKey::FindSubtree(MenuItemKeys::ThumbLayer, *item)) {
            if (AVTree* mask = FieldKey::FindSubtree(ThumbLayerKeys::AlphaMask, *layer)) {
                if (AVTree* reference = FieldKey::FindSubtree(AlphaMaskKeys::Stream, *mask))
                    visit(*reference);
            }
        }
    }
}

// One channel of the hue interpolation between the low value p and the high value q at the hue
// position t (shifted by a third for red and blue), t first wrapped into 0..1.
double HueChannel(double p, double q, double t) {
    if (t < 0.0) t += 1.0;
    if (t > 1.0) t -= 1.0;
    if (6.0 * t < 1.0) return p + (q - p) * 6.0 * t;
    if (2.0 * t < 1.0) return q;
    if (3.0 * t < 2.0) return p + (q - p) * (2.0 / 3.0 - t) * 6.0;
    return p;
}

// A channel fraction as a byte: times 255, truncated toward zero. Fractions outside 0..1 (only
// from stored values outside their range) are clamped first, NaN reads as 0.
uint8_t ChannelByte(double fraction) {
    if (!(fraction > 0.0)) return 0;
    if (fraction >= 1.0) return 255;
    return static_cast<uint8_t>(fraction * 255.0);
}

} // namespace

namespace MenuCore {

void MenuEditor::CollectSFReferences(std::set<std::string>& names) const {
    ForEachMenuStreamRef(AsTree(), [&](AVTree& reference) {
        std::string name = FieldKey::Get<std::string>(DravelCore::StreamRefKeys::SFRef, reference);
        if (!name.empty()) names.insert(std::move(name));
    });
}

void MenuEditor::RenameSFReferences(const std::map<std::string, std::string>& renames) {
    ForEachMenuStreamRef(AsTree(), [&](AVTree& reference) {
        const std::string name = FieldKey::Get<std::string>(DravelCore::StreamRefKeys::SFRef, reference);
        if (name.empty()) return;
        const auto found = renames.find(name);
        if (found == renames.end()) return;
        MenuLayerStreamRef(EditorLocator{&reference, GetRoot(), GetAccessor(), nullptr})
            .SetSFRef(found->second);
    });
}

void HSLEditor::SetHSL(double hue, double saturation, double lightness, uint8_t mask) {
    if ((mask & kHSLSetHue) != 0) SetHue(hue);
    if ((mask & kHSLSetSaturation) != 0) SetSaturation(saturation);
    if ((mask & kHSLSetLightness) != 0) SetLightness(lightness);
}

void HSLEditor::GetRGB(uint8_t& red, uint8_t& green, uint8_t& blue) const {
    const double h = GetHue();
    const double s = GetSaturation();
    const double l = GetLightness();
    if (s == 0.0) {
        red = green = blue = ChannelByte(l);
        return;
    }
    const double q = l <= 0.5 ? l * (1.0 + s) : l + s - l * s;
    const double p = 2.0 * l - q;
    red = ChannelByte(HueChannel(p, q, h + 1.0 / 3.0));
    green = ChannelByte(HueChannel(p, q, h));
    blue = ChannelByte(HueChannel(p, q, h - 1.0 / 3.0));
}

} // namespace MenuCore

void RegisterMenuEditorPrototypes() {
    MenuCore::MenuEditorBase::kSchema.SetPrototype(MenuCore::MenuEditor());
    SetElementPrototype(MenuCore::MenuKeys::MenuItemsElement, MenuCore::MenuItemArray());
    MenuCore::MenuItemEditorBase::kSchema.SetPrototype(MenuCore::MenuItemEditor());
    MenuCore::ImageLayerEditorBase::kSchema.SetPrototype(MenuCore::ImageLayerEditor());
    MenuCore::SubpictureLayerEditorBase::kSchema.SetPrototype(MenuCore::SubpictureLayerEditor());
    MenuCore::ThumbLayerEditorBase::kSchema.SetPrototype(MenuCore::ThumbLayerEditor());
    MenuCore::HSLEditorBase::kSchema.SetPrototype(MenuCore::HSLEditor());
    MenuCore::DefaultsEffectsEditorBase::kSchema.SetPrototype(MenuCore::DefaultsEffectsEditor());
    MenuCore::FontEditorBase::kSchema.SetPrototype(MenuCore::FontEditor());
    MenuCore::ShadowEditorBase::kSchema.SetPrototype(MenuCore::ShadowEditor());
    MenuCore::RectEditorBase::kSchema.SetPrototype(MenuCore::RectEditor());
}
