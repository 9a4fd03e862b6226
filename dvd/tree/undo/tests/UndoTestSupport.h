// Shared pieces of the undo-layer tests: test editors and factory, a recorder, record readers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dvd/tree/AVTree.h"
#include "dvd/tree/editors/EditorBase.h"
#include "dvd/tree/undo/AVUndoAccessor.h"
#include "dvd/tree/undo/TreeCache.h"
#include "dvd/tree/undo/UndoLog.h"

namespace undotest {

inline NameAtom N(const char* text) {
    return InternName(text);
}

// A plain node editor and two container editors.
class NodeEditor : public EditorBase {
public:
    using EditorBase::EditorBase;
    EditorBase* Clone() const override { return new NodeEditor(*this); }
};

class ArrayEditor : public EditorArrayBase {
public:
    using EditorArrayBase::EditorArrayBase;
    EditorBase* Clone() const override { return new ArrayEditor(*this); }
};

class SetEditor : public EditorSetBase {
public:
    using EditorSetBase::EditorSetBase;
    EditorBase* Clone() const override { return new SetEditor(*this); }
};

// The child factory of the test documents: "" is the document itself (a plain editor), "arr" an
// array, "set" a set of named children, "nest" and everything below it plain editors.
inline EditorBase* TestFactory(const void*, std::string_view path) {
    static NodeEditor node;
    static ArrayEditor array;
    static SetEditor set;
    std::string_view tail;
    const std::string_view head = SplitChildPath(path, tail);
    if (head.empty()) return &node;
    if (head == "arr" && tail.empty()) return &array;
    if (head == "set" && tail.empty()) return &set;
    if (head == "nest") return &node;
    return nullptr;
}

inline AVUndo::ChildFactory TestChildFactory() {
    AVUndo::ChildFactory factory;
    factory.function = &TestFactory;
    return factory;
}

// Writes every call as one line: "Changed a,b", "Added x", "Kept x", "Removed x", "Begin <node> 1",
// "End <node>", "OnTreeGone <node>" (the node named by the editor's node; "?" without editor).
class Recorder : public AVUndo::NotifyBase {
public:
    void OnValueChanged(EditorBase*, const AVUndo::NameSet& names) override {
        std::string line = "Changed ";
        bool first = true;
        for (const std::string& name : names) {
            if (!first) line += ",";
            line += name;
            first = false;
        }
        lines.push_back(line);
    }
    void OnChildInserted(EditorBase*, const std::string& name) override { lines.push_back("Added " + name); }
    void OnOtherChange(EditorBase*, const std::string& name) override { lines.push_back("Kept " + name); }
    void OnChildRemoving(EditorBase*, const std::string& name) override {
        lines.push_back("Removed " + name);
    }
    void OnBeginChange(EditorBase* editor, bool changed) override {
        lines.push_back("Begin " + NodeName(editor) + (changed ? " 1" : " 0"));
    }
    void OnEndChange(EditorBase* editor) override { lines.push_back("End " + NodeName(editor)); }
    void OnTreeGone(ConstEditorBase node) override { lines.push_back("OnTreeGone " + node.GetName()); }

    std::vector<std::string> lines;

private:
    static std::string NodeName(EditorBase* editor) {
        if (editor == nullptr || editor->GetNode() == nullptr) return "?";
        return editor->GetNode()->GetNameText();
    }
};

// One change record as a line: "<cn> <path> type <t> to <to> from <from> data <text of the saved
// child, or -> ".
inline std::string ChangeLine(const AVUndo::Change& change) {
    std::string data = "-";
    const AVTreeRef saved = change.GetData();
    if (!saved.IsEmpty()) {
        data = saved.GetName().Text() + "=";
        if (saved.GetStorageClass() == StorageClass::Int) {
            data += std::to_string(saved.GetInt());
        } else if (saved.GetStorageClass() == StorageClass::Tree) {
            data += "{" + std::to_string(saved.AsTree()->ChildCount()) + "}";
        } else if (saved.GetStorageClass() == StorageClass::Array) {
            data += "[" + std::to_string(saved.AsArray()->ChildCount()) + "]";
        } else {
            data += "?";
        }
    }
    return std::to_string(change.GetChangeNumber()) + " " + change.GetPath() + " type " +
           std::to_string(change.GetType()) + " to " + std::to_string(change.GetTo()) + " from " +
           std::to_string(change.GetFrom()) + " data " + data;
}

// Every change record of the log, oldest first.
inline std::vector<std::string> ChangeLines(const AVUndoAccessor& log) {
    std::vector<std::string> lines;
    const ArrayAccessor<AVUndo::Change> changes = log.Changes();
    for (uint32_t i = 0; i < changes.Count(); ++i) lines.push_back(ChangeLine(changes.At(i)));
    return lines;
}

// Every action record as "ID <id> Start <s> End <e> Type <t> Repeated <r>", oldest first.
inline std::vector<std::string> ActionLines(const AVUndoAccessor& log) {
    std::vector<std::string> lines;
    const ArrayAccessor<AVUndo::ActionAccessor> actions = log.Actions();
    for (uint32_t i = 0; i < actions.Count(); ++i) {
        const AVUndo::ActionAccessor action = actions.At(i);
        lines.push_back("ID " + std::to_string(action.GetID()) + " Start " +
                        std::to_string(action.GetStart()) + " End " + std::to_string(action.GetEnd()) +
                        " Type " + std::to_string(action.GetType()) + " Repeated " +
                        (action.GetRepeated() ? "1" : "0"));
    }
    return lines;
}

// A value to set or insert: a node the test holds, and its reference.
struct Value {
    explicit Value(AVTreeBase* node) : holder(node) {}
    AVTreeRef Ref() const { return AVTreeRef(holder.Get()); }
    NodePtr holder;
};

inline Value IntLeaf(int32_t value) {
    return Value(new AVTreeLeaf(N("value"), value));
}

} // namespace undotest
