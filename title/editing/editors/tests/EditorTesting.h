// What the property editors' tests share: the environment started once (its start-up registers every
// descriptor and enumeration) with the document library, a report link that counts what reaches it,
// and a small editor over one real-valued key of a list of document items built on the editor
// pattern the way every editor is.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "outside/ruskade/tests/TestFontFolder.h"
#include "title/document/Restrel.h"
#include "title/editing/ObservationMaster.h"
#include "title/editing/editors/PropertyEditors.h"
#include "title/framework/MutexThreadSafe.h"
#include "title/framework/ReferenceCount.h"
#include "title/framework/ScopedLocks.h"
#include "title/framework/TransactionSafety.h"
#include "title/framework/tests/StructureTesting.h"
#include "title/layout/Environment.h"
#include "title/layout/LayoutServices.h"
#include "title/layout/ReportLinks.h"
#include "title/layout/tests/LayoutTestSupport.h"

namespace editor_tests {

using Lumaret::Implementation::ChangeRecord;
using Lumaret::Implementation::ReportBacker;
using Lumaret::Implementation::ReportPath;

// The environment started, with the document library, for a whole suite.
class StartedEditors : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(ruskade_test::InstallTestFontFolder().Ready())
            << "the test faces of scripts/packages.txt are not installed";
        // The layout engine's own start-up steps (the document library among them), as the library's
        // entry installs them.
        LayoutServices::Install();
        GetLumaretEnvironment()->StartUp();
    }
    static void TearDownTestSuite() { GetLumaretEnvironment()->Shutdown(); }
};

// An editing state's locks: a recursive mutex, as the state's.
class TestState final
    : public Lumaret::Implementation::ReferenceCount,
      public Lumaret::Implementation::TransactionSafety_base<Lumaret::Implementation::MutexThreadSafe> {
public:
    TestState() : ReferenceCount("TestState") {}
};

// The top of a report chain: counts the changes that climb to it and keeps the last path.
class TestReportLink final : public Lumaret::Implementation::ReportBackerSimple {
public:
    int32_t ForwardChange(ReportPath* path, uintptr_t) override {
        ++changes;
        if (path != nullptr) lastPath = *path;
        return 0;
    }
    int changes = 0;
    ReportPath lastPath;
};

// An observation master that only records the paths marked changed (names joined by "/").
class RecordingMaster final : public Lumaret::Implementation::ObservationMaster,
                              public Lumaret::Implementation::ReportBackerSimple {
public:
    int32_t AddObserver(const Lumaret::Implementation::NamePath&, Lumaret::Implementation::ObserverCallback,
                        int32_t, uintptr_t) override {
        return 0;
    }
    bool RemoveObserver(const Lumaret::Implementation::NamePath&, int32_t) override { return false; }
    void AddLink(const Lumaret::Implementation::NamePath&,
                 const Lumaret::Implementation::NamePath&) override {}
    void MarkChanged(const Lumaret::Implementation::NamePath& path) override {
        std::string joined;
        for (const uintptr_t name : path) {
            if (!joined.empty()) joined += '/';
            joined += reinterpret_cast<const char*>(name);
        }
        marked.push_back(joined);
    }
    void MarkSubtreeChanged(const Lumaret::Implementation::NamePath& path) override { MarkChanged(path); }
    void CollectPending(Lumaret::ReadOnlyStructure*,
                        std::vector<Lumaret::Implementation::PendingNotification>&) override {}
    void ScheduleDelivery(Lumaret::ReadOnlyStructure*) override {}
    void Deliver(Lumaret::ReadOnlyStructure*) override {}
    std::vector<std::string> marked;
};

// Reads and writes of one item's value in the document.
using ItemRead = bool (*)(LDLayout layout, uint32_t item, double* value);
using ItemWrite = bool (*)(LDLayout layout, uint32_t item, double value);

// The test editor's value record: the merged real with its record and written flag, an enumeration
// key ("kind", the layout types) merged from the layout, and the modified flag.
struct TestRecord {
    double value;
    ChangeRecord valueChange;
    uint8_t valueWritten;
    Lumaret::Enumeration* kindEnumeration;
    int32_t kindValue;
    ChangeRecord kindChange;
    bool modified;
};

// An editor of one real key (named for the structure type it is created with) over a list of items.
class TestEditor {
public:
    TestEditor(Lumaret::TransactionSafety* context, ReportBacker* parent, int32_t structureType,
               const char* key, ItemRead read, ItemWrite write)
        : structureType_(structureType), key_(key), read_(read), write_(write) {
        table_[0] = {key_, Lumaret::ValueType::kReal,   0,
                     0,    offsetof(TestRecord, value), offsetof(TestRecord, valueWritten)};
        table_[1] = {"kind", Lumaret::ValueType::kEnumeration,      0,
                     0,      offsetof(TestRecord, kindEnumeration), -1};
        namespace I = Lumaret::Implementation;
        ball = I::CreateEditorBall(context, parent, "test editor ball");
        record = I::CreateValueRecord<TestRecord>(ball);
        I::ResetChangeRecord(&record->valueChange);
        I::ResetChangeRecord(&record->kindChange);
        record->modified = false;
        record->kindEnumeration = I::CreateEditorEnumeration(ball, 86716, &record->kindValue,
                                                             &record->modified, &record->kindChange);
        structure = I::CreateEditorStructure(ball, record, I::RecordEnd(record), std::begin(table_),
                                             std::end(table_), structureType, &record->modified,
                                             {{key_, &record->valueChange}, {"kind", &record->kindChange}});
    }
    TestEditor(const TestEditor&) = delete;
    TestEditor& operator=(const TestEditor&) = delete;
    ~TestEditor() { Lumaret::Implementation::ReleaseEditorBall(ball); }

    bool Refresh(LDLayout layout) {
        namespace I = Lumaret::Implementation;
        if (layout == nullptr) return false;
        I::WriteLock lock(static_cast<Lumaret::ThreadSafety*>(ball));
        record->modified = false;
        record->valueWritten = 0;
        I::ResetChangeRecord(&record->valueChange);
        I::ResetChangeRecord(&record->kindChange);
        I::MergeCommonInt(&record->kindChange, &record->kindValue, LDGetEffectType(layout));
        for (const uint32_t item : targets) {
            double value = 0.0;
            if (read_(layout, item, &value)) I::MergeCommonReal(&record->valueChange, &record->value, value);
        }
        return true;
    }

    // Each item written only when its value changed; the limits of the key looked up once.
    bool Commit(LDLayout layout) {
        namespace I = Lumaret::Implementation;
        if (layout == nullptr) return false;
        I::WriteLock lock(static_cast<Lumaret::ThreadSafety*>(ball));
        if (!record->modified) return true;
        const I::KeyLimits limits(structureType_, key_);
        for (const uint32_t item : targets) {
            double value = 0.0;
            if (!read_(layout, item, &value)) continue;
            currentItem = item;
            if (I::ApplyChangeReal(record->valueChange, &value, record->value, &limits, named)) {
                write_(layout, item, value);
                ++writes;
            }
        }
        return true;
    }

    Lumaret::Implementation::SuperReferenceBall* ball = nullptr;
    Lumaret::Structure* structure = nullptr;
    TestRecord* record = nullptr;
    std::vector<uint32_t> targets;
    Lumaret::Implementation::NamedBounds* named = nullptr;
    uint32_t currentItem = 0; // the item being written, for the named bounds
    int writes = 0;

private:
    const int32_t structureType_;
    const char* const key_;
    const ItemRead read_;
    const ItemWrite write_;
    Lumaret::Implementation::KeyTableEntry table_[2];
};

// The rows of a tab-separated table beside the tests (comment lines and empty lines skipped), each as
// its cells.
inline std::vector<std::vector<std::string>> ReadRows(const std::string& name) {
    const std::string path = "title/editing/editors/tests/data/" + name;
    std::vector<std::vector<std::string>> rows = layout_tests::ReadTableRows(path);
    EXPECT_FALSE(rows.empty()) << path;
    return rows;
}

// A real read through the structure: its code and the value.
struct RealRead {
    int32_t code;
    double value;
};
inline RealRead ReadReal(Lumaret::Structure* structure, const char* key) {
    RealRead read{0, 0.0};
    read.code = structure->GetReal(key, &read.value);
    return read;
}

// The child structure of a structure key; the editor holds it, so no reference is kept.
inline Lumaret::Structure* ChildStructure(Lumaret::Structure* structure, const char* key) {
    Lumaret::Structure* child = nullptr;
    EXPECT_EQ(static_cast<Lumaret::KeyAccess::Read::HighLevelTypes*>(structure)->GetStructure(key, &child), 0)
        << key;
    if (child != nullptr) static_cast<Lumaret::ReferenceCount*>(child)->Release();
    return child;
}

// A key's current element name through the structure (8-bit text).
inline std::string ReadName(Lumaret::Structure* structure, const char* key, int32_t* code) {
    char text[64] = {};
    *code = static_cast<Lumaret::KeyAccess::Read::String*>(structure)->Get(key, text, sizeof text);
    return *code == 0 ? std::string(text) : std::string();
}
// The index of the element with the name among the registered elements of the enumeration; -1 when
// there is none.
inline int32_t IndexOfName(int32_t enumeration, const std::string& name) {
    structure_testing::Held<Lumaret::EnumerationDescriptor> descriptor;
    if (GetLumaretEnvironment()->GetEnumerationManager()->Find(enumeration, descriptor.out()) != 0) return -1;
    for (int32_t i = 0; i < descriptor->GetCount(); ++i) {
        structure_testing::Held<Lumaret::ReadOnlyStructure> element;
        if (structure_testing::ElementAt(descriptor.get(), i, element) != 0) return -1;
        const char* value = nullptr;
        if (element->GetAlias("Value", &value) == 0 && value != nullptr && name == value) return i;
    }
    return -1;
}

// An enumeration key written as a host's panel writes a choice: the index of the named element.
inline int32_t WriteName(Lumaret::Structure* structure, const char* key, const char* name) {
    structure_testing::Held<Lumaret::ReadOnlyEnumeration> enumeration;
    if (const int32_t read =
            static_cast<Lumaret::ReadOnlyStructure*>(structure)->GetEnumeration(key, enumeration.out());
        read != 0)
        return read;
    int32_t identifier = -1;
    if (!enumeration->GetID(&identifier)) return -1;
    const int32_t index = IndexOfName(identifier, name);
    EXPECT_GE(index, 0) << name << " is no element of " << identifier;
    return structure->SetOpaque(key, index);
}

// Runs a shell command and gives back what it printed, without the trailing line ends; the test fails
// when the command does not end well (a tool of scripts/packages.txt missing or refusing).
inline std::string CommandOutput(const std::string& command) {
    std::string answer;
    FILE* const pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return "(no pipe)";
    char buffer[256];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) answer.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0) << command;
    while (!answer.empty() && answer.back() == '\n') answer.pop_back();
    return answer;
}

// What xmllint finds at the path in a saved layout (UTF-16LE layout XML).
inline std::string SavedLayoutQuery(const std::string& file, const std::string& path) {
    return CommandOutput("iconv -f UTF-16LE -t UTF-8 '" + file + "' | xmllint --xpath '" + path + "' -");
}

} // namespace editor_tests
