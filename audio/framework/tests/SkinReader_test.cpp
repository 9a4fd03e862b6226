// The skin description reader on the plain skin texts of tests/skins (also checked by xmllint):
// parameters sorted by style with their track copies, resources, controls and their bindings,
// tooltips, pieces of 512 bytes, errors and texts that try to exhaust the reader.
#include <gtest/gtest.h>

#include <expat.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "audio/framework/SkinReader.h"
#include "base/StreamRest.h"
#include "outside/win32/DebuggerOutput.h"

namespace {

// Collects what the reader sends to the debug output while it lives; standard output is captured too, so
// that a test can show the reader prints nothing there.
class WarningCapture {
public:
    // The sink holds a pointer to this object, so it must not outlive it; the destructor takes it
    // out. GoogleTest allows one capture of standard output at a time, so two of these objects
    // can't be alive together.
    WarningCapture() {
        win32::SetDebugOutputSink([this](const std::string& text) { warnings_ += text; });
        ::testing::internal::CaptureStdout();
    }
    // Ends the capture if Take() hasn't done so, since one left open would make the next
    // CaptureStdout() fail. The sink is then replaced by an empty one.
    ~WarningCapture() {
        if (!taken_) ::testing::internal::GetCapturedStdout();
        win32::SetDebugOutputSink({});
    }
    // A copy would end the same capture a second time, and the sink would still point at the first
    // object.
    WarningCapture(const WarningCapture&) = delete;
    WarningCapture& operator=(const WarningCapture&) = delete;
    // The warnings so far; standard output must have stayed empty.
    std::string Take() {
        // Tells the destructor that the capture is already ended. For the same reason Take() may
        // be called only once per object.
        taken_ = true;
        const std::string printed = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(printed, "") << "the reader printed on standard output";
        return warnings_;
    }

private:
    std::string warnings_;
    bool taken_ = false;
};

using audio::ControlRecord;
using audio::CSkinError;
using audio::CSkinReader;
using audio::ParameterRecord;

std::string SkinPath(const char* name) {
    return std::string(CORVANE_SOURCE_DIR) + "/audio/framework/tests/skins/" + name;
}

// ASSERT_TRUE returns from this helper only, which is why it returns void: the calling test goes
// on with a reader that has parsed nothing. The file is opened as binary so that its bytes arrive
// unchanged.
void ParseFile(CSkinReader& reader, const char* name) {
    std::ifstream file(SkinPath(name), std::ios::binary);
    ASSERT_TRUE(file) << name;
    reader.parse(file);
}

void ParseText(CSkinReader& reader, const std::string& text) {
    std::istringstream stream(text);
    reader.parse(stream);
}

// Keeps the order of the table, so comparing the result checks the sorting as well as the names.
std::vector<std::string> Names(const std::vector<ParameterRecord>& records) {
    std::vector<std::string> names;
    for (const ParameterRecord& record : records) names.emplace_back(record.name);
    return names;
}

// Gives the first record of that name, or null if there is none. The pointer leads into the
// reader's own table, so use it before the next parse changes that table.
const ParameterRecord* Named(const CSkinReader& reader, const char* name) {
    for (const ParameterRecord& record : reader.parameterRecords())
        if (std::strcmp(record.name, name) == 0) return &record;
    return nullptr;
}

TEST(SkinReader, TheSkinTextsAreWellFormedXml) {
    for (const char* name : {"first.xml", "second.xml", "order.xml", "editor.xml"}) {
        // Error output is joined to standard output, because popen reads only the latter and the
        // failure message should show what xmllint said.
        const std::string command = "xmllint --noout " + SkinPath(name) + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char line[512];
        std::string output;
        while (std::fgets(line, sizeof line, pipe) != nullptr) output += line;
        // The status is nonzero for a text that isn't well formed, and also when the shell can't
        // find xmllint.
        EXPECT_EQ(pclose(pipe), 0) << name << ": " << output;
    }
}

TEST(SkinReader, ParametersAreSortedByStyleWithTheirTrackCopies) {
    CSkinReader reader;
    WarningCapture capture;
    ParseFile(reader, "first.xml");
    const std::string printed = capture.Take();
    // Plain has no style and comes first, the automatable Gain follows, and State with the style
    // "other" is last. Band has three tracks and becomes three records: the first keeps its name,
    // the copies add 1 and 2.
    EXPECT_EQ(Names(reader.parameterRecords()),
              std::vector<std::string>({"Plain", "Gain", "Band", "Band1", "Band2", "Out", "State"}));
    for (size_t i = 0; i < reader.parameterRecords().size(); ++i)
        EXPECT_EQ(reader.parameterRecords()[i].index, static_cast<int32_t>(i));
    const ParameterRecord* gain = Named(reader, "Gain");
    ASSERT_NE(gain, nullptr);
    EXPECT_FLOAT_EQ(gain->min, -20);
    EXPECT_FLOAT_EQ(gain->step, 0.5f);
    EXPECT_STREQ(gain->label, "dB");
    EXPECT_EQ(gain->style, audio::kStyleAutomatable);
    EXPECT_EQ(Named(reader, "Plain")->style, audio::kStyleNone);
    EXPECT_FLOAT_EQ(Named(reader, "Plain")->defaultValue, 3);
    EXPECT_FLOAT_EQ(Named(reader, "Plain")->value, 3);
    EXPECT_EQ(Named(reader, "State")->style, audio::kStyleOther);
    EXPECT_EQ(Named(reader, "State")->size, 32);
    // A track copy carries the number of tracks, 3, not its own place among them.
    EXPECT_EQ(Named(reader, "Band2")->tracks, 3);
    // Equality, not a search: the whole text gives this one warning and no other.
    EXPECT_EQ(printed, "\nWarning: Parameter \"Nothing\" not found!\n");

    CSkinReader ordered;
    ParseFile(ordered, "order.xml");
    EXPECT_EQ(Named(ordered, "E")->index, 2);
    EXPECT_EQ(Named(ordered, "A")->index, 1);
    EXPECT_EQ(Named(ordered, "N")->index, 0);
}

TEST(SkinReader, ResourcesGetIdsInListOrder) {
    CSkinReader reader;
    WarningCapture capture;
    ParseFile(reader, "first.xml");
    // The last two ids fit 1000 plus the entry's place counted from one: the fourth entry has 1004
    // and the fifth 1005.
    EXPECT_EQ(reader.resourceIds(), std::vector<int32_t>({2000, 2010, 3000, 1004, 1005}));
    EXPECT_EQ(reader.resources()[2].type, "CURSOR");
    EXPECT_EQ(reader.resources()[3].type, "BITMAP");
    EXPECT_EQ(reader.resources()[3].path, "led.bmp");
    EXPECT_EQ(reader.resources()[4].type, "ICON");
    EXPECT_EQ(reader.backgroundId(), 2000);
    EXPECT_EQ(reader.templates(), std::vector<std::string>({"main"}));
}

TEST(SkinReader, ControlsBindTheirParametersAndGroups) {
    CSkinReader reader;
    // Take() isn't called here; the object just keeps the warning this text causes out of the way
    // until the test ends.
    WarningCapture capture;
    ParseFile(reader, "first.xml");
    const std::vector<ControlRecord>& controls = reader.controlRecords();
    ASSERT_EQ(controls.size(), 6u) << "the control nested in the container is no record";
    // The second "GainKnob" replaced the first in place, with the count of records as its tag.
    const ControlRecord& knob = controls[0];
    EXPECT_STREQ(knob.name, "GainKnob");
    EXPECT_EQ(knob.tag, 6);
    EXPECT_EQ(knob.x, 5);
    // Parameters are named by their index in the sorted table, where Gain follows Plain and so has
    // 1.
    EXPECT_EQ(knob.parameter, 1);
    // The first definition had handle 2010. Finding -1 here shows that the second one replaces the
    // record and inherits nothing from it.
    EXPECT_EQ(knob.handle, -1);
    // The parameter refers to its control by tag: the knob sits at position 0, but its tag is 6.
    EXPECT_EQ(Named(reader, "Gain")->controlIndex, 6);

    struct Row {
        const char* name;
        int32_t tag;
        int32_t groupValue;
        int32_t parameter;
        int32_t container;
    };
    // The buttons b0 to b2 are numbered 0, 1 and 2 within their group. Of the three only b2 is
    // bound, to parameter 2, which is Band; -1 stands for no group, parameter or container.
    const Row rows[] = {
        {"b0", 1, 0, -1, -1},       {"b1", 2, 1, -1, -1},  {"b2", 3, 2, 2, -1},
        {"Unbound", 4, -1, -1, -1}, {"box", 5, -1, -1, 1},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        // The knob at position 0 was checked above, so row i belongs to control i + 1.
        const ControlRecord& control = controls[i + 1];
        EXPECT_STREQ(control.name, rows[i].name);
        EXPECT_EQ(control.tag, rows[i].tag) << rows[i].name;
        EXPECT_EQ(control.groupValue, rows[i].groupValue) << rows[i].name;
        EXPECT_EQ(control.parameter, rows[i].parameter) << rows[i].name;
        EXPECT_EQ(control.container, rows[i].container) << rows[i].name;
    }
    EXPECT_STREQ(controls[1].type, "button");
    EXPECT_STREQ(controls[5].type, "container");
    // The three track records share one control, the button with tag 3.
    for (const char* band : {"Band", "Band1", "Band2"})
        EXPECT_EQ(Named(reader, band)->controlIndex, 3) << band;
    // "size" with two numbers: the others stay 0.
    EXPECT_EQ(controls[1].x, 1);
    EXPECT_EQ(controls[1].y, 2);
    EXPECT_EQ(controls[1].width, 0);
    EXPECT_EQ(controls[1].height, 0);
}

TEST(SkinReader, TheFirstKnobsAttributes) {
    CSkinReader reader;
    std::ifstream file(SkinPath("first.xml"));
    std::string text(streamrest::ReadRest(file));
    // Without its second definition the first knob stays as written.
    const size_t cut = text.find("    <knob name=\"GainKnob\" size=\"5,5,5,5\"");
    ASSERT_NE(cut, std::string::npos);
    // Erases up to the line's end but leaves the newline, so the lines after it keep their
    // numbers.
    text.erase(cut, text.find('\n', cut) - cut);
    WarningCapture capture;
    ParseText(reader, text);
    const ControlRecord& knob = reader.controlRecords()[0];
    // The tag is the number of records present when the control is added, 0 for the first one.
    EXPECT_EQ(knob.tag, 0);
    EXPECT_EQ(knob.x, 10);
    EXPECT_EQ(knob.y, 20);
    EXPECT_EQ(knob.width, 30);
    EXPECT_EQ(knob.height, 40);
    EXPECT_EQ(knob.handle, 2010);
    EXPECT_EQ(knob.background, 2000);
    EXPECT_EQ(knob.fontSize, 12);
    EXPECT_STREQ(knob.textColour, "255,255,255,0");
    EXPECT_FLOAT_EQ(knob.logBase, 10);
    EXPECT_EQ(knob.drawMode, 1);
    EXPECT_FLOAT_EQ(knob.alpha, 300);
    EXPECT_TRUE(knob.hasTooltip);
    EXPECT_STREQ(knob.tooltipText, "Gain\nin dB");
    EXPECT_EQ(knob.tooltipHeight, 26);
    EXPECT_EQ(knob.tooltipWidth, 25); // "in dB": 2 + 6 + 3 + 6 + 6, and 2
}

TEST(SkinReader, ALaterTextReplacesAndAdds) {
    CSkinReader reader;
    WarningCapture capture;
    ParseFile(reader, "first.xml");
    // The same reader parses again: its parameters and resources are carried over, while its
    // controls start afresh.
    ParseFile(reader, "second.xml");
    // Extra has joined the group without style, behind Plain, and moves Gain from index 1 to 2.
    // Gain is listed once, so a known name updates its record and adds none.
    EXPECT_EQ(Names(reader.parameterRecords()),
              std::vector<std::string>({"Plain", "Extra", "Gain", "Band", "Band1", "Band2", "Out", "State"}));
    EXPECT_FLOAT_EQ(Named(reader, "Gain")->min, -40) << "the second text's limits";
    // Earlier resources keep their ids, and the new sixth entry gets 1006.
    EXPECT_EQ(reader.resourceIds(), std::vector<int32_t>({2000, 2010, 3000, 1004, 1005, 1006}));
    EXPECT_EQ(reader.backgroundId(), 2010);
    ASSERT_EQ(reader.controlRecords().size(), 1u) << "every text starts a new control table";
    EXPECT_EQ(reader.controlRecords()[0].parameter, 1);
}

TEST(SkinReader, TooltipsMeasureLinesAndCharacters) {
    struct Row {
        const char* text;
        const char* shown;
        int32_t width;
        int32_t height;
    };
    // The height is 12 per line plus 2, so one, two and three lines give 14, 26 and 38. The width
    // is that of the widest line plus 2: "il" is 2 + 2 + 2 = 6. A backslash not followed by n
    // stays as it is and counts 3, so the last row is 6 + 3 + 6 + 2 = 17.
    const Row rows[] = {
        {"a\\nb", "a\nb", 8, 26}, {"", "", 2, 14},           {"W", "W", 12, 14},
        {"il", "il", 6, 14},      {"\\n\\n", "\n\n", 2, 38}, {"x\\y", "x\\y", 17, 14},
    };
    for (const Row& row : rows) {
        char text[64];
        // The measuring call rewrites the text in place, turning a backslash and n into one
        // newline, so it needs a writable copy and not the literal.
        std::strcpy(text, row.text);
        int32_t width = 0;
        int32_t height = 0;
        CSkinReader::measureTooltip(text, &width, &height);
        EXPECT_STREQ(text, row.shown) << row.text;
        EXPECT_EQ(width, row.width) << row.text;
        EXPECT_EQ(height, row.height) << row.text;
    }
    EXPECT_EQ(CSkinReader::characterWidth('M'), 8);
    EXPECT_EQ(CSkinReader::characterWidth('k'), 6);
    // A byte beyond ASCII has a width too, here the same as 'k'.
    EXPECT_EQ(CSkinReader::characterWidth(0xE9), 6);
}

// Pieces of 512 bytes are cut at their first zero byte: the zeros a deciphered skin ends with, and
// anything between them and the piece's end, never reach the parser.
TEST(SkinReader, PiecesAreCutAtTheirFirstZero) {
    std::string text = "<parameters><p name=\"A\"/>";
    text += '\0';
    text += "<<< not parsed";
    // Fills the first piece to exactly 512 bytes, so that B starts the second one. A shorter
    // filling would put B behind the zero in the first piece, where it would be dropped.
    text.resize(512, '\0');
    text += "<p name=\"B\"/></parameters>";
    // Zeros at the end, as a deciphered skin has after its last block is filled up.
    text += std::string(20, '\0');
    CSkinReader reader;
    ParseText(reader, text);
    EXPECT_EQ(Names(reader.parameterRecords()), std::vector<std::string>({"A", "B"}));
}

TEST(SkinReader, SeveralTopLevelElementsAreOneText) {
    CSkinReader reader;
    // XML by itself allows a single root element. Two are accepted here because the reader parses
    // the text inside an element of its own.
    ParseText(reader, "<parameters><p name=\"A\"/></parameters>\n<parameters><p name=\"B\"/></parameters>");
    EXPECT_EQ(reader.parameterRecords().size(), 2u);
}

TEST(SkinReader, XmlErrorsNameExpatsTextAndTheLine) {
    struct Row {
        const char* text;
        XML_Error error;
        int line;
    };
    const Row rows[] = {
        {"<parameters>\n<p name=\"A\">\n</parameters>", XML_ERROR_TAG_MISMATCH, 3},
        {"<a b=\"1\" b=\"2\"/>", XML_ERROR_DUPLICATE_ATTRIBUTE, 1},
        {"<?xml version=\"1.0\"?><a/>", XML_ERROR_MISPLACED_XML_PI, 1},
        // A document type inside the enclosing element: no entity can be declared, so none expands.
        {"<!DOCTYPE x [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]><x>&b;</x>",
         XML_ERROR_INVALID_TOKEN, 1},
        {"<a>&undefined;</a>", XML_ERROR_UNDEFINED_ENTITY, 1},
    };
    for (const Row& row : rows) {
        CSkinReader reader;
        try {
            ParseText(reader, row.text);
            ADD_FAILURE() << row.text << " parsed";
        } catch (const CSkinError& error) {
            // The expected wording is taken from Expat itself, so the test doesn't depend on how a
            // given Expat release phrases its errors.
            EXPECT_EQ(std::string(error.what()),
                      std::string(XML_ErrorString(row.error)) + " at line " + std::to_string(row.line))
                << row.text;
        }
    }
    // What came before the error stays.
    CSkinReader reader;
    // The second element repeats an attribute and fails before it yields a record, so only Kept is
    // in the table.
    EXPECT_THROW(ParseText(reader, "<parameters><p name=\"Kept\"/><p name=\"x\" name=\"y\"/>"), CSkinError);
    EXPECT_EQ(Names(reader.parameterRecords()), std::vector<std::string>({"Kept"}));
}

TEST(SkinReader, TextsAreCutToTheirFields) {
    // Longer than the largest limit below, 254, so that every field has to cut it.
    const std::string longText(300, 'z');
    CSkinReader reader;
    ParseText(reader, "<parameters><p name=\"" + longText + "\" label=\"" + longText +
                          "\"/></parameters><template><knob name=\"" + longText + "\" ToolTip=\"" + longText +
                          "\" fgColor=\"" + longText + "\" group=\"" + longText + "\" ButtonText=\"" +
                          longText + "\" style=\"" + longText + "\"/></template>");
    EXPECT_EQ(std::strlen(reader.parameterRecords()[0].name), 63u);
    EXPECT_EQ(std::strlen(reader.parameterRecords()[0].label), 63u);
    const ControlRecord& control = reader.controlRecords()[0];
    EXPECT_EQ(std::strlen(control.name), 63u);
    // Each field has its own limit: 254 for the tooltip, 31 for the colour and 63 for the others.
    // Measuring with strlen also relies on the cut text still being terminated.
    EXPECT_EQ(std::strlen(control.tooltipText), 254u);
    EXPECT_EQ(std::strlen(control.textColour), 31u);
    EXPECT_EQ(std::strlen(control.groupName), 63u);
    EXPECT_EQ(std::strlen(control.buttonText), 63u);
    EXPECT_EQ(std::strlen(control.style), 63u);
}

TEST(SkinReader, SizesThatWouldExhaustMemoryAreBounded) {
    CSkinReader reader;
    // Lowers the limit so that two thousand million tracks end after 8 records and the test stays
    // quick.
    reader.setParameterLimit(8);
    WarningCapture capture;
    ParseText(reader,
              "<parameters><p name=\"Many\" nTracks=\"2000000000\"/>"
              "<p name=\"Huge\" size=\"2000000000\"/><p name=\"Fits\" size=\"1048576\"/></parameters>");
    const std::string printed = capture.Take();
    // Fits is still added after Many has used up its 8, so the limit holds back track copies and
    // doesn't close the table to later parameters.
    EXPECT_EQ(reader.parameterRecords().size(), 9u) << "8 track records and Fits";
    // A size that is too large drops the whole parameter with a warning; it isn't cut down to the
    // largest size.
    EXPECT_EQ(Named(reader, "Huge"), nullptr);
    EXPECT_NE(printed.find("\"Huge\""), std::string::npos) << printed;
    // 1048576 bytes, or 1 << 20, is still accepted.
    EXPECT_EQ(Named(reader, "Fits")->size, 1 << 20);

    struct Row {
        const char* size;
        int32_t x, y, width, height;
    };
    // Numbers that are missing or unreadable give 0, and a fifth one is ignored. Leading spaces
    // and minus signs are accepted. A number too large for 32 bits is held at 2147483647, and
    // reading goes on with the next, so the last row still gets y = 1.
    for (const Row& row : {Row{"7,8", 7, 8, 0, 0}, Row{"a,b", 0, 0, 0, 0}, Row{"1,2,3,4,5", 1, 2, 3, 4},
                           Row{" 1, -2,3", 1, -2, 3, 0}, Row{"99999999999,1", 2147483647, 1, 0, 0}}) {
        CSkinReader sized;
        ParseText(sized, std::string("<template><knob size=\"") + row.size + "\"/></template>");
        const ControlRecord& control = sized.controlRecords()[0];
        EXPECT_EQ(control.x, row.x) << row.size;
        EXPECT_EQ(control.y, row.y) << row.size;
        EXPECT_EQ(control.width, row.width) << row.size;
        EXPECT_EQ(control.height, row.height) << row.size;
    }
}

} // namespace
