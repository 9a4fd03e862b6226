// Menu button link targets from the highlight layer's commands.
#include "dvd/operations/media/ButtonLinks.h"

#include "dvd/model/CommandEditor.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/schemas/menu/MenuItemEditor.h"
#include "dvd/schemas/menu/MenuSchemas.h"
#include "dvd/session/model/CommandLinks.h"

// Resolves a menu button to the chain and entry point it leads to, first as names taken from its
// highlight layer's commands, then as editors looked up in the project. The first command that
// names a destination decides.
int32_t GetButtonLinkNames(MenuCore::MenuItemEditor& item, std::string& pgcName,
                           std::string& entryPointName) {
    pgcName.clear();
    entryPointName.clear();
    // Asked first so that a button without commands gets no highlight layer written.
    if (!item.IsValid() || !item.HasCommands()) return kErrMenuItemHasNoLink;
    MenuCore::HLILayerEditor layer;
    CommandArray commands = item.GetHLILayer(layer).GetCommands();
    const uint32_t count = commands.GetCount();
    for (uint32_t i = 0; i < count; ++i) {
        CommandEditor command = commands.GetAt(i);
        if (!command.IsCommandType3()) continue;
        std::string sub;
        std::string main = CommandLinks::GetDestinations(command, sub);
        // A command of the right type that names no destination is passed over, and the search
        // goes on.
        if (main.empty()) continue;
        pgcName = std::move(main);
        entryPointName = std::move(sub);
        return 0;
    }
    return kErrMenuItemHasNoLink;
}

int32_t GetButtonLinkTarget(DREditor& project, MenuCore::MenuItemEditor& item, PGCEditor& pgc,
                            EntryPointEditor& entryPoint) {
    // Both outputs are unbound first, so a failed call leaves no earlier target behind.
    pgc = PGCEditor();
    entryPoint = EntryPointEditor();
    std::string pgcName, entryPointName;
    const int32_t result = GetButtonLinkNames(item, pgcName, entryPointName);
    if (result != 0 || !project.IsValid()) return result;
    pgc = project.GetPGCByName(pgcName);
    if (pgc.IsValid()) entryPoint = pgc.FindEntryPointByName(entryPointName);
    // Zero means the button has a link, not that its target exists: either editor can still be
    // unbound, so callers must check them.
    return 0;
}
