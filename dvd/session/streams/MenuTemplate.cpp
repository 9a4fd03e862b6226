// Slot operations of menu templates over the installed slot-map factory.
#include "dvd/session/streams/MenuTemplate.h"

#include <exception>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "dvd/model/DREditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/RootLookup.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/session/streams/MenuPGC.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// The function-local static is built on first use, so a factory installed during static
// initialisation finds the mutex ready. It guards the factory returned by the next function, which
// must be touched only while this lock is held.
std::mutex& MenuTemplateFactoryLock() {
    static std::mutex lock;
    return lock;
}

MenuTemplate::Factory& MenuTemplateInstalledFactory() {
    static MenuTemplate::Factory factory;
    return factory;
}

} // namespace

MenuTemplate::~MenuTemplate() = default;

// The swap happens under one lock, so the returned factory is exactly the one replaced and can be
// put back later. Installing an empty factory makes ForMenu raise again.
MenuTemplate::Factory MenuTemplate::InstallFactory(Factory factory) {
    const std::lock_guard<std::mutex> guard(MenuTemplateFactoryLock());
    return std::exchange(MenuTemplateInstalledFactory(), std::move(factory));
}

// Each call asks the factory for a slot map and hands its ownership to the caller. The result is
// never null, so callers dereference it unchecked.
std::unique_ptr<MenuTemplate> MenuTemplate::ForMenu(MenuCore::MenuEditor& menu) {
    Factory factory;
    {
        // Only the copy is made under the lock. The factory runs after its release, because the
        // mutex is not recursive and a factory that came back to ForMenu or InstallFactory would
        // deadlock.
        const std::lock_guard<std::mutex> guard(MenuTemplateFactoryLock());
        factory = MenuTemplateInstalledFactory();
    }
    if (!factory) ThrowKVErrMsg(1, "MenuTemplate: no slot map installed");
    std::unique_ptr<MenuTemplate> slots = factory(menu);
    if (!slots) ThrowKVErrMsg(1, "MenuTemplate: no slot map made");
    return slots;
}

namespace {

void MenuTemplateSetCommands(MenuTemplate& slots, CommandArray& commands, uint32_t category, uint32_t index) {
    MenuSlotRecord record = slots.GetSlotRecord(category, index);
    // The counter rises before the command list is looked at, so a slot with a highlight but no
    // list still gets it.
    if (record.highlight.IsValid()) record.highlight.SetNotifyID(record.highlight.GetNotifyID() + 1);
    if (!record.commands.IsValid()) return;
    if (commands.IsValid() && commands.GetChildCount() > 0)
        record.commands.AssignTree(commands.GetNode());
    else
        slots.DisableSlot(category, index);
}

} // namespace

void MenuTemplate::SetSlotCommands(CommandArray& commands, MenuCore::MenuEditor& menu, uint32_t category,
                                   uint32_t index) {
    std::unique_ptr<MenuTemplate> slots = ForMenu(menu);
    MenuTemplateSetCommands(*slots, commands, category, index);
}

void MenuTemplate::GetSlotTarget(PGCEditor& pgc, EntryPointEditor& entryPoint, PGCArray& pgcs,
                                 MenuCore::MenuEditor& menu, uint32_t category, uint32_t index) {
    entryPoint = EntryPointEditor();
    pgc = PGCEditor();
    std::unique_ptr<MenuTemplate> slots = ForMenu(menu);
    const MenuSlotRecord record = slots->GetSlotRecord(category, index);
    // These early returns leave the slot as it is. Only a jump-anywhere link whose lookup fails is
    // repaired below.
    if (!record.commands.IsValid() || record.commands.GetChildCount() == 0) return;
    CommandEditor first = record.commands.GetAt(0);
    if (!first.IsJumpAnywhere()) return;
    const ComponentsEditor components = first.GetComponents();
    const std::string pgcName = components.GetMainDestination();
    const std::string entryName = components.GetSubDestination();
    // The lookups fill locals, and the outputs are set only once both have succeeded, so a chain
    // is never returned with a missing entry point.
    try {
        PGCEditor target = pgcs.FindByName(pgcName);
        EntryPointEditor entry;
        if (!entryName.empty()) {
            // The throw sends a missing entry point down the same repair path as a failed chain
            // lookup.
            entry = target.GetEntryPointByName(entryName);
            // An entry point that no longer exists is a link that cannot be followed.
            if (!entry.IsValid()) throw std::runtime_error("Item " + entryName + " not found in array.");
        }
        pgc = target;
        entryPoint = entry;
    } catch (const std::exception&) {
        // The repair writes to the menu, so a call that looks like a query can change the project.
        slots->ClearSlotLink(category, index);
        slots->DisableSlot(category, index);
        pgc = PGCEditor();
        entryPoint = EntryPointEditor();
    }
}

void MenuTemplate::GetSlotTargetPGC(PGCEditor& pgc, PGCArray& pgcs, MenuCore::MenuEditor& menu,
                                    uint32_t category, uint32_t index) {
    EntryPointEditor entryPoint;
    GetSlotTarget(pgc, entryPoint, pgcs, menu, category, index);
}

// The target is checked first, so a missing target slot costs no source map and changes nothing.
void MenuTemplate::CopySlot(MenuCore::MenuEditor& source, uint32_t a, uint32_t b,
                            MenuCore::MenuEditor& target, uint32_t c, uint32_t d) {
    std::unique_ptr<MenuTemplate> to = ForMenu(target);
    if (!to->HasSlot(c, d)) return;
    std::unique_ptr<MenuTemplate> from = ForMenu(source);
    if (!from->HasSlot(a, b)) {
        to->DisableSlot(c, d);
        return;
    }
    MenuSlotRecord sourceRecord = from->GetSlotRecord(a, b);
    MenuSlotRecord targetRecord = to->GetSlotRecord(c, d);
    if (sourceRecord.commands.IsValid() && targetRecord.commands.IsValid()) {
        targetRecord.commands.AssignTree(sourceRecord.commands.GetNode());
        if (sourceRecord.highlight.IsValid() && targetRecord.highlight.IsValid()) {
            MenuCore::ThumbLayerEditor fromThumb;
            MenuCore::ThumbLayerEditor toThumb;
            sourceRecord.highlight.GetThumbLayer(fromThumb);
            targetRecord.highlight.GetThumbLayer(toThumb);
            // The thumbnail position is copied only when both slots have a command list and a
            // highlight item.
            toThumb.SetStreamPos(fromThumb.GetStreamPos());
            toThumb.SetUserEditedSreamPos(fromThumb.GetUserEditedSreamPos());
        }
    } else if (targetRecord.commands.IsValid() && targetRecord.highlight.IsValid()) {
        targetRecord.highlight.SetDisabled(true);
    }
    // This assigns the commands again and raises the target's notifyID. With an empty or unbound
    // source list it disables the slot, which clears its text, so the text is written afterwards.
    MenuTemplateSetCommands(*to, sourceRecord.commands, c, d);
    to->SetSlotText(c, d, from->GetSlotText(a, b));
    to->SetSlotTextUserEdited(c, d, from->GetSlotTextUserEdited(a, b));
    // The enabled state must come last: EnableSlot undoes a disabling by the step above, while
    // DisableSlot also clears text, link and thumbnail, so a disabled source leaves a cleared
    // target.
    if (from->IsSlotEnabled(a, b))
        to->EnableSlot(c, d);
    else
        to->DisableSlot(c, d);
}

namespace MenuTemplatePGC {

void GetSlotTarget(PGCEditor& pgc, EntryPointEditor& entryPoint, PGCEditor& menuPGC, uint32_t category,
                   uint32_t index) {
    MenuCore::MenuEditor menu;
    MenuPGC::GetMenu(menuPGC, menu);
    PGCArray pgcs = GetDREditor(menuPGC).GetPGCArray();
    MenuTemplate::GetSlotTarget(pgc, entryPoint, pgcs, menu, category, index);
    // A link to itself is hidden from the caller but kept in the slot, unlike a broken one. For
    // example, a page whose NEXT (4, 0) names that page counts as the end of its chain, and
    // MenuPGC::AdvanceToNextPage then appends a page.
    if (pgc.IsValid() && pgc.IsSameNode(menuPGC)) {
        pgc = PGCEditor();
        entryPoint = EntryPointEditor();
    }
}

// The entry point is dropped, but the lookup is the full one, so a page walk that meets a broken
// NEXT or PREVIOUS link also clears and disables that button.
void GetSlotTargetPGC(PGCEditor& pgc, PGCEditor& menuPGC, uint32_t category, uint32_t index) {
    EntryPointEditor entryPoint;
    GetSlotTarget(pgc, entryPoint, menuPGC, category, index);
}

bool GetSlotTextUserEdited(PGCEditor& menuPGC, uint32_t category, uint32_t index) {
    MenuCore::MenuEditor menu;
    MenuPGC::GetMenu(menuPGC, menu);
    return MenuTemplate::ForMenu(menu)->GetSlotTextUserEdited(category, index);
}

void SetSlotTextUserEdited(bool value, PGCEditor& menuPGC, uint32_t category, uint32_t index) {
    MenuCore::MenuEditor menu;
    MenuPGC::GetMenu(menuPGC, menu);
    MenuTemplate::ForMenu(menu)->SetSlotTextUserEdited(category, index, value);
}

} // namespace MenuTemplatePGC
