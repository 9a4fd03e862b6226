// Global button numbers over a chain of menu pages, and the operations that link, caption, insert and
// copy them.
#include "dvd/session/MenuChains.h"

#include <set>
#include <vector>

#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/session/MenuPGC.h"
#include "dvd/session/MenuTemplate.h"
#include "dvd/session/StyleButtons.h"

namespace {

constexpr int32_t kChainChapter = 6;
constexpr int32_t kChainFolder = 7;
constexpr int32_t kChainIndex = 8;
// Shown in place of the plain index button in the slot that stands for the page itself.
constexpr int32_t kChainIndexSelf = 9;

// The used button of slot i of the page: the folder button when enabled, else the chapter button when
// enabled, else 0.
int32_t UsedCategory(PGCEditor& page, uint32_t slot) {
    // The folder button is asked first, so it wins if both are enabled.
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

// The page is taken by value because FindSlot moves it along the chain; the caller's editor stays
// where it was.
std::u16string MenuPGC::GetButtonCaption(PGCEditor page, uint32_t n, bool fromCurrent) {
    // The count is tested before FindSlot, which would append pages for a number past the end;
    // reading a caption must not lengthen the chain.
    if (n > CountChainButtons(page, fromCurrent) || !FindSlot(page, n, fromCurrent)) return {};
    const int32_t category = UsedCategory(page, n);
    return category == 0 ? std::u16string() : GetButtonText(page, category, n);
}

void MenuPGC::SetButtonCaption(const std::u16string& text, PGCEditor page, uint32_t n, bool fromCurrent) {
    if (!FindSlot(page, n, fromCurrent)) return;
    // Written to both variants of the slot, so the caption is the same whichever of the two is
    // enabled. Unlike the getter there is no count test, so a number past the end can append
    // pages.
    SetButtonText(text, page, kChainChapter, n);
    SetButtonText(text, page, kChainFolder, n);
}

void MenuPGC::GetButtonTargetNames(std::string& mainDestination, std::string& subDestination, PGCEditor page,
                                   uint32_t n, bool fromCurrent) {
    // Cleared first, so that each early return leaves both names empty.
    mainDestination.clear();
    subDestination.clear();
    if (n > CountChainButtons(page, fromCurrent) || !FindSlot(page, n, fromCurrent)) return;
    const int32_t category = UsedCategory(page, n);
    if (category != 0) GetButtonDestination(mainDestination, subDestination, page, category, n);
}

// Keeps one of the slot's two variants in use: the folder button for a menu target if the page has
// one, otherwise the chapter button. A target that is not valid removes both, which empties the
// slot.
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

// Both variants are copied, and CopySlot carries the enabled state along, so the target slot shows
// the same kind of button as the source.
void MenuPGC::CopyGlobalButton(PGCEditor pageA, uint32_t a, PGCEditor pageB, uint32_t b, bool fromCurrent) {
    if (!FindSlot(pageA, a, fromCurrent) || !FindSlot(pageB, b, fromCurrent)) return;
    MenuCore::MenuEditor source = MenuOfPage(pageA);
    MenuCore::MenuEditor target = MenuOfPage(pageB);
    MenuTemplate::CopySlot(source, kChainChapter, a, target, kChainChapter, b);
    MenuTemplate::CopySlot(source, kChainFolder, a, target, kChainFolder, b);
}

// Opens an empty slot at n by moving the later buttons one place on. On return page is the page
// that holds the slot and n is its number on that page.
void MenuPGC::InsertButtonSlot(PGCEditor& page, uint32_t& n, bool fromCurrent) {
    const uint32_t count = CountChainButtons(page, fromCurrent);
    // A number past the end is pulled back to the first free place, so no gap arises: with 5
    // buttons, 9 becomes 6.
    if (count + 1 < n) n = count + 1;
    if (!FindSlot(page, n, fromCurrent)) return;
    // Counted again from the page now reached, because n has become local to it.
    const uint32_t last = CountChainButtons(page, true);
    // Goes from the end down so that no button is overwritten before it has been copied: with last
    // = 3 and n = 2 it copies 3 to 4, then 2 to 3. The test k > 0 ends the unsigned countdown if n
    // is 0.
    for (uint32_t k = last; k >= n && k > 0; --k) CopyGlobalButton(page, k, page, k + 1, true);
    RemoveButton(page, kChainFolder, n);
    RemoveButton(page, kChainChapter, n);
}

void MenuPGC::UpdatePageIndexButtons(PGCEditor page) {
    RewindToFirstPage(page);
    std::vector<PGCEditor> pages;
    std::set<const void*> seen;
    // Follows the "next" links from the first page. The set of visited nodes ends the walk when a
    // link leads back to an earlier page, which would otherwise loop without end.
    for (PGCEditor current = page; current.IsValid() && seen.insert(current.GetNode()).second;) {
        pages.push_back(current);
        PGCEditor next;
        MenuTemplatePGC::GetSlotTargetPGC(next, current, MenuTemplate::kNext, 0);
        current = next;
    }
    // With one or two pages the index buttons are switched off.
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
            // Index slots beyond the number of pages are emptied: with 4 pages and 6 slots, slots
            // 5 and 6 go on each page.
            if (j > pages.size()) {
                RemoveButton(current, kChainIndex, j);
                RemoveButton(current, kChainIndexSelf, j);
                continue;
            }
            // j counts from 1 and p from 0, so the second page (p = 1) marks slot 2 as its own.
            const bool self = j == p + 1;
            const int32_t shown = self ? kChainIndexSelf : kChainIndex;
            EnableButton(current, shown, j);
            SetButtonLinkWithHighlight(pages[j - 1], 1, current, shown, j);
            RemoveButton(current, self ? kChainIndex : kChainIndexSelf, j);
        }
    }
}
