// Invariants of every schema class descriptor: names, rows in key order, row kinds and element records.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dvd/model/EditorPrototypes.h"
#include "dvd/model/ProjectRootSchemas.h"
#include "dvd/model/SchemaList.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/editors/SchemaEditor.h"
#include "dvd/vocabulary/KeyGroup.h"

namespace {

// Every descriptor of the list and every descriptor its rows reach (the file-reference and
// frame-cache classes among them), each once.
std::vector<const SchemaClass*> ReachableSchemas() {
    std::vector<const SchemaClass*> out;
    std::set<const SchemaClass*> seen;
    for (const SchemaClass* schema : AllProjectSchemas()) {
        if (seen.insert(schema).second) out.push_back(schema);
    }
    for (size_t i = 0; i < out.size(); ++i) {
        for (const SchemaChild* row = out[i]->firstChild; row != out[i]->lastChild; ++row) {
            if (row->schema != nullptr && seen.insert(row->schema).second) out.push_back(row->schema);
        }
    }
    return out;
}

// The schema namespace of each key group, from the vocabulary's list.
std::map<const KeyGroup*, std::string> GroupNamespaces() {
    std::map<const KeyGroup*, std::string> out;
    for (const KeyGroupEntry* entry = AllKeyGroupsBegin(); entry != AllKeyGroupsEnd(); ++entry) {
        out[entry->group] = entry->schema;
    }
    return out;
}

const ElementRecord* ElementOf(const KeyGroup& group, const AVTreeKey* key) {
    for (const ElementRecord* element = group.firstElement; element != group.lastElement; ++element) {
        if (element->key == key) return element;
    }
    return nullptr;
}

// Class name -> node name of its key group, one line per class of the list: the class of the key
// namespace <ns>::<X>Keys is <ns>::<X>EditorBase.
std::map<std::string, std::string> ReadClassGroups() {
    std::map<std::string, std::string> out;
    std::ifstream in(std::string(CORVANE_SOURCE_DIR) + "/dvd/model/tests/data/schema_groups.tsv");
    std::string line;
    while (std::getline(in, line)) {
        const size_t tab = line.find('\t');
        if (tab != std::string::npos) out[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return out;
}

TEST(SchemaInvariants, EveryProjectKeyGroupHasOneDescriptor) {
    std::map<const KeyGroup*, int> count;
    for (const SchemaClass* schema : AllProjectSchemas()) ++count[schema->keys];
    for (const KeyGroupEntry* entry = AllKeyGroupsBegin(); entry != AllKeyGroupsEnd(); ++entry) {
        if (std::string(entry->schema) != "DravelCore") continue;
        EXPECT_EQ(count[entry->group], 1) << entry->group->nodeName->Text();
    }
    for (const auto& [group, n] : count) EXPECT_EQ(n, 1) << group->nodeName->Text();
}

TEST(SchemaInvariants, EveryRowMatchesItsKeyGroup) {
    const std::map<const KeyGroup*, std::string> namespaces = GroupNamespaces();
    const std::vector<const SchemaClass*> schemas = ReachableSchemas();
    EXPECT_GE(schemas.size(), AllProjectSchemas().size());
    for (const SchemaClass* schema : schemas) {
        SCOPED_TRACE(schema->className);
        ASSERT_NE(schema->keys, nullptr);
        const KeyGroup& group = *schema->keys;
        const auto ns = namespaces.find(&group);
        ASSERT_NE(ns, namespaces.end()) << "key group outside the vocabulary's list";
        const std::string className = schema->className;
        EXPECT_EQ(className.rfind(ns->second + "::", 0), 0u);
        EXPECT_EQ(className.size() > 10 ? className.substr(className.size() - 10) : "", "EditorBase");

        int32_t lastSlot = -1;
        for (const SchemaChild* row = schema->firstChild; row != schema->lastChild; ++row) {
            ASSERT_NE(row->key, nullptr);
            SCOPED_TRACE(row->key->GetNameText());
            // The key is one of the group's, and the rows follow the key table's order.
            bool inGroup = false;
            for (const AVTreeKey* key : group) inGroup = inGroup || key == row->key;
            EXPECT_TRUE(inGroup);
            EXPECT_GT(row->key->GetSlotIndex(), lastSlot);
            lastSlot = row->key->GetSlotIndex();
            // Trees and sets are stored as trees, arrays as arrays.
            const int32_t storage = row->key->GetStorageClass();
            if (row->kind == SchemaChildKind::Array || row->kind == SchemaChildKind::ArrayOfArrays) {
                EXPECT_EQ(storage, StorageClass::Array);
            } else {
                EXPECT_EQ(storage, StorageClass::Tree);
            }
            // Lists name the group's element record of the key; single trees have none.
            const ElementRecord* element = ElementOf(group, row->key);
            if (row->kind == SchemaChildKind::Tree) {
                EXPECT_EQ(row->element, nullptr);
                EXPECT_EQ(element, nullptr);
            } else {
                ASSERT_NE(element, nullptr);
                EXPECT_EQ(row->element, element->name);
            }
        }
        // In the project's own classes every key with an element record has a row (the least forms
        // of the neighbouring schemas have no rows yet).
        if (className.rfind("DravelCore::", 0) != 0) continue;
        for (const ElementRecord* element = group.firstElement; element != group.lastElement; ++element) {
            if (element->key == nullptr) continue;
            EXPECT_NE(schema->FindChildRow(*element->key), nullptr) << element->name->Text();
        }
    }
}

TEST(SchemaInvariants, ClassesAreNamedAfterTheirKeyGroups) {
    const std::map<std::string, std::string> expected = ReadClassGroups();
    const auto schemas = AllProjectSchemas();
    ASSERT_EQ(expected.size(), schemas.size());
    for (const SchemaClass* schema : schemas) {
        const auto row = expected.find(schema->className);
        ASSERT_NE(row, expected.end()) << schema->className;
        EXPECT_EQ(schema->keys->nodeName->Text(), row->second) << schema->className;
    }
    // The project's classes come first, one per DravelCore group in the vocabulary's order.
    size_t i = 0;
    for (const KeyGroupEntry* entry = AllKeyGroupsBegin(); entry != AllKeyGroupsEnd(); ++entry) {
        if (std::string(entry->schema) != "DravelCore") continue;
        ASSERT_LT(i, schemas.size());
        EXPECT_EQ(schemas[i]->keys, entry->group);
        const std::string name = schemas[i]->className;
        EXPECT_EQ(name.rfind("DravelCore::", 0), 0u) << name;
        ++i;
    }
}

// After engine start-up registration, every kind that has an editor of its own has a prototype. The
// kinds below have none: kinds with a key table and no class of their own, list-only kinds, and the
// kinds whose editors come with their own operations (registered by those operations' groups as
// they are built). A kind that gains a prototype leaves the list.
const std::set<std::string> kKindsWithoutPrototypes = {
    "DravelCore::AVTrackEditorBase",
    "DravelCore::AudioSPUAttributeEditorBase",
    "DravelCore::CommLstEditorBase",
    "DravelCore::EPEditorBase",
    "DravelCore::EStreamEditorBase",
    "DravelCore::EncodeClipEditorBase",
    "DravelCore::EndListEditorBase",
    "DravelCore::FXEditorBase",
    "DravelCore::FadeEditorBase",
    "DravelCore::FontInfoEditorBase",
    "DravelCore::FontRectEditorBase",
    "DravelCore::FontScaleEditorBase",
    "DravelCore::ListIDEditorBase",
    "DravelCore::PINEditorBase",
    "DravelCore::PaletteEntryEditorBase",
    "DravelCore::ParamSetEditorBase",
    "DravelCore::PlayListEditorBase",
    "DravelCore::RemoteCommandEditorBase",
    "DravelCore::SAEditorBase",
    "DravelCore::SOFEditorBase",
    "DravelCore::SVCDCommandListEditorBase",
    "DravelCore::SVCDEditorBase",
    "DravelCore::SVCDPlayListEditorBase",
    "DravelCore::SVCDSPItemEditorBase",
    "DravelCore::SVCDSelectListEditorBase",
    "DravelCore::SVCDTrackEditorBase",
    "DravelCore::ScriptEditedEditorBase",
    "DravelCore::SearchSectorsEditorBase",
    "DravelCore::StreamAttributeEditorBase",
    "DravelCore::TLEffectEditorBase",
    "DravelCore::TLFontEditorBase",
    "DravelCore::TLTransitionEditorBase",
    "DravelCore::TXTDT_PTTEditorBase",
    "DravelCore::TracksSectorsEditorBase",
    "DravelCore::VSTEditorBase",
    "DravelCore::VTSMEditorBase",
    "DravelCore::psBoolEditorBase",
    "DravelCore::psDoubleEditorBase",
    "DravelCore::psLongEditorBase",
    "DravelCore::psStringEditorBase",
    "DravelCore::psUInt32EditorBase",
    "DravelCore::slEditorBase",
    "DravelCore::tsEditorBase",
    "DravelCore::uniqueCountsEditorBase",
    "FileReference::FileReferenceEditorBase",
    "FileReference::aliasEditorBase",
    "FileReference::entryInformationEditorBase",
    "Geometry::RectEditorBase",
    "Image::MediaContentsEditorBase",
    "Image::PhysicalMediaEditorBase",
    "Image::TrackRZoneEditorBase",
    "Image::VolumeParamsEditorBase",
    "Image::disc_sessionEditorBase",
    "Image::session_infoEditorBase",
    "MenuCore::AlphaMaskEditorBase",
    "MenuCore::ColorInfoEditorBase",
    "Stream::AlternatesEditorBase",
    "Stream::CPNameEditorBase",
    "Stream::CPTimeEditorBase",
    "Stream::HLIButtonColorEditorBase",
    "Stream::HLIButtonEditorBase",
    "Stream::HLIColorEditorBase",
    "Stream::HLIEditorBase",
    "Stream::HLITracksEditorBase",
    "Stream::RectEditorBase",
    "Stream::SceneDetectorEditorBase",
    "Stream::SceneListEditorBase",
    "Stream::ScenesEditorBase",
    "Stream::TapeEditorBase",
    "Stream::TapeListEditorBase",
    "Stream::YCbCrMixEditorBase",
    "Stream::altEditorBase",
    "Stream::hli_infoEditorBase",
    "TesmarCacheBase::TesmarCacheEditorBase",
};

TEST(SchemaInvariants, RegisteredKindsHavePrototypes) {
    RegisterProjectEditorPrototypes();
    for (const SchemaClass* schema : ReachableSchemas()) {
        if (kKindsWithoutPrototypes.count(schema->className) != 0) continue;
        EXPECT_NE(schema->GetPrototype(), nullptr) << schema->className;
    }
}

} // namespace

namespace {

// One path to every node kind a project can hold, from the project root down the descriptors'
// rows (each array or set with one element named "Ax"), each kind reached once, with the
// prototype the root's child factory must hand out there: the class's own for a tree child or an
// element, the element kind's list prototype for a list itself.
struct ProjectPath {
    std::string path;
    EditorBase* expected;
    std::string what; // class or element kind, for the failure text
};

std::vector<ProjectPath> PathsOfEveryKind() {
    std::vector<ProjectPath> out;
    struct Pending {
        const SchemaClass* schema;
        std::string path;
    };
    std::vector<Pending> pending{{&DravelCore::DREditorBase::kSchema, ""}};
    std::set<const SchemaClass*> seen{&DravelCore::DREditorBase::kSchema};
    for (size_t i = 0; i < pending.size(); ++i) {
        const Pending here = pending[i];
        for (const SchemaChild* row = here.schema->firstChild; row != here.schema->lastChild; ++row) {
            std::string path = here.path.empty() ? "" : here.path + "/";
            path += row->key->GetNameText();
            if (row->kind != SchemaChildKind::Tree && row->element != nullptr) {
                out.push_back({path, GetElementPrototype(*row->element), row->element->Text()});
                if (row->kind == SchemaChildKind::ArrayOfArrays) continue; // no path leads inside
                path += "/Ax";
            }
            if (row->schema == nullptr) continue;
            out.push_back({path, row->schema->GetPrototype(), row->schema->className});
            if (seen.insert(row->schema).second) pending.push_back({row->schema, path});
        }
    }
    return out;
}

TEST(SchemaInvariants, EveryKindOfAProjectGetsTheEditorOfItsClassAfterRegistration) {
    RegisterProjectEditorPrototypes();
    const std::vector<ProjectPath> paths = PathsOfEveryKind();
    ASSERT_GT(paths.size(), 150u);
    size_t withEditor = 0;
    for (const ProjectPath& row : paths) {
        EXPECT_EQ(DravelCore::DREditorBase::kSchema.FindEditor(row.path), row.expected)
            << row.path << " (" << row.what << ")";
        if (row.expected != nullptr) ++withEditor;
    }
    EXPECT_GT(withEditor, paths.size() / 2);
    // A head that names no child, and a leaf key, give none.
    EXPECT_EQ(DravelCore::DREditorBase::kSchema.FindEditor("NoSuchChild"), nullptr);
    EXPECT_EQ(DravelCore::DREditorBase::kSchema.FindEditor("VersionNumber"), nullptr);
    // The root itself.
    ASSERT_NE(DravelCore::DREditorBase::kSchema.FindEditor(""), nullptr);
    EXPECT_STREQ(DravelCore::DREditorBase::kSchema.FindEditor("")->GetClassName(),
                 "DravelCore::DREditorBase");
}

} // namespace
