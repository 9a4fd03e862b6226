// The documented key tables of the legacy schema classes as test rows (node, slot, key, kind, child
// class, element; one row a line, tab-separated, # starts a comment), and the check of a set of
// descriptors against them: every key in its slot, every child row of the kind and class the table
// names, and no more keys or children than the table lists.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/editors/SchemaEditor.h"
#include "dvd/vocabulary/KeyGroup.h"

namespace schemarows {

struct Row {
    std::string node, key, kind, childClass, element;
    int slot;
};

// The rows of dvd/sessions/tests/data/<file>.
inline std::vector<Row> Read(const std::string& file) {
    std::ifstream in(std::string(CORVANE_SOURCE_DIR) + "/dvd/sessions/tests/data/" + file);
    EXPECT_TRUE(in.good()) << file << " not found";
    std::vector<Row> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream cells(line);
        Row row;
        std::string slot;
        std::getline(cells, row.node, '\t');
        std::getline(cells, slot, '\t');
        std::getline(cells, row.key, '\t');
        std::getline(cells, row.kind, '\t');
        std::getline(cells, row.childClass, '\t');
        std::getline(cells, row.element, '\t');
        row.slot = std::stoi(slot);
        rows.push_back(row);
    }
    return rows;
}

// Checks `descriptors` (node name -> class) against `rows`. A row's kind is "value", "tree" or
// `listKind` (the word the table uses for element lists, stored as `listChildKind`); `childClass`
// answers the class a table name stands for.
inline void Check(const std::vector<Row>& rows, const std::map<std::string, const SchemaClass*>& descriptors,
                  const std::function<const SchemaClass*(const std::string&)>& childClass,
                  const std::string& listKind, SchemaChildKind listChildKind) {
    std::map<const SchemaClass*, std::size_t> keyCount, childCount;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.node + "." + row.key);
        const SchemaClass* schema = descriptors.at(row.node);
        ++keyCount[schema];
        ASSERT_LT(static_cast<std::size_t>(row.slot), schema->keys->size());
        const AVTreeKey& key = *schema->keys->firstKey[row.slot];
        EXPECT_EQ(key.GetNameText(), row.key);
        const SchemaChild* child = schema->FindChildRow(key);
        if (row.kind == "value") {
            EXPECT_EQ(child, nullptr);
            continue;
        }
        ++childCount[schema];
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->kind, row.kind == "tree" ? SchemaChildKind::Tree : listChildKind);
        EXPECT_EQ(child->schema, childClass(row.childClass));
        if (row.kind == listKind) {
            ASSERT_NE(child->element, nullptr);
            EXPECT_EQ(child->element->Text(), row.element);
        } else {
            EXPECT_EQ(child->element, nullptr);
        }
    }
    for (const auto& [node, schema] : descriptors) {
        SCOPED_TRACE(node);
        EXPECT_EQ(schema->keys->nodeName->Text(), node);
        EXPECT_EQ(schema->keys->size(), keyCount[schema]);
        EXPECT_EQ(static_cast<std::size_t>(schema->lastChild - schema->firstChild), childCount[schema]);
        // No prototype is registered for these classes: the factory answers null for the node itself
        // and for unknown names.
        EXPECT_EQ(schema->GetPrototype(), nullptr);
        EXPECT_EQ(schema->FindEditor(""), nullptr);
        EXPECT_EQ(schema->FindEditor("NoSuchChild"), nullptr);
    }
}

} // namespace schemarows
