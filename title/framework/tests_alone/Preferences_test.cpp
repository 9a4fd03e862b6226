// The editor's preferences as the environment's start-up builds them, each test in a process of its
// own: one root for every call, the default of every adornment against the table (and ImageMagick's
// reading of the same colours), the grouped styles, the current tool, observers told through the
// observation master, limits across a selection, and an end at exit that leaks nothing.
#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "title/framework/EditorPreferences.h"
#include "title/framework/StructureDescriptor.h"
#include "title/framework/tests/FrameworkTesting.h"
#include "title/framework/tests/StructureTesting.h"
#include "title/layout/Environment.h"

namespace {

using namespace structure_testing;

// The caller's road: the environment's first start-up builds the preferences.
Lumaret::Structure* StartUp() {
    // StartUp has to come first, since the pointer fetched next belongs to the tree it builds. The
    // pointer is returned bare, without a holder, so callers don't release it.
    GetLumaretEnvironment()->StartUp();
    return GetPreferencesBall();
}

// The structure at the end of the path of structure keys from the root, with a reference.
Held<Lumaret::Structure> At(Lumaret::Structure* root, std::initializer_list<const char*> path) {
    // Stays empty until the first step succeeds, so an empty path gives an empty handle and not
    // the root.
    Held<Lumaret::Structure> here;
    Lumaret::Structure* current = root;
    for (const char* key : path) {
        Held<Lumaret::Structure> next;
        // The step is checked with EXPECT and not ASSERT, because ASSERT returns without a value
        // and can't stand in a function that returns one.
        EXPECT_EQ(
            static_cast<Lumaret::KeyAccess::Read::HighLevelTypes*>(current)->GetStructure(key, next.out()), 0)
            << key;
        // A missing step ends the walk with an empty handle, after the failed expectation has
        // named the key. Callers that go on to use the result must therefore be sure of the path
        // or test it first.
        if (next.get() == nullptr) return Held<Lumaret::Structure>();
        // The parent's reference is given up only now, after the child was fetched from it,
        // because current is a bare pointer that relies on the handle in here.
        here = std::move(next);
        current = here.get();
    }
    return here;
}

// Walks the two fixed levels above a style, so Style(root, "baseline") stands for the path "CG
// Preferences", "adornments", "baseline".
Held<Lumaret::Structure> Style(Lumaret::Structure* root, const char* key) {
    return At(root, {"CG Preferences", "adornments", key});
}

struct Colour {
    double channel[4];
};

// One row of the table: a key, its kind and its colours as bytes.
struct DefaultRow {
    std::string key, kind;
    // Each inner vector holds red, green, blue and alpha in that order, the order in which
    // ColourOf reads the channels.
    std::vector<std::vector<int>> colours; // colour, inner colour, outer colour (those given)
    // Filled only for rows of kind "intersection", whose third cell lists members where other rows
    // have a colour.
    std::string members;
    bool on = false, blinking = false;
};

// Splits at commas, so "255,0,0,128" becomes {255, 0, 0, 128} and an empty text gives no numbers.
// std::stoi throws on a cell that isn't a number, which ends the test with an error instead of a
// wrong colour.
std::vector<int> Bytes(const std::string& text) {
    std::vector<int> bytes;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) bytes.push_back(std::stoi(item));
    return bytes;
}

std::vector<DefaultRow> Table() {
    // The path is built from the source directory given by the build, so the test doesn't depend
    // on the directory it is started in.
    std::ifstream file(std::string(CORVANE_SOURCE_DIR) +
                       "/title/framework/tests/data/adornment_defaults.tsv");
    // If the file can't be opened, the loop below reads nothing and the empty result then also
    // fails the row count in the test.
    EXPECT_TRUE(file.is_open());
    std::vector<DefaultRow> rows;
    std::string line;
    while (std::getline(file, line)) {
        // Blank lines and lines starting with '#' are not rows.
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> cells;
        std::stringstream in(line);
        std::string cell;
        while (std::getline(in, cell, '\t')) cells.push_back(cell);
        // std::getline yields no cell after a final tab, so a row whose last cells are empty comes
        // out short. Padding to seven keeps the fixed indices up to cells[6] in range, and the
        // padded cells read as empty.
        cells.resize(7);
        // Cells 0 and 1 are the key and the kind, 5 and 6 the two flags. Only the exact text
        // "true" sets a flag; an empty or differently written cell gives false.
        DefaultRow row{cells[0], cells[1], {}, {}, cells[5] == "true", cells[6] == "true"};
        if (row.kind == "intersection") {
            row.members = cells[2];
        } else {
            // Empty colour cells are skipped, not kept as gaps, so the position in row.colours
            // equals the column only when cells are filled from the left. A row with cells 2 and 4
            // alone would have its outer colour at index 1, where the test expects the inner one.
            for (int i = 2; i <= 4; ++i)
                if (!cells[static_cast<size_t>(i)].empty())
                    row.colours.push_back(Bytes(cells[static_cast<size_t>(i)]));
        }
        rows.push_back(row);
    }
    return rows;
}

Answer ReadReal(Lumaret::Structure* structure, const char* key) {
    return Read(structure, key, Target::kReal);
}

// Gives the four channels in the order red, green, blue, alpha. The key must exist in the style,
// because the handle is used without a test for empty.
std::vector<double> ColourOf(Lumaret::Structure* style, const char* key) {
    Held<Lumaret::Structure> colour = At(style, {key});
    std::vector<double> values;
    for (const char* channel : {"red", "green", "blue", "alpha"}) {
        // Starts at -1, outside the range of a channel, so a read that fails can't pass for a real
        // value in the later comparisons.
        double value = -1;
        EXPECT_EQ(colour->GetReal(channel, &value), 0) << key << "/" << channel;
        values.push_back(value);
    }
    return values;
}

// A failed read returns false but has already failed the expectation, so a caller expecting false
// doesn't hide it.
bool Flag(Lumaret::Structure* style, const char* key) {
    bool value = false;
    EXPECT_EQ(style->GetBoolean(key, &value), 0) << key;
    return value;
}

// The reals ImageMagick reads from #RRGGBBAA colours, one image per colour in one run.
std::vector<std::vector<double>> MagickReals(const std::vector<std::vector<int>>& colours) {
    // All colours go into one command line, one canvas each, so the program starts once and its
    // output lines come in the order of the input.
    std::string command = "convert";
    for (const auto& colour : colours) {
        char hex[16];
        // Needs four values from 0 to 255 in each colour: the text is then 13 characters and its
        // terminator, within the 16. For example {255, 0, 0, 128} gives " xc:#FF000080". The '#'
        // needs no quotes, as the shell takes it for a comment only at the start of a word.
        std::snprintf(hex, sizeof hex, " xc:#%02X%02X%02X%02X", colour[0], colour[1], colour[2], colour[3]);
        command += hex;
    }
    // The single quotes keep the shell away from the brackets, and the doubled backslash leaves
    // the line break for the program to produce, one line per image. Error output joins the pipe,
    // so a complaint turns up as an odd line and upsets the counts checked by the caller.
    command += " -format '%[fx:r],%[fx:g],%[fx:b],%[fx:a]\\n' info: 2>&1";
    std::vector<std::vector<double>> reals;
    FILE* const pipe = popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    // Reading from or closing a null pipe is not allowed, so the function leaves here with no
    // rows.
    if (pipe == nullptr) return reals;
    char line[256];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::vector<double> channels;
        std::stringstream in(line);
        std::string item;
        while (std::getline(in, item, ',')) channels.push_back(std::strtod(item.c_str(), nullptr));
        reals.push_back(channels);
    }
    // pclose gives the exit status of the shell, which is not zero when the program is absent or
    // fails.
    EXPECT_EQ(pclose(pipe), 0) << "ImageMagick's convert (imagemagick) is needed: " << command;
    return reals;
}

TEST(Preferences, OneTreeWithTheTableDefaultsAsImageMagickReadsThem) {
    // The body runs in a child process, so the tree is built afresh and no other test's writes can
    // change the defaults read here. Being a lambda, it is also what a failed ASSERT returns from.
    framework_testing::InChild([] {
        Lumaret::Structure* const root = StartUp();
        ASSERT_NE(root, nullptr);
        // Asking again must give the same object, not a second tree.
        EXPECT_EQ(GetPreferencesBall(), root);
        EXPECT_EQ(KeyNames(root), (std::vector<std::string>{"CG Preferences"}));
        Held<Lumaret::Structure> editor = At(root, {"CG Preferences"});
        std::vector<std::string> editorKeys = KeyNames(editor.get());
        // Sorted before comparing, so that the test fixes which keys there are and not the order
        // in which the tree lists them.
        std::sort(editorKeys.begin(), editorKeys.end());
        EXPECT_EQ(editorKeys, (std::vector<std::string>{"adornments", "current tool"}));

        const std::vector<DefaultRow> rows = Table();
        // The count guards the reading of the table itself: a file cut short would otherwise show
        // up only as a puzzling difference in keys.
        ASSERT_EQ(rows.size(), 33u);
        std::vector<std::string> tableKeys;
        for (const DefaultRow& row : rows) tableKeys.push_back(row.key);
        Held<Lumaret::Structure> adornments = At(root, {"CG Preferences", "adornments"});
        std::vector<std::string> keys = KeyNames(adornments.get());
        std::sort(keys.begin(), keys.end());
        std::sort(tableKeys.begin(), tableKeys.end());
        // Comparing the whole sorted lists catches both a style absent from the tree and one that
        // the table doesn't know.
        EXPECT_EQ(keys, tableKeys);

        // These two lists grow together in note, so index i is the same colour in both: the
        // table's bytes and the reals read from the tree. The comparison at the end relies on it.
        std::vector<std::vector<int>> bytes;
        std::vector<std::vector<double>> read;
        auto note = [&](const std::vector<int>& colour, std::vector<double> values) {
            bytes.push_back(colour);
            // Each channel must be its byte divided by 255, for example 62 gives about 0.2431. The
            // number in the message is the position of the colour counted from 1, as the bytes
            // were already added.
            for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(values[i], colour[i] / 255.0, 1e-12) << bytes.size();
            read.push_back(std::move(values));
        };
        for (const DefaultRow& row : rows) {
            SCOPED_TRACE(row.key);
            Held<Lumaret::Structure> style = Style(root, row.key.c_str());
            ASSERT_NE(style.get(), nullptr);
            // For a group the test asks only that the structure exists, since its reads depend on
            // whether the members agree; the next test goes into that.
            if (row.kind == "intersection") continue;
            // This kind has no colours of its own but four handles, each with a line and an
            // extension. The row's first colour is the line's, and the second serves for all three
            // colours of the extension, so one row adds 4 × 4 = 16 colours to the lists.
            if (row.kind == "spline controls") {
                for (const char* handle :
                     {"current forward", "current backward", "next backward", "previous forward"}) {
                    Held<Lumaret::Structure> line = At(style.get(), {handle, "line"});
                    Held<Lumaret::Structure> extension = At(style.get(), {handle, "extension"});
                    note(row.colours[0], ColourOf(line.get(), "colour"));
                    for (const char* key : {"colour", "inner colour", "outer colour"})
                        note(row.colours[1], ColourOf(extension.get(), key));
                    // Here the expected flags are fixed and don't come from the row's own flag
                    // cells.
                    EXPECT_TRUE(Flag(line.get(), "on"));
                    EXPECT_FALSE(Flag(extension.get(), "blinking"));
                }
                continue;
            }
            const char* const colourKeys[] = {"colour", "inner colour", "outer colour"};
            // Runs over the colours given in the row, so a style with a single colour is not asked
            // for an inner or outer one.
            for (size_t i = 0; i < row.colours.size(); ++i)
                note(row.colours[i], ColourOf(style.get(), colourKeys[i]));
            EXPECT_EQ(Flag(style.get(), "on"), row.on);
            EXPECT_EQ(Flag(style.get(), "blinking"), row.blinking);
        }
        const std::vector<std::vector<double>> magick = MagickReals(bytes);
        // Must stop on a difference, because the loop below uses one index for both lists.
        ASSERT_EQ(magick.size(), read.size());
        for (size_t i = 0; i < read.size(); ++i) {
            ASSERT_EQ(magick[i].size(), 4u) << i;
            // The other side comes from printed decimals, hence a tolerance of 1e-6 where the
            // division by 255 was held to 1e-12.
            for (size_t c = 0; c < 4; ++c) EXPECT_NEAR(read[i][c], magick[i][c], 1e-6) << i << "/" << c;
        }
    });
}

TEST(Preferences, GroupedStylesAndTheCurrentTool) {
    framework_testing::InChild([] {
        Lumaret::Structure* const root = StartUp();
        ASSERT_NE(root, nullptr);
        // This style stands for the two after it: a write through it goes to both, and a read
        // answers a value only while both hold the same one.
        Held<Lumaret::Structure> unselected = Style(root, "unselected object");
        Held<Lumaret::Structure> text = Style(root, "unselected text");
        Held<Lumaret::Structure> graphic = Style(root, "unselected graphic");
        EXPECT_EQ(Read(unselected.get(), "on", Target::kBoolean), (Answer{0, "false"}));
        EXPECT_EQ(unselected->SetBoolean("on", true), 0);
        EXPECT_TRUE(Flag(text.get(), "on"));
        EXPECT_TRUE(Flag(graphic.get(), "on"));
        Held<Lumaret::Structure> colour = At(unselected.get(), {"colour"});
        double alpha = 0;
        EXPECT_EQ(colour->GetReal("alpha", &alpha), 0);
        // Both members still have their default alpha here, byte 62, so the group can answer about
        // 0.2431.
        EXPECT_NEAR(alpha, 62 / 255.0, 1e-12);
        Held<Lumaret::Structure> textColour = At(text.get(), {"colour"});
        // Writing through one member goes past the group: the text's alpha is now 0.5 while the
        // graphic's stays at 62/255. The group's next read therefore answers 120 instead of
        // choosing one of them.
        EXPECT_EQ(textColour->SetReal("alpha", 0.5), 0);
        EXPECT_EQ(colour->GetReal("alpha", &alpha), 120) << "one member only was written";

        Held<Lumaret::Structure> selectionBox = Style(root, "selection box");
        // A group may disagree from the start: its alphas are about 0.690 and 0.565, so the read
        // gives 120 and no text, while "on" just below is the same in all members and reads
        // normally.
        EXPECT_EQ(ReadReal(At(selectionBox.get(), {"colour"}).get(), "alpha"), (Answer{120, ""}))
            << "176/255 against 144/255";
        EXPECT_EQ(Read(selectionBox.get(), "on", Target::kBoolean), (Answer{0, "true"}));
        EXPECT_EQ(Read(Style(root, "text insert cursor").get(), "blinking", Target::kBoolean),
                  (Answer{0, "true"}));
        EXPECT_EQ(Read(Style(root, "vertical tabs").get(), "on", Target::kBoolean), (Answer{0, "false"}));

        Held<Lumaret::Structure> editor = At(root, {"CG Preferences"});
        Held<Lumaret::ReadOnlyEnumeration> tool;
        // The cast selects the read-only interface, whose GetEnumeration fills the read-only
        // handle declared above.
        ASSERT_EQ(static_cast<Lumaret::ReadOnlyStructure*>(editor.get())
                      ->GetEnumeration("current tool", tool.out()),
                  0);
        int32_t value = 0, index = 0;
        // Value and index are different numbers: the tool with value 103 stands at position 7 of
        // its enumeration, counted from 0. A mix-up of the two would show here.
        EXPECT_EQ(tool->GetInteger(&value), 0);
        EXPECT_EQ(value, 103);
        EXPECT_EQ(tool->GetIndex(&index), 0);
        EXPECT_EQ(index, 7);
        // The record behind the tree stores the value, 103, and not the index.
        EXPECT_EQ(Lumaret::Implementation::GetPreferencesRoot()->editor.currentTool, 103);
    });
}

// What observers of the preferences were told, and on which thread.
struct Told {
    // Compared by address only, so an entry matches just when the very object the test holds was
    // passed.
    Lumaret::ReadOnlyStructure* structure;
    int32_t bits;
    uintptr_t context;
    std::string thread;
    // Compares all four fields, which lets whole lists of entries be compared in one expectation,
    // order included.
    bool operator==(const Told&) const = default;
};
// Filled on the worker thread and read by the test without a lock, so the test may look at it or
// clear it only after FlushDeferredTasks and before the next write.
std::vector<Told> told;

// Registered as a bare address, so the compiler can't check it against its caller: the three
// parameters must stay in the order and types that the observation master uses.
void Note(Lumaret::ReadOnlyStructure* structure, int32_t bits, uintptr_t context) {
    // Sixteen bytes is the Linux limit for a thread's name, terminator included.
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    told.push_back({structure, bits, context, name});
}

// Returns the number of the registration, which RemoveObserver needs later. The context comes back
// unchanged in Note and tells the observers apart, as all of them share that one function.
int32_t Observe(Lumaret::Structure* structure, int32_t mask, uintptr_t context) {
    return static_cast<Lumaret::Observation::Structure::Observable*>(structure)->AddObserver(
        reinterpret_cast<uintptr_t>(&Note), static_cast<uintptr_t>(mask), context);
}

// Observers registered through the tree reach the preferences' observation master: every write bracket
// of the context schedules one delivery on the deferred-task worker, which tells the style's observer
// 4 and the editor preferences' observer 8, each with its live structure; a removed observer is not told.
TEST(Preferences, WritesReachTheirObserversOnTheTaskWorker) {
    framework_testing::InChild([] {
        Lumaret::Structure* const root = StartUp();
        ASSERT_NE(root, nullptr);
        Held<Lumaret::Structure> editor = At(root, {"CG Preferences"});
        Held<Lumaret::Structure> baseline = Style(root, "baseline");
        Held<Lumaret::Structure> cursor = Style(root, "text insert cursor");
        // The mask 12 is 8 + 4, so each observer would hear of a change in its own structure as
        // well as of one below it. What it is told is then decided by where the write happened.
        const int32_t below = Observe(editor.get(), 12, 1);
        const int32_t here = Observe(baseline.get(), 12, 2);
        const int32_t other = Observe(cursor.get(), 12, 3);
        // The numbers run on by one in the order of registration, which also shows that the three
        // calls gave three separate registrations.
        EXPECT_EQ(std::vector<int32_t>({below, here, other}), std::vector<int32_t>({3141, 3142, 3143}));

        EXPECT_EQ(baseline->SetBoolean("on", false), 0);
        // Delivery happens later on the worker, so without this wait the list could still be empty
        // when it is compared.
        GetLumaretEnvironment()->FlushDeferredTasks();
        auto* const editorRead = static_cast<Lumaret::ReadOnlyStructure*>(editor.get());
        auto* const baselineRead = static_cast<Lumaret::ReadOnlyStructure*>(baseline.get());
        // One write gives exactly two entries: 8 for the editor preferences above the style and 4
        // for the style itself. The cursor's observer, context 3, must be absent, since nothing
        // changed in or under its structure.
        EXPECT_EQ(told,
                  (std::vector<Told>{{editorRead, 8, 1, "VexilTaskQ"}, {baselineRead, 4, 2, "VexilTaskQ"}}));

        // Emptied so that the next comparison sees only what the second write brings.
        told.clear();
        static_cast<Lumaret::Observation::Structure::Observable*>(baseline.get())->RemoveObserver(here);
        // Writes the opposite value, so that there is a real change to report. Only the observer
        // above may hear of it now, which shows that removing one registration leaves the others
        // in place.
        EXPECT_EQ(baseline->SetBoolean("on", true), 0);
        GetLumaretEnvironment()->FlushDeferredTasks();
        EXPECT_EQ(told, (std::vector<Told>{{editorRead, 8, 1, "VexilTaskQ"}}));
        GetLumaretEnvironment()->Shutdown();
    });
}

// Nothing combines the members' limits: each member keeps its own on write.
TEST(Preferences, LimitsAcrossASelectionAreEachMembersOwn) {
    framework_testing::InChild([] {
        Lumaret::Structure* const root = StartUp();
        ASSERT_NE(root, nullptr);
        Held<Lumaret::Structure> colour = At(Style(root, "unselected object").get(), {"colour"});
        // A value above the limit is not refused: the write answers 0 and each member stores 1
        // instead of 1.5.
        EXPECT_EQ(colour->SetReal("alpha", 1.5), 0);
        // The read succeeds because both members were cut to the same value and so still agree.
        EXPECT_EQ(ReadReal(colour.get(), "alpha"), (Answer{0, "1"}));
        auto* const adornments = Lumaret::Implementation::GetPreferencesRoot()->editor.adornments;
        // Looks into the records themselves, so the limit is shown to act on what is stored and
        // not merely on what is read.
        EXPECT_EQ(adornments->unselectedText.colour.alpha, 1.0);
        EXPECT_EQ(adornments->unselectedGraphic.colour.alpha, 1.0);

        // A colour of another type whose alpha may reach 2, joined with a colour of type 1.
        constexpr int32_t kWideColour = 0x7F7F0001;
        Lumaret::Implementation::KeyTableRow description{};
        // The upper limit of 2 is what lets 1.5 through below, where the ordinary colour stops at
        // 1.
        Lumaret::Implementation::MakeKeyRecordEntry(
            &description, "alpha", Lumaret::Implementation::MakeRealLimits(1, 0, 2, 0.01, nullptr));
        // All four channels are recorded as keys, but only "alpha" is given a description with
        // limits.
        const Lumaret::Implementation::KeyRecord records[] = {{"red", Lumaret::ValueType::kReal, -1},
                                                              {"green", Lumaret::ValueType::kReal, -1},
                                                              {"blue", Lumaret::ValueType::kReal, -1},
                                                              {"alpha", Lumaret::ValueType::kReal, -1}};
        Held<Lumaret::StructureDescriptor> wide(Lumaret::Implementation::BuildDescriptor(
            std::begin(records), std::end(records), &description, &description + 1, kWideColour));
        // Must come before the child of this type is created below, so that its limits can be
        // found by the type number.
        ASSERT_EQ(GetLumaretEnvironment()->GetStructureManager()->Register(kWideColour, wide.get()), 0);
        auto* const ball = Lumaret::Implementation::GetPreferencesRoot()->editor.ball;
        // The children write directly into these two records, so they are static and outlive the
        // body of the lambda.
        static Lumaret::Implementation::ColourRecord narrow, broad;
        // Both children use the same keys over the same kind of record and differ only in the last
        // argument, the type, so any difference in limits comes from there.
        Lumaret::Structure* const a = Lumaret::Implementation::CreateBallChild(
            ball, &narrow, &narrow + 1, std::begin(Lumaret::Implementation::kColourKeys),
            std::end(Lumaret::Implementation::kColourKeys), 1);
        Lumaret::Structure* const b = Lumaret::Implementation::CreateBallChild(
            ball, &broad, &broad + 1, std::begin(Lumaret::Implementation::kColourKeys),
            std::end(Lumaret::Implementation::kColourKeys), kWideColour);
        // The members are passed as an open list, and the null pointer marks its end.
        Lumaret::Implementation::StructureIntersectionHandle both(ball, 1, a, b, nullptr);
        // One write, two results: the member of type 1 stores 1.0, the wide one 1.5. Were the
        // limits combined, both would hold the same number.
        EXPECT_EQ(both.structure->SetReal("alpha", 1.5), 0);
        EXPECT_EQ(narrow.alpha, 1.0);
        EXPECT_EQ(broad.alpha, 1.5);
        // As the members now differ, the group answers 120, although the write to it was accepted.
        EXPECT_EQ(ReadReal(both.structure, "alpha"), (Answer{120, ""}));
    });
}

// The root ends first at exit, then its context; the sanitiser's leak check fails the child's exit
// when anything of the tree was left.
TEST(Preferences, TheEndAtExitLeavesNothing) {
    // Passes kNormalExit below, because what is tested is the clean-up that runs when the process
    // leaves in the ordinary way.
    framework_testing::InChild(
        [] {
            Lumaret::Structure* const root = StartUp();
            ASSERT_NE(root, nullptr);
            // The handle of the style is a temporary and ends with this statement, while the
            // colour stays held until the lambda returns, so no reference of the test is left when
            // the process ends.
            Held<Lumaret::Structure> box = At(Style(root, "selection box").get(), {"colour"});
            // Writes once, so that the end is also tried on a tree that has been used and not just
            // built.
            EXPECT_EQ(box->SetReal("red", 0.5), 0);
        },
        framework_testing::ChildEnd::kNormalExit);
}

} // namespace
