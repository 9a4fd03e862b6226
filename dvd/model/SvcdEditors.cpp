// The (S)VCD description's replacement at the start of an (S)VCD build.
#include "dvd/model/SvcdEditors.h"

#include "dvd/model/DREditor.h"

SVCDEditor SVCDEditor::ReplaceForBuild(DREditor& project, bool oneMenuWithButtons) {
    project.CheckValid();
    bool compliance = true;
    bool hadDefaultMenu = false;
    {
        // The previous node's editor ends before the node leaves the tree.
        const SVCDEditor previous = project.GetSVCD();
        compliance = previous.GetVCDCompliance();
        hadDefaultMenu = previous.GetHasDefaultMenu();
    }
    project.SetSVCD(SVCDEditor());
    SVCDEditor fresh = project.GetSVCD();
    fresh.SetVCDCompliance(compliance);
    fresh.SetHasDefaultMenu(hadDefaultMenu && oneMenuWithButtons);
    return fresh;
}
