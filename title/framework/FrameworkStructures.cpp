// The framework's descriptors and enumerations, built from the rows of their tables and registered.
#include "title/framework/FrameworkStructures.h"

#include <cstddef>
#include <cstring>
#include <iterator>
#include <vector>

#include "title/framework/Enumerations.h"
#include "title/framework/FrameworkStructureTables.h"
#include "title/framework/InternalError.h"
#include "title/framework/StructureManager.h"

namespace Lumaret::Implementation {

namespace {

using FrameworkTables::AttributeKind;
using FrameworkTables::AttributeRow;

bool frameworkStructuresRegistered = false;

template <class T> T* LifetimeArray(size_t count) {
    return static_cast<T*>(AllocateForProcessLifetime(sizeof(T) * (count > 0 ? count : 1)));
}

// A key description over its attribute rows [first, end): each value in a process-lifetime cell, the
// flags presence-only keys.
ReadOnlyStructure* MakeKeyDescription(const AttributeRow* first, const AttributeRow* end) {
    std::vector<KeyTableRow> table;
    std::vector<const char*> flags;
    for (const AttributeRow* row = first; row != end; ++row) {
        switch (row->kind) {
        case AttributeKind::kReal: {
            double* const cell = LifetimeArray<double>(1);
            *cell = row->value;
            table.push_back(
                {row->attribute, ValueType::kReal, 0, 0, reinterpret_cast<std::uintptr_t>(cell), -1});
            break;
        }
        case AttributeKind::kInteger: {
            int32_t* const cell = LifetimeArray<int32_t>(1);
            *cell = static_cast<int32_t>(row->value);
            table.push_back(
                {row->attribute, ValueType::kInteger, 0, 0, reinterpret_cast<std::uintptr_t>(cell), -1});
            break;
        }
        case AttributeKind::kAlias: {
            const char** const cell = LifetimeArray<const char*>(1);
            *cell = row->alias;
            table.push_back(
                {row->attribute, ValueType::kAlias, 0, 0, reinterpret_cast<std::uintptr_t>(cell), -1});
            break;
        }
        case AttributeKind::kFlag:
            flags.push_back(row->attribute);
            break;
        }
    }
    flags.push_back(nullptr);
    return UA_Details::StandAloneUniversalKeyAccessor::CreateOverTable(
        table.data(), table.data() + table.size(), -1, flags.data());
}

void RegisterFrameworkDescriptor(int32_t identifier) {
    std::vector<KeyRecord> records;
    for (const auto& row : FrameworkTables::kKeyRecords) {
        if (row.structure == identifier) records.push_back({row.key, row.type, row.identifier});
    }
    std::vector<KeyTableRow> descriptions;
    const AttributeRow* const rowsEnd = std::end(FrameworkTables::kDescribedKeys);
    for (const AttributeRow* row = std::begin(FrameworkTables::kDescribedKeys); row != rowsEnd;) {
        const AttributeRow* last = row;
        while (last != rowsEnd && last->structure == row->structure && std::strcmp(last->key, row->key) == 0)
            ++last;
        if (row->structure == identifier) {
            KeyTableRow entry{};
            MakeKeyRecordEntry(&entry, row->key, MakeKeyDescription(row, last));
            descriptions.push_back(entry);
        }
        row = last;
    }
    RegisterDescriptor(records.data(), records.data() + records.size(), descriptions.data(),
                       descriptions.data() + descriptions.size(), identifier);
}

const KeyTableRow kElementTable[] = {{"Value", ValueType::kAlias, 0, 0, 0, -1}};

// An enumeration whose elements read their names through "Value".
void RegisterNamedElements(int32_t identifier) {
    size_t count = 0;
    for (const auto& row : FrameworkTables::kElements) count += row.enumeration == identifier ? 1 : 0;
    ReadOnlyStructure** const elements = LifetimeArray<ReadOnlyStructure*>(count);
    size_t at = 0;
    for (const auto& row : FrameworkTables::kElements) {
        if (row.enumeration != identifier) continue;
        const char** const record = LifetimeArray<const char*>(1);
        *record = row.name;
        elements[at++] = UA_Details::StandAloneUniversalKeyAccessor::Create(
            record, record + 1, std::begin(kElementTable), std::end(kElementTable), -1, nullptr);
    }
    RegisterElementList(elements, elements + count, identifier);
}

// A tool element: its value, the tool manager's identifier of it and its English name.
struct ToolElement {
    int32_t value;
    Lumaret::Guid resourceGuid;
    char englishName[1024];
};

const KeyTableRow kToolTable[] = {
    {"Value", ValueType::kInteger, 0, 0, offsetof(ToolElement, value), -1},
    {"resource guid", ValueType::kGuid, 0, 0, offsetof(ToolElement, resourceGuid), -1},
    {"english name", ValueType::kString, sizeof(ToolElement::englishName), 0,
     offsetof(ToolElement, englishName), -1},
};

void RegisterToolElements() {
    const size_t count = std::size(FrameworkTables::kToolElements);
    ReadOnlyStructure** const elements = LifetimeArray<ReadOnlyStructure*>(count);
    for (size_t i = 0; i < count; ++i) {
        const auto& row = FrameworkTables::kToolElements[i];
        auto* const record = LifetimeArray<ToolElement>(1);
        record->value = row.value;
        record->resourceGuid = row.resourceGuid;
        std::strncpy(record->englishName, row.englishName, sizeof record->englishName - 1);
        elements[i] = UA_Details::StandAloneUniversalKeyAccessor::Create(
            record, record + 1, std::begin(kToolTable), std::end(kToolTable), -1, nullptr);
    }
    RegisterElementList(elements, elements + count, FrameworkTables::kTools);
}

} // namespace

bool RegisterDescriptor(const KeyRecord* first, const KeyRecord* end, const KeyTableRow* descriptionsFirst,
                        const KeyTableRow* descriptionsEnd, int32_t identifier) {
    Lumaret::StructureDescriptor* const descriptor =
        BuildDescriptor(first, end, descriptionsFirst, descriptionsEnd, identifier);
    if (Lumaret::StructureManager* manager = FrameworkStructureManager()) {
        static_cast<void>(manager->Register(identifier, descriptor));
    }
    static_cast<Lumaret::ReferenceCount*>(descriptor)->Release();
    return true;
}

bool RegisterElementList(ReadOnlyStructure* const* first, ReadOnlyStructure* const* end, int32_t identifier) {
    static_cast<void>(RegisterEnumeration(first, end, identifier, 0));
    return true;
}

bool RegisterFrameworkStructures() {
    if (frameworkStructuresRegistered) return false;
    frameworkStructuresRegistered = true;
    if (FrameworkStructureManager() == nullptr || FrameworkEnumerationManager() == nullptr) {
        ReportInternalError("framework structures registered without an environment: nothing was registered");
        return true;
    }
    RegisterNamedElements(FrameworkTables::kFontKinds);
    for (const int32_t identifier : FrameworkTables::kStructureOrder) {
        if (identifier != FrameworkTables::kLayoutTypeStructure) RegisterFrameworkDescriptor(identifier);
    }
    for (const int32_t identifier : FrameworkTables::kEnumerationOrder) {
        if (identifier == FrameworkTables::kFontKinds) continue;
        if (identifier == FrameworkTables::kTools) {
            RegisterToolElements();
        } else {
            RegisterNamedElements(identifier);
        }
    }
    RegisterFrameworkDescriptor(FrameworkTables::kLayoutTypeStructure);
    return true;
}

} // namespace Lumaret::Implementation
