// The engine's exported C functions that choose what plays first and where a movie goes when it ends.
#include <cstdint>
#include <stdexcept>

#include "dvd/api/DravelAPI.h"
#include "dvd/api/ExportSupport.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/operations/compilation/FirstPlay.h"
#include "dvd/operations/engine/NavigationLinks.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/session/engine/ExportFrame.h"
#include "dvd/session/streams/EntryMenu.h"
#include "dvd/session/streams/MenuPGC.h"

using DR_UTILITIES::RunStatusFramed;

namespace {

// A first-play menu's still time that holds it for good.
constexpr uint32_t kEndlessStill = 255;

PGCEditor PGCNamed(DREditor& root, const char* name) {
    if (name == nullptr) throw std::invalid_argument("no program chain name given");
    return root.GetPGCByName(name);
}

// The end action of the movie goes to the target's first entry point; false, nothing written, when
// the check refuses (the refusal is not reported).
bool LinkEndAction(DREditor& root, const char* movieName, const char* targetName, PGCEditor& movie,
                   PGCEditor& target) {
    movie = PGCNamed(root, movieName);
    target = PGCNamed(root, targetName);
    EntryPointEditor start = target.GetEntryPointAt(0);
    if (NavigationLinks::CheckEndActionEditors(movie, target, start) != 0) return false;
    NavigationLinks::SetEndAction(movie, target, start);
    return true;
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
        PGCEditor movie, target;
        (void)LinkEndAction(ExportSupport::RootOf(handle), movieName, targetName, movie, target);
    });
}

DR_API_EXPORT int32_t DR_SetFirstPlayTimeOut(DR_Project handle, uint32_t seconds) {
    return RunStatusFramed([&] {
        PGCEditor target;
        GetFirstPlayTarget(ExportSupport::RootOf(handle), target);
        if (!target.IsValid() || !target.IsMenu()) return; // only a first-play menu waits
        const bool endless = seconds >= kEndlessStill;
        target.SetUserPlayTime(endless ? 0.0 : double(seconds));
        target.GetEntryPointAt(0).SetStillTime(endless ? kEndlessStill : seconds);
    });
}

DR_API_EXPORT int32_t DR_SetMovieEndActionWithHighlightButton(DR_Project handle, const char* movieName,
                                                              const char* menuName, int32_t buttonIndex) {
    return RunStatusFramed([&] {
        DREditor& root = ExportSupport::RootOf(handle);
        PGCEditor movie, menu;
        if (!LinkEndAction(root, movieName, menuName, movie, menu)) return;
        MenuCore::MenuEditor shown;
        MenuPGC::GetMenu(menu, shown); // a target that is no menu fails here; the end action stays
        // Buttons count from 1 in the project; a number outside 1 to 36 is refused unreported.
        const int64_t number = int64_t(buttonIndex) + 1;
        if (number < 1) return;
        if (EntryMenu::CheckEndActionButton(movie, uint32_t(number)) != 0) return;
        NavigationLinks::SetEndActionHighlightButton(movie, uint32_t(number));
        root.NotifySubtree();
    });
}
