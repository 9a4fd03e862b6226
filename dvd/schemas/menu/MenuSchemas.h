// The menu schema: the "Menu" node, its items ("MenuItem") and the six layers of an item.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/schemas/menu/ColorInfo.h"
#include "dvd/schemas/menu/MenuStyleRecords.h"
#include "dvd/tree/editors/SchemaEditor.h"
#include "dvd/vocabulary/MenuItemKeys.h"
#include "dvd/vocabulary/MenuKeys.h"

class CommandArray;
class StreamRefEditor;

namespace MenuCore {

// The hand-written editors (dvd/schemas/menu/MenuEditors.h) that the typed getters answer.
class MenuItemEditor;
class MenuItemArray;
class HLILayerEditor;
class ImageLayerEditor;
class ShadowLayerEditor;
class SubpictureLayerEditor;
class TextLayerEditor;
class ThumbLayerEditor;

// The template layout of a menu, stored as an integer. No value has a name; every integer is kept.
enum eTemplateLayout : int32_t {};

// ---- "Menu": the items of a menu (item 0 its background), its colours, defaults and flags.

class MenuEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    MenuEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit MenuEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // True by default.
    bool GetAutoRouteAllButtons() const {
        return GetField<StdFieldEditor<bool>>(MenuKeys::autoRouteAllButtons);
    }
    bool GetCompiled() const { return GetField<StdFieldEditor<bool>>(MenuKeys::compiled); }
    void SetCompiled(bool v) { SetField<StdFieldEditor<bool>>(MenuKeys::compiled, v); }
    uint32_t GetForceSelect() const { return GetField<StdFieldEditor<uint32_t>>(MenuKeys::forceSelect); }
    void SetIsMotionBkgd(bool v) { SetField<StdFieldEditor<bool>>(MenuKeys::isMotionBkgd, v); }
    bool GetIsMotionThumb() const { return GetField<StdFieldEditor<bool>>(MenuKeys::isMotionThumb); }
    void SetIsMotionThumb(bool v) { SetField<StdFieldEditor<bool>>(MenuKeys::isMotionThumb, v); }
    bool GetLocked() const { return GetField<StdFieldEditor<bool>>(MenuKeys::locked); }
    double GetMotionDuration() const { return GetField<StdFieldEditor<double>>(MenuKeys::motionDuration); }
    void SetMotionDuration(double v) { SetField<StdFieldEditor<double>>(MenuKeys::motionDuration, v); }
    eTemplateLayout GetTemplateLayout() const {
        return GetField<StdFieldEditor<eTemplateLayout>>(MenuKeys::TemplateLayout);
    }
    // True by default.
    bool GetWrapButtonsDuringAutoRoute() const {
        return GetField<StdFieldEditor<bool>>(MenuKeys::wrapButtonsDuringAutoRoute);
    }

    // Children, created when missing.
    EditorLocator GetColorInfoNode() { return GetChildTree(MenuKeys::ColorInfo); }
    ColorInfoEditor& GetColorInfo(ColorInfoEditor& colors) {
        colors = ColorInfoEditor(GetColorInfoNode());
        return colors;
    }
    EditorLocator GetDefaultsNode() { return GetChildTree(MenuKeys::Defaults); }
    DefaultsEffectsEditor& GetDefaults(DefaultsEffectsEditor& defaults) {
        defaults = DefaultsEffectsEditor(GetDefaultsNode());
        return defaults;
    }
    // The items, elements "MenuItem".
    EditorLocator GetMenuItemsNode() { return GetChildContainer(MenuKeys::MenuItems); }
    MenuItemArray GetMenuItems();
    // The item at the index; an index at or past the end raises BadEditorExcept "Not multi-node
    // in container.".
    MenuItemEditor GetMenuItem(uint32_t index);
};

// ---- "MenuItem": one rectangle of a menu built from up to six layers; items nest to any depth
// in "GroupedItems" (elements "item").

class MenuItemEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    MenuItemEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit MenuItemEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    bool GetDisabled() const { return GetField<StdFieldEditor<bool>>(MenuItemKeys::Disabled); }
    void SetDisabled(bool v) { SetField<StdFieldEditor<bool>>(MenuItemKeys::Disabled, v); }
    std::string GetLabel() const { return GetField<StdFieldEditor<std::string>>(MenuItemKeys::Label); }
    void SetLabel(const std::string& v) { SetField<StdFieldEditor<std::string>>(MenuItemKeys::Label, v); }
    bool GetLocked() const { return GetField<StdFieldEditor<bool>>(MenuItemKeys::locked); }
    void SetLocked(bool v) { SetField<StdFieldEditor<bool>>(MenuItemKeys::locked, v); }
    uint32_t GetNotifyID() const { return GetField<StdFieldEditor<uint32_t>>(MenuItemKeys::notifyID); }
    void SetNotifyID(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(MenuItemKeys::notifyID, v); }
    bool GetSelected() const { return GetField<StdFieldEditor<bool>>(MenuItemKeys::selected); }
    void SetSelected(bool v) { SetField<StdFieldEditor<bool>>(MenuItemKeys::selected, v); }

    // Children, created when missing.
    EditorLocator GetBoundsNode() { return GetChildTree(MenuItemKeys::Bounds); }
    SubRectEditor& GetBounds(SubRectEditor& bounds) {
        bounds = SubRectEditor(GetBoundsNode());
        return bounds;
    }
    EditorLocator GetGroupedItemsNode() { return GetChildContainer(MenuItemKeys::GroupedItems); }
    MenuItemArray GetGroupedItems();
    EditorLocator GetHLILayerNode() { return GetChildTree(MenuItemKeys::HLILayer); }
    HLILayerEditor& GetHLILayer(HLILayerEditor& layer);
    EditorLocator GetImageLayerNode() { return GetChildTree(MenuItemKeys::ImageLayer); }
    ImageLayerEditor& GetImageLayer(ImageLayerEditor& layer);
    EditorLocator GetShadowLayerNode() { return GetChildTree(MenuItemKeys::ShadowLayer); }
    ShadowLayerEditor& GetShadowLayer(ShadowLayerEditor& layer);
    EditorLocator GetSubpictureLayerNode() { return GetChildTree(MenuItemKeys::SubpictureLayer); }
    SubpictureLayerEditor& GetSubpictureLayer(SubpictureLayerEditor& layer);
    EditorLocator GetTextLayerNode() { return GetChildTree(MenuItemKeys::TextLayer); }
    TextLayerEditor& GetTextLayer(TextLayerEditor& layer);
    EditorLocator GetThumbLayerNode() { return GetChildTree(MenuItemKeys::ThumbLayer); }
    ThumbLayerEditor& GetThumbLayer(ThumbLayerEditor& layer);
};

// ---- "HLILayer": the button data of an item. Neighbours are node names of items, or "auto".

class HLILayerEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    HLILayerEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit HLILayerEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    bool GetAutoActivate() const { return GetField<StdFieldEditor<bool>>(HLILayerKeys::AutoActivate); }
    void SetAutoActivate(bool v) { SetField<StdFieldEditor<bool>>(HLILayerKeys::AutoActivate, v); }
    // 256 (the default) means that no number has been given.
    uint32_t GetButtonNumber() const {
        return GetField<StdFieldEditor<uint32_t>>(HLILayerKeys::ButtonNumber);
    }
    void SetButtonNumber(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(HLILayerKeys::ButtonNumber, v); }
    std::string GetDownItem() const { return GetField<StdFieldEditor<std::string>>(HLILayerKeys::DownItem); }
    void SetDownItem(const std::string& v) {
        SetField<StdFieldEditor<std::string>>(HLILayerKeys::DownItem, v);
    }
    std::string GetLeftItem() const { return GetField<StdFieldEditor<std::string>>(HLILayerKeys::LeftItem); }
    void SetLeftItem(const std::string& v) {
        SetField<StdFieldEditor<std::string>>(HLILayerKeys::LeftItem, v);
    }
    std::string GetRightItem() const {
        return GetField<StdFieldEditor<std::string>>(HLILayerKeys::RightItem);
    }
    void SetRightItem(const std::string& v) {
        SetField<StdFieldEditor<std::string>>(HLILayerKeys::RightItem, v);
    }
    std::string GetUpItem() const { return GetField<StdFieldEditor<std::string>>(HLILayerKeys::UpItem); }
    void SetUpItem(const std::string& v) { SetField<StdFieldEditor<std::string>>(HLILayerKeys::UpItem, v); }

    // The navigation commands of the button, elements "cmd"; created empty when missing.
    EditorLocator GetCommandsNode() { return GetChildContainer(HLILayerKeys::Commands); }
    CommandArray GetCommands();
};

// ---- "ImageLayer": the picture of an item.

class ImageLayerEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    ImageLayerEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit ImageLayerEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    bool GetIsMotion() const { return GetField<StdFieldEditor<bool>>(ImageLayerKeys::IsMotion); }
    void SetIsMotion(bool v) { SetField<StdFieldEditor<bool>>(ImageLayerKeys::IsMotion, v); }
    bool GetOn() const { return GetField<StdFieldEditor<bool>>(ImageLayerKeys::On); }
    void SetOn(bool v) { SetField<StdFieldEditor<bool>>(ImageLayerKeys::On, v); }

    EditorLocator GetStreamNode() { return GetChildTree(ImageLayerKeys::Stream); }
    StreamRefEditor& GetStream(StreamRefEditor& stream);
    EditorLocator GetSubRectNode() { return GetChildTree(ImageLayerKeys::SubRect); }
    SubRectEditor& GetSubRect(SubRectEditor& rect) {
        rect = SubRectEditor(GetSubRectNode());
        return rect;
    }
};

// ---- "ShadowLayer": the drop shadow of an item.

class ShadowLayerEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    ShadowLayerEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit ShadowLayerEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    bool GetOn() const { return GetField<StdFieldEditor<bool>>(ShadowLayerKeys::On); }
    void SetOn(bool v) { SetField<StdFieldEditor<bool>>(ShadowLayerKeys::On, v); }
    // "Parameters" becomes a copy of the given shadow's node (one change); an unbound editor
    // empties it. There is no getter.
    void SetParameters(const ShadowEditorBase& shadow) { SetChildTree(ShadowLayerKeys::Parameters, shadow); }
};

// ---- "SubpictureLayer": the overlay of an item.

class SubpictureLayerEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    SubpictureLayerEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit SubpictureLayerEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    uint32_t GetColorMode() const {
        return GetField<StdFieldEditor<uint32_t>>(SubpictureLayerKeys::ColorMode);
    }
    bool GetOn() const { return GetField<StdFieldEditor<bool>>(SubpictureLayerKeys::On); }
    void SetOn(bool v) { SetField<StdFieldEditor<bool>>(SubpictureLayerKeys::On, v); }
    uint32_t GetSource() const { return GetField<StdFieldEditor<uint32_t>>(SubpictureLayerKeys::Source); }
    void SetSource(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(SubpictureLayerKeys::Source, v); }

    EditorLocator GetStreamNode() { return GetChildTree(SubpictureLayerKeys::Stream); }
    StreamRefEditor& GetStream(StreamRefEditor& stream);
    EditorLocator GetSubRectNode() { return GetChildTree(SubpictureLayerKeys::SubRect); }
    SubRectEditor& GetSubRect(SubRectEditor& rect) {
        rect = SubRectEditor(GetSubRectNode());
        return rect;
    }
};

// ---- "TextLayer": the text of an item.

class TextLayerEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    TextLayerEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit TextLayerEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    bool GetOn() const { return GetField<StdFieldEditor<bool>>(TextLayerKeys::On); }
    void SetOn(bool v) { SetField<StdFieldEditor<bool>>(TextLayerKeys::On, v); }
    std::u16string GetText() const { return GetField<StdFieldEditor<std::u16string>>(TextLayerKeys::Text); }
    void SetText(const std::u16string& v) {
        SetField<StdFieldEditor<std::u16string>>(TextLayerKeys::Text, v);
    }
    uint32_t GetTextAlignment() const {
        return GetField<StdFieldEditor<uint32_t>>(TextLayerKeys::TextAlignment);
    }
    void SetTextAlignment(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(TextLayerKeys::TextAlignment, v); }
    bool GetUserEdited() const { return GetField<StdFieldEditor<bool>>(TextLayerKeys::UserEdited); }
    void SetUserEdited(bool v) { SetField<StdFieldEditor<bool>>(TextLayerKeys::UserEdited, v); }

    EditorLocator GetFontNode() { return GetChildTree(TextLayerKeys::Font); }
    FontEditor& GetFont(FontEditor& font) {
        font = FontEditor(GetFontNode());
        return font;
    }
    // "Font" becomes a copy of the given font's node (one change); an unbound editor empties it.
    void SetFont(const FontEditorBase& font) { SetChildTree(TextLayerKeys::Font, font); }
    EditorLocator GetSubRectNode() { return GetChildTree(TextLayerKeys::SubRect); }
    SubRectEditor& GetSubRect(SubRectEditor& rect) {
        rect = SubRectEditor(GetSubRectNode());
        return rect;
    }
};

// ---- "ThumbLayer": the thumbnail of an item.

class ThumbLayerEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    ThumbLayerEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit ThumbLayerEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    bool GetIsMotion() const { return GetField<StdFieldEditor<bool>>(ThumbLayerKeys::IsMotion); }
    void SetIsMotion(bool v) { SetField<StdFieldEditor<bool>>(ThumbLayerKeys::IsMotion, v); }
    bool GetOn() const { return GetField<StdFieldEditor<bool>>(ThumbLayerKeys::On); }
    void SetOn(bool v) { SetField<StdFieldEditor<bool>>(ThumbLayerKeys::On, v); }
    // Position in the source stream of the frame shown, in seconds.
    double GetStreamPos() const { return GetField<StdFieldEditor<double>>(ThumbLayerKeys::StreamPos); }
    void SetStreamPos(double v) { SetField<StdFieldEditor<double>>(ThumbLayerKeys::StreamPos, v); }
    bool GetUserEditedSreamPos() const {
        return GetField<StdFieldEditor<bool>>(ThumbLayerKeys::UserEditedSreamPos);
    }
    void SetUserEditedSreamPos(bool v) {
        SetField<StdFieldEditor<bool>>(ThumbLayerKeys::UserEditedSreamPos, v);
    }

    EditorLocator GetAlphaMaskNode() { return GetChildTree(ThumbLayerKeys::AlphaMask); }
    AlphaMaskEditor& GetAlphaMask(AlphaMaskEditor& mask) {
        mask = AlphaMaskEditor(GetAlphaMaskNode());
        return mask;
    }
    EditorLocator GetThumbRectNode() { return GetChildTree(ThumbLayerKeys::ThumbRect); }
    SubRectEditor& GetThumbRect(SubRectEditor& rect) {
        rect = SubRectEditor(GetThumbRectNode());
        return rect;
    }
};

} // namespace MenuCore
