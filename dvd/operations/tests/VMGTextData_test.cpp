// The manager's text data gathered from a project built in the test: volume, title, chapters and
// entry points, tracks and channels, in table order, per language unit.
#include "dvd/operations/engine/VMGTextData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dvd/model/DREditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/RemoteCommandEditor.h"
#include "dvd/model/SmallEditors.h"
#include "dvd/model/TTEditor.h"
#include "dvd/model/TextDataEditor.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/model/VMGEditor.h"
#include "dvd/model/VTSEditor.h"
#include "dvd/model/VolInfoEditor.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/vocabulary/TextDataKeys.h"

namespace {

// Each value is two ASCII letters packed high byte first: 0x65 0x6E is "en" and 0x64 0x65 is "de".
constexpr uint32_t kEnglish = 0x656E, kGerman = 0x6465;
// Decimal 48, which is the "48:" in front of the names in the expected strings below.
constexpr uint32_t kNameItem = 0x30;

// Both fields take the full 32-bit value, so a test can set bits above the ones that are compared.
void SetLanguage(TextDataEditor& unit, uint32_t language, uint32_t characterSet) {
    FieldKey::Set<uint32_t>(DravelCore::TextDataKeys::TXTDT_LCD, unit.AsTree(), language);
    FieldKey::Set<uint32_t>(DravelCore::TextDataKeys::CHRS, unit.AsTree(), characterSet);
}

// A source unit: the structural item of the code (unless left out), then one name item.
void AddSource(TextDataArray units, uint32_t language, uint32_t code, const std::string& name,
               bool structural = true) {
    // The unit is appended even when the array already has one of the same language, so one source
    // can hold several units per language.
    TextDataEditor unit = units.Append();
    SetLanguage(unit, language, 0);
    // The text "ignored" appears in no expected string: a structural item must reach the manager
    // with its code but without its text.
    if (structural) AppendTextItem(unit, "ignored", code);
    AppendTextItem(unit, name, kNameItem);
}

// Each item becomes "code:text " in stored order, so a structural item of code 1 followed by a
// name reads "1: 48:vol ".
std::string Items(TextDataEditor unit) {
    std::string text;
    TextDataSRPArray items = unit.GetItems();
    for (uint32_t i = 0; i < items.GetCount(); ++i)
        text += std::to_string(items.GetAt(i).GetIDCD()) + ":" + items.GetAt(i).GetByteText() + " ";
    return text;
}

TEST(VMGTextData, ChaptersEntryPointsAndTracksInTableOrder) {
    roottest::EnsurePrototypes();
    roottest::Project project;
    project.editor.BindSchema(8);
    VMGEditor vmg = project.editor.GetVMG();
    TextDataEditor english = vmg.GetTXTDT_LUArray().Append();
    // 0x1656E keeps 0x656E in its low 16 bits and 0x100 keeps 0 in its low 8, so this unit still
    // matches the sources, which use 0x656E and 0.
    SetLanguage(english, 0x10000 | kEnglish, 0x100); // only the low 16 / 8 bits are compared
    TextDataEditor german = vmg.GetTXTDT_LUArray().Append();
    SetLanguage(german, kGerman, 0);

    TextDataArray volume;
    project.editor.GetVolInfo().GetTXTDT_LUArray(volume);
    AddSource(volume, kEnglish, kTextDataVolume, "vol");
    // The expected text has a single "1:" for both volume names, so this one must join the item
    // already written.
    AddSource(volume, kEnglish, kTextDataVolume, "plain", false); // no structural item of its own
    AddSource(volume, kGerman, kTextDataVolume, "Band");

    VTSEditor titleSet = project.editor.AppendVTS();
    const std::string vts = titleSet.GetName();
    TTArray titles(titleSet.GetVTSTTNode());
    PGCEditor menu = project.editor.GetPGCArray().Append();
    // Domain type 3 makes this a menu. Its title text "menu" must not show up in the result,
    // although its title comes first in the table.
    menu.SetDomainType(3);
    menu.SetVtsIDReference(vts);
    menu.SetTtIDReference(titles.Append().GetName());
    AddSource(menu.GetTT().GetTXTDT_LUArray(), kEnglish, kTextDataTitle, "menu");

    // Entry points: chapter, chapter, ordinary, chapter.
    PGCEditor title = project.editor.GetPGCArray().Append();
    title.SetDomainType(4);
    title.SetVtsIDReference(vts);
    title.SetTtIDReference(titles.Append().GetName());
    AddSource(title.GetTT().GetTXTDT_LUArray(), kEnglish, kTextDataTitle, "title");
    // The third entry point is no chapter, so "c2" is expected nowhere while "e2" still follows
    // "e1".
    const bool chapters[] = {true, true, false, true};
    for (int i = 0; i < 4; ++i) {
        EntryPointEditor entry = title.GetEntryPointArray().Append();
        entry.SetIsPTT(chapters[i]);
        AddSource(entry.GetTXTDT_LUArray(), kEnglish, kTextDataEntryPoint, "e" + std::to_string(i));
        AddSource(entry.GetTXTDT_PTT().GetTXTDT_LUArray(), kEnglish, kTextDataChapter,
                  "c" + std::to_string(i));
    }
    TrackEditor audio = title.InsertTrackOfType(2, true);
    AddSource(audio.GetTXTDT_LUArray(), kEnglish, kTextDataAudio, "au");
    AddSource(audio.GetAudioChannelsArray().Append().GetTXTDT_LUArray(), kEnglish, kTextDataAudioChannel,
              "ch");
    // The subpicture track is inserted after the audio track but is expected before it (17, then
    // 16 and 32), and the tracks appear once, after the first entry point.
    TrackEditor subpicture = title.InsertTrackOfType(3, true);
    AddSource(subpicture.GetTXTDT_LUArray(), kEnglish, kTextDataSubpicture, "sp");
    AddSource(subpicture.GetTXTDT_LUArray(), kGerman, kTextDataSubpicture, "Unter");

    // The two editors taken earlier are read after the build, so it has to fill the existing units
    // in place.
    BuildVMGTextData(project.editor);
    EXPECT_EQ(Items(english), "1: 48:vol 48:plain "
                              "2: 48:title "
                              "4: 48:c0 5: 48:e0 17: 48:sp 16: 48:au 32: 48:ch "
                              "4: 48:c1 5: 48:e1 5: 48:e2 "
                              "4: 48:c3 5: 48:e3 ");
    // Sources without a German unit leave no structural item behind, hence no 2, 4 or 5 here.
    EXPECT_EQ(Items(german), "1: 48:Band 17: 48:Unter ");
}

TEST(VMGTextData, AManagerWithoutUnitsGetsNothing) {
    roottest::EnsurePrototypes();
    roottest::Project project;
    project.editor.BindSchema(8);
    TextDataArray volume;
    project.editor.GetVolInfo().GetTXTDT_LUArray(volume);
    AddSource(volume, kEnglish, kTextDataVolume, "vol");
    BuildVMGTextData(project.editor);
    // The source has text, yet the build must not create a language unit for it.
    EXPECT_EQ(project.editor.GetVMG().GetTextDataLUCount(), 0u);
}

} // namespace
