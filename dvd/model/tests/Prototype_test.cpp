// Tests of the start-up registration: the project's steps, repeated runs, and what the root's child factory
// hands out.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "dvd/model/AudioZoneEditors.h"
#include "dvd/model/CMDEditor.h"
#include "dvd/model/FadeEditors.h"
#include "dvd/model/HistoryEditor.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/PaletteEditors.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/SmallEditors.h"
#include "dvd/model/TTEditor.h"
#include "dvd/model/TextDataEditor.h"
#include "dvd/model/TranscodeParamsEditor.h"
#include "dvd/model/VMGEditor.h"
#include "dvd/model/VTSEditor.h"
#include "dvd/model/VolInfoEditor.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/schemas/stream/VideoEncoderParams.h"
#include "dvd/vocabulary/ProjectRootKeys.h"

namespace {

EditorBase* PrototypeAtRootPath(const std::string& path) {
    return DravelCore::DREditorBase::kSchema.FindEditor(path);
}

// The dynamic class of the prototype at the path; "null" when there is none.
std::string PrototypeClassAt(const std::string& path) {
    const EditorBase* prototype = PrototypeAtRootPath(path);
    return prototype != nullptr ? typeid(*prototype).name() : "null";
}

template <class T> std::string PrototypeClassName() {
    return typeid(T).name();
}

TEST(PrototypeSteps, NineteenStepsInOrderEachWithARoutine) {
    std::vector<int> numbers;
    for (const ProjectPrototypeStep* step = ProjectPrototypeStepsBegin(); step != ProjectPrototypeStepsEnd();
         ++step) {
        numbers.push_back(step->number);
        EXPECT_NE(step->run, nullptr) << step->number;
        EXPECT_NE(std::string(step->registers), "") << step->number;
    }
    ASSERT_EQ(numbers.size(), 19u);
    for (int i = 0; i < 19; ++i) EXPECT_EQ(numbers[i], i + 1);
    EXPECT_EQ(std::string(ProjectPrototypeStepsBegin()[18].registers), "DREditor");
}

TEST(PrototypeSteps, TheRootFactoryGivesNothingBeforeRegistrationAndTheRootEditorAfter) {
    DravelCore::DRKeys::kPrototype.Reset();
    EXPECT_EQ(PrototypeAtRootPath(""), nullptr);
    RegisterProjectEditorPrototypes();
    const EditorBase* root = PrototypeAtRootPath("");
    ASSERT_NE(root, nullptr);
    EXPECT_NE(dynamic_cast<const DREditor*>(root), nullptr);
    EXPECT_FALSE(root->IsValid());
    EXPECT_STREQ(root->GetClassName(), "DravelCore::DREditorBase");
}

TEST(PrototypeSteps, RootPathsReachTheRegisteredEditors) {
    roottest::EnsurePrototypes();
    struct Row {
        std::string path;
        std::string editorClass;
    };
    // TextDataArray clones to its template class, so that is what the factory keeps.
    const Row rows[] = {
        {"", PrototypeClassName<DREditor>()},
        {"PGC", PrototypeClassName<PGCArray>()},
        {"sessionFiles", PrototypeClassName<SFSet>()},
        {"sessionFiles/Asf", PrototypeClassName<SFEditor>()},
        {"Jacket_P", PrototypeClassName<StreamRefEditor>()},
        {"VTS", PrototypeClassName<VTSArray>()},
        {"VTS/Avts", PrototypeClassName<VTSEditor>()},
        {"VTS/Avts/VTSTT", PrototypeClassName<TTArray>()},
        {"VTS/Avts/VTSTT/Att", PrototypeClassName<TTEditor>()},
        {"VMG", PrototypeClassName<VMGEditor>()},
        {"VMG/overview", PrototypeClassName<VMGOverviewEditor>()},
        {"AMG", PrototypeClassName<AMGEditor>()},
        {"AudioZone", PrototypeClassName<AOSEditor>()},
        {"autoDVD", PrototypeClassName<AutoDVDEditor>()},
        {"cmdEditor", PrototypeClassName<CMDEditor>()},
        {"overview", PrototypeClassName<DROverViewEditor>()},
        {"Palette", PrototypeClassName<PaletteEditor>()},
        {"ToDo", PrototypeClassName<ToDoEditor>()},
        {"History", PrototypeClassName<HistoryEditor>()},
        {"TranscodeParams", PrototypeClassName<TranscodeParamsEditor>()},
        {"MMenuEncParms", PrototypeClassName<MMenuEncParmsEditor>()},
        {"volInfo", PrototypeClassName<VolInfoEditor>()},
        {"volInfo/TXTDT_LU", PrototypeClassName<EditorArray<TextDataEditor>>()},
        {"volInfo/TXTDT_LU/Atd", PrototypeClassName<TextDataEditor>()},
        {"volInfo/TXTDT_LU/Atd/TXTDT_LU_SRP", PrototypeClassName<TextDataSRPArray>()},
        {"volInfo/TXTDT_LU/Atd/TXTDT_LU_SRP/Asrp", PrototypeClassName<TextDataSRPEditor>()},
        {"volInfo/TXTDT_LU/Atd/TXTDT_LU_SRP/Asrp/more", "null"},
        {"PGC/Apgc/track/Atrk/AudioChannels", PrototypeClassName<EditorArray<AudioChannelEditor>>()},
        {"PGC/Apgc/track/Atrk/AudioChannels/AAudioChannel", PrototypeClassName<AudioChannelEditor>()},
        {"PGC/Apgc/track/Atrk/AudioChannels/x/TXTDT_LU/y", PrototypeClassName<TextDataEditor>()},
        {"PGC/Apgc/track/Atrk/TXTDT_LU", PrototypeClassName<EditorArray<TextDataEditor>>()},
        {"VMG/TXTDT_LU", PrototypeClassName<EditorArray<TextDataEditor>>()},
        {"AMG/TXTDT_LU", PrototypeClassName<EditorArray<TextDataEditor>>()},
        {"Fades", "null"},
        {"FX", "null"},
        {"GlobalPalette", "null"},
        {"uniqueCounts", "null"},
        {"FEversions", "null"},
        {"VersionNumber", "null"},
        {"nothing", "null"},
    };
    for (const Row& row : rows) EXPECT_EQ(PrototypeClassAt(row.path), row.editorClass) << row.path;
}

TEST(PrototypeSteps, RunningTwiceKeepsOnePrototypePerClass) {
    roottest::EnsurePrototypes();
    const std::vector<std::string> paths = {"",         "PGC", "sessionFiles", "sessionFiles/x",
                                            "Jacket_P", "VTS", "VMG",          "volInfo/TXTDT_LU/x"};
    std::vector<std::string> before;
    for (const std::string& path : paths) before.push_back(PrototypeClassAt(path));
    RegisterProjectEditorPrototypes();
    RegisterProjectEditorPrototypes();
    for (std::size_t i = 0; i < paths.size(); ++i) {
        EXPECT_EQ(PrototypeClassAt(paths[i]), before[i]) << paths[i];
        const EditorBase* prototype = PrototypeAtRootPath(paths[i]);
        ASSERT_NE(prototype, nullptr) << paths[i];
        EXPECT_FALSE(prototype->IsValid()) << paths[i];
    }
    // The list prototypes carry their element kind.
    const auto* sfList = dynamic_cast<const EditorContainerBase*>(PrototypeAtRootPath("sessionFiles"));
    ASSERT_NE(sfList, nullptr);
    EXPECT_EQ(sfList->GetElementClass(), &DravelCore::DRKeys::sessionFilesElement);
}

TEST(PrototypeSteps, ChildEditorsOfABoundProjectComeFromTheRootFactory) {
    roottest::EnsurePrototypes();
    roottest::Project project;
    project.editor.BindSchema(8);
    VTSEditor vts = project.editor.AppendVTS();
    // The parent editor of a title set is the list, of the list the root: both typed.
    EXPECT_NE(dynamic_cast<const VTSArray*>(&vts.GetParentEditor()), nullptr);
    EXPECT_NE(dynamic_cast<const DREditor*>(&vts.GetRootEditor()), nullptr);
    EXPECT_TRUE(vts.GetRootEditor().IsSameNode(project.editor));
}

} // namespace
