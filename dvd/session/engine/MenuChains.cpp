// Global button numbers over a chain of menu pages, and the operations that link, caption, insert and
// copy them.
#include "dvd/session/engine/MenuChains.h"

#include <set>
#include <vector>

#include "dvd/model/CommandEditor.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/PGCOverviewEditor.h"
#include "dvd/model/RemoteCommandEditor.h"
#include "dvd/model/RootLookup.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/session/engine/MenuChainLayout.h"
#include "dvd/session/engine/StyleButtons.h"
#include "dvd/session/model/CommandLinks.h"
#include "dvd/session/streams/MenuPGC.h"
#include "dvd/session/streams/MenuTemplate.h"
#include "dvd/session/streams/SFMerge.h"

namespace {

constexpr int32_t kChainChapter = 6;
constexpr int32_t kChainFolder = 7;
constexpr int32_t kChainIndex = 8;
constexpr int32_t kChainIndexSelf = 9;

// The used button of slot i of the page: the folder button when enabled, else the chapter button when
// enabled, else 0.
int32_t UsedCategory(PGCEditor& page, uint32_t slot) {
    if (MenuPGC::IsButtonEnabled(page, kChainFolder, slot)) return kChainFolder;
    if (MenuPGC::IsButtonEnabled(page, kChainChapter, slot)) return kChainChapter;
    return 0;
}

// Moves `page` to n's page (appending pages) and makes n page-local; false when no page can hold n.
bool FindSlot(PGCEditor& page, uint32_t& n, bool fromCurrent) {
    return MenuPGC::FindButtonPage(page, n, fromCurrent, true);
}

MenuCore::MenuEditor MenuOfPage(PGCEditor& page) {
    MenuCore::MenuEditor menu;
    MenuPGC::GetMenu(page, menu);
    return menu;
}

} // namespace

std::u16string MenuPGC::GetButtonCaption(PGCEditor page, uint32_t n, bool fromCurrent) {
    if (n > CountChainButtons(page, fromCurrent) || !FindSlot(page, n, fromCurrent)) return {};
    const int32_t category = UsedCategory(page, n);
    return category == 0 ? std::u16string() : GetButtonText(page, category, n);
}

void MenuPGC::SetButtonCaption(const std::u16string& text, PGCEditor page, uint32_t n, bool fromCurrent) {
    if (!FindSlot(page, n, fromCurrent)) return;
    SetButtonText(text, page, kChainChapter, n);
    SetButtonText(text, page, kChainFolder, n);
}

void MenuPGC::GetButtonTargetNames(std::string& mainDestination, std::string& subDestination, PGCEditor page,
                                   uint32_t n, bool fromCurrent) {
    mainDestination.clear();
    subDestination.clear();
    if (n > CountChainButtons(page, fromCurrent) || !FindSlot(page, n, fromCurrent)) return;
    const int32_t category = UsedCategory(page, n);
    if (category != 0) GetButtonDestination(mainDestination, subDestination, page, category, n);
}

void MenuPGC::LinkButton(PGCEditor& target, EntryPointEditor& entryPoint, PGCEditor page, uint32_t n,
                         bool fromCurrent) {
    if (!FindSlot(page, n, fromCurrent)) return;
    if (!target.IsValid()) {
        RemoveButton(page, kChainFolder, n);
        RemoveButton(page, kChainChapter, n);
        return;
    }
    const bool toMenu = target.IsMenu();
    int32_t category = kChainChapter;
    if (toMenu && HasButton(page, kChainFolder, n)) {
        EnableButton(page, kChainFolder, n);
        RemoveButton(page, kChainChapter, n);
        category = kChainFolder;
    } else {
        RemoveButton(page, kChainFolder, n);
        EnableButton(page, kChainChapter, n);
    }
    MenuCore::MenuEditor menu = MenuOfPage(page);
    MenuTemplate::SetButtonLink(target, entryPoint, toMenu ? 1 : 0, menu, category, n);
}

void MenuPGC::CopyGlobalButton(PGCEditor pageA, uint32_t a, PGCEditor pageB, uint32_t b, bool fromCurrent) {
    if (!FindSlot(pageA, a, fromCurrent) || !FindSlot(pageB, b, fromCurrent)) return;
    MenuCore::MenuEditor source = MenuOfPage(pageA);
    MenuCore::MenuEditor target = MenuOfPage(pageB);
    MenuTemplate::CopySlot(source, kChainChapter, a, target, kChainChapter, b);
    MenuTemplate::CopySlot(source, kChainFolder, a, target, kChainFolder, b);
}

void MenuPGC::InsertButtonSlot(PGCEditor& page, uint32_t& n, bool fromCurrent) {
    const uint32_t count = CountChainButtons(page, fromCurrent);
    if (count + 1 < n) n = count + 1;
    if (!FindSlot(page, n, fromCurrent)) return;
    const uint32_t last = CountChainButtons(page, true);
    for (uint32_t k = last; k >= n && k > 0; --k) CopyGlobalButton(page, k, page, k + 1, true);
    RemoveButton(page, kChainFolder, n);
    RemoveButton(page, kChainChapter, n);
}

void MenuPGC::UpdatePageIndexButtons(PGCEditor page) {
    RewindToFirstPage(page);
    std::vector<PGCEditor> pages;
    std::set<const void*> seen;
    for (PGCEditor current = page; current.IsValid() && seen.insert(current.GetNode()).second;) {
        pages.push_back(current);
        PGCEditor next;
        MenuTemplatePGC::GetSlotTargetPGC(next, current, MenuTemplate::kNext, 0);
        current = next;
    }
    if (pages.size() < 3) {
        for (PGCEditor& p : pages) {
            DisableCategory(p, kChainIndex);
            DisableCategory(p, kChainIndexSelf);
        }
        return;
    }
    for (size_t p = 0; p < pages.size(); ++p) {
        PGCEditor& current = pages[p];
        const uint32_t indexes = CountButtons(current, kChainIndex);
        for (uint32_t j = 1; j <= indexes; ++j) {
            if (j > pages.size()) {
                RemoveButton(current, kChainIndex, j);
                RemoveButton(current, kChainIndexSelf, j);
                continue;
            }
            const bool self = j == p + 1;
            const int32_t shown = self ? kChainIndexSelf : kChainIndex;
            EnableButton(current, shown, j);
            SetButtonLinkWithHighlight(pages[j - 1], 1, current, shown, j);
            RemoveButton(current, self ? kChainIndex : kChainIndexSelf, j);
        }
    }
}

namespace {

constexpr int32_t kChainGoUp = 3;

std::u16string Widen(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

// The first command of the list (appended when the list is empty) becomes a jump to the chain.
void SetFirstCommandTo(CommandArray commands, PGCEditor& target) {
    if (commands.GetChildCount() == 0) commands.Append();
    CommandEditor first = commands.GetAt(0);
    CommandLinks::SetJumpAnywhere(first, target.GetName(), std::string());
}

bool IsPlayAll(PGCEditor& page) {
    return static_cast<uint32_t>(page.GetOverview().GetClusterNavigation()) == 1;
}

} // namespace

void MenuPGC::UpdateButtonCaption(PGCEditor page, bool numbered, uint32_t n, bool fromCurrent) {
    if (!FindSlot(page, n, fromCurrent)) return;
    std::u16string text;
    if (numbered) text = Widen(std::to_string(n) + ". ");
    PGCEditor target;
    EntryPointEditor entry;
    GetButtonTarget(target, entry, page, n, true);
    if (!target.IsValid()) return;
    if (target.IsMenu()) {
        if (target.GetEntryPointCount() > 0) text += target.GetEntryPointAt(0).GetUserName();
    } else {
        if (entry.IsValid()) text += entry.GetUserName();
        if (entry.IsValid() && target.GetEntryPointCount() >= 2 && page.IsChaptersMenu() &&
            !IsButtonCaptionUserEdited(page, n, true))
            text += Widen(" " + std::to_string(entry.GetProgramNumber()));
    }
    SetButtonCaption(text, page, n, true);
}

bool MenuPGC::IsButtonCaptionUserEdited(PGCEditor page, uint32_t n, bool fromCurrent) {
    if (n > CountChainButtons(page, fromCurrent) || !FindSlot(page, n, fromCurrent)) return false;
    const int32_t category = UsedCategory(page, n);
    return category != 0 && MenuTemplatePGC::GetSlotTextUserEdited(page, uint32_t(category), n);
}

void MenuPGC::SetGoUpTarget(PGCEditor& target, EntryPointEditor& entryPoint, PGCEditor pgc) {
    const std::string reference = target.IsValid() ? target.GetName() : std::string();
    if (HasPageButtons(pgc)) {
        RewindToFirstPage(pgc);
        std::set<const void*> seen;
        for (PGCEditor page = pgc; page.IsValid() && seen.insert(page.GetNode()).second;) {
            if (target.IsValid()) {
                EnableButton(page, kChainGoUp, 0);
                if (entryPoint.IsValid())
                    SetButtonLinkToEntryPoint(target, entryPoint, page, kChainGoUp, 0);
                else
                    SetButtonLinkWithHighlight(target, 1, page, kChainGoUp, 0);
            } else {
                RemoveButton(page, kChainGoUp, 0);
            }
            page.SetGoUpPGCReference(reference);
            PGCEditor next;
            MenuTemplatePGC::GetSlotTargetPGC(next, page, MenuTemplate::kNext, 0);
            page = next;
        }
        return;
    }
    if (pgc.IsMenu()) {
        pgc.SetGoUpPGCReference(reference);
        return;
    }
    RemoteCommandEditor remote = pgc.GetRemoteCommand();
    CommandArray root = remote.GetRootCommandArray();
    if (target.IsValid()) {
        SetFirstCommandTo(root, target);
    } else {
        while (root.GetChildCount() > 0) root.Erase(root.GetChildCount() - 1);
    }
    remote.GetChapterCommandArray().AssignTree(root.GetNode()->AsMultiNode());
    pgc.GetPostCommandArray().AssignTree(root.GetNode()->AsMultiNode());
}

void MenuPGC::ChainTitles(PGCEditor menu, uint32_t f, bool fromCurrent) {
    PGCEditor page = menu;
    uint32_t first = f;
    if (!FindSlot(page, first, fromCurrent)) return;
    const uint32_t total = CountChainButtons(page, true);
    PGCEditor next;
    for (uint32_t k = total; k >= first && k > 0; --k) {
        PGCEditor target;
        EntryPointEditor entry;
        GetButtonTarget(target, entry, page, k, true);
        PGCEditor holder = page;
        uint32_t local = k;
        FindSlot(holder, local, true);
        EntryPointEditor none;
        if (target.IsValid()) SetGoUpTarget(holder, none, target);
        if (target.IsValid() && target.IsTitle() && entry.IsValid() && entry.GetIndexInParent() == 0) {
            if (next.IsValid() && IsPlayAll(holder)) SetFirstCommandTo(target.GetPostCommandArray(), next);
            next = target;
        }
    }
}

void MenuPGC::LinkMovieToButton(PGCEditor& movie, PGCEditor menu, uint32_t n, const std::u16string& caption,
                                bool fromCurrent) {
    PGCEditor page = menu;
    if (!FindSlot(page, n, fromCurrent)) return;
    EntryPointEditor none;
    if (movie.IsMenu()) {
        InsertButtonSlot(page, n, true);
        LinkButton(movie, none, page, n, true);
        ChainTitles(page, n, true);
        UpdatePageIndexButtons(page);
        return;
    }
    SetGoUpTarget(page, none, movie);
    const std::u16string name = caption.empty() ? u"Chapter" : caption;
    const uint32_t type = static_cast<uint32_t>(GetDREditor(movie).GetProjectType());
    const bool numbered = type == 1 || type == 2;
    uint32_t c = n;
    const uint32_t entries = movie.GetEntryPointCount();
    for (uint32_t e = 0; e < entries; ++e, ++c) {
        EntryPointEditor entry = movie.GetEntryPointAt(e);
        PGCEditor at = page;
        uint32_t slot = c;
        InsertButtonSlot(at, slot, true);
        LinkButton(movie, entry, at, slot, true);
        entry.SetUserName(name);
        UpdateButtonCaption(at, numbered, slot, true);
    }
    Reflow(menu, false);
    ChainTitles(menu, 1, !IsPlayAll(menu));
    UpdatePageIndexButtons(menu);
}

namespace {

// Calls `visit` on every page of the chain of `menu`, from its first page, each page once.
template <class Visit> void ForEachPage(PGCEditor menu, Visit&& visit) {
    MenuPGC::RewindToFirstPage(menu);
    std::set<const void*> seen;
    for (PGCEditor page = menu; page.IsValid() && seen.insert(page.GetNode()).second;) {
        visit(page);
        PGCEditor next;
        MenuTemplatePGC::GetSlotTargetPGC(next, page, MenuTemplate::kNext, 0);
        page = next;
    }
}

} // namespace

void MenuPGC::VisitChainPages(PGCEditor menu, const std::function<void(PGCEditor&)>& visit) {
    ForEachPage(menu, visit);
}

namespace {

// The chains with page buttons that the chapter slots of the page lead to.
std::vector<PGCEditor> SubChains(PGCEditor& page) {
    std::vector<PGCEditor> chains;
    const uint32_t slots = MenuPGC::CountButtons(page, kChainChapter);
    for (uint32_t i = 1; i <= slots; ++i) {
        PGCEditor target;
        EntryPointEditor entry;
        MenuPGC::GetButtonTarget(target, entry, page, i, true);
        if (MenuPGC::HasPageButtons(target)) chains.push_back(target);
    }
    return chains;
}

// SetButtonFont on the categories of every page; with `recurse` down the chapter slots' chains. Chains
// already visited are not visited again, so menus that lead to each other end.
void SetChainFont(const ChainFont& font, PGCEditor menu, bool recurse,
                  std::initializer_list<int32_t> categories, std::set<const void*>& done) {
    MenuPGC::RewindToFirstPage(menu);
    if (!done.insert(menu.GetNode()).second) return;
    ForEachPage(menu, [&](PGCEditor& page) {
        for (int32_t category : categories)
            MenuPGC::SetButtonFont(font.script, font.charSet, font.face, font.size, font.style, *font.colour,
                                   font.mask, font.alignment, page, category,
                                   category == 1 ? 0 : MenuTemplate::kAnyIndex);
        if (recurse)
            for (PGCEditor& sub : SubChains(page)) SetChainFont(font, sub, recurse, categories, done);
    });
}

void SetPlayAllOnce(uint32_t value, PGCEditor menu, bool recurse, std::set<const void*>& done) {
    MenuPGC::RewindToFirstPage(menu);
    if (!done.insert(menu.GetNode()).second) return;
    ForEachPage(menu, [&](PGCEditor& page) {
        page.GetOverview().SetClusterNavigation(static_cast<MenuCluster::eClusterNavigationType>(value));
        if (recurse)
            for (PGCEditor& sub : SubChains(page)) SetPlayAllOnce(value, sub, recurse, done);
    });
    MenuPGC::ChainTitles(menu, 1, false);
}

} // namespace

void MenuPGC::SetButtonCaptionUserEdited(bool value, PGCEditor page, uint32_t n, bool fromCurrent) {
    if (n > CountChainButtons(page, fromCurrent) || !FindSlot(page, n, fromCurrent)) return;
    for (int32_t category : {kChainFolder, kChainChapter})
        if (IsButtonEnabled(page, category, n))
            MenuTemplatePGC::SetSlotTextUserEdited(value, page, uint32_t(category), n);
}

void MenuPGC::SetTitleTextUserEdited(PGCEditor& page, bool value) {
    if (!IsButtonEnabled(page, MenuTemplate::kTitle, 0)) return;
    MenuTemplatePGC::SetSlotTextUserEdited(value, page, uint32_t(MenuTemplate::kTitle), 0);
}

void MenuPGC::SetChainTitle(PGCEditor menu, const std::u16string& text, bool layout) {
    ForEachPage(menu, [&](PGCEditor& page) {
        EnableButton(page, MenuTemplate::kTitle, 0);
        SetButtonText(text, page, MenuTemplate::kTitle, 0);
    });
    if (!layout) return;
    Reflow(menu, false);
    SFMerge::PruneUnreachablePGCs(GetDREditor(menu), true, true, true);
}

void MenuPGC::SetPlayAll(uint32_t value, PGCEditor menu, bool recurse) {
    std::set<const void*> done;
    SetPlayAllOnce(value, menu, recurse, done);
}

void MenuPGC::SetChainButtonFont(const ChainFont& font, PGCEditor menu, bool recurse) {
    std::set<const void*> done;
    SetChainFont(font, menu, recurse, {kChainChapter, kChainFolder}, done);
}

void MenuPGC::SetChainTitleFont(const ChainFont& font, PGCEditor menu, bool recurse) {
    std::set<const void*> done;
    SetChainFont(font, menu, recurse, {MenuTemplate::kTitle}, done);
}

void MenuPGC::GetChapterButtonFont(PGCEditor& menu, ChainFont& font, MenuCore::HSLEditor& colour) {
    GetButtonFont(menu, kChainChapter, MenuTemplate::kAnyIndex, font.script, font.charSet, font.face,
                  font.size, font.style, colour, font.alignment);
}

void MenuPGC::GetTitleFont(PGCEditor& menu, ChainFont& font, MenuCore::HSLEditor& colour) {
    GetButtonFont(menu, MenuTemplate::kTitle, 0, font.script, font.charSet, font.face, font.size, font.style,
                  colour, font.alignment);
}
