// Numbered command components.
#include "dvd/operations/engine/NumberedComponents.h"

#include "dvd/model/CommandEditor.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/vocabulary/ProgramChainKeys.h"

namespace {

// Builds and hands out a numbered, independently owned tree of command components. A new object
// gets a tree bound to the components key table with its defaults created; copying clones that
// tree, while moving passes it on. Edits go through the editor made from the tree, so they change
// this object's components alone.
NodePtr NumberedComponentsNewTree() {
    const KeyGroup& keys = DravelCore::ComponentsKeys::kGroup;
    NodePtr tree(new AVTree(InternName(keys.nodeName->c_str())));
    tree->AsMultiNode()->SetStatic(keys.begin(), keys.end(), kStaticCreateDefaults);
    return tree;
}

} // namespace

NumberedComponents::NumberedComponents(int32_t number)
    : number_(number), tree_(NumberedComponentsNewTree()) {}

NumberedComponents::NumberedComponents(const NumberedComponents& other)
    : number_(other.number_), tree_(other.tree_->Clone()) {}

NumberedComponents& NumberedComponents::operator=(const NumberedComponents& other) {
    if (this != &other) {
        // The clone is made before either field changes, so a clone that throws leaves this object
        // as it was.
        NodePtr copy(other.tree_->Clone());
        tree_ = copy;
        number_ = other.number_;
    }
    return *this;
}

NumberedComponents::NumberedComponents(NumberedComponents&& other) noexcept = default;

NumberedComponents& NumberedComponents::operator=(NumberedComponents&& other) noexcept = default;

NumberedComponents::~NumberedComponents() = default;

ComponentsEditor NumberedComponents::GetComponents() const {
    AVTreeMultiNode* node = tree_->AsMultiNode();
    return ComponentsEditor(EditorLocator{node, node, AVUndoAccessor(), nullptr});
}
