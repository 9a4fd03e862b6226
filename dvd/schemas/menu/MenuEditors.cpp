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

} // namespace MenuCore

void RegisterMenuEditorPrototypes() {
    RegisterStyleRecordPrototypes();
    MenuCore::MenuItemEditorBase::kSchema.SetPrototype(MenuCore::MenuItemEditor());
    MenuCore::HLILayerEditorBase::kSchema.SetPrototype(MenuCore::HLILayerEditor());
    MenuCore::ImageLayerEditorBase::kSchema.SetPrototype(MenuCore::ImageLayerEditor());
    MenuCore::ShadowLayerEditorBase::kSchema.SetPrototype(MenuCore::ShadowLayerEditor());
    MenuCore::SubpictureLayerEditorBase::kSchema.SetPrototype(MenuCore::SubpictureLayerEditor());
    MenuCore::TextLayerEditorBase::kSchema.SetPrototype(MenuCore::TextLayerEditor());
    MenuCore::ThumbLayerEditorBase::kSchema.SetPrototype(MenuCore::ThumbLayerEditor());
    SetElementPrototype(MenuCore::MenuKeys::MenuItemsElement, MenuCore::MenuItemArray());
    MenuCore::MenuEditorBase::kSchema.SetPrototype(MenuCore::MenuEditor());
}
