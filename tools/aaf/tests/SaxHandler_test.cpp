// Tests of the SAX2 handler and the element-kind recogniser, driven by Xerces-C's real reader over
// documents written here: which elements are refused and where, what is accepted and how, the
// annotated log's exact bytes, the counters, and hostile documents.
#include "tools/aaf/Converter.h"

#include "outside/aaf/tests/Pyaaf2Judge.h"
#include "tools/aaf/Identifiers.h"
#include "tools/aaf/SaxHandler.h"

#include "base/StreamRest.h"
#include "outside/win32/Process.h"

#include <gtest/gtest.h>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace sax_tests {

constexpr const char* kOpen =
    "<AAF xmlns=\"urn:x-hobrin:aaf-description\" xmlns:g=\"urn:x-hobrin:aaf-annotations\">";

// Properties the fixture adds to the Header class before each parse: name, type, in this order.
struct PropertyRow {
    const char16_t* name;
    aaf::AUID type;
};
constexpr aaf::AUID kShorts = {0x71717171, 0, 0, {0, 0, 0, 0, 0, 0, 0, 2}};
constexpr aaf::AUID kDefinitionReference = {0x71717171, 0, 0, {0, 0, 0, 0, 0, 0, 0, 3}};
constexpr aaf::AUID kDefinitions = {0x71717171, 0, 0, {0, 0, 0, 0, 0, 0, 0, 4}};
constexpr aaf::AUID kNest = {0x71717171, 0, 0, {0, 0, 0, 0, 0, 0, 0, 5}};
constexpr aaf::AUID kDefinitionObjectClass = aafId::metaClass(0x0101, 0x1A00);
const PropertyRow kHeaderProperties[] = {
    {u"Count", aafId::type(0x01010200)},      // UInt16
    {u"Note", aafId::type(0x01100200)},       // String
    {u"Items", aaf::kTestObjectReferenceSet}, // a set of objects
    {u"Marks", kShorts},                      // a variable array of UInt16 values
    {u"Rate", aafId::kRationalType},          // a record read as a scalar
    {u"Stamp", aafId::kTimeStampType},        // the same
    {u"Anything", aafId::type(0x04100300)},   // indirect
    {u"Child", aafId::type(0x05020100)},      // a strong reference
    {u"Definitions", kDefinitions},           // objects of DefinitionObject's subclasses only
    {u"Position", aafId::type(0x01012001)},   // a rename of an integer
    {u"Layout", aaf::kTestFrameLayout},       // a plain record: members as elements
    {u"Nest", kNest},                         // a record with a record member
};

class AafSax : public ::testing::Test {
protected:
    static void SetUpTestSuite() { xercesc::XMLPlatformUtils::Initialize(); }
    static void TearDownTestSuite() { xercesc::XMLPlatformUtils::Terminate(); }

    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() / ("aaf-sax-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        aaf::ProductIdentification id;
        aafCheck(aaf::AAFFileOpenNewModify((folder_ / "sax.aaf").u16string().c_str(), 0, &id, file_.out()));
        aafCheck(file_->GetDictionary(dictionary_.out()));
        aafCheck(aaf::AddTestTypesForTesting(dictionary_.get()));
        VariableArray(kShorts, aafId::type(0x01010200), u"UInt16Array");
        aafHolder<aaf::IAAFClassDef> definition;
        aafCheck(dictionary_->LookupClassDef(kDefinitionObjectClass, definition.out()));
        aafHolder<aaf::IAAFTypeDefStrongObjRef> reference;
        aafCheck(dictionary_->CreateMetaInstance(aafId::kStrongReferenceTypeClass,
                                                 aaf::kIidIAAFTypeDefStrongObjRef,
                                                 reinterpret_cast<aaf::IUnknown**>(reference.out())));
        aafCheck(reference->Initialize(kDefinitionReference, definition.get(), u"DefinitionReference"));
        aafHolder<aaf::IAAFTypeDef> referenceType;
        aafQuery(reference.get(), aaf::kIidIAAFTypeDef, referenceType);
        aafCheck(dictionary_->RegisterTypeDef(referenceType.get()));
        VariableArray(kDefinitions, kDefinitionReference, u"DefinitionReferenceArray");
        const aaf::RecordMemberForTesting nest[] = {{u"Inner", aaf::kTestFrameLayout},
                                                    {u"Count", aafId::type(0x01010200)}};
        aafCheck(aaf::AddRecordTypeForTesting(dictionary_.get(), kNest, u"Nest Record", nest, 2));
        // A property of the root class, which every object has through its ancestors.
        aafHolder<aaf::IAAFClassDef> root;
        aafCheck(dictionary_->LookupClassDef(aafId::metaClass(0x0101, 0x0100), root.out()));
        aafHolder<aaf::IAAFTypeDef> uint16;
        aafCheck(dictionary_->LookupTypeDef(aafId::type(0x01010200), uint16.out()));
        aafHolder<aaf::IAAFPropertyDef> generation;
        aafCheck(root->RegisterOptionalPropertyDef({0x72727272, 0, 0, {0, 0, 0, 0, 0, 0, 2, 0}},
                                                   u"Generation", uint16.get(), generation.out()));
        aafHolder<aaf::IAAFClassDef> header;
        aafCheck(dictionary_->LookupClassDef(aafId::kHeaderClass, header.out()));
        uint8_t n = 0;
        for (const PropertyRow& row : kHeaderProperties) {
            aafHolder<aaf::IAAFTypeDef> type;
            aafCheck(dictionary_->LookupTypeDef(row.type, type.out()));
            aafHolder<aaf::IAAFPropertyDef> made;
            aafCheck(header->RegisterOptionalPropertyDef({0x72727272, 0, 0, {0, 0, 0, 0, 0, 0, 0, ++n}},
                                                         row.name, type.get(), made.out()));
        }
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    void VariableArray(const aaf::AUID& id, const aaf::AUID& element, const char16_t* name) {
        aafHolder<aaf::IAAFTypeDef> elementType;
        aafCheck(dictionary_->LookupTypeDef(element, elementType.out()));
        aafHolder<aaf::IAAFTypeDefVariableArray> variable;
        aafCheck(dictionary_->CreateMetaInstance(aafId::kVariableArrayTypeClass,
                                                 aaf::kIidIAAFTypeDefVariableArray,
                                                 reinterpret_cast<aaf::IUnknown**>(variable.out())));
        aafCheck(variable->Initialize(id, elementType.get(), name));
        aafHolder<aaf::IAAFTypeDef> made;
        aafQuery(variable.get(), aaf::kIidIAAFTypeDef, made);
        aafCheck(dictionary_->RegisterTypeDef(made.get()));
    }

    struct Run {
        std::string log, out, err;
        bool converted = false; // what runConversion answered
    };
    // Writes the document as in.xml in the test's folder and converts it into this file.
    Run Convert(const std::string& document) {
        const std::filesystem::path input = folder_ / "in.xml";
        std::ofstream(input, std::ios::binary) << document;
        std::unique_ptr<xercesc::SAX2XMLReader> reader(xercesc::XMLReaderFactory::createXMLReader());
        std::ostringstream log, out, err;
        const bool converted =
            runConversion(*reader, win32::HostPathToDriveC(input.string()), file_, log, out, err);
        return {log.str(), out.str(), err.str(), converted};
    }
    // The report of a failure at the end of the start tag that `tag` begins (its first occurrence).
    static std::string FailureAt(const std::string& document, const std::string& tag,
                                 const std::string& message, const std::string& path) {
        const size_t start = document.find(tag);
        const size_t end = document.find('>', start) + 1;
        int line = 1;
        size_t lineStart = 0;
        for (size_t i = 0; i < end; ++i)
            if (document[i] == '\n') {
                ++line;
                lineStart = i + 1;
            }
        return "\nError at file " + path + ", line " + std::to_string(line) + ", char " +
               std::to_string(end - lineStart + 1) + "\nMessage: " + message + "\n";
    }
    std::string InputPath() const { return (folder_ / "in.xml").string(); }

    std::filesystem::path folder_;
    aafHolder<aaf::IAAFFile> file_;
    aafHolder<aaf::IAAFDictionary> dictionary_;
};

// One rejected document per rule: the message, and the position is the end of the refused element's
// start tag.
TEST_F(AafSax, EachRuleRefusesItsElementWithItsMessageAtItsPosition) {
    const std::string open = kOpen;
    struct Row {
        const char* rule;
        std::string document;
        const char* tag;
        const char* message;
    };
    const std::string metaClass = "<MetaDictionary><ClassDefinitions><ClassDefinition>";
    const Row rows[] = {
        {"root", "<Foo xmlns=\"urn:x-hobrin:aaf-description\"/>", "<Foo",
         "Expected the Header, found something else"},
        {"text only", open + "<Note><b/></Note></AAF>", "<b", "Expected some Text, found an element"},
        {"subclass unknown", open + "<Items><Nothing/></Items></AAF>", "<Nothing",
         "Expected a subclass, found something else"},
        {"alien class", open + "<Definitions><Header/></Definitions></AAF>", "<Header/",
         "Expected a subclass, found an alien class"},
        {"indirect", open + "<Anything><NoSuchType>1</NoSuchType></Anything></AAF>", "<NoSuchType",
         "Unknown Indirect Type"},
        {"unit name", open + "<Marks><UInt8>1</UInt8></Marks></AAF>", "<UInt8", "Invalid Type"},
        {"rogue", open + "<Nobody>1</Nobody></AAF>", "<Nobody",
         "Expected a Property, Rogues NOT YET IMPLEMENTED"},
        {"g:type", open + "<Child g:type=\"NoSuchClass\"/></AAF>", "<Child",
         "Expected g:type to name a Class, found something else"},
        {"g:type empty", open + "<Child/></AAF>", "<Child",
         "Expected g:type to name a Class, found something else"},
        {"property before class",
         open + metaClass + "<Properties><PropertyDefinition/></Properties>" +
             "</ClassDefinition></ClassDefinitions></MetaDictionary></AAF>",
         "<PropertyDefinition", "PropertyDef before ClassDef"},
        {"namespace", open + "<Note xmlns=\"urn:other\"/></AAF>", "<Note", "Element not in AAF namespace"},
        {"member", open + "<Layout><Field_Count>1</Field_Count><Depth>2</Depth></Layout></AAF>", "<Depth",
         "Erroneous Member"},
        {"scalar member", open + "<Nest><Inner/></Nest></AAF>", "<Inner",
         "Expected a scalar member, found something other"},
    };
    for (const Row& row : rows) {
        const Run run = Convert(row.document);
        EXPECT_EQ(run.err, FailureAt(row.document, row.tag, row.message, InputPath())) << row.rule;
        // The refused element's start tag is the log's end, unclosed.
        const std::string name = std::string(row.tag).substr(0, std::string(row.tag).find('/'));
        EXPECT_EQ(run.log.substr(run.log.rfind('<')).substr(0, name.size()), name) << row.rule;
        EXPECT_EQ(run.log.find('>', run.log.rfind('<')), std::string::npos) << row.rule << "\n" << run.log;
        EXPECT_EQ(run.out, "") << row.rule << ": a counted error leaves out the summary";
        EXPECT_FALSE(run.converted) << row.rule;
    }
}

// The four records read as text take no member elements.
TEST_F(AafSax, AScalarRecordTakesTextAndRefusesMembers) {
    const std::string document = std::string(kOpen) + "<Rate>3/4</Rate><Stamp><Year>1</Year></Stamp></AAF>";
    const Run run = Convert(document);
    EXPECT_EQ(run.err, FailureAt(document, "<Year", "Expected some Text, found an element", InputPath()));
    EXPECT_NE(run.log.find("<Rate g:cat=\"Scalar\" g:nest=\"None\">"), std::string::npos) << run.log;
}

TEST_F(AafSax, AUnitThatIsNoValueWritesItsKindIntoTheOpenTagAndIsRefused) {
    // An indirect value of a strong reference type: its own kind is Object (7), which no unit may be.
    const std::string document =
        std::string(kOpen) + "<Anything><InterchangeObjectStrongReference/></Anything></AAF>";
    const Run run = Convert(document);
    EXPECT_EQ(run.err, FailureAt(document, "<InterchangeObjectStrongReference",
                                 "Expected a scalar, found something other", InputPath()));
    // The start tag stays open with the kind after it, and nothing follows.
    const std::string tail = "<InterchangeObjectStrongReference7";
    ASSERT_GE(run.log.size(), tail.size());
    EXPECT_EQ(run.log.substr(run.log.size() - tail.size()), tail) << run.log;
}

// What the rules accept, and the kinds the log shows for it.
TEST_F(AafSax, AcceptedShapesGetTheirKinds) {
    struct Row {
        const char* what;
        std::string body;
        std::vector<std::string> tags; // start tags the log must hold
    };
    const Row rows[] = {
        {"Header root", "", {}},
        {"scalar", "<Count>7</Count>", {"<Count g:cat=\"Scalar\" g:nest=\"None\">"}},
        {"units",
         "<Marks><UInt16>1</UInt16><UInt16>2</UInt16></Marks>",
         {"<Marks g:cat=\"Property\" g:nest=\"Unit\">", "<UInt16 g:cat=\"Scalar\" g:nest=\"None\">"}},
        {"list",
         "<Marks g:fmt=\"List\">1 2</Marks>",
         {"<Marks g:fmt=\"List\" g:cat=\"List\" g:nest=\"None\">"}},
        {"items",
         "<Items><ContentStorage/></Items>",
         {"<Items g:cat=\"ItemProperty\" g:nest=\"Item\">",
          "<ContentStorage g:cat=\"Object\" g:nest=\"Property\">"}},
        {"subclass of the referenced class",
         "<Definitions><DataDefinition/></Definitions>",
         {"<DataDefinition g:cat=\"Object\" g:nest=\"Property\">"}},
        {"indirect",
         "<Anything><UInt8>5</UInt8></Anything>",
         {"<Anything g:cat=\"Property\" g:nest=\"Unit\">", "<UInt8 g:cat=\"Scalar\" g:nest=\"None\">"}},
        {"a property of an ancestor class",
         "<Child g:type=\"ContentStorage\"><Generation>2</Generation></Child>",
         {"<Generation g:cat=\"Scalar\" g:nest=\"None\">"}},
        {"g:type names the class",
         "<Child g:type=\"ContentStorage\"/>",
         {"<Child g:type=\"ContentStorage\" g:cat=\"Object\" g:nest=\"Property\">"}},
        {"g:type keyword keeps the referenced class",
         "<Child g:type=\"Object\"/>",
         {"<Child g:type=\"Object\" g:cat=\"Object\" g:nest=\"Property\">"}},
        {"records read as text", "<Rate>1/2</Rate>", {"<Rate g:cat=\"Scalar\" g:nest=\"None\">"}},
        {"a plain record's members",
         "<Layout><Field_Count>1</Field_Count><Line_Count>2</Line_Count></Layout>",
         {"<Layout g:cat=\"RecordProperty\" g:nest=\"Member\">",
          "<Field_Count g:cat=\"Scalar\" g:nest=\"None\">", "<Line_Count g:cat=\"Scalar\" g:nest=\"None\">"}},
        {"renames behave as their base",
         "<Position>12</Position>",
         {"<Position g:cat=\"Scalar\" g:nest=\"None\">"}},
        {"MetaDictionary right below the root",
         "<MetaDictionary/>",
         {"<MetaDictionary g:cat=\"MetaObject\" g:nest=\"Property\">"}},
        {"unknown meta-definition skipped with its subtree",
         "<MetaDictionary><TypeDefinitions><TypeDefinitionSet>text<Nothing>x</Nothing></TypeDefinitionSet>"
         "</TypeDefinitions></MetaDictionary>",
         {"<TypeDefinitionSet g:parse=\"SKIPPED\" g:cat=\"Ignore\" g:nest=\"Ignore\">",
          "<Nothing g:cat=\"Ignore\" g:nest=\"Ignore\">"}},
    };
    for (const Row& row : rows) {
        for (const char* root : {"AAF", "Header"}) {
            std::string open = kOpen;
            open.replace(1, 3, root);
            const Run run = Convert(open + row.body + "</" + root + ">");
            EXPECT_EQ(run.err, "") << row.what << " in " << root;
            EXPECT_TRUE(run.converted) << row.what << " in " << root;
            EXPECT_NE(run.log.find("<" + std::string(root) + " g:cat=\"Root\" g:nest=\"Property\">"),
                      std::string::npos)
                << row.what;
            for (const std::string& tag : row.tags)
                EXPECT_NE(run.log.find(tag), std::string::npos) << row.what << "\n" << run.log;
        }
    }
    // Skipped text is not echoed.
    const Run skipped =
        Convert(std::string(kOpen) + "<MetaDictionary><TypeDefinitions><TypeDefinitionSet>secret"
                                     "</TypeDefinitionSet></TypeDefinitions></MetaDictionary></AAF>");
    EXPECT_EQ(skipped.log.find("secret"), std::string::npos) << skipped.log;
}

TEST_F(AafSax, MetaDictionaryDeeperDownIsAnOrdinaryPropertyName) {
    const std::string document =
        std::string(kOpen) + "<Child g:type=\"ContentStorage\"><MetaDictionary/></Child></AAF>";
    const Run run = Convert(document);
    EXPECT_EQ(run.err, FailureAt(document, "<MetaDictionary",
                                 "Expected a Property, Rogues NOT YET IMPLEMENTED", InputPath()));
}

// The log's bytes for a small document, written out from the format rules: a line end first, three
// blanks per depth, the g: attributes in their order with "<" and "&" escaped and '"' not, trimmed text
// on its own line between begin's trace and the end tag, no text line for white space, an end-tag line
// for an empty element, nothing after the root's end tag.
TEST_F(AafSax, TheAnnotatedLogHasExactlyTheFormatsBytes) {
    const std::string document = std::string("<?xml version=\"1.0\"?>\n") + kOpen +
                                 "\n  <Note g:uid=\"a&lt;b&amp;c&quot;d\" g:type=\"t\">  a b \n</Note>\n"
                                 "  <Count>\n\t \n</Count>\n  <Items/>\n</AAF>";
    const Run run = Convert(document);
    ASSERT_EQ(run.err, "");
    // The handlers' trace lines stand at their own frame's depth (the element handlers' format).
    const std::string expected =
        "\n"
        "   <AAF g:cat=\"Root\" g:nest=\"Property\">\n"
        "   aafObjectElement(AAF)::begin \n"
        "      <Note g:type=\"t\" g:uid=\"a&lt;b&amp;c\"d\" g:cat=\"Scalar\" g:nest=\"None\">\n"
        "         a b\n"
        "      </Note>\n"
        "   aafObjectElement(AAF)::newitem(Note)\n"
        "      <Count g:cat=\"Scalar\" g:nest=\"None\">\n"
        "      </Count>\n"
        "   aafObjectElement(AAF)::newitem(Count)\n"
        "      <Items g:cat=\"ItemProperty\" g:nest=\"Item\">\n"
        "      aafItemPropertyElement(Items)::begin\n"
        "      aafItemPropertyElement(Items)::end\n"
        "      </Items>\n"
        "   aafObjectElement(AAF)::newitem(Items)\n"
        "   aafObjectElement(AAF)::end \n"
        "   </AAF>";
    EXPECT_EQ(run.log, expected);
}

TEST_F(AafSax, CountersTakeIgnoredTextAndTheFailingElement) {
    // 3 elements; characters: "\n", "x", "\n" between and inside, and the skipped "abc".
    const std::string good = std::string(kOpen) +
                             "<MetaDictionary><TypeDefinitions><TypeDefinitionSet>abc</TypeDefinitionSet>"
                             "</TypeDefinitions></MetaDictionary>\n<Count>7</Count>\n</AAF>";
    const Run run = Convert(good);
    ASSERT_EQ(run.err, "");
    // AAF, MetaDictionary, TypeDefinitions, TypeDefinitionSet, Count: 5 elements; "abc", "\n", "7", "\n".
    EXPECT_NE(run.out.find(" ms (5 elements, 6 chars)\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.substr(0, 1), "\n");
}

// External entities: a file beside the input is read, one elsewhere and every URL are refused, and
// an entity bomb stops at the expansion limit; each ends in a counted, reported error.
TEST_F(AafSax, EntitiesReachOnlyFilesBesideTheInputAndExpandWithinALimit) {
    std::ofstream(folder_ / "beside.txt") << "42";
    const std::filesystem::path elsewhere =
        folder_.parent_path() / ("aaf-secret-" + std::to_string(getpid()));
    std::ofstream(elsewhere) << "secret";
    const auto withEntity = [](const std::string& system) {
        return "<?xml version=\"1.0\"?>\n<!DOCTYPE AAF [<!ENTITY e SYSTEM \"" + system + "\">]>\n" +
               std::string(kOpen) + "<Count>&e;</Count></AAF>";
    };
    const Run beside = Convert(withEntity("beside.txt"));
    EXPECT_NE(beside.log.find("\n         42\n"), std::string::npos) << beside.log << beside.err;
    for (const std::string& refused : {elsewhere.string(), std::string("../") + elsewhere.filename().string(),
                                       std::string("http://127.0.0.1:9/x")}) {
        const Run run = Convert(withEntity(refused));
        EXPECT_EQ(run.log.find("secret"), std::string::npos) << refused;
        EXPECT_NE(run.err.find("\nFatal Error at file "), std::string::npos) << refused << run.err;
        EXPECT_EQ(run.out, "") << refused;
    }
    std::filesystem::remove(elsewhere);

    std::string bomb = "<?xml version=\"1.0\"?>\n<!DOCTYPE AAF [<!ENTITY a \"aaaaaaaaaa\">";
    for (char c = 'b'; c <= 'i'; ++c) {
        bomb += "<!ENTITY ";
        bomb += c;
        bomb += " \"";
        for (int k = 0; k < 10; ++k) bomb += std::string("&") + char(c - 1) + ";";
        bomb += "\">";
    }
    bomb += "]>\n" + std::string(kOpen) + "<Note>&i;</Note></AAF>";
    const Run run = Convert(bomb);
    // The text it makes passes the input's limit before its expansions reach their count's.
    EXPECT_NE(run.err.find("\nMessage: Entities expand the description past "), std::string::npos) << run.err;
    EXPECT_FALSE(run.converted);
    EXPECT_LT(run.log.size(), 100000u);
}

// The text entities make is bounded: an internal entity's text by its length (1,024 characters taken,
// 1,025 refused at its declaration), the whole by the input's size (65,536 characters and 16 for each
// input byte, the document's and each entity file's once), whether the text comes from internal
// entities or from one file read again and again; each refusal names its limit.
TEST_F(AafSax, EntitiesMakeAtMostTheTextTheInputsSizeAllows) {
    // The README's limits: 1,024 characters of an internal entity's text; 65,536 characters and 16 a
    // byte of input for all the text.
    constexpr size_t kEntityText = 1024;
    constexpr uint64_t kTextFloor = 65536, kTextPerByte = 16;
    const auto declaring = [](const std::string& declarations, const std::string& content) {
        return "<?xml version=\"1.0\"?>\n<!DOCTYPE AAF [" + declarations + "]>\n" + std::string(kOpen) +
               "<MetaDictionary><TypeDefinitions><TypeDefinitionSet>" + content +
               "</TypeDefinitionSet></TypeDefinitions></MetaDictionary></AAF>";
    };
    const std::string longest = declaring("<!ENTITY a \"" + std::string(kEntityText, 'a') + "\">", "&a;");
    EXPECT_EQ(Convert(longest).err.find("an internal entity has at most"), std::string::npos);
    const Run tooLong =
        Convert(declaring("<!ENTITY a \"" + std::string(kEntityText + 1, 'a') + "\">", "&a;"));
    EXPECT_NE(tooLong.err.find(
                  "\nMessage: Entity a has 1025 characters of text; an internal entity has at most 1024\n"),
              std::string::npos)
        << tooLong.err;
    EXPECT_FALSE(tooLong.converted);

    // 100 uses of 1,000 characters pass the limit of a document of some 1,400 bytes.
    std::string uses;
    for (int i = 0; i < 100; ++i) uses += "&a;";
    const std::string many = declaring("<!ENTITY a \"" + std::string(1000, 'a') + "\">", uses);
    const Run expanded = Convert(many);
    const uint64_t limit = kTextFloor + kTextPerByte * many.size();
    EXPECT_NE(expanded.err.find("\nMessage: Entities expand the description past " + std::to_string(limit) +
                                " characters, its limit (65536, and 16 for each of its " +
                                std::to_string(many.size()) + " bytes)\n"),
              std::string::npos)
        << expanded.err;
    EXPECT_FALSE(expanded.converted);
    // The same text in the document itself (without entities) is taken.
    const Run plain = Convert(declaring("", std::string(100000, 'a')));
    EXPECT_EQ(plain.err.find("Entities expand"), std::string::npos) << plain.err.substr(0, 500);

    // A file of 20,000 bytes beside the input, read 100 times: 2,000,000 characters against a limit
    // of 65,536 and 16 for each of some 20,400 bytes.
    std::ofstream(folder_ / "part.txt") << std::string(20000, 'p');
    uses.clear();
    for (int i = 0; i < 100; ++i) uses += "&p;";
    const Run repeated = Convert(declaring("<!ENTITY p SYSTEM \"part.txt\">", uses));
    EXPECT_NE(repeated.err.find("\nMessage: Entities expand the description past "), std::string::npos)
        << repeated.err.substr(0, 500);
    EXPECT_LT(repeated.log.size(), 600000u);
}

// An entity file in a folder of accents and Japanese letters is found and read, whatever the locale.
TEST_F(AafSax, AnEntityFileInAFolderOfLettersOutsideAsciiIsRead) {
    const std::filesystem::path folder = folder_ / "\xC3\x9C"
                                                   "bung \xE6\x97\xA5\xE6\x9C\xAC";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "\xC3\xA4rger.txt") << "42";
    const std::filesystem::path input = folder / "\xC3\xB6.xml";
    std::ofstream(input, std::ios::binary) << "<?xml version=\"1.0\"?>\n<!DOCTYPE AAF [<!ENTITY e SYSTEM "
                                              "\"\xC3\xA4rger.txt\">]>\n"
                                           << kOpen << "<Count>&e;</Count></AAF>";
    std::unique_ptr<xercesc::SAX2XMLReader> reader(xercesc::XMLReaderFactory::createXMLReader());
    std::ostringstream log, out, err;
    // The name as the program is given it: the host's own UTF-8 path (a drive path holds only what the
    // code page names, and the Japanese letters have no form there).
    (void)runConversion(*reader, input.string(), file_, log, out, err);
    EXPECT_NE(log.str().find("\n         42\n"), std::string::npos) << log.str() << err.str();
    EXPECT_EQ(err.str().find("unable to open"), std::string::npos) << err.str();
    // The reports name the file in its own letters.
    EXPECT_NE(err.str().find("\nError at file " + input.string() + ", line "), std::string::npos)
        << err.str();
}

// Nesting 8,000 deep (in a skipped subtree, where any names nest) converts with a log under ten times
// the input, the indentation stopping at 16 levels; elements reach down to depth 10,000 and one deeper
// is refused.
TEST_F(AafSax, DeepNestingKeepsTheLogLinearAndStopsAtTheDepthLimit) {
    // The skipped subtree starts at depth 4 (AAF, MetaDictionary, TypeDefinitions, TypeDefinitionSet).
    const auto nested = [](int levels) {
        std::string document = std::string(kOpen) + "<MetaDictionary><TypeDefinitions><TypeDefinitionSet>";
        for (int i = 0; i < levels; ++i) document += "<Nested>";
        for (int i = 0; i < levels; ++i) document += "</Nested>";
        return document + "</TypeDefinitionSet></TypeDefinitions></MetaDictionary></AAF>";
    };
    const std::string document = nested(8000);
    const Run run = Convert(document);
    EXPECT_TRUE(run.converted) << run.err;
    EXPECT_LT(run.log.size(), 10 * document.size());
    EXPECT_NE(run.log.find("\n" + std::string(48, ' ') + "<Nested g:cat=\"Ignore\""), std::string::npos);
    EXPECT_EQ(run.log.find("\n" + std::string(51, ' ')), std::string::npos);

    // Every element down to depth 10,000 is taken (echoed), the one below it refused.
    const Run refused = Convert(nested(9997));
    EXPECT_FALSE(refused.converted);
    EXPECT_NE(refused.err.find("\nMessage: Element nested deeper than 10000 levels\n"), std::string::npos)
        << refused.err;
    size_t echoed = 0;
    for (size_t at = refused.log.find("<Nested "); at != std::string::npos;
         at = refused.log.find("<Nested ", at + 1))
        ++echoed;
    EXPECT_EQ(echoed, 9996u);
}

TEST_F(AafSax, AMalformedDocumentIsAFatalErrorAtThePlaceXmllintNames) {
    const std::string document = std::string(kOpen) + "\n<Count>7</Cont>\n</AAF>";
    const Run run = Convert(document);
    ASSERT_EQ(run.err.rfind("\nFatal Error at file " + InputPath() + ", line 2, char ", 0), 0u) << run.err;
    const std::string command = "xmllint --noout " + InputPath() + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string text;
    char buffer[512];
    while (size_t got = fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, got);
    ASSERT_NE(pclose(pipe), 0) << "xmllint takes the document";
    EXPECT_NE(text.find(InputPath() + ":2:"), std::string::npos) << text;
}

} // namespace sax_tests

namespace sax_tests {

// A document with every kind of element against the log's committed golden copy, byte for byte.
TEST_F(AafSax, EveryKindOfElementGivesTheGoldenLog) {
    const std::filesystem::path data = std::filesystem::path(CORVANE_SOURCE_DIR) / "tools/aaf/tests/data";
    std::ifstream in(data / "every-kind.xml", std::ios::binary);
    const std::string document = streamrest::ReadRest(in);
    std::ifstream golden(data / "every-kind.log", std::ios::binary);
    const std::string expected = streamrest::ReadRest(golden);
    const Run run = Convert(document);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.log, expected);
    for (const char* kind : {"Root", "MetaObject", "Property", "Scalar", "List", "ItemProperty", "Object",
                             "RecordProperty", "Ignore"})
        EXPECT_NE(expected.find(std::string("g:cat=\"") + kind + "\""), std::string::npos) << kind;
    for (const char* nest : {"Item", "Member", "Unit", "MetaObject", "Ignore"})
        EXPECT_NE(expected.find(std::string("g:nest=\"") + nest + "\""), std::string::npos) << nest;

    // Saved, the whole file opens in pyaaf2, which reads each value as the description gives it: the
    // renamed integer, the placeholder's one enumerator for the property of an unknown type, the
    // trimmed text, the list that replaced the units, a rational without its denominator over 1, the
    // record by its members, the indirect value, the strong reference and the set of objects.
    aafCheck(file_->Save());
    const std::string path = aaf_judge::Quoted(folder_ / "sax.aaf");
    EXPECT_EQ(aaf_judge::Ask("walk " + path + " -- values " + path +
                             " 'First Line' Lost Note Marks Rate Layout Anything Child Items"),
              "walked " + (folder_ / "sax.aaf").string() +
                  "\nFirst Line=12\nLost=NULL\nNote=a  b\nMarks=[3,4]\nRate=3/1\n"
                  "Layout={Field Count=2,Line Count=576}\nAnything=5\nChild=<ContentStorage>\n"
                  "Items=[<ContentStorage>]\n");
}

} // namespace sax_tests
