// Reads where a project's first-play chain leads.
#include "dvd/operations/compilation/FirstPlay.h"

#include <string>

#include "dvd/model/CommandEditor.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/session/model/CommandLinks.h"

// Clears `chain` before anything can return early, then scans the first-play pre-commands in order
// for a type 3 command and looks up its main destination by name.
void GetFirstPlayTarget(DREditor& project, PGCEditor& chain) {
    chain = PGCEditor();
    PGCEditor firstPlay = project.GetFirstPlayPGC();
    if (!firstPlay.IsValid()) return;
    CommandArray commands = firstPlay.GetPreCommandArray();
    const uint32_t count = commands.GetCount();
    for (uint32_t i = 0; i < count; ++i) {
        CommandEditor command = commands.GetAt(i);
        if (!command.IsCommandType3()) continue;
        std::string sub;
        const std::string name = CommandLinks::GetDestinations(command, sub);
        // The scan ends here even with an empty destination, so later type 3 commands are not
        // tried.
        if (!name.empty()) chain = project.GetPGCByName(name);
        return;
    }
}
