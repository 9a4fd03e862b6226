// What the shader and style tests share: the document library started, one document layout, the
// fragments of a style read back, and fragments written directly as a layout made elsewhere holds them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "title/document/Restrel.h"
#include "title/document/tests/LayoutXmlTesting.h"
#include "title/editing/StyleLayering.h"
#include "title/framework/DataBlocks.h"
#include "title/layout/LayoutFactory.h"
#include "title/layout/tests/LayoutTesting.h"

namespace style_tests {

// The colouring kinds by their own names here, before any of the same name a test program has.
using Lumaret::Implementation::kFourColourRamp;
using Lumaret::Implementation::kPainterOne;
using Lumaret::Implementation::kPainterZero;
using Lumaret::Implementation::kSolidColour;
using Lumaret::Implementation::kTwoColourBevel;
using Lumaret::Implementation::kTwoColourRamp;

// Four colours that differ in every byte.
inline constexpr Lumaret::Implementation::PackedColour kA{10, 20, 30, 40};
inline constexpr Lumaret::Implementation::PackedColour kB{50, 60, 70, 80};
inline constexpr Lumaret::Implementation::PackedColour kC{90, 100, 110, 120};
inline constexpr Lumaret::Implementation::PackedColour kD{130, 140, 150, 160};

inline Lumaret::Implementation::StyleData InitialStyle() {
    Lumaret::Implementation::StyleData d;
    Lumaret::Implementation::StyleDataDefaults(&d);
    return d;
}

// Embellishment j put to use with a type and a size.
inline Lumaret::Implementation::EmbellishmentData& Use(Lumaret::Implementation::StyleData& d, int j,
                                                       int32_t type, double size) {
    Lumaret::Implementation::EmbellishmentData& e = d.embellishments[j];
    e.excluded = false;
    e.type = type;
    e.size = size;
    return e;
}

// What an independent reader finds of a style in the saved title: the layout exported through the
// factory, its UTF-16 XML converted by iconv, and xmllint's count of the style's fragments followed by
// each fragment's annotation, one a line. Empty when a tool is missing or refuses the file.
inline std::vector<std::string> SavedFragmentAnnotations(Lumaret::Implementation::LayoutRecFactory& factory,
                                                         Lumaret::Layout* layout, uint32_t style) {
    uint32_t size = 0;
    if (factory.GetExportSize(layout, &size) != 0) return {};
    HeapDataBlock* const block = new HeapDataBlock(size);
    const bool exported = factory.Export(layout, block) == 0;
    std::vector<uint8_t> bytes(block->GetSize());
    block->Read(bytes.data(), uint32_t(bytes.size()));
    block->Release();
    if (!exported) return {};
    layout_xml_testing::ToolFolder folder("saved-style");
    const std::string raw = (folder.Path() / "title.xml").string();
    std::ofstream(raw, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const std::string utf8 = (folder.Path() / "title-utf8.xml").string();
    int status = 0;
    layout_xml_testing::RunTool("iconv -f UTF-16LE -t UTF-8 '" + raw + "' > '" + utf8 + "'", status);
    if (status != 0) return {};
    const std::string list = "//Style[@ID=\"" + std::to_string(style) + "\"]/FragmentList/Fragment";
    std::vector<std::string> out{
        layout_xml_testing::RunTool("xmllint --xpath 'count(" + list + ")' '" + utf8 + "' 2>&1", status)};
    if (status != 0) return {};
    const int count = std::atoi(out.front().c_str());
    for (int i = 1; i <= count; ++i)
        out.push_back(layout_xml_testing::RunTool("xmllint --xpath 'string((" + list + ")[" +
                                                      std::to_string(i) + "]/annotation)' '" + utf8 + "'",
                                                  status));
    return out;
}

class StyleFixture : public layout_tests::StartedLibrary {
protected:
    void SetUp() override {
        StartedLibrary::SetUp();
        doc_ = LDCreateLayoutSized(720, 486, 0.9);
        ASSERT_NE(doc_, nullptr);
    }
    void TearDown() override {
        if (doc_ != nullptr) LDDestroyLayout(doc_);
        StartedLibrary::TearDown();
    }

    std::vector<restrel::FragmentRecord> Fragments(uint32_t style) const {
        std::vector<restrel::FragmentRecord> out;
        const uint32_t count = LDGetFragmentCount(doc_, style);
        for (uint32_t i = 0; i < count; ++i) {
            restrel::FragmentRecord f;
            Lumaret::Implementation::FragmentDefaults(&f);
            EXPECT_NE(LDGetFragment(doc_, style, i, &f), 0);
            out.push_back(f);
        }
        return out;
    }
    static std::vector<int32_t> Annotations(const std::vector<restrel::FragmentRecord>& fragments) {
        std::vector<int32_t> out;
        for (const restrel::FragmentRecord& f : fragments) out.push_back(f.annotation);
        return out;
    }
    uint32_t ShaderOfPainter(uint32_t style, int32_t painter) const {
        restrel::ShaderRefRecord ref{1, 0};
        return LDGetShaderRef(doc_, style, painter, &ref) != 0 ? ref.shader : 0;
    }

    // A new style without fragments whose base record the caller sets.
    uint32_t StyleWithBase(const std::function<void(restrel::StyleBaseRecord&)>& set) {
        const uint32_t style = LDCreateStyle(doc_, 0);
        restrel::StyleBaseRecord base{};
        base.version = 4;
        EXPECT_NE(LDGetStyleBase(doc_, style, &base), 0);
        set(base);
        EXPECT_NE(LDSetStyleBase(doc_, &base, style), 0);
        EXPECT_EQ(LDGetFragmentCount(doc_, style), 0u);
        return style;
    }
    // A fragment as another program writes it: no annotation, every slot painted by the painter.
    static restrel::FragmentRecord Raw(uint32_t type, double size, double offset, int32_t painter) {
        restrel::FragmentRecord f;
        Lumaret::Implementation::FragmentDefaults(&f);
        f.eFragmentType = type;
        f.size = size;
        f.offset = offset;
        for (uint8_t& p : f.painterMix) p = uint8_t(painter);
        return f;
    }
    // A style of the given fragments, with a solid shader for each painter 2 to 15.
    uint32_t RawStyle(const std::vector<restrel::FragmentRecord>& fragments) {
        const uint32_t style = LDCreateStyle(doc_, 0);
        EXPECT_NE(style, 0u);
        for (uint32_t i = 0; i < fragments.size(); ++i)
            EXPECT_NE(LDSetFragment(doc_, style, i, &fragments[i]), 0);
        for (int32_t painter = 2; painter < 16; ++painter) {
            const uint32_t shader = LDCreateShader(doc_, 0);
            restrel::ShaderData d{};
            d.version = 4;
            EXPECT_NE(LDGetShader(doc_, shader, &d), 0);
            d.colorOption = 4;
            d.colors[0] = {uint8_t(painter * 10), 0, 0, 0};
            EXPECT_NE(LDSetShader(doc_, shader, &d), 0);
            EXPECT_NE(LDSetShaderRef(doc_, style, painter, shader), 0);
        }
        return style;
    }

    LDLayout doc_ = nullptr;
};

} // namespace style_tests
