// The build's command preparation over the project.
#include "dvd/ifo/PrepareCommands.h"

#include "dvd/ifo/CaseDispatchers.h"
#include "dvd/ifo/JumpAnywhere.h"
#include "dvd/model/DREditor.h"

void PrepareCommands(DREditor& root) {
    RemoteCommandPlanner remote;
    remote.Prepare(root);
    remote.Fill(root);
    remote.Emit(root);

    // The remote-control menus may hold jump-anywhere commands of their own, so the resolver runs on
    // the project they leave.
    JumpAnywhereResolver resolver(root);
    resolver.EmitEndActionDispatchers();
    resolver.ResolveAll();
    resolver.EmitTitleSetDispatchers();
}
