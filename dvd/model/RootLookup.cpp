// The project-root editor of any editor bound into a project tree.
#include "dvd/model/RootLookup.h"

DREditor& GetDREditor(const EditorBase& editor) {
    return dynamic_cast<DREditor&>(editor.GetRootEditor());
}
