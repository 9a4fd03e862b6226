// The stock menus of tape-like navigation and the register-6 commands that chain them.
#include "dvd/operations/engine/VHSNavigation.h"

#include <vector>

#include "dvd/files/FileSpec.h"
#include "dvd/model/CommandEditor.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/model/PGCControlEditors.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/PaletteEditors.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/operations/engine/MediaImport.h"
#include "dvd/operations/engine/MenuCompiler.h"
#include "dvd/operations/engine/MenuFromMedia.h"
#include "dvd/operations/engine/NavigationLinks.h"
#include "dvd/operations/engine/PaletteSelection.h"
#include "dvd/operations/media/MotionMenuSetup.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/preview/decoders/WinDecoders.h"
#include "dvd/schemas/menu/MenuItemEditor.h"
#include "dvd/schemas/menu/MenuSchemas.h"
#include "dvd/session/engine/MenuChains.h"
#include "dvd/session/model/CommandLinks.h"
#include "dvd/session/streams/MenuPGC.h"
#include "dvd/session/streams/ProjectFiles.h"
#include "dvd/session/streams/SourceMediaImporter.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/vcd/formatter/SVCDMenuButtonList.h"

namespace VHSNavigation {

namespace {

// General register 6: set once the first title has played.
constexpr uint32_t kPlayedRegister = 6;
// Seconds each black screen stays before its end action.
constexpr uint32_t kBlackSeconds = 15;
// The user operations a stock menu prohibits.
constexpr uint32_t kStockMenuUOPs[] = {6, 7, 8, 9, 19};
// SetMenuEndAction's kind that runs a chain past its media.
constexpr uint32_t kEndAfterExtraTime = 1;

// The first pre-command already tests register 6 against 1.
bool TestsPlayedRegister(CommandEditor& command) {
    // Only the two compare arguments are looked at. The comparison operator and the command's
    // present target play no part, and the caller rewrites both in a command that matches.
    ComponentsEditor components = command.GetComponents();
    return components.GetCompArgOne() == kPlayedRegister && components.GetCompArgTwo() == 1;
}

// The first title a button of the main menu reaches, button numbers from 1 up; unbound when none.
PGCEditor FirstTitleOfButtons(DREditor& root, SVCDMenuButtonList& buttons) {
    const uint32_t count = buttons.GetCount();
    // Button numbers need not follow list order, so each number is searched for over the whole
    // list. With items numbered 3, 1, 2, number 1 is found at i = 1, then 2 at i = 2, then 3 at i
    // = 0.
    for (uint32_t number = 1; number <= count; ++number) {
        for (uint32_t i = 0; i < count; ++i) {
            MenuCore::MenuItemEditor item = buttons.GetAt(i);
            if (item.GetButtonNumber() != number) continue;
            MenuCore::HLILayerEditor layer;
            item.GetHLILayer(layer);
            CommandEditor command;
            layer.GetCommands().FindDestinationCommand(command);
            // This break leaves the inner loop alone, so a button without a usable link hands the
            // search to the next number. The two breaks below do the same.
            if (!command.IsValid()) break;
            std::string sub;
            const std::string main = CommandLinks::GetDestinations(command, sub);
            if (main.empty() || sub.empty()) break;
            PGCEditor target = root.GetPGCByName(main);
            // A link to a menu does not end the search; the chain has to exist under that name and
            // be a title.
            if (target.IsValid() && target.IsTitle()) return target;
            break;
        }
    }
    return PGCEditor();
}

// The list emptied, then one new command; its editor.
CommandEditor OnlyCommand(CommandArray commands) {
    commands.Clear();
    return commands.Append();
}

} // namespace

// The picture takes the same road as a user's media: a bitmap on disk, an import, a selected
// palette entry, then a menu made from the selection. Each step reads what the one before it left
// in the project, so the order is fixed.
bool MakeStockMenu(DREditor& root, bool blue, uint32_t timeoutSeconds, const std::string& pictureName,
                   PGCEditor& menu) {
    if (static_cast<uint32_t>(root.GetProjectType()) != 0) return false;
    const FileSpec picture = ProjectFolders::Menus(root).GetChild(pictureName);
    const int32_t height = root.GetOverview().GetIsNTSC() ? 480 : 576;
    {
        WinPIPixmap pixels(720, height, 24);
        for (int32_t row = 0; row < height; ++row)
            for (int32_t column = 0; column < 720; ++column)
                pixels.SetPixelRGB(static_cast<uint16_t>(row), static_cast<uint16_t>(column), 0, 0,
                                   blue ? 255 : 0);
        (void)pixels.SaveBMP(picture.GetPath().c_str());
    }
    std::vector<SFEditor> imported;
    {
        // The importer works on the decoders, so they are declared first and destroyed last. The
        // block releases both before the imported file is opened below.
        CWinDecoders decoders;
        SourceMediaImporter importer(decoders);
        ImportMediaFile(root, picture, FileSpec(), importer, Tickler(), imported);
    }
    if (imported.empty()) return false;
    // Declared outside the block because its unique ID is still needed once the manager is gone.
    DVDStream still;
    {
        BasicSessionFileMgr manager(imported.front());
        manager.OpenStreamByIndex(0, still);
    }
    // The selection is the only link between the imported still and the menu:
    // CollectSelectedEntries reads it back into the media list that CreateMenuFromMedia is given.
    SelectPaletteEntry(root, imported.front().GetName(), static_cast<int32_t>(still.GetUniqueID()));
    std::vector<PaletteEntryEditor> selected, media;
    CollectSelectedEntries(root, selected, media);
    CreateMenuFromMedia(root, root.CountMenus(), FileSpec(), Tickler(), media, menu);
    // The value 255 is taken as the marker for no end action, so it cannot be asked for as a
    // duration; 254 or 256 would be passed on as seconds.
    if (timeoutSeconds != kNoTimeout) SetMenuEndAction(menu, kEndAfterExtraTime, double(timeoutSeconds));
    for (const uint32_t operation : kStockMenuUOPs) menu.SetUOP(operation, true);
    MenuCore::MenuEditor description;
    // The description is read back from the new chain and compiled last, after the end action and
    // the prohibited operations are in place.
    MenuPGC::GetMenu(menu, description);
    DravelCore::MenuCompiler(menu, description).Compile();
    return true;
}

// All the early returns come before the first change, so a project that does not qualify is left
// as it was. Register 6 then steers the main menu: the first black menu sets it to 1 on its way to
// the title, the next entry into the main menu is diverted through the second black menu to the
// blue one, and that sets it back to 0.
void AddVHSNavigation(DREditor& root) {
    if (!root.GetOverview().GetVHSNavigation()) return;
    PGCArray chains = root.GetPGCArray();
    if (chains.CountTitlePGCs() == 0 || chains.CountMenuPGCs() == 0) return;
    PGCEditor main;
    GetTitleKeyTarget(root, main);
    if (!main.IsValid()) return;
    SVCDMenuButtonList buttons(main);
    if (buttons.GetCount() == 0) return;

    MenuPGC::SetPlayAll(1, main, true);
    NavigationLinks::SetFirstPlay(root, main);
    PGCEditor title = FirstTitleOfButtons(root, buttons);

    // All three menus have to exist before any command is written, because the links below take
    // their names and the first one's search pointer.
    PGCEditor firstBlack, secondBlack, blueMenu;
    (void)MakeStockMenu(root, false, kBlackSeconds, "1stBlackMenu.bmp", firstBlack);
    (void)MakeStockMenu(root, false, kBlackSeconds, "2ndBlackMenu.bmp", secondBlack);
    (void)MakeStockMenu(root, true, kNoTimeout, "BlueMenu.bmp", blueMenu);

    // The go-up field names a search pointer (the disc's chain number comes from it), not a chain.
    main.GetNavigationControl().SetSrpIDReferenceGoUpPGCN(firstBlack.GetSrpIDReference());
    CommandArray pre = main.GetPreCommandArray();
    CommandEditor gate;
    // The gate has to be the first pre-command, so that a played title diverts before the others
    // run. Commands A, B become gate, A, B; a list already starting with the register 6 test keeps
    // its length.
    if (pre.GetCount() == 0) {
        gate = pre.Append();
    } else {
        gate = pre.GetAt(0);
        if (!TestsPlayedRegister(gate)) gate = CommandLinks::InsertCommandAt(pre, 0);
    }
    // Condition and link go into the same command, so the link is taken only when the comparison
    // holds.
    CommandLinks::MakeCompare(gate, kPlayedRegister, 1);
    CommandLinks::MakeNamedLink(gate, secondBlack.GetName());

    CommandArray played = firstBlack.GetPostCommandArray();
    played.Clear();
    // The register is set before the jump because a jump leaves the list, and a command after it
    // would not run.
    CommandEditor mark = played.Append();
    CommandLinks::MakeSet(mark, kPlayedRegister, 1);
    CommandEditor toTitle = played.Append();
    CommandLinks::SetLinkToPGC(toTitle, title);

    CommandEditor toBlue = OnlyCommand(secondBlack.GetPostCommandArray());
    CommandLinks::MakeNamedLink(toBlue, blueMenu.GetName());
    // The reset sits in the pre-commands because the blue menu has no end action that would lead
    // to its post-commands. Without it the main menu would keep diverting to the second black
    // menu.
    CommandEditor reset = OnlyCommand(blueMenu.GetPreCommandArray());
    CommandLinks::MakeSet(reset, kPlayedRegister, 0);
}

} // namespace VHSNavigation
