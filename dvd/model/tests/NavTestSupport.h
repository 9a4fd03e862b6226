// Shared pieces of the navigation-structure tests: a project with one title set whose menu unit and
// title list are filled from rows of program chains, and readers of list orders.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RootTestSupport.h"
#include "dvd/model/LUArray.h"
#include "dvd/model/SRPArray.h"
#include "dvd/model/VTSEditor.h"
#include "dvd/tree/editors/FieldEditor.h"
#include "dvd/vocabulary/ProgramChainKeys.h"

namespace navtest {

// One program chain and the search pointer that names it.
struct PgcRow {
    std::string name;
    bool entry = false;
    std::string group; // parentalGroupIDReference
    uint32_t menu = 0; // MenuID of a menu search pointer
    std::string title; // ttIDReference of a title program chain (in the set "Avts")
};

// A logged project "DR" with one title set (named "Avts"), titles "t1" and "t2", and one menu
// language unit "Alu" of language code 0x656E.
struct NavProject {
    roottest::Project project{true};
    PGCArray pgcs;
    VTSEditor vts;
    LUEditor unit;

    NavProject() {
        roottest::EnsurePrototypes();
        pgcs = project.editor.GetPGCArray();
        vts = project.editor.AppendVTS();
        TTArray titles = vts.GetVTSTTArray();
        titles.InsertNamed(0, "t1");
        titles.InsertNamed(1, "t2");
        unit = vts.GetVTSM().GetVTSM_LUArray().FindByLCD(0x656E, true);
    }

    const AVUndoAccessor& Log() const { return project.editor.GetAccessor(); }
    uint32_t Changes() const { return Log().GetLog().LastChangeNumber(); }
    void Undo() { Log().Undo(project.root.Get(), false); }

    // The program chain of the row, appended to the project's list.
    PGCEditor AddPGC(const PgcRow& row) {
        PGCEditor pgc = pgcs.InsertNamed(pgcs.GetChildCount(), row.name);
        pgc.SetEntryType(row.entry);
        if (!row.group.empty())
            StdFieldEditor<std::string>(pgc, DravelCore::PGCKeys::parentalGroupIDReference).Set(row.group);
        if (!row.title.empty()) {
            pgc.SetVtsIDReference(vts.GetName());
            pgc.SetTtIDReference(row.title);
        }
        return pgc;
    }
    // The rows' program chains, and a search pointer per row appended to the list in row order.
    void Fill(SRPArray list, const std::vector<PgcRow>& rows) {
        for (const PgcRow& row : rows) {
            AddPGC(row);
            SRPEditor srp = list.Append();
            srp.SetBpIDReference(row.name);
            srp.SetMenuID(row.menu);
        }
    }
    MenuSRPArray Menu() { return unit.GetLU_PGCI_SRPArray(); }
    TitleSRPArray Titles() { return vts.GetVTS_PGCI_SRPArray(); }
};

// The program-chain names of the list, in list order.
inline std::vector<std::string> Order(const SRPArray& list) {
    std::vector<std::string> names;
    for (const SRPEditor& srp : list) names.push_back(srp.GetBpIDReference());
    return names;
}

} // namespace navtest
