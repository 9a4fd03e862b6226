// Editors of a project's edit history: recording edits and reading the latest one.
#include "dvd/model/HistoryEditor.h"

#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"

void HistoryEditor::RegisterPrototypes() {
    kSchema.SetPrototype(HistoryEditor());
    ScriptEdited::kSchema.SetPrototype(ScriptEdited());
    SetElementPrototype(DravelCore::HistoryKeys::EditHistoryElement, HistoryEditorArray());
}

void HistoryEditor::GetLastEdit(ScriptEdited& out) {
    out = ScriptEdited(GetLastEditNode());
}

void HistoryEditor::GetEditHistoryArray(HistoryEditorArray& out) {
    out = HistoryEditorArray(GetEditHistoryNode());
}

bool HistoryEditor::HasEditHistory() const {
    const AVTreeMultiNode* list = FieldKey::FindArray(DravelCore::HistoryKeys::EditHistory, AsTree());
    return list != nullptr && list->ChildCount() > 0;
}

void HistoryEditor::GetLastEditValues(DravelCore::eApplication& application, uint32_t& version,
                                      uint32_t& modDate, std::string& serialNumber,
                                      std::string& applicationName, uint32_t& features) {
    ScriptEdited last;
    GetLastEdit(last);
    application = last.GetApplication();
    version = last.GetVersion();
    modDate = last.GetMod_date();
    serialNumber = last.GetSerial_number();
    applicationName = last.GetApplicationName();
    features = last.GetFeatures();
}

void HistoryEditor::RecordEdit(DravelCore::eApplication application, uint32_t version, uint32_t modDate,
                               const std::string& serialNumber, const std::string& applicationName,
                               uint32_t features) {
    ScriptEdited last;
    GetLastEdit(last);
    HistoryEditorArray records;
    GetEditHistoryArray(records);
    ScriptEdited record;
    records.InsertNewAt(0, record);
    // Only what changed since the latest edit goes into the new record; LastEdit follows it.
    if (application != last.GetApplication()) {
        record.SetApplication(application);
        last.SetApplication(application);
    }
    if (version != last.GetVersion()) {
        record.SetVersion(version);
        last.SetVersion(version);
    }
    if (modDate != last.GetMod_date()) {
        record.SetMod_date(modDate);
        last.SetMod_date(modDate);
    }
    if (serialNumber != last.GetSerial_number()) {
        record.SetSerial_number(serialNumber);
        last.SetSerial_number(serialNumber);
    }
    if (applicationName != last.GetApplicationName()) {
        record.SetApplicationName(applicationName);
        last.SetApplicationName(applicationName);
    }
    if (features != last.GetFeatures()) {
        record.SetFeatures(features);
        last.SetFeatures(features);
    }
}
