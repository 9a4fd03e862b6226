// A dispatcher case: key and command tree.
#include "dvd/operations/compilation/DispatchCase.h"

#include <iterator>

#include "dvd/model/CommandEditor.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/vocabulary/ProgramChainKeys.h"
#include "dvd/vocabulary/SystemRegisterBitFields.h"

namespace {

// The command table's keys in slot order: "Commands", then the unique-name counters of the elements.
const AVTreeKey* const kDispatchCaseKeys[] = {&DravelCore::CommandTableKeys::Commands,
                                              &DravelCore::CommandTableKeys::uniqueCounts};

// Builds the empty tree every new case starts from, with both key slots laid out at once, so that
// GetCommands can find the command array.
NodePtr DispatchCaseNewTree() {
    NodePtr tree(new AVTree(InternName("DispatchCase")));
    tree->AsMultiNode()->SetStatic(std::begin(kDispatchCaseKeys), std::end(kDispatchCaseKeys), 0);
    return tree;
}

} // namespace

DispatchCase::DispatchCase(int32_t key) : key_(key), tree_(DispatchCaseNewTree()) {}

DispatchCase::DispatchCase(const DispatchCase& other) : key_(other.key_), tree_(other.tree_->Clone()) {}

DispatchCase& DispatchCase::operator=(const DispatchCase& other) {
    if (this != &other) {
        // The clone is made before either member changes, so an error while copying leaves this
        // case as it was.
        NodePtr copy(other.tree_->Clone());
        tree_ = copy;
        key_ = other.key_;
    }
    return *this;
}

// Moves the tree pointer and copies the key. The source is then left without a tree that
// GetCommands could use.
DispatchCase::DispatchCase(DispatchCase&& other) noexcept = default;

DispatchCase& DispatchCase::operator=(DispatchCase&& other) noexcept = default;

DispatchCase::~DispatchCase() = default;

// The method is const, yet the returned array edits this case's tree. The root is handed over with
// the array so that names of new commands are counted in this tree, apart from every other case.
CommandArray DispatchCase::GetCommands() const {
    AVTreeMultiNode* root = tree_->AsMultiNode();
    AVTreeArray* commands = FieldKey::LocateArray(DravelCore::CommandTableKeys::Commands, *tree_);
    return CommandArray(EditorLocator{commands->AsMultiNode(), root, AVUndoAccessor(),
                                      &DravelCore::PGCKeys::PreCommandElement});
}
