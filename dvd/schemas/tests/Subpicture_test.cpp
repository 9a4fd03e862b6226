// Subpicture parameters: entry commands and sizes, unit size, the stop entry, lookup by time and bad input.
#include <gtest/gtest.h>

#include <cstdint>
#include <exception>
#include <limits>
#include <string>
#include <vector>

#include "dvd/schemas/stream/SubpictureParams.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/undo/UndoLog.h"

namespace subpicture_test {

using Stream::DataEditor;
using Stream::SPUParamsEditor;
using Stream::SPUTracksEditor;

template <class F> std::string SubpictureRaised(F&& call) {
    try {
        call();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();
const char* const kPastTheEnd = "Use of invalid editor : Not multi-node in container.";

// A document root with an undo log and an "SPUParams" node below it, dynamic or bound to its keys.
class SubpictureDoc : public ::testing::TestWithParam<bool> {
protected:
    AVTreeMultiNode* Root() const { return root->AsMultiNode(); }
    SPUParamsEditor NewParams() {
        const std::string name = "SPUParams" + std::to_string(made++);
        AVTreeMultiNode* node = Root()->AddChild(new AVTree(InternName(name.c_str()))).AsMultiNode();
        if (GetParam()) Stream::SPUParamsEditorBase::kSchema.BindSchema(node, 0);
        return SPUParamsEditor(EditorLocator{node, Root(), accessor, nullptr});
    }
    static SPUTracksEditor Tracks(SPUParamsEditor& params) {
        SPUTracksEditor tracks;
        return params.GetSPUTracks(tracks);
    }
    static DataEditor Entry(SPUParamsEditor& params, uint32_t index) {
        DataEditor entry;
        return Tracks(params).GetDataAt(index, entry);
    }
    // Entries at the times given, in this order, each with a start command.
    static void AddEntries(SPUParamsEditor& params, const std::vector<double>& times) {
        SPUTracksEditor tracks = Tracks(params);
        for (const double t : times) {
            DataEditor entry;
            tracks.AppendData(entry).SetCommandTime(t);
        }
    }
    // A start entry carrying every command: 24 bytes.
    static void FillStartEntry(DataEditor& entry) {
        entry.SetDisplayCommand(1);
        entry.SetColorValues(1, 2, 3, 4);
        entry.SetContrastValues(15, 15, 15, 0);
        entry.SetDisplayAreaValues(10, 20, 109, 219);
        entry.SetImageOffsetValue(0);
    }
    static uint32_t Read(const EditorBase& editor, const AVTreeKey& key) {
        return StdFieldEditor<uint32_t>(editor, key).Get();
    }
    uint32_t ChangeCount() const { return accessor.GetLog().Changes().Count(); }

    uint32_t made = 0;
    NodePtr root{new AVTree(InternName("StreamFile"))};
    NodePtr undoRoot{new AVTree(InternName("Undo"))};
    AVUndoAccessor accessor{undoRoot.Get()};
};

INSTANTIATE_TEST_SUITE_P(DynamicAndBound, SubpictureDoc, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Bound" : "Dynamic");
                         });

TEST_P(SubpictureDoc, NewParametersReadTheirDefaults) {
    SPUParamsEditor params = NewParams();
    EXPECT_EQ(params.GetHSize(), 720u);
    EXPECT_EQ(params.GetVSize(), 480u);
    EXPECT_EQ(params.GetVideoFormat(), 2u);
    EXPECT_EQ(params.GetAspect(), 1u);
    EXPECT_EQ(params.GetMPEGType(), 1u);
    EXPECT_EQ(params.GetPXDSize(), 0u);
    EXPECT_EQ(params.GetPXDWidth(), 0u);
    EXPECT_EQ(params.GetPXDHeight(), 0u);
    EXPECT_EQ(params.GetPXDTopFieldOffset(), 0u);
    EXPECT_EQ(params.GetPXDBottomFieldOffset(), 0u);
    EXPECT_FALSE(params.HasStopEntry());
}

// ---- Entry commands.

TEST_P(SubpictureDoc, CommandSizeCountsEachPresentCommand) {
    struct Case {
        const char* commands;
        void (*set)(DataEditor&);
        int32_t size;
    };
    const Case cases[] = {
        {"none", [](DataEditor&) {}, 5},
        {"display", [](DataEditor& e) { e.SetDisplayCommand(1); }, 6},
        {"colour", [](DataEditor& e) { e.SetColorValues(0, 1, 2, 3); }, 8},
        {"contrast", [](DataEditor& e) { e.SetContrastValues(0, 1, 2, 3); }, 8},
        {"area", [](DataEditor& e) { e.SetDisplayAreaValues(0, 0, 1, 1); }, 12},
        {"start line", [](DataEditor& e) { e.SetImageOffsetValue(2); }, 10},
        {"all", &FillStartEntry, 24},
    };
    SPUParamsEditor params = NewParams();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commands);
        DataEditor entry;
        Tracks(params).AppendData(entry);
        c.set(entry);
        EXPECT_EQ(entry.GetCommandSize(), c.size);
    }
}

TEST_P(SubpictureDoc, ValueSettersStoreInArgumentOrderAndMarkPresence) {
    SPUParamsEditor params = NewParams();
    AddEntries(params, {0.0});
    DataEditor entry = Entry(params, 0);
    entry.SetColorValues(1, 2, 3, 4);
    Stream::ColorEditor colors;
    entry.GetColor(colors);
    EXPECT_EQ(Read(colors, Stream::ColorKeys::back), 1u);
    EXPECT_EQ(Read(colors, Stream::ColorKeys::pat), 2u);
    EXPECT_EQ(Read(colors, Stream::ColorKeys::e1), 3u);
    EXPECT_EQ(Read(colors, Stream::ColorKeys::e2), 4u);
    EXPECT_TRUE(entry.HasColor());
    EXPECT_FALSE(entry.HasContrast());

    entry.SetContrastValues(15, 14, 13, 12);
    Stream::ContrastEditor contrasts;
    entry.GetContrast(contrasts);
    EXPECT_EQ(Read(contrasts, Stream::ContrastKeys::back), 15u);
    EXPECT_EQ(Read(contrasts, Stream::ContrastKeys::pat), 14u);
    EXPECT_EQ(Read(contrasts, Stream::ContrastKeys::e1), 13u);
    EXPECT_EQ(Read(contrasts, Stream::ContrastKeys::e2), 12u);
    EXPECT_TRUE(entry.HasContrast());

    // A 200 x 100 area: inclusive edges.
    entry.SetDisplayAreaValues(10, 20, 109, 219);
    Stream::DisplayAreaEditor area;
    entry.GetDisplayArea(area);
    EXPECT_EQ(Read(area, Stream::DisplayAreaKeys::top), 10u);
    EXPECT_EQ(Read(area, Stream::DisplayAreaKeys::left), 20u);
    EXPECT_EQ(Read(area, Stream::DisplayAreaKeys::bottom), 109u);
    EXPECT_EQ(Read(area, Stream::DisplayAreaKeys::right), 219u);
    EXPECT_TRUE(entry.HasDisplayArea());

    entry.SetImageOffsetValue(3);
    Stream::ImageOffsetEditor offset;
    EXPECT_EQ(Read(entry.GetImageOffset(offset), Stream::ImageOffsetKeys::topLine), 3u);
    EXPECT_TRUE(entry.HasImageOffset());

    uint32_t a = 0, b = 0, c = 0, d = 0;
    entry.GetColorValues(a, b, c, d);
    EXPECT_EQ(std::vector<uint32_t>({a, b, c, d}), std::vector<uint32_t>({1, 2, 3, 4}));
    entry.GetContrastValues(a, b, c, d);
    EXPECT_EQ(std::vector<uint32_t>({a, b, c, d}), std::vector<uint32_t>({15, 14, 13, 12}));
    entry.GetDisplayAreaValues(a, b, c, d);
    EXPECT_EQ(std::vector<uint32_t>({a, b, c, d}), std::vector<uint32_t>({10, 20, 109, 219}));
    EXPECT_EQ(entry.GetImageOffsetValue(), 3u);
}

TEST_P(SubpictureDoc, DisplayCommandAboveTwoIsRefusedAndLeavesThePresenceFlag) {
    SPUParamsEditor params = NewParams();
    AddEntries(params, {0.0, 1.0});
    DataEditor fresh = Entry(params, 0);
    EXPECT_EQ(SubpictureRaised([&] { fresh.SetDisplayCommand(3); }),
              "FieldEditor<>::Set() : field DispStatus out of range");
    EXPECT_FALSE(fresh.HasDispStatus());
    EXPECT_EQ(fresh.GetDisplayCommand(), 0u);

    DataEditor started = Entry(params, 1);
    started.SetDisplayCommand(1);
    const uint32_t before = ChangeCount();
    EXPECT_EQ(SubpictureRaised([&] { started.SetDisplayCommand(3); }),
              "FieldEditor<>::Set() : field DispStatus out of range");
    EXPECT_EQ(SubpictureRaised([&] { started.SetDispStatus(0xFFFFFFFFu); }),
              "FieldEditor<>::Set() : field DispStatus out of range");
    EXPECT_EQ(ChangeCount(), before);
    EXPECT_TRUE(started.HasDispStatus());
    EXPECT_EQ(started.GetDisplayCommand(), 1u);
    for (const uint32_t command : {0u, 1u, 2u}) {
        started.SetDisplayCommand(command);
        EXPECT_EQ(started.GetDisplayCommand(), command);
    }
}

TEST_P(SubpictureDoc, StoredDisplayCommandSevenIsReadAsStoredAndReplacedByTheStop) {
    // A stored file with "DispStatus" 7: the limits hold for writes only.
    SPUParamsEditor params = NewParams();
    AddEntries(params, {0.0, 2.0});
    DataEditor stop = Entry(params, 1);
    StdFieldEditor<uint32_t>(stop, Stream::DataKeys::DispStatus).Set(7);
    stop.SetHasDispStatus(true);
    EXPECT_EQ(stop.GetDisplayCommand(), 7u);
    EXPECT_EQ(stop.GetCommandSize(), 6);
    params.SetStopTime(3.0);
    EXPECT_EQ(stop.GetDisplayCommand(), 2u);
    EXPECT_EQ(stop.GetCommandTime(), 3.0);
}

// ---- Unit sizes and the stop entry.

TEST_P(SubpictureDoc, UnitSizeWithAndWithoutTheStopEntry) {
    SPUParamsEditor params = NewParams();
    params.SetPXDSize(1000);
    DataEditor start;
    Tracks(params).AppendData(start);
    FillStartEntry(start);
    EXPECT_EQ(params.GetDCSQSize(false), 24);
    EXPECT_EQ(params.GetSPUSize(true), 1028);
    EXPECT_EQ(params.GetSPUSize(false), 1028);
    params.SetStopTime(4.0);
    EXPECT_TRUE(params.HasStopEntry());
    EXPECT_EQ(Entry(params, 1).GetCommandSize(), 6);
    EXPECT_EQ(params.GetDCSQSize(true), 30);
    EXPECT_EQ(params.GetSPUSize(true), 1034);
    EXPECT_EQ(params.GetSPUSize(false), 1028);
}

TEST_P(SubpictureDoc, SizesOfAnEmptyListFail) {
    SPUParamsEditor params = NewParams();
    EXPECT_EQ(SubpictureRaised([&] { params.GetDCSQSize(false); }), kPastTheEnd);
    EXPECT_EQ(SubpictureRaised([&] { params.GetSPUSize(true); }), kPastTheEnd);
    DataEditor entry;
    EXPECT_EQ(SubpictureRaised([&] { Tracks(params).GetDataAt(0, entry); }), kPastTheEnd);
}

struct StopCase {
    std::vector<double> before; // entry times
    double stop;
    std::vector<double> after; // entry times afterwards
    int32_t stopIndex;         // the entry that carries display command 2; -1 for none
};

TEST_P(SubpictureDoc, SetStopTimeAddsMovesOrRemovesEntryOne) {
    const StopCase cases[] = {
        {{}, 3.0, {3.0}, 0}, // an empty list: the stop entry is entry 0
        {{0.0}, 4.0, {0.0, 4.0}, 1},
        {{0.0, 4.0}, 5.0, {0.0, 5.0}, 1},
        {{0.0, 4.0, 6.0}, 5.0, {0.0, 5.0, 6.0}, 1},
        {{}, 0.0, {}, -1},
        {{}, -1.0, {}, -1},
        {{0.0}, 0.0, {0.0}, -1},
        {{0.0}, -2.5, {0.0}, -1},
        {{0.0, 4.0}, 0.0, {0.0}, -1},
        {{0.0, 4.0, 6.0}, -1.0, {0.0, 6.0}, -1},
        // Unordered entries: entry 1 is the stop entry whatever its time.
        {{4.0, 0.0}, 2.0, {4.0, 2.0}, 1},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "stop " << c.stop << " over " << c.before.size() << " entries");
        SPUParamsEditor params = NewParams();
        AddEntries(params, c.before);
        params.SetStopTime(c.stop);
        SPUTracksEditor tracks = Tracks(params);
        std::vector<double> times;
        int32_t stopIndex = -1;
        for (uint32_t i = 0; i < tracks.GetDataCount(); ++i) {
            DataEditor entry;
            tracks.GetDataAt(i, entry);
            times.push_back(entry.GetCommandTime());
            if (entry.HasDispStatus() && entry.GetDisplayCommand() == 2) stopIndex = static_cast<int32_t>(i);
        }
        EXPECT_EQ(times, c.after);
        EXPECT_EQ(stopIndex, c.stopIndex);
    }
}

TEST_P(SubpictureDoc, MovingTheStopKeepsItsOtherCommands) {
    SPUParamsEditor params = NewParams();
    AddEntries(params, {0.0});
    params.SetStopTime(4.0);
    Entry(params, 1).SetColorValues(1, 1, 1, 1);
    params.SetStopTime(5.0);
    DataEditor stop = Entry(params, 1);
    EXPECT_EQ(stop.GetCommandTime(), 5.0);
    EXPECT_TRUE(stop.HasColor());
    EXPECT_EQ(stop.GetCommandSize(), 9);
    EXPECT_EQ(Tracks(params).GetDataCount(), 2u);
}

TEST_P(SubpictureDoc, StopTimeThatIsNotANumberChangesNothing) {
    SPUParamsEditor params = NewParams();
    AddEntries(params, {0.0, 4.0});
    const uint32_t before = ChangeCount();
    EXPECT_EQ(SubpictureRaised([&] { params.SetStopTime(kNotANumber); }),
              "FieldEditor<>::Set() : field time out of range");
    EXPECT_EQ(ChangeCount(), before);
    EXPECT_EQ(Entry(params, 1).GetCommandTime(), 4.0);
    EXPECT_EQ(Tracks(params).GetDataCount(), 2u);
}

TEST_P(SubpictureDoc, ErasingPastTheEndErasesNothing) {
    SPUParamsEditor params = NewParams();
    AddEntries(params, {0.0, 4.0});
    SPUTracksEditor tracks = Tracks(params);
    EXPECT_EQ(SubpictureRaised([&] { tracks.EraseDataAt(2); }), kPastTheEnd);
    EXPECT_EQ(tracks.GetDataCount(), 2u);
    tracks.EraseDataAt(0);
    ASSERT_EQ(tracks.GetDataCount(), 1u);
    EXPECT_EQ(Entry(params, 0).GetCommandTime(), 4.0);
}

TEST_P(SubpictureDoc, StopEntryIsUndoneAsOneAction) {
    SPUParamsEditor params = NewParams();
    AddEntries(params, {0.0});
    {
        AVUndo::Action action(accessor, 1, root.Get());
        params.SetStopTime(4.0);
        action.Commit();
    }
    EXPECT_TRUE(params.HasStopEntry());
    accessor.Undo(root.Get(), false);
    EXPECT_FALSE(params.HasStopEntry());
}

// ---- Lookup by time.

struct SubpictureFindCase {
    std::vector<double> times;
    double probe;
    int32_t found; // entry index, -1 for unbound
};

TEST_P(SubpictureDoc, FindDataAtTakesTheFirstEntryNotEarlierInListOrder) {
    const SubpictureFindCase cases[] = {
        {{0.0, 4.0}, 0.0, 0},
        {{0.0, 4.0}, 3.99, 1},
        {{0.0, 4.0}, 4.0333, 1}, // within two tolerances of 1001/60000 s
        {{0.0, 4.0}, 4.04, -1},
        {{0.0, 4.0}, 0.0334, 1},
        {{4.0, 0.0}, 0.0, 0}, // list order, not time order
        {{}, 0.0, -1},
        {{0.0, 4.0}, kNotANumber, -1},
        {{kNotANumber, 4.0}, 0.0, 1},
    };
    for (const SubpictureFindCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "probe " << c.probe << " over " << c.times.size() << " entries");
        SPUParamsEditor params = NewParams();
        AddEntries(params, c.times);
        DataEditor found;
        DataEditor& answer = params.FindDataAt(c.probe, found);
        EXPECT_EQ(&answer, &found);
        int32_t index = -1;
        for (uint32_t i = 0; i < c.times.size(); ++i) {
            if (found.IsSameNode(Entry(params, i))) index = static_cast<int32_t>(i);
        }
        EXPECT_EQ(found.IsValid(), c.found >= 0);
        EXPECT_EQ(index, c.found);
    }
}

TEST_P(SubpictureDoc, NoMatchLeavesAnUnboundEntryThatFailsOnUse) {
    SPUParamsEditor params = NewParams();
    AddEntries(params, {0.0});
    DataEditor found = Entry(params, 0);
    params.FindDataAt(10.0, found);
    EXPECT_FALSE(found.IsValid());
    EXPECT_EQ(SubpictureRaised([&] { found.GetCommandSize(); }),
              "Use of invalid editor : Stream::DataEditorBase");
}

// ---- Schema.

TEST(SubpictureSchema, RegistrationFactoriesAndRecursiveBinding) {
    Stream::RegisterSubpicturePrototypes();
    const SchemaClass& params = Stream::SPUParamsEditorBase::kSchema;
    EXPECT_STREQ(params.className, "Stream::SPUParamsEditorBase");
    EXPECT_NE(dynamic_cast<SPUParamsEditor*>(params.FindEditor("")), nullptr);
    EXPECT_NE(dynamic_cast<SPUTracksEditor*>(params.FindEditor("SPUTracks")), nullptr);
    EXPECT_NE(dynamic_cast<EditorArray<DataEditor>*>(params.FindEditor("SPUTracks/SP_DCMetaCmds")), nullptr);
    EXPECT_NE(dynamic_cast<DataEditor*>(params.FindEditor("SPUTracks/SP_DCMetaCmds/AData")), nullptr);
    EXPECT_NE(dynamic_cast<Stream::ColorEditor*>(params.FindEditor("SPUTracks/SP_DCMetaCmds/AData/Color")),
              nullptr);
    EXPECT_NE(
        dynamic_cast<Stream::ContrastEditor*>(params.FindEditor("SPUTracks/SP_DCMetaCmds/AData/Contrast")),
        nullptr);
    EXPECT_NE(
        dynamic_cast<Stream::DisplayAreaEditor*>(params.FindEditor("SPUTracks/SP_DCMetaCmds/x/DisplayArea")),
        nullptr);
    EXPECT_NE(
        dynamic_cast<Stream::ImageOffsetEditor*>(params.FindEditor("SPUTracks/SP_DCMetaCmds/x/ImageOffset")),
        nullptr);
    for (const char* path : {"PXD_Size", "sputracks", "SPUTracks/SP_DCMetaCmds/x/time", "Nothing"}) {
        EXPECT_EQ(params.FindEditor(path), nullptr) << path;
    }
    EXPECT_STREQ(Stream::DataEditor().GetClassName(), "Stream::DataEditorBase");
    EXPECT_STREQ(params.FindEditor("SPUTracks/SP_DCMetaCmds")->GetClassName(), "EditorBase");

    // A dynamic tree bound with recursion: every entry and its four records take their keys.
    const NodePtr root(new AVTree(InternName("SPUParams")));
    SPUParamsEditor editor(EditorLocator{root->AsMultiNode(), nullptr, AVUndoAccessor(), nullptr});
    SPUTracksEditor tracks;
    DataEditor entry;
    editor.GetSPUTracks(tracks).AppendData(entry);
    entry.SetColorValues(1, 2, 3, 4);
    entry.SetContrastValues(1, 2, 3, 4);
    entry.SetDisplayAreaValues(1, 2, 3, 4);
    entry.SetImageOffsetValue(5);
    EXPECT_EQ(entry.EditorBase::GetName(), "Data"); // no document root: the class name alone
    editor.BindSchema(8);
    Stream::ColorEditor colors;
    Stream::ContrastEditor contrasts;
    Stream::DisplayAreaEditor area;
    Stream::ImageOffsetEditor offset;
    entry.GetColor(colors);
    entry.GetContrast(contrasts);
    entry.GetDisplayArea(area);
    entry.GetImageOffset(offset);
    for (const EditorBase* bound :
         {static_cast<const EditorBase*>(&editor), static_cast<const EditorBase*>(&tracks),
          static_cast<const EditorBase*>(&entry), static_cast<const EditorBase*>(&colors),
          static_cast<const EditorBase*>(&contrasts), static_cast<const EditorBase*>(&area),
          static_cast<const EditorBase*>(&offset)}) {
        EXPECT_TRUE(bound->GetNode()->HasStaticContainer());
    }
    EXPECT_EQ(entry.GetCommandSize(), 23);
    EXPECT_EQ(entry.GetImageOffsetValue(), 5u);
}

TEST(SubpictureSchema, UnboundParametersRaiseTheUnboundError) {
    SPUParamsEditor params;
    DataEditor entry;
    EXPECT_EQ(SubpictureRaised([&] { params.SetStopTime(1.0); }),
              "Use of invalid editor : Stream::SPUParamsEditorBase");
    EXPECT_EQ(SubpictureRaised([&] { params.FindDataAt(0.0, entry); }),
              "Use of invalid editor : Stream::SPUParamsEditorBase");
    EXPECT_EQ(SubpictureRaised([&] { entry.SetDisplayCommand(1); }),
              "Use of invalid editor : Stream::DataEditorBase");
}

} // namespace subpicture_test
