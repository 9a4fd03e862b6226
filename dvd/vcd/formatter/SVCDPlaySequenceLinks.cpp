// The links between the play sequence's lists: menu selections by button, return, next, previous and
// time-out links of menus and chapters, and the links from the end of each title.
#include "dvd/vcd/formatter/SVCDPlaySequenceLinks.h"

#include <cstdint>
#include <string>
#include <vector>

#include "dvd/model/CommandEditor.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/schemas/menu/MenuItemEditor.h"
#include "dvd/schemas/menu/MenuSchemas.h"
#include "dvd/vcd/SVCDFormatter.h"
#include "dvd/vcd/control/SVCDMenuButtons.h"
#include "dvd/vcd/formatter/SVCDMenuButtonList.h"
#include "dvd/vcd/plan/SVCDVolumePlan.h"
#include "dvd/vocabulary/LinkKeywords.h"

namespace {

// The first list of the kind that passes `test`; unbound when none does.
template <class List, class Get, class Test>
List FirstList(SVCDEditor& svcd, uint32_t count, Get get, Test test) {
    // Scans in list order, so the earliest match wins. A caller must test the result with IsValid
    // before using it, because no match gives an unbound editor and not an error.
    for (uint32_t i = 0; i < count; ++i) {
        List list;
        (svcd.*get)(i, list);
        if (test(list)) return list;
    }
    return List();
}
template <class Test> SVCDSelectListEditor FirstSelectList(SVCDEditor& svcd, Test test) {
    return FirstList<SVCDSelectListEditor>(svcd, svcd.GetSVCDSelectListCount(), &SVCDEditor::GetSelectList,
                                           test);
}
template <class Test> SVCDPlayListEditor FirstPlayList(SVCDEditor& svcd, Test test) {
    return FirstList<SVCDPlayListEditor>(svcd, svcd.GetSVCDPlayListCount(), &SVCDEditor::GetPlayList, test);
}

// The commands of a button's highlight layer.
CommandArray ButtonCommands(MenuCore::MenuItemEditor item) {
    MenuCore::HLILayerEditor layer;
    item.GetHLILayer(layer);
    return layer.GetCommands();
}

// The chain a title's first post command names; unbound when it has none or names no chain.
PGCEditor PostCommandTarget(DREditor& project, PGCEditor& title) {
    CommandArray commands = title.GetPostCommandArray();
    if (commands.GetCount() == 0) return PGCEditor();
    // Only the first post command is looked at; a link in a later one has no effect here.
    const std::string name = commands.GetAt(0).GetComponents().GetMainDestination();
    if (name.empty()) return PGCEditor();
    return project.GetPGCByName(name);
}

} // namespace

// Chains are searched in project order and the first menu with a matching command wins, even if
// others link to the same chapter. Chain and entry names must both match, so a button that names
// only the title does not count for a named entry. The result is unbound when no menu links here.
// Each call collects the buttons of the menus again, so the cost grows with entries times menus.
PGCEditor CSVCDFormatter::FindMenuLinkingTo(PGCEditor& pgc, const EditorBase& entryPoint) {
    DREditor& project = plan_->GetProject();
    const std::string chain = pgc.GetName();
    const std::string entry = entryPoint.GetName();
    const uint32_t count = project.GetPGCCount();
    for (uint32_t k = 0; k < count; ++k) {
        PGCEditor menu = project.GetPGCAt(k);
        if (menu.GetDomainType() != kSVCDDomainMenu) continue;
        const SVCDMenuButtonList buttons(menu);
        for (uint32_t b = 0; b < buttons.GetCount(); ++b) {
            CommandArray commands = ButtonCommands(buttons.GetAt(b));
            for (uint32_t c = 0; c < commands.GetCount(); ++c) {
                ComponentsEditor components = commands.GetAt(c).GetComponents();
                if (components.GetMainDestination() == chain && components.GetSubDestination() == entry)
                    return menu;
            }
        }
    }
    return PGCEditor();
}

// Works only once the menu's selection list has been added. Before that, or for a menu that gets
// no list, the returned ID is unbound and callers leave the return link as it is.
ListIDEditor CSVCDFormatter::GetMenuListID(PGCEditor& menu) {
    SVCDEditor svcd = plan_->GetProject().GetSVCD();
    const auto index = static_cast<uint32_t>(FindPGCIndex(menu));
    const SVCDSelectListEditor list =
        FirstSelectList(svcd, [&](const SVCDSelectListEditor& l) { return l.GetThisPGCIndex() == index; });
    if (!list.IsValid()) return ListIDEditor();
    return SVCDListIDOf(svcd, list);
}

// Reads the buttons into parallel vectors in selection order, sets the time-out, then goes through
// the targets once more to set the return, next and previous links and append the selections.
// Lists that a button can lead to must already exist, and chapter lists must have their return
// links.
void CSVCDFormatter::LinkMenuSelectList(PGCEditor& menu) {
    DREditor& project = plan_->GetProject();
    SVCDEditor svcd = project.GetSVCD();
    const bool svcdDisc = plan_->IsSVCD();
    const auto menuIndex = static_cast<uint32_t>(FindPGCIndex(menu));
    SVCDSelectListEditor h = FirstSelectList(
        svcd, [&](const SVCDSelectListEditor& l) { return l.GetThisPGCIndex() == menuIndex; });
    if (!h.IsValid()) return;

    const SVCDMenuButtonList buttons(menu);
    std::vector<std::string> labels;
    for (uint32_t b = 0; b < buttons.GetCount(); ++b) labels.push_back(buttons.GetAt(b).GetLabel());
    // order holds button indices sorted for selection. labels stays in item order and is read with
    // b, while targets, entryNames and kinds are in selection order and are read with k.
    const std::vector<uint32_t> order = SVCDButtonSelectionOrder(labels);
    std::vector<PGCEditor> targets;
    std::vector<std::string> entryNames;
    std::vector<int32_t> kinds;
    for (const uint32_t b : order) {
        const ComponentsEditor components = ButtonCommands(buttons.GetAt(b)).GetAt(0).GetComponents();
        PGCEditor target = project.GetPGCByName(components.GetMainDestination());
        const std::string sub = components.GetSubDestination();
        // Reading the domain of a chain that is not there raises the editors' error.
        target.GetDomainType();
        // A button that names no entry stands for the target's first one. The name stays empty
        // when the target has no entry points.
        entryNames.push_back(!sub.empty()                       ? sub
                             : target.GetEntryPointCount() != 0 ? target.GetEntryPointAt(0).GetName()
                                                                : std::string());
        targets.push_back(target);
        kinds.push_back(LinkKeywords::ReadLink(labels[b]).kind);
    }
    if (targets.empty()) return;

    auto selectListOf = [&](uint32_t index) {
        return FirstSelectList(svcd,
                               [&](const SVCDSelectListEditor& l) { return l.GetThisPGCIndex() == index; });
    };
    // The first button in selection order is also the time-out choice: the menu's list if it leads
    // to a menu, otherwise the play list of the title's entry 0. A time-out that is already set is
    // left alone.
    if (h.GetTimeoutPGCIndex() == kSVCDOpenLink) {
        const auto first = static_cast<uint32_t>(FindPGCIndex(targets[0]));
        h.SetTimeoutPGCIndex(first);
        if (targets[0].IsMenu()) {
            const SVCDSelectListEditor s = selectListOf(first);
            if (s.IsValid() && h.GetTimeoutListOffset() == kSVCDOpenLink) SVCDLinkTimeout(h, svcd, s);
        } else {
            const SVCDPlayListEditor p = FirstPlayList(svcd, [&](const SVCDPlayListEditor& l) {
                return l.GetThisPGCIndex() == first && l.GetThisEntryNumber() == 0;
            });
            if (p.IsValid() && h.GetTimeoutListOffset() == kSVCDOpenLink) SVCDLinkTimeout(h, svcd, p);
        }
    }

    for (size_t k = 0; k < targets.size(); ++k) {
        PGCEditor& target = targets[k];
        const auto index = static_cast<uint32_t>(FindPGCIndex(target));
        const int32_t domain = target.GetDomainType();
        if (domain == kSVCDDomainMenu) {
            const SVCDSelectListEditor s = selectListOf(index);
            if (!s.IsValid()) {
                // A target menu without a list is replaced by this menu itself, so the button
                // still takes its place in the selection order and pressing it shows the same menu
                // again.
                SVCDAppendSelection(h, svcd, h, svcdDisc);
                continue;
            }
            // The label decides whether a button also serves as return, next or previous. The open
            // test lets the first button of a kind win, and the button is still appended as a
            // numbered selection below.
            if (kinds[k] == kButtonKindReturn && h.GetRetListOffset() == kSVCDOpenLink)
                SVCDLinkReturn(h, svcd, s, index, !svcdDisc);
            if (kinds[k] == kButtonKindNext && h.GetNextListOffset() == kSVCDOpenLink)
                SVCDLinkNext(h, svcd, s, index, !svcdDisc);
            if (kinds[k] == kButtonKindPrevious && h.GetPrevListOffset() == kSVCDOpenLink)
                SVCDLinkPrevious(h, svcd, s, index, !svcdDisc);
            SVCDAppendSelection(h, svcd, s, svcdDisc);
        } else if (domain == kSVCDDomainTitle) {
            // The chapter list of the button's entry point that this very menu leads to.
            auto leadsHere = [&](const auto& l) {
                if (l.GetThisPGCIndex() != index || l.GetRetPGCIndex() != menuIndex) return false;
                // The range test must come before GetEntryPointAt, because the entry number is
                // read from the list and not from this title.
                if (l.GetThisEntryNumber() >= target.GetEntryPointCount()) return false;
                EntryPointEditor entry = target.GetEntryPointAt(l.GetThisEntryNumber());
                if (entry.GetName() != entryNames[k]) return false;
                // The chapter has to belong to this menu by the same search that set its return
                // link, so a chapter that several menus link to is matched only for the first of
                // them.
                return FindPGCIndex(FindMenuLinkingTo(target, entry)) == static_cast<int32_t>(menuIndex);
            };
            // Once a title has chapter selection lists, its buttons lead to those and not to the
            // play lists. Titles without any, such as slideshows, are reached through their play
            // lists.
            const bool hasSelectLists = selectListOf(index).IsValid();
            if (hasSelectLists) {
                const SVCDSelectListEditor s = FirstSelectList(svcd, leadsHere);
                if (s.IsValid()) SVCDAppendSelection(h, svcd, s, svcdDisc);
            } else {
                const SVCDPlayListEditor p = FirstPlayList(svcd, leadsHere);
                if (p.IsValid()) SVCDAppendSelection(h, svcd, p, svcdDisc);
            }
        }
    }
}

// Expects the play lists of the title to be in place with their return links, as BuildPlaySequence
// leaves them. It gives the chapter's selection list the same return, a time-out to where the
// title goes next, and links to the neighbouring chapters.
void CSVCDFormatter::LinkEntrySelectList(PGCEditor& title, uint32_t titleIndex, uint32_t entry) {
    DREditor& project = plan_->GetProject();
    SVCDEditor svcd = project.GetSVCD();
    auto sameEntry = [&](uint32_t e) {
        return [&, e](const auto& l) {
            return l.GetThisPGCIndex() == titleIndex && l.GetThisEntryNumber() == e;
        };
    };
    SVCDSelectListEditor s = FirstSelectList(svcd, sameEntry(entry));
    if (!s.IsValid()) return;
    const SVCDPlayListEditor own = FirstPlayList(svcd, sameEntry(entry));
    // Both lists of a chapter must return to the same menu, and the return index copied here is
    // what LinkMenuSelectList compares with the menu's own.
    if (own.IsValid()) {
        s.SetRetListOffset(own.GetRetListOffset());
        s.SetRetListOffsetX(own.GetRetListOffsetX());
        s.SetRetPGCIndex(own.GetRetPGCIndex());
    }
    PGCEditor target = PostCommandTarget(project, title);
    if (!target.IsValid()) return;
    const auto targetIndex = static_cast<uint32_t>(FindPGCIndex(target));
    const SVCDPlayListEditor play = FirstPlayList(svcd, [&](const SVCDPlayListEditor& l) {
        return l.GetThisPGCIndex() == targetIndex && l.GetThisEntryNumber() == 0;
    });
    // The play list of the target's entry 0 is preferred. A menu has no play list, so for a menu
    // the search falls through to its selection list.
    if (play.IsValid()) {
        SVCDLinkTimeout(s, svcd, play);
    } else {
        const SVCDSelectListEditor select = FirstSelectList(svcd, [&](const SVCDSelectListEditor& l) {
            return l.GetThisPGCIndex() == targetIndex && l.GetThisEntryNumber() == 0;
        });
        if (select.IsValid()) SVCDLinkTimeout(s, svcd, select);
    }
    s.SetTimeoutPGCIndex(targetIndex);
    const uint32_t entries = title.GetEntryPointCount();
    // Neighbours are linked through play lists because a chapter without a menu button has no
    // selection list. In a title of three entries, entry 1 links to 0 and 2, entry 0 has no
    // previous and entry 2 no next.
    if (entry + 1 < entries) {
        const SVCDPlayListEditor next = FirstPlayList(svcd, sameEntry(entry + 1));
        if (next.IsValid()) SVCDLinkNext(s, svcd, next, titleIndex, true);
    }
    if (entry > 0) {
        const SVCDPlayListEditor previous = FirstPlayList(svcd, sameEntry(entry - 1));
        if (previous.IsValid()) SVCDLinkPrevious(s, svcd, previous, titleIndex, true);
    }
}

// Links the end of a title to the chain its first post command names. Two lists can stand at that
// end: a, the selection list with the highest entry number, and b, the play list of the last
// entry. Nothing is linked when both are absent or the title has no target.
void CSVCDFormatter::LinkTitlePlayList(PGCEditor& title) {
    DREditor& project = plan_->GetProject();
    SVCDEditor svcd = project.GetSVCD();
    const auto titleIndex = static_cast<uint32_t>(FindPGCIndex(title));
    SVCDSelectListEditor a;
    for (uint32_t i = 0; i < svcd.GetSVCDSelectListCount(); ++i) {
        SVCDSelectListEditor list;
        svcd.GetSelectList(i, list);
        // Entry 0 is passed over, so a stays unbound for a title whose only selection list is for
        // its first chapter.
        if (list.GetThisPGCIndex() != titleIndex || list.GetThisEntryNumber() == 0) continue;
        if (!a.IsValid() || list.GetThisEntryNumber() > a.GetThisEntryNumber()) a = list;
    }
    const uint32_t entries = title.GetEntryPointCount();
    // Slideshows and default-menu discs have only the list of entry 0. The test for no entries
    // also keeps the unsigned subtraction from wrapping. A plain title of four entries gives 3.
    const uint32_t lastEntry =
        title.IsSlideshow() || svcd.GetHasDefaultMenu() || entries == 0 ? 0 : entries - 1;
    SVCDPlayListEditor b = FirstPlayList(svcd, [&](const SVCDPlayListEditor& l) {
        return l.GetThisPGCIndex() == titleIndex && l.GetThisEntryNumber() == lastEntry;
    });
    if (!a.IsValid() && !b.IsValid()) return;
    PGCEditor target = PostCommandTarget(project, title);
    if (!target.IsValid()) return;
    const auto targetIndex = static_cast<uint32_t>(FindPGCIndex(target));
    const bool toTitle = target.IsTitle();

    // Takes either kind of list, since the target may start with a play list or a selection list.
    // A link back is set only between titles and only while open, so b is tried before a.
    auto linkTo = [&](auto first) {
        if (b.IsValid()) {
            SVCDLinkNext(b, svcd, first, targetIndex, true);
            if (toTitle && first.GetPrevListOffset() == kSVCDOpenLink)
                SVCDLinkPrevious(first, svcd, b, titleIndex, true);
        }
        if (a.IsValid()) {
            SVCDLinkNext(a, svcd, first, targetIndex, true);
            if (toTitle && first.GetPrevListOffset() == kSVCDOpenLink)
                SVCDLinkPrevious(first, svcd, a, titleIndex, true);
            PGCEditor own = project.GetPGCAt(a.GetThisPGCIndex());
            // The time-out is set only when a is really the last chapter. If a title has four
            // entries and a stands for entry 2, then 3 differs from 4 and the time-out is not
            // changed here.
            if (own.IsTitle() && own.GetEntryPointCount() == a.GetThisEntryNumber() + 1) {
                SVCDLinkTimeout(a, svcd, first);
                a.SetTimeoutPGCIndex(targetIndex);
            }
        }
    };
    // A target with a play list for entry 0 is entered there; only without one is its selection
    // list used, which is the case for menus.
    SVCDPlayListEditor p0 = FirstPlayList(svcd, [&](const SVCDPlayListEditor& l) {
        return l.GetThisPGCIndex() == targetIndex && l.GetThisEntryNumber() == 0;
    });
    if (p0.IsValid()) {
        linkTo(p0);
        return;
    }
    SVCDSelectListEditor s0 = FirstSelectList(svcd, [&](const SVCDSelectListEditor& l) {
        return l.GetThisPGCIndex() == targetIndex && l.GetThisEntryNumber() == 0;
    });
    if (s0.IsValid()) linkTo(s0);
}
