// Menu items made into buttons, the button limit and the reset of item layers.
#include "dvd/operations/engine/MenuButtons.h"

#include <algorithm>

#include "dvd/files/FileSpec.h"
#include "dvd/model/CommandEditor.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/PaletteEditors.h"
#include "dvd/model/RootLookup.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/operations/engine/MovieBuilding.h"
#include "dvd/platform/base/geometry/Rectangles.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/schemas/menu/MenuItemEditor.h"
#include "dvd/schemas/menu/MenuStyleRecords.h"
#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/session/engine/FrameRetrieval.h"
#include "dvd/session/model/CommandLinks.h"
#include "dvd/session/streams/EditorMacros.h"
#include "dvd/session/streams/MenuPGC.h"
#include "dvd/session/streams/ProjectPreparation.h"
#include "dvd/session/streams/SourceImport.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/undo/AVUndoAccessor.h"
#include "dvd/vocabulary/AuthoringMessages.h"

namespace {

const TesmarMessage& kButtonsStillRequired = AuthoringMessages::kMenuLinkStyleErrors[0]; // -37000
const TesmarMessage& kButtonsPGCNotValid = AuthoringMessages::kMenuLinkStyleErrors[2];   // -37002
const TesmarMessage& kButtonsMenuNotValid = AuthoringMessages::kMenuLinkStyleErrors[3];  // -37003
constexpr int32_t kButtonsTooMany = -37011;
constexpr uint32_t kButtonsMaxCount = 36;

constexpr uint32_t kUndoThumbnailButton = 13;
constexpr uint32_t kUndoHighlightedButton = 81;

constexpr int32_t kTextButtonWidth = 64;
constexpr int32_t kTextButtonHeight = 20;
constexpr int32_t kThumbButtonWidth = 152;
constexpr int32_t kThumbButtonHeight = 114;
constexpr int32_t kLabelledThumbButtonHeight = 144;
// The caption strip of a labelled thumbnail button starts 114 / 144 of the way down.
constexpr double kCaptionTop = 0.79167;
constexpr double kLabelledThumbBottom = 0.7916666;
constexpr uint32_t kCaptionSize = 18;
constexpr uint32_t kCaptionCentred = 1;
constexpr int32_t kMinHighlightSide = 4;
// Subpicture sources: 0 the item's picture, 2 the thumbnail with its caption.
constexpr uint32_t kSubpictureFromPicture = 0;
constexpr uint32_t kSubpictureFromThumb = 2;

void SetFull(MenuCore::SubRectEditor&& rect) {
    rect.SetRect(0.0, 0.0, 1.0, 1.0);
}

void RequireMenu(const MenuCore::MenuEditor& menu) {
    if (!menu.IsValid()) ThrowTesmarMessage(kButtonsMenuNotValid);
}

// The first command of the highlight layer, one appended when there is none.
CommandEditor FirstHighlightCommand(MenuCore::MenuItemEditor& item, MenuCore::HLILayerEditor& layer) {
    item.GetHLILayer(layer);
    CommandArray commands = layer.GetCommands();
    return commands.GetCount() > 0 ? commands.GetAt(0) : commands.Append();
}

MenuCore::MenuItemEditor AddSizedItem(MenuCore::MenuEditor& menu, const PixelPoint& position, int32_t width,
                                      int32_t height) {
    return menu.AddMenuItemScaled(PixelRect{position.x, position.y, 0, 0},
                                  PixelSize{std::max(width, 0), std::max(height, 0)}, true);
}

// Erases the layer's stored fields; a missing layer is not made.
template <class Layer>
void ClearLayer(MenuCore::MenuItemEditor& item, const AVTreeKey& key,
                Layer& (MenuCore::MenuItemEditorBase::*get)(Layer&)) {
    if (!item.HasChild(key.GetName().Text())) return;
    Layer layer;
    (item.*get)(layer);
    layer.Clear();
}

} // namespace

namespace {
template <class Layer> void ShowEntry(Layer& layer, PaletteEntryEditor& entry) {
    StreamRefEditor ref;
    layer.GetStream(ref);
    ref.SetSFRef(entry.GetRef());
    ref.SetStreamID(entry.GetStreamID());
    MenuCore::SubRectEditor sub;
    SetFull(std::move(layer.GetSubRect(sub)));
    layer.SetOn(true);
}
} // namespace

void ShowEntryInLayer(MenuCore::ImageLayerEditor& layer, PaletteEntryEditor& entry) {
    ShowEntry(layer, entry);
}
void ShowEntryInLayer(MenuCore::SubpictureLayerEditor& layer, PaletteEntryEditor& entry) {
    ShowEntry(layer, entry);
}

void ShowTextInDefaultFont(MenuCore::MenuEditor& menu, MenuCore::TextLayerEditor& layer,
                           const std::u16string& text) {
    MenuCore::DefaultsEffectsEditor defaults;
    MenuCore::FontEditor font;
    menu.GetDefaults(defaults).GetFont(font);
    layer.SetFont(font);
    layer.SetText(text);
    MenuCore::SubRectEditor sub;
    SetFull(std::move(layer.GetSubRect(sub)));
    layer.SetOn(true);
}

double GrabStreamFrame(DREditor& root, const std::string& sessionFile, uint32_t streamId, double seconds) {
    BasicSessionFileMgr mgr(root, sessionFile, streamId);
    WinPIPixmap picture;
    DREditorMacros::RetrieveFrame(root, sessionFile, streamId, seconds, &picture);
    return FrameStartTime(mgr.GetStream(), seconds);
}

int32_t CheckMenuButtonCount(const MenuCore::MenuEditor& menu) {
    if (!menu.IsValid()) return kButtonsMenuNotValid.GetCode();
    AVTreeArray* items = FieldKey::FindArray(MenuCore::MenuKeys::MenuItems, menu.AsTree());
    uint32_t count = 0;
    if (items != nullptr) {
        const MenuCore::MenuItemEditor::HasHLIMenuItem isButton;
        MenuCore::WalkMenuItemNodes(*items, false, [&](AVTree& node) {
            const MenuCore::MenuItemEditor item(
                EditorLocator{&node, menu.GetRoot(), menu.GetAccessor(), nullptr});
            if (isButton(item)) ++count;
            return false;
        });
    }
    return count <= kButtonsMaxCount ? 0 : kButtonsTooMany;
}

MenuCore::MenuItemEditor& AddStillImageItem(MenuCore::MenuItemEditor& item, MenuCore::MenuEditor& menu,
                                            PaletteEntryEditor& entry, const PixelPoint& position) {
    RequireMenu(menu);
    if (!entry.IsValid()) ThrowTesmarMessage(kButtonsStillRequired);
    BasicSessionFileMgr mgr;
    Palette::OpenEntrySession(entry, mgr);
    DVDStream& stream = mgr.GetStream();
    if (!stream.IsVideoOrStill() || stream.IsVideo()) ThrowTesmarMessage(kButtonsStillRequired);
    Stream::StreamInfoEditor info = stream.GetStreamInfo();
    const int32_t width = info.GetFrameRight();
    const int32_t height = info.GetFrameBottom();

    AVUndo::Action action(menu, MenuCore::kUndoAddMenuItem);
    item = AddSizedItem(menu, position, width, height);
    MenuCore::ImageLayerEditor image;
    item.GetImageLayer(image);
    ShowEntryInLayer(image, entry);
    action.Commit();
    return item;
}

void AddImageButton(DREditor&, MenuCore::MenuEditor& menu, std::vector<PaletteEntryEditor>& entries,
                    const PixelPoint& position) {
    if (entries.empty() || !entries.front().IsValid()) ThrowTesmarMessage(kButtonsStillRequired);
    MenuCore::MenuItemEditor item;
    AddStillImageItem(item, menu, entries.front(), position);
}

void AddTextButton(DREditor&, MenuCore::MenuEditor& menu, const std::u16string& text, const std::string& face,
                   const PixelRect& rect) {
    RequireMenu(menu);
    AVUndo::Action action(menu, MenuCore::kUndoAddMenuItem);
    const bool defaultSize = rect.width == 0 && rect.height == 0;
    MenuCore::MenuItemEditor item =
        AddSizedItem(menu, PixelPoint{rect.left, rect.top}, defaultSize ? kTextButtonWidth : rect.width,
                     defaultSize ? kTextButtonHeight : rect.height);
    item.Select();
    MenuCore::TextLayerEditor layer;
    item.GetTextLayer(layer);
    ShowTextInDefaultFont(menu, layer, text.empty() ? u"Text" : text);
    if (!face.empty()) item.SetTextFace(face);
    action.Commit();
}

void AddThumbnailButton(DREditor& root, MenuCore::MenuEditor& menu, EntryPointEditor& entryPoint,
                        const PixelPoint& position, bool withLabel) {
    RequireMenu(menu);
    // What can refuse the button (a menu of 36 numbered buttons, a movie without video track) is
    // asked before the item is made.
    RequireFreeButtonNumber(menu);
    PGCEditor* movie = entryPoint.GetParentPGC();
    SegmentEditor segment;
    MovieBuilding::SegmentAtEntryPoint(*movie, entryPoint, segment);
    AVUndo::Action action(menu, kUndoThumbnailButton);
    MenuCore::MenuItemEditor item = AddSizedItem(menu, position, kThumbButtonWidth,
                                                 withLabel ? kLabelledThumbButtonHeight : kThumbButtonHeight);
    item.Select();
    CommandLinks::LinkButton(item, *movie, entryPoint);

    MenuCore::ThumbLayerEditor thumb;
    item.GetThumbLayer(thumb);
    MenuCore::SubRectEditor thumbRect;
    thumb.GetThumbRect(thumbRect);
    if (withLabel)
        thumbRect.SetRect(DoubleRect::FromEdges(0.1, 0.1, 0.9, kLabelledThumbBottom));
    else
        SetFull(std::move(thumbRect));

    if (segment.IsValid()) {
        StreamRefEditor ref = segment.GetStreamRef();
        if (root.GetSessionFileByName(ref.GetSFRef()).IsValid()) {
            BasicSessionFileMgr mgr(root, ref.GetSFRef(), ref.GetStreamID());
            if (mgr.GetStream().IsVideo()) {
                const double time = entryPoint.GetPgcRelativeTime();
                thumb.SetStreamPos(GrabStreamFrame(root, ref.GetSFRef(), ref.GetStreamID(), time) - time);
            }
        }
    }
    thumb.SetOn(true);

    if (withLabel) {
        std::u16string name;
        if (segment.IsValid()) {
            FileSpec file;
            name = ProjectPreparation::GetSegmentDataFile(file, root, segment).GetBaseNameW();
        }
        MenuCore::TextLayerEditor text;
        item.GetTextLayer(text);
        ShowTextInDefaultFont(menu, text, name.empty() ? u"Video Clip 1" : name);
        MenuCore::FontEditor caption;
        text.GetFont(caption).SetSize(kCaptionSize);
        text.SetTextAlignment(kCaptionCentred);
        MenuCore::SubRectEditor sub;
        text.GetSubRect(sub).SetRect(DoubleRect::FromEdges(0.0, kCaptionTop, 1.0, 1.0));
    }

    MenuCore::SubpictureLayerEditor subpicture;
    item.GetSubpictureLayer(subpicture);
    subpicture.SetSource(withLabel ? kSubpictureFromThumb : kSubpictureFromPicture);
    MenuCore::SubRectEditor sub;
    SetFull(std::move(subpicture.GetSubRect(sub)));
    subpicture.SetOn(true);

    MenuCore::HLILayerEditor hli;
    item.GetHLILayer(hli);
    AssignButtonNumber(menu, hli);
    action.Commit();
}

void AddChapterStillButton(PGCEditor& menuPGC, PaletteEntryEditor& entry, const PixelPoint& position) {
    if (!menuPGC.IsValid()) ThrowTesmarMessage(kButtonsPGCNotValid);
    MenuCore::MenuEditor menu;
    MenuPGC::GetMenu(menuPGC, menu);
    RequireMenu(menu);
    AVUndo::Action action(menu, MenuCore::kUndoAddMenuItem);
    MenuCore::MenuItemEditor item;
    AddStillImageItem(item, menu, entry, position);
    MenuCore::ImageLayerEditor image;
    item.GetImageLayer(image).SetOn(false);

    MenuCore::ThumbLayerEditor thumb;
    item.GetThumbLayer(thumb);
    MenuCore::SubRectEditor thumbRect;
    SetFull(std::move(thumb.GetThumbRect(thumbRect)));
    thumb.SetOn(true);
    MenuCore::SubpictureLayerEditor subpicture;
    item.GetSubpictureLayer(subpicture);
    subpicture.SetOn(true);
    subpicture.SetSource(kSubpictureFromPicture);
    MenuCore::SubRectEditor sub;
    SetFull(std::move(subpicture.GetSubRect(sub)));

    MenuCore::HLILayerEditor hli;
    item.GetHLILayer(hli);
    CommandEditor command = hli.GetCommands().Append();
    CommandLinks::SetLinkToPGC(command, menuPGC);
    AssignButtonNumber(menu, hli);
    item.SetLabel("CHAPTER " + std::to_string(hli.GetButtonNumber()) + " J");
    action.Commit();
}

void AddHighlightButton(DREditor&, MenuCore::MenuEditor& menu, PGCEditor& target, const PixelRect& rect) {
    if (std::abs(rect.width) < kMinHighlightSide || std::abs(rect.height) < kMinHighlightSide) return;
    RequireMenu(menu);
    RequireFreeButtonNumber(menu);
    AVUndo::Action action(menu, MenuCore::kUndoAddMenuItem);
    MenuCore::MenuItemEditor item = menu.AddMenuItem(rect, true);
    item.Select();
    MenuCore::HLILayerEditor hli;
    CommandEditor command = FirstHighlightCommand(item, hli);
    CommandLinks::SetLinkToPGC(command, target);
    AssignButtonNumber(menu, hli);
    action.Commit();
}

void FinishMenuButton(PGCEditor& menuPGC, MenuCore::MenuEditor& menu, bool alreadyLinked,
                      bool ownSubpicture) {
    RequireMenu(menu);
    MenuCore::MenuItemEditor item = menu.GetMenuItem(menu.GetMenuItemCount() - 1);
    if (!alreadyLinked) {
        MenuCore::HLILayerEditor hli;
        CommandEditor command = FirstHighlightCommand(item, hli);
        CommandLinks::SetLinkToPGC(command, menuPGC);
        AssignButtonNumber(menu, hli);
    }
    if (!ownSubpicture) {
        MenuCore::SubpictureLayerEditor background;
        StreamRefEditor shown;
        if (!menu.GetMenuItem(0).GetSubpictureLayer(background).GetStream(shown).GetSFRef().empty()) return;
    }
    MenuCore::SubpictureLayerEditor subpicture;
    item.GetSubpictureLayer(subpicture);
    subpicture.SetSource(kSubpictureFromPicture);
    MenuCore::SubRectEditor sub;
    SetFull(std::move(subpicture.GetSubRect(sub)));
    subpicture.SetOn(true);
}

void SetHighlightedButton(MenuCore::MenuItemEditor& item, uint32_t button) {
    if (!item.HasChild(MenuCore::MenuItemKeys::HLILayer.GetName().Text())) return;
    MenuCore::HLILayerEditor hli;
    item.GetHLILayer(hli);
    CommandArray commands = hli.GetCommands();
    for (uint32_t i = 0; i < commands.GetCount(); ++i) {
        CommandEditor command = commands.GetAt(i);
        if (!command.IsCommandType3()) continue;
        AVUndo::Action action(item, kUndoHighlightedButton);
        command.GetComponents().SetSetSysHL_BTNN(button);
        action.Commit();
        return;
    }
}

void ClearMenuItemLayers(MenuCore::MenuItemEditor& item, bool clearSubpicture) {
    namespace keys = MenuCore::MenuItemKeys;
    using Item = MenuCore::MenuItemEditorBase;
    ClearLayer<MenuCore::ImageLayerEditor>(item, keys::ImageLayer, &Item::GetImageLayer);
    ClearLayer<MenuCore::ShadowLayerEditor>(item, keys::ShadowLayer, &Item::GetShadowLayer);
    ClearLayer<MenuCore::TextLayerEditor>(item, keys::TextLayer, &Item::GetTextLayer);
    ClearLayer<MenuCore::ThumbLayerEditor>(item, keys::ThumbLayer, &Item::GetThumbLayer);
    if (clearSubpicture)
        ClearLayer<MenuCore::SubpictureLayerEditor>(item, keys::SubpictureLayer, &Item::GetSubpictureLayer);
    if (!item.HasGroupedItems()) return;
    MenuCore::MenuItemArray grouped = item.GetGroupedItems();
    for (uint32_t i = 0; i < grouped.GetCount(); ++i) {
        MenuCore::MenuItemEditor member = grouped.GetAt(i);
        ClearMenuItemLayers(member, true);
    }
}

void ClearMenuLayers(MenuCore::MenuEditor& menu) {
    MenuCore::MenuItemArray items = menu.GetMenuItems();
    for (uint32_t i = 0; i < items.GetCount(); ++i) {
        MenuCore::MenuItemEditor item = items.GetAt(i);
        ClearMenuItemLayers(item, i != 0);
    }
}
