// The engine's exported C functions that link menu buttons to movies, chapters and menus, read the
// links back and choose the button highlighted on return.
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#include "dvd/api/DravelAPI.h"
#include "dvd/api/ExportSupport.h"
#include "dvd/model/CommandEditor.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/operations/engine/MenuButtons.h"
#include "dvd/operations/engine/NavigationLinks.h"
#include "dvd/platform/base/geometry/Rectangles.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/schemas/menu/MenuItemEditor.h"
#include "dvd/session/engine/ExportFrame.h"
#include "dvd/session/model/CommandLinks.h"
#include "dvd/session/streams/MenuPGC.h"

using DR_UTILITIES::RunFramed;
using DR_UTILITIES::RunStatusFramed;

namespace {

// Passes the name through so that the check can sit inside the lookup call. It refuses null only;
// an unknown name shows up later, when the editor is used.
const char* RequireChainName(const char* name) {
    if (name == nullptr) throw std::invalid_argument("no program chain name given");
    return name;
}

// The named menu chain, its menu and the button of number buttonIndex + 1 in it; a name of no menu
// or an index of no button raises before anything changes.
struct MenuButton {
    // The chain is kept for the Menu key link, which needs it as the place to return to; the menu
    // is what the link calls take beside the item.
    PGCEditor pgc;
    MenuCore::MenuEditor menu;
    MenuCore::MenuItemEditor item;
};

// The shared first step of the exports that work on an existing button. It changes nothing, so
// callers may run it before their other checks.
MenuButton FindButton(DR_Project handle, const char* menuName, int32_t buttonIndex) {
    MenuButton found{ExportSupport::RootOf(handle).GetPGCByName(RequireChainName(menuName)), {}, {}};
    MenuPGC::GetMenu(found.pgc, found.menu);
    // The range is tested before the cast and the addition, so the number looked up runs from 1 to
    // kNoButtonNumber - 1 and can never be the value that marks an item without a number.
    if (buttonIndex < 0 || buttonIndex >= int32_t(MenuCore::kNoButtonNumber) - 1)
        throw std::out_of_range("no button has that index");
    found.item = found.menu.GetMenuItems().FindButton(uint32_t(buttonIndex) + 1);
    // An index can be in range and still belong to no button, for example index 5 in a menu with
    // three buttons.
    if (!found.item.IsValid()) throw std::out_of_range("no button has that index");
    return found;
}

// The coordinate after an inclusive edge (the largest one stays).
int32_t PastEdge(int32_t edge) {
    // An inclusive right edge of 199 becomes 200, so a button from 100 to 199 is 100 pixels wide.
    // Adding 1 to INT32_MAX would be signed overflow, which is undefined, so that value is
    // returned as it is.
    return edge == INT32_MAX ? edge : edge + 1;
}

// The movie's Menu key leads back to the menu's first entry point.
void MenuKeyBackTo(PGCEditor& movie, PGCEditor& menuPGC) {
    // Used by the linking exports after the button's own link is made, so that the viewer can get
    // from the movie back to the menu that started it.
    EntryPointEditor start = menuPGC.GetEntryPointAt(0);
    NavigationLinks::SetRemoteKeyLink(movie, menuPGC, start);
}

} // namespace

// Button and target are both resolved before the link is written, so a wrong name or index leaves
// the existing link as it was.
DR_API_EXPORT int32_t DR_LinkButtonToDst(DR_Project handle, const char* menuName, int32_t buttonIndex,
                                         const char* targetName) {
    return RunStatusFramed([&] {
        MenuButton button = FindButton(handle, menuName, buttonIndex);
        PGCEditor target = ExportSupport::RootOf(handle).GetPGCByName(RequireChainName(targetName));
        (void)target.GetDomainType(); // an unknown target fails here, before any change
        NavigationLinks::LinkButtonToPGC(button.menu, button.item, target);
        // Only a title gets the way back. When the target is another menu, its Menu key link is
        // left alone.
        if (target.IsTitle()) MenuKeyBackTo(target, button.pgc);
    });
}

// The link goes to one entry point of the movie instead of its beginning. The movie's Menu key is
// then pointed at this menu, replacing what an earlier link call set for that movie.
DR_API_EXPORT int32_t DR_LinkButtonAndChapterPoint(DR_Project handle, const char* menuName,
                                                   const char* movieName, int32_t buttonIndex,
                                                   int32_t chapterIndex) {
    return RunStatusFramed([&] {
        MenuButton button = FindButton(handle, menuName, buttonIndex);
        PGCEditor movie = ExportSupport::RootOf(handle).GetPGCByName(RequireChainName(movieName));
        // Tested while still signed: cast to uint32_t, -1 would become 4294967295. The index
        // counts the movie's entry points from 0, the same counting DR_GetButtonLinkTo uses for
        // its answer.
        if (chapterIndex < 0) throw std::out_of_range("no chapter has that index");
        EntryPointEditor chapter = movie.GetEntryPointAt(uint32_t(chapterIndex));
        NavigationLinks::LinkButtonToEntryPoint(button.menu, button.item, chapter);
        MenuKeyBackTo(movie, button.pgc);
    });
}

// Makes the button and its link in one call, so there is no button index to pass in; the index
// comes back through the last argument. Menu, movie and chapter are looked up before the button is
// added.
DR_API_EXPORT int32_t DR_LinkThumbnailButtonAndChapterPoint(DR_Project handle, const char* menuName,
                                                            const char* movieName, int32_t chapterIndex,
                                                            int32_t left, int32_t top, int32_t right,
                                                            int32_t bottom, int32_t* buttonIndex) {
    return RunStatusFramed([&] {
        if (buttonIndex == nullptr) throw std::invalid_argument("no place for the button's index");
        // Both edges are inside the button.
        const PixelRect rect = ExportSupport::ButtonRect(left, top, PastEdge(right), PastEdge(bottom));
        DREditor& root = ExportSupport::RootOf(handle);
        PGCEditor menuPGC = root.GetPGCByName(RequireChainName(menuName));
        PGCEditor movie = root.GetPGCByName(RequireChainName(movieName));
        if (chapterIndex < 0) throw std::out_of_range("no chapter has that index");
        EntryPointEditor chapter = movie.GetEntryPointAt(uint32_t(chapterIndex));
        MenuCore::MenuEditor menu;
        MenuPGC::GetMenu(menuPGC, menu);
        AddThumbnailButton(root, menu, chapter, PixelPoint{left, top}, false);
        // The new button is the last item: it is placed and reported itself, whatever the numbers
        // of the buttons before it.
        MenuCore::MenuItemEditor made = menu.GetMenuItem(menu.GetMenuItemCount() - 1);
        // The button was made from its corner point only; this gives it the requested size.
        made.SetPixelBounds(rect);
        // Hands the menu's present motion setting back to its setter now that the new thumbnail is
        // among the items, so the choice itself does not change.
        menu.SetMotionThumbs(menu.GetIsMotionThumb());
        MenuKeyBackTo(movie, menuPGC);
        *buttonIndex = int32_t(made.GetButtonNumber()) - 1;
    });
}

// Empties the whole command list of the button's highlight layer. The Menu key link that linking
// gave the movie is not touched here.
DR_API_EXPORT bool DR_RemoveButtonLink(DR_Project handle, const char* menuName, int32_t buttonIndex) {
    bool removed = false;
    RunFramed([&] {
        MenuButton button = FindButton(handle, menuName, buttonIndex);
        MenuCore::HLILayerEditor hli;
        // The number and the other highlight settings stay.
        button.item.GetHLILayer(hli).GetCommands().Clear();
        removed = true;
    });
    return removed;
}

// Works backwards from the button's command to names: the command yields the target chain and the
// entry point's name, and that name is then searched for in the chain to get its index.
DR_API_EXPORT int32_t DR_GetButtonLinkTo(DR_Project handle, const char* menuName, int32_t buttonIndex,
                                         char* targetName, int32_t* chapterIndex) {
    return RunStatusFramed([&] {
        if (targetName == nullptr || chapterIndex == nullptr)
            throw std::invalid_argument("no place for the link");
        // Both outputs are reset before the lookup, so a failure or a button without a link does
        // not leave values of an earlier call in the caller's buffer.
        targetName[0] = '\0';
        *chapterIndex = 0;
        MenuButton button = FindButton(handle, menuName, buttonIndex);
        MenuCore::HLILayerEditor hli;
        CommandArray commands = button.item.GetHLILayer(hli).GetCommands();
        CommandEditor link;
        commands.FindDestinationCommand(link);
        if (!link.IsValid()) return; // no link: an empty name and chapter 0
        std::string entryPointName;
        const std::string target = CommandLinks::GetDestinations(link, entryPointName);
        // Without both names the link cannot be expressed as target and chapter, so the outputs
        // stay empty and 0 and the call still succeeds.
        if (target.empty() || entryPointName.empty()) return;
        // The buffer must also hold the closing zero, so the longest name accepted has
        // DR_MENU_NAME_SIZE - 1 characters. The copy below takes size() + 1 bytes for the same
        // reason.
        if (target.size() >= DR_MENU_NAME_SIZE) throw std::length_error("the name does not fit the buffer");
        std::memcpy(targetName, target.c_str(), target.size() + 1);
        PGCEditor pgc = ExportSupport::RootOf(handle).GetPGCByName(target);
        const uint32_t count = pgc.GetEntryPointCount();
        // A linear search by name: if the link names the third entry point, the loop stops at 2.
        // The bound is tested first, so no entry point past the end is asked for.
        uint32_t chapter = 0;
        while (chapter < count && pgc.GetEntryPointAt(chapter).GetName() != entryPointName) ++chapter;
        *chapterIndex = int32_t(chapter);
    });
}

// Chooses the button by the same zero-based index as the other exports and passes its number, one
// higher, on to the operation.
DR_API_EXPORT int32_t DR_SetHighlightedButton(DR_Project handle, const char* menuName, int32_t buttonIndex) {
    return RunStatusFramed([&] {
        MenuButton button = FindButton(handle, menuName, buttonIndex);
        MenuCore::HLILayerEditor hli;
        CommandArray commands = button.item.GetHLILayer(hli).GetCommands();
        // A button without a command of this type is refused before anything is changed, so it has
        // to be linked first.
        if (commands.CountType3Commands() == 0) throw std::out_of_range("the button has no link");
        SetHighlightedButton(button.item, uint32_t(buttonIndex) + 1);
    });
}
