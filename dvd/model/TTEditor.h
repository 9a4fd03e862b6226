// The hand-written editors of titles: playback type, title type, the title list, and a title set's title and
// part-of-title look-ups.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dvd/model/PGCEditor.h"
#include "dvd/model/TextDataEditor.h"
#include "dvd/model/TitleSetSchemas.h"
#include "dvd/tree/editors/EditorArray.h"

// The playback type of a title ("TT_PB_TY").
class TT_PB_TYEditor : public DravelCore::TT_PB_TYEditorBase {
public:
    TT_PB_TYEditor() noexcept = default;
    explicit TT_PB_TYEditor(const EditorLocator& locator) : TT_PB_TYEditorBase(locator) {}
    EditorBase* Clone() const override { return new TT_PB_TYEditor(*this); }

    // Installs a default editor as the "TT_PB_TY" prototype.
    static void RegisterPrototypes();
};

// A title ("TT", an element "tt" of a title set's `VTSTT`). Program chains name their title by its
// node name (`ttIDReference`).
class TTEditor : public DravelCore::TTEditorBase {
public:
    TTEditor() noexcept = default;
    explicit TTEditor(const EditorLocator& locator) : TTEditorBase(locator) {}
    EditorBase* Clone() const override { return new TTEditor(*this); }

    // The editor of the `TT_PB_TY` child (created, as a logged edit, when absent).
    TT_PB_TYEditor GetTT_PB_TY() { return TT_PB_TYEditor(GetTT_PB_TYNode()); }
    void GetTT_PB_TY(TT_PB_TYEditor& playbackType) { playbackType = GetTT_PB_TY(); }
    // The list over the title's text data (`TXTDT_LU`).
    TextDataArray GetTXTDT_LUArray() { return TextDataArray(GetTXTDT_LUNode()); }
    void GetTXTDT_LUArray(TextDataArray& textData) { textData = GetTXTDT_LUArray(); }

    // Playback-type flag 1 to 4 (`TT_PB_TY1` ... `TT_PB_TY4`); any other number raises
    // std::range_error "GetTT_PB_TYBit: bit number out of range".
    uint32_t GetTT_PB_TYBit(uint32_t bit);
    // `TT_TY` of the playback type: 0 for a title of one sequential program chain, else 1.
    uint32_t GetTT_TY() { return GetTT_PB_TY().GetTT_TY(); }
    void SetTT_TY(uint32_t titleType) { GetTT_PB_TY().SetTT_TY(titleType); }

    // Walking the project's program chains in order, those of the title domain (4) whose
    // `ttIDReference` is this title's node name: false at the second such program chain, or when
    // one has a next, previous or go-up reference or a non-zero program playback mode; true
    // otherwise, also when none refers to the title. Reading the navigation control creates it
    // where it is missing.
    bool IsOneSequentialPGCTitle(PGCArray& pgcs);
    // SetTT_TY(0) when IsOneSequentialPGCTitle holds, else SetTT_TY(1).
    void UpdateTitleType(PGCArray& pgcs);

    // Start-up registration: the playback type, the title prototype, TextDataArray as the list of
    // the title's "td" elements, the text-data classes.
    static void RegisterPrototypes();
};

// The titles of a title set (`VTSTT`, elements "tt"); a title's position counted from 1 is its
// title number within the set.
class TTArray : public EditorArray<TTEditor> {
public:
    TTArray() noexcept = default;
    explicit TTArray(const EditorLocator& locator) : EditorArray<TTEditor>(locator) {}
    EditorBase* Clone() const override { return new TTArray(*this); }

    // TTEditor::UpdateTitleType for every title, in list order.
    void UpdateTitleTypes(PGCArray& pgcs);
};

// Reorders the program chains so that navigation chains stay together: the first stays first;
// then, while elements remain, the remaining element named by the last placed one's next-program-
// chain reference comes next, or, when it names none of them, the first remaining one in the given
// order. Fewer than two elements are left as they are. Reading the next reference creates a
// missing navigation control (a logged edit).
void SortPGCsByNavigationChain(std::vector<PGCEditor>& pgcs);

// The title look-ups of a title set, over its titles (`VTSTT`) and its title search pointers
// (`VTS_PGCI_SRP`), which hold, title by title, each title's entry program chain followed by its
// other program chains. Program chains are found by name in `pgcs`; a search pointer that names
// none makes the operation raise the invalid-editor error when it reads that program chain.
namespace TitleSetTitles {

// The `bpIDReference` of the first title search pointer whose program chain is an entry and has
// `ttIDReference` == title; "" when none.
std::string FindEntryPGCNameOfTitle(DravelCore::VTSEditorBase& vts, const std::string& title, PGCArray& pgcs);
// Erases (logged) every title that the program chain of no title search pointer names; after an
// erasure the walk goes on at the same index, so consecutive unreferenced titles all go.
void RemoveUnreferencedTitles(DravelCore::VTSEditorBase& vts, PGCArray& pgcs);
// The chapters of title `index` (0-based, counted over the entry search pointers): the chapter
// counts of its entry program chain and of the following search pointers' program chains up to the
// next entry; 0 when there is no such title.
int32_t GetPTTCountOfTitleIndex(DravelCore::VTSEditorBase& vts, uint32_t index, PGCArray& pgcs);
// The same for the title of that node name, by its index in `VTSTT` (index 0 for an unknown name).
int32_t GetPTTCountOfTitle(DravelCore::VTSEditorBase& vts, const std::string& title, PGCArray& pgcs);
// The title-wide chapter number of entry point `entryPoint` of program chain `pgc`: the chapters of
// the title's program chains before it in navigation-chain order plus its own chapter number of
// the entry point; 0 when the program chain is not among its title's search pointers.
int32_t GetPTTNumber(DravelCore::VTSEditorBase& vts, const std::string& pgc, const std::string& entryPoint,
                     PGCArray& pgcs);
// Chapter `ptt` (from 1) of title `title` (from 1, counted over the entry search pointers): the
// entry point's node name, with its program chain's name in `pgcName`; "" (and `pgcName` "") when
// the title or chapter does not exist.
std::string FindPTTEntryPoint(DravelCore::VTSEditorBase& vts, uint32_t title, uint32_t ptt,
                              std::string& pgcName, PGCArray& pgcs);
// TTArray::UpdateTitleTypes over the set's titles.
void UpdateTitleTypes(DravelCore::VTSEditorBase& vts, PGCArray& pgcs);

} // namespace TitleSetTitles
