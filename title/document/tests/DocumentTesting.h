// What the document library's tests share: a started module over the test font folder, and recorders
// of hook calls and listener calls.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "outside/ruskade/tests/TestFontFolder.h"
#include "title/document/Restrel.h"
#include "title/document/model/Bytes.h"
#include "title/document/model/Fonts.h"
#include "title/document/model/Layout.h"
#include "title/document/model/Module.h"
#include "title/document/model/TableRecords.h"

namespace document_test {

// The library started once for the test (the font folder made the configuration first) and stopped
// at its end.
class StartedModule : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ruskade_test::InstallTestFontFolder().Ready())
            << "the test faces of scripts/packages.txt are not installed";
        ASSERT_EQ(LDInitialize(), 0);
    }
    void TearDown() override {
        for (LDLayout layout : layouts_) LDDestroyLayout(layout);
        LDTerminate();
    }
    // A layout destroyed at the end of the test.
    LDLayout Keep(LDLayout layout) {
        if (layout) layouts_.push_back(layout);
        return layout;
    }
    LDLayout NewLayout() { return Keep(LDCreateLayout(1)); }

private:
    std::vector<LDLayout> layouts_;
};

// The family name of a font engine description (32 units at offset 136).
inline std::u16string Family(const uint8_t* description) {
    std::u16string name;
    for (size_t i = 0; i < 32; ++i) {
        const char16_t unit = char16_t(description[136 + 2 * i] | description[137 + 2 * i] << 8);
        if (!unit) break;
        name.push_back(unit);
    }
    return name;
}

inline void SetFamily(uint8_t* description, const std::u16string& name) {
    for (size_t i = 0; i < name.size(); ++i) {
        description[136 + 2 * i] = uint8_t(name[i]);
        description[137 + 2 * i] = uint8_t(name[i] >> 8);
    }
}

// The module index of the regular (or the bold) face of a family; -1 when it is not listed.
inline int32_t ModuleFontIndex(const std::u16string& family, bool bold = false) {
    restrel::ModuleState& module = restrel::Module();
    for (size_t i = 0; i < module.fonts.size(); ++i) {
        restrel::EngineDescription d{};
        if (!restrel::TirrelEngineCalls().getFontInfoByKey(module.engine, module.fonts[i].key, d.data()))
            continue;
        if (Family(d.data()) == family && (restrel::Word(d.data(), 264) & 1) == (bold ? 1u : 0u))
            return int32_t(i);
    }
    return -1;
}

// A new plain text description of DejaVu Sans, as wide as it is high.
inline uint32_t DejaVuDescription(restrel::LayoutRecord* layout, double size) {
    const int32_t dejavu = ModuleFontIndex(u"DejaVu Sans");
    if (dejavu < 0) return 0;
    const uint32_t id = restrel::CreateTextDescription(layout, 0);
    restrel::TextDescriptionRecord* td = layout->tables.textDescriptions.Find(id);
    td->fontKey = restrel::FontNumberOfIndex(*layout, dejavu);
    td->txWidth = td->txHeight = size;
    td->txKern = td->txSlant = 0.0;
    td->txSCapsOn = td->bold = td->italic = td->txUnderline = 0;
    return id;
}

// A line of the characters of text and its terminator, soft or hard.
inline restrel::TE_RECORD Line(const std::u16string& text, bool hardEnd) {
    restrel::TE_RECORD line;
    for (char16_t c : text) line.characters.emplace_back(uint16_t(c), 0, 0);
    line.characters.emplace_back();
    if (hardEnd) restrel::SetLineHardEnd(line);
    return line;
}

// The members of the layout's render groups that name no object of the layout, as (layer, id) pairs.
inline std::vector<std::pair<uint32_t, uint32_t>> DanglingGroupMembers(LDLayout layout) {
    std::vector<std::pair<uint32_t, uint32_t>> dangling;
    for (uint32_t layer = 0; layer < LDGetLayerCount(layout); ++layer)
        for (uint32_t n = 0; n < LDGetGroupCount(layout, layer); ++n)
            for (uint32_t m = 0; m < LDGetGroupMemberCount(layout, layer, n); ++m) {
                const uint32_t id = LDGetGroupMember(layout, layer, n, m);
                if (!LDIsTextObject(layout, id) && !LDIsGraphicObject(layout, id))
                    dangling.emplace_back(layer, id);
            }
    return dangling;
}

// A box against the one expected, side by side.
inline void ExpectBox(const restrel::Bounds& got, const restrel::Bounds& want, double tolerance = 1e-9) {
    EXPECT_NEAR(got.left, want.left, tolerance);
    EXPECT_NEAR(got.top, want.top, tolerance);
    EXPECT_NEAR(got.right, want.right, tolerance);
    EXPECT_NEAR(got.bottom, want.bottom, tolerance);
}

// One line per hook or listener call, in the order they came.
struct CallLog {
    std::vector<std::string> lines;
};

inline void LogChange(restrel::LayoutRecord*, const restrel::ChangeRecord* record, void* context) {
    static_cast<CallLog*>(context)->lines.push_back("change " + std::to_string(record->objectId) + " kind " +
                                                    std::to_string(record->kind));
}
inline void LogStyle(restrel::LayoutRecord*, const uint32_t* pair, void* context) {
    static_cast<CallLog*>(context)->lines.push_back("style " + std::to_string(pair[0]) + " " +
                                                    std::to_string(pair[1]));
}
inline void LogShader(restrel::LayoutRecord*, const uint32_t* pair, void* context) {
    static_cast<CallLog*>(context)->lines.push_back("shader " + std::to_string(pair[0]) + " " +
                                                    std::to_string(pair[1]));
}

class LogListener : public restrel::ChangeListener {
public:
    explicit LogListener(CallLog& log, std::string name = "listener") : log_(log), name_(std::move(name)) {}
    void OnObjectChanged(uint16_t id) override { log_.lines.push_back(name_ + " " + std::to_string(id)); }

private:
    CallLog& log_;
    std::string name_;
};

// The entries of a change set as (key, flags) pairs, in the order the visit gives them.
class CollectVisitor : public restrel::ChangeVisitor {
public:
    void Visit(uint32_t key, uint32_t flags) override { entries.emplace_back(key, flags); }
    std::vector<std::pair<uint32_t, uint32_t>> entries;
};

} // namespace document_test
