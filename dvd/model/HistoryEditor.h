// Editors of a project's edit history: the history node, its records and the list of records.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/model/EditHistorySchemas.h"
#include "dvd/tree/editors/EditorArray.h"

// One record of an application that edited the project ("ScriptEdited" nodes: the history's
// "LastEdit" and every "eHistory" element). A view: it never owns its node.
class ScriptEdited : public DravelCore::ScriptEditedEditorBase {
public:
    ScriptEdited() noexcept = default;
    explicit ScriptEdited(const EditorLocator& locator) : ScriptEditedEditorBase(locator) {}
    EditorBase* Clone() const override { return new ScriptEdited(*this); }

    // CheckValid, then binds this record's node to the record key table with the flags.
    void BindNode(uint32_t flags) { BindSchema(flags); }
};

// The records of the history, newest first (the "EditHistory" array, elements "eHistory").
class HistoryEditorArray : public EditorArray<ScriptEdited> {
public:
    HistoryEditorArray() noexcept = default;
    explicit HistoryEditorArray(const EditorLocator& locator) : EditorArray<ScriptEdited>(locator) {}
    EditorBase* Clone() const override { return new HistoryEditorArray(*this); }

    // Inserts a new empty record at the index (an undoable change; the index is clamped to the
    // record count) and makes `record` an editor over it. The record is bound to the record key
    // table when the history node is bound, and stays plain otherwise. An unbound list raises
    // BadEditorExcept.
    void InsertNewAt(uint32_t index, ScriptEdited& record) { record = InsertAt(index); }
};

// The project's "History" node: the complete values of the latest edit and the list of edits.
class HistoryEditor : public DravelCore::HistoryEditorBase {
public:
    HistoryEditor() noexcept = default;
    explicit HistoryEditor(const EditorLocator& locator) : HistoryEditorBase(locator) {}
    EditorBase* Clone() const override { return new HistoryEditor(*this); }

    // Start-up: the History prototype, the record prototype, then the "eHistory" list prototype.
    static void RegisterPrototypes();

    // The editor over "LastEdit" (created when absent).
    void GetLastEdit(ScriptEdited& out);
    // The list editor over "EditHistory" (created when absent).
    void GetEditHistoryArray(HistoryEditorArray& out);
    // Whether at least one edit was recorded. Never creates the list.
    bool HasEditHistory() const;
    // The six fields of "LastEdit" (its defaults when nothing was recorded).
    void GetLastEditValues(DravelCore::eApplication& application, uint32_t& version, uint32_t& modDate,
                           std::string& serialNumber, std::string& applicationName, uint32_t& features);
    // Records an edit: a new record at index 0 of "EditHistory" that holds only the fields that
    // differ from "LastEdit", each of which is then also written into "LastEdit". `modDate` is in
    // whole seconds since 1 January 2000, 00:00 local time. Every write is an undoable change.
    void RecordEdit(DravelCore::eApplication application, uint32_t version, uint32_t modDate,
                    const std::string& serialNumber, const std::string& applicationName, uint32_t features);
};
