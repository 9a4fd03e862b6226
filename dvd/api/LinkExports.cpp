// The engine's exported C functions that choose what plays first and where a movie goes when it ends.
#include <stdexcept>

#include "dvd/api/DravelAPI.h"
#include "dvd/api/ExportSupport.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/operations/NavigationLinks.h"
#include "dvd/session/EntryMenu.h"
#include "dvd/session/ExportFrame.h"

using DR_UTILITIES::RunStatusFramed;

namespace {

PGCEditor PGCNamed(DREditor& root, const char* name) {
    if (name == nullptr) throw std::invalid_argument("no program chain name given");
    return root.GetPGCByName(name);
}

} // namespace

DR_API_EXPORT int32_t DR_SetFirstPlay(DR_Project handle, const char* pgcName) {
    return RunStatusFramed([&] {
        DREditor& root = ExportSupport::RootOf(handle);
        PGCEditor target = PGCNamed(root, pgcName);
        NavigationLinks::SetFirstPlay(root, target);
        // The disc's root menu: the target when it is a menu, else the project's first menu.
        if (target.IsMenu()) {
            EntryMenu::BindEntryMenu(root, target);
            return;
        }
        const uint32_t count = root.GetPGCCount();
        for (uint32_t i = 0; i < count; ++i) {
            PGCEditor pgc = root.GetPGCAt(i);
            if (!pgc.IsMenu()) continue;
            EntryMenu::BindEntryMenu(root, pgc);
            return;
        }
    });
}

DR_API_EXPORT int32_t DR_SetMovieEndAction(DR_Project handle, const char* movieName, const char* targetName) {
    return RunStatusFramed([&] {
        DREditor& root = ExportSupport::RootOf(handle);
        PGCEditor movie = PGCNamed(root, movieName);
        PGCEditor target = PGCNamed(root, targetName);
        EntryPointEditor start = target.GetEntryPointAt(0);
        // A check that fails changes nothing and is not reported.
        if (NavigationLinks::CheckEndActionEditors(movie, target, start) != 0) return;
        NavigationLinks::SetEndAction(movie, target, start);
    });
}
