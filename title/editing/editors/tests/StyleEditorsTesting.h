// What the style writer and reader tests share: the style fixture of the editing tests with the
// editors' own write and read.
#pragma once

#include <cstdint>

#include "title/editing/editors/StyleReader.h"
#include "title/editing/editors/StyleWriter.h"
#include "title/editing/tests/StyleTesting.h"

namespace style_tests {

using namespace Lumaret::Implementation;

class StyleEditors : public StyleFixture {
protected:
    static StyleRecord Initial() {
        StyleRecord record;
        InitStyleRecord(&record);
        return record;
    }
    uint32_t Write(const StyleRecord& record, uint32_t id) { return WriteStyleToDocument(doc_, record, id); }
    StyleRecord Read(uint32_t id) {
        StyleRecord record = Initial();
        EXPECT_TRUE(ReadStyleFromDocument(doc_, id, &record));
        return record;
    }
};

} // namespace style_tests
