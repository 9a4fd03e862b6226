// Button actions and their events, and the carried program-chain nodes (time markers, play lists,
// remote-control overrides): kept through load and save, and reached through the child factories.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "RootTestSupport.h"
#include "dvd/model/ButtonActionEditor.h"
#include "dvd/platform/base/streams/tests/MemoryStream.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/formats/TreeBinary.h"
#include "dvd/vocabulary/ButtonActionKeys.h"
#include "dvd/vocabulary/ProgramChainControlKeys.h"

namespace {

const AVTree& At(const AVTreeBase& from, const std::string& path) {
    return *const_cast<AVTreeBase&>(from).GetChild(path).AsTree();
}

} // namespace

TEST(ButtonCarriedKeys, EventsMarkersPlayListsAndOverridesSurviveLoadAndSave) {
    roottest::EnsurePrototypes();
    // userName holds "Kapitel \u00FC \u4E2D \U0001F3AC" as 16-bit text stores it: each unit encoded on
    // its own, so the surrogate pair of the last character is two three-byte sequences.
    const NodePtr project = roottest::LoadSaveLoad(
        "DR = { PGC = [ Apgc = {\n"
        "  eDVDTimeMarker = [ Atm = { isAttached = true; pgcRelativeTime = 12.345;\n"
        "    userName = \"Kapitel \xC3\xBC \xE4\xB8\xAD \xED\xA0\xBC\xED\xBE\xAC\"; userTMTarget = "
        "\"_blank\";\n"
        "    userTMURL = \"http://example.invalid/a\" } ];\n"
        "  PlayList = [ Apl = { EPRef = \"Abp\"; PGCRef = \"Bpgc\"; SourceEPType = 0 } ];\n"
        "  GlobalRCOverride = { Angle = true; Title = true };\n"
        "  track = [ Atrk = { trackType = \"HILITE\"; Stream = [ Astrm = { buttons = [ Abtn = {\n"
        "    eDVDEvent = [ Aevent = { object = \"obj\"; script = \"go();\"; target = \"frame\"; type = "
        "4000000000;\n"
        "      URL = \"http://example.invalid/b\"; value = \"v\" } ] } ] } ] } ] } ] }");
    ASSERT_TRUE(project);
    using namespace DravelCore;
    const AVTree& pgc = At(*project, "PGC/Apgc");
    const AVTree& marker = At(pgc, "eDVDTimeMarker/Atm");
    EXPECT_TRUE(marker.HasStaticContainer());
    EXPECT_TRUE(FieldKey::Get<bool>(eDVDTimeMarkerKeys::isAttached, marker));
    EXPECT_EQ(FieldKey::Get<double>(eDVDTimeMarkerKeys::pgcRelativeTime, marker), 12.345);
    EXPECT_EQ(FieldKey::Get<std::u16string>(eDVDTimeMarkerKeys::userName, marker),
              u"Kapitel \u00FC \u4E2D \U0001F3AC");
    EXPECT_EQ(FieldKey::Get<std::string>(eDVDTimeMarkerKeys::userTMTarget, marker), "_blank");
    EXPECT_EQ(FieldKey::Get<std::string>(eDVDTimeMarkerKeys::userTMURL, marker), "http://example.invalid/a");

    const AVTree& play = At(pgc, "PlayList/Apl");
    EXPECT_EQ(FieldKey::Get<std::string>(PlayListKeys::EPRef, play), "Abp");
    EXPECT_EQ(FieldKey::Get<std::string>(PlayListKeys::PGCRef, play), "Bpgc");
    EXPECT_EQ(FieldKey::Get<int32_t>(PlayListKeys::SourceEPType, play), 0); // not the default 1

    const AVTree& overrides = At(pgc, "GlobalRCOverride");
    EXPECT_TRUE(FieldKey::Get<bool>(GlobalRCOverrideKeys::Angle, overrides));
    EXPECT_TRUE(FieldKey::Get<bool>(GlobalRCOverrideKeys::Title, overrides));
    EXPECT_FALSE(FieldKey::Get<bool>(GlobalRCOverrideKeys::Audio, overrides));

    const AVTree& event = At(pgc, "track/Atrk/Stream/Astrm/buttons/Abtn/eDVDEvent/Aevent");
    EXPECT_TRUE(event.HasStaticContainer());
    EXPECT_EQ(FieldKey::Get<std::string>(eDVDEventKeys::object, event), "obj");
    EXPECT_EQ(FieldKey::Get<std::string>(eDVDEventKeys::script, event), "go();");
    EXPECT_EQ(FieldKey::Get<std::string>(eDVDEventKeys::target, event), "frame");
    EXPECT_EQ(FieldKey::Get<uint32_t>(eDVDEventKeys::type, event), 4000000000u);
    EXPECT_EQ(FieldKey::Get<std::string>(eDVDEventKeys::URL, event), "http://example.invalid/b");
    EXPECT_EQ(FieldKey::Get<std::string>(eDVDEventKeys::value, event), "v");
}

TEST(ButtonActionRegistration, EventPathsResolve) {
    ButtonActionEditor::RegisterPrototypes();
    ButtonActionEditor::RegisterPrototypes(); // again: each prototype replaced by an equal one
    const SchemaClass& action = DravelCore::ButtonActionEditorBase::kSchema;
    EXPECT_NE(dynamic_cast<ButtonActionEditor*>(action.FindEditor("")), nullptr);
    EXPECT_NE(dynamic_cast<eDVDEventArray*>(action.FindEditor("eDVDEvent")), nullptr);
    EXPECT_NE(dynamic_cast<eDVDEventEditor*>(action.FindEditor("eDVDEvent/anyName")), nullptr);
    EXPECT_EQ(action.FindEditor("eDVDEvent/anyName/object"), nullptr);
    EXPECT_EQ(action.FindEditor("event"), nullptr);
}

TEST(ButtonActionRegistration, NewEventsFollowTheirButton) {
    for (const bool bound : {false, true}) {
        NodePtr root(new AVTree(InternName("holder")));
        AVTree* node = root->AsTree()->NewChildTree("btn");
        if (bound) DravelCore::ButtonActionEditorBase::kSchema.BindSchema(node, 8);
        AVTreeArray* list = FieldKey::LocateArray(DravelCore::ButtonActionKeys::eDVDEvent, *node);
        eDVDEventArray events(EditorLocator{list, root->AsMultiNode(), AVUndoAccessor(),
                                            &DravelCore::ButtonActionKeys::eDVDEventElement});
        eDVDEventEditor event = events.Append();
        EXPECT_EQ(event.AsTree().HasStaticContainer(), bound);
        EXPECT_EQ(event.GetName(), "Aevent");
    }
}
