// Navigation commands: the editors of a command and of its components, and the command lists with
// their kind-3 and jump-anywhere filters.
#pragma once

#include <cstdint>

#include "dvd/model/ProgramChainSchemas.h"
#include "dvd/tree/editors/EditorArray.h"

class CommandArray;

// The `specificCommand` of a jump-anywhere command (with `commandType` 3): the largest signed
// 32-bit value, which no DVD jump code uses.
inline constexpr uint32_t kJumpAnywhereCommand = 2147483647u;

// Edits a "Components" node: the editable description of a navigation command. Values of any
// number are stored as they are; nothing is range-checked here.
class ComponentsEditor : public DravelCore::ComponentsEditorBase {
public:
    ComponentsEditor() noexcept = default;
    explicit ComponentsEditor(const EditorLocator& locator) : ComponentsEditorBase(locator) {}
    EditorBase* Clone() const override { return new ComponentsEditor(*this); }

    // The commands to run after a jump-anywhere command (`endAction`, elements "cmd"); the array
    // is created empty (a logged edit) when absent.
    CommandArray GetEndActionArray();
};

// Edits a "Command" node (an element "cmd" of every command list): the compiled word `command`
// and the description in the child "components".
class CommandEditor : public DravelCore::CommandEditorBase {
public:
    CommandEditor() noexcept = default;
    explicit CommandEditor(const EditorLocator& locator) : CommandEditorBase(locator) {}
    EditorBase* Clone() const override { return new CommandEditor(*this); }

    // The "components" child, created with every key at its default (a logged edit) when absent.
    ComponentsEditor GetComponents();
    // `commandType` of the components is 3 (jump or call). Creates the components when absent.
    bool IsCommandType3();
    // A kind-3 command whose `specificCommand` is kJumpAnywhereCommand. The kind is read first;
    // `specificCommand` only for kind 3. Creates the components when absent.
    bool IsJumpAnywhere();

    // Start-up registration: a default ComponentsEditor becomes the "Components" prototype, then a
    // default CommandEditor the "Command" prototype; each replaces an earlier one.
    static void RegisterPrototypes();
};

// A list of navigation commands (pre and post commands of a program chain, cell, button and
// remote-control commands, end actions), elements "cmd". Testing a command creates its components
// when absent, so the filters and counts are logged edits on such lists.
class CommandArray : public EditorArray<CommandEditor> {
public:
    // Walks the commands that pass `Test`, in list order, over its own copy of the list editor.
    // Made at a start index, it stands at the first passing index at or after it, or at the count
    // (the end: equal to the list's end()).
    template <class Test> class FilteredIterator {
    public:
        FilteredIterator(const EditorArray<CommandEditor>& commands, uint32_t start)
            : commands_(commands), index_(start) {
            SkipFailing();
        }
        CommandEditor operator*() const { return commands_.GetAt(index_); }
        FilteredIterator& operator++() {
            ++index_;
            SkipFailing();
            return *this;
        }
        uint32_t Index() const noexcept { return index_; }
        friend bool operator==(const FilteredIterator& a, const FilteredIterator& b) noexcept {
            return a.index_ == b.index_;
        }
        friend bool operator==(const FilteredIterator& a,
                               const EditorArray<CommandEditor>::iterator& b) noexcept {
            return a.index_ == b.Index();
        }

    private:
        void SkipFailing() {
            while (index_ < commands_.GetChildCount()) {
                CommandEditor command = commands_.GetAt(index_);
                if (test_(command)) break;
                ++index_;
            }
        }

        EditorArray<CommandEditor> commands_;
        Test test_;
        uint32_t index_;
    };

    struct Type3Test {
        bool operator()(CommandEditor& command) const { return command.IsCommandType3(); }
    };
    struct JumpAnywhereTest {
        bool operator()(CommandEditor& command) const { return command.IsJumpAnywhere(); }
    };
    using Type3Iterator = FilteredIterator<Type3Test>;
    using JumpAnywhereIterator = FilteredIterator<JumpAnywhereTest>;

    CommandArray() noexcept = default;
    explicit CommandArray(const EditorLocator& locator) : EditorArray<CommandEditor>(locator) {}
    EditorBase* Clone() const override { return new CommandArray(*this); }

    // The first kind-3 / jump-anywhere command, or the end.
    Type3Iterator FirstType3() const { return Type3Iterator(*this, 0); }
    JumpAnywhereIterator FirstJumpAnywhere() const { return JumpAnywhereIterator(*this, 0); }
    // The number of kind-3 / jump-anywhere commands in the whole list.
    uint32_t CountType3Commands() const;
    // `out` is bound to the first command of kind 3 (a destination command); unbound when none.
    void FindDestinationCommand(CommandEditor& out) const;
    uint32_t CountJumpAnywhere() const;
};
