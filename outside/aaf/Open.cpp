// Reading an AAF file: the compound file checked, the meta-dictionary's classes, properties and types
// joined to the dictionary, every object of the header's tree made again with its values, and weak
// references resolved through the paths and keys they name. What lies is refused, never trusted:
// each length against the bytes there, each name against the storages there, each reference against
// the objects read.
#include "outside/aaf/CompoundFile.h"
#include "outside/aaf/Layout.h"
#include "outside/aaf/Model.h"

#include "base/ByteOrder.h"

#include <algorithm>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace aaf::detail {

namespace {

using namespace aaf::layout;

// How deep values may nest (an indirect value holding an indirect value), and types be made of
// types, before the reader refuses.
constexpr int kMaxNesting = 64;

// Every refusal of a malformed file goes through here and carries kEBadFile. The other codes are
// thrown in place, where the file is no AAF file at all, uses something unsupported or names
// something absent. Being noreturn, it lets callers go on to use a pointer they have just tested
// for null.
[[noreturn]] void Lie(const std::string& what) {
    throw ContainerError{kEBadFile, what};
}

// Takes exactly 16 bytes, and checks nothing itself: the callers have made sure of the length. The
// first three fields are little-endian numbers of 4, 2 and 2 bytes, the last eight bytes are
// copied in their stored order.
AUID ReadAuid(const uint8_t* at) {
    AUID id{};
    id.data1 = byteorder::GetLE32(at);
    id.data2 = byteorder::GetLE16(at + 4);
    id.data3 = byteorder::GetLE16(at + 6);
    std::copy(at + 8, at + 16, id.data4);
    return id;
}

// Reads little-endian UTF-16 up to the first zero unit or the end of the bytes, so a missing
// terminator is accepted. A last odd byte is ignored, where Strings refuses it. The bytes 41 00 42
// 00 00 00 43 00 give "AB".
std::u16string Units(std::span<const uint8_t> bytes) {
    std::u16string text;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t unit = char16_t(byteorder::GetLE16(bytes.data() + i));
        if (!unit) break;
        text.push_back(unit);
    }
    return text;
}

// The strings of a list of zero-terminated strings.
std::vector<std::u16string> Strings(std::span<const uint8_t> bytes) {
    // A list has to divide into whole units, because its strings are later counted against the
    // values they name.
    if (bytes.size() % 2) Lie("a list of strings of an odd length");
    std::vector<std::u16string> out;
    std::u16string text;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t unit = char16_t(byteorder::GetLE16(bytes.data() + i));
        if (unit) {
            text.push_back(unit);
            continue;
        }
        // A zero unit ends a string even when nothing came before it, so empty strings keep their
        // place in the list: the units A, 0, 0, B, 0 give "A", "" and "B".
        out.push_back(std::move(text));
        // A moved-from string has an unspecified content, so it is emptied before the next string
        // is gathered.
        text.clear();
    }
    // A last string without its terminator still counts. After a proper terminator the text is
    // empty here and nothing is added.
    if (!text.empty()) out.push_back(std::move(text));
    return out;
}

// The one reference to a value being read, released unless it is handed on: reading stops at the
// first thing it refuses, and what it had made must not outlive it.
class Held {
public:
    explicit Held(PropertyValue* value = nullptr) : value_(value) {}
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    // Drops the value held so far before taking over the other's reference. There is no move
    // constructor, so a Held is filled either when it is constructed or by assigning a temporary
    // to it, as ReadObjects does.
    Held& operator=(Held&& other) noexcept {
        if (this != &other) {
            if (value_) value_->Release();
            value_ = other.release();
        }
        return *this;
    }
    ~Held() {
        if (value_) value_->Release();
    }
    // Lends the pointer without a reference of its own. It must not be released by the borrower,
    // nor used after this Held is gone.
    PropertyValue* get() const { return value_; }
    // Hands the reference to the caller, who must release it from then on. The destructor then
    // finds null and does nothing.
    PropertyValue* release() {
        PropertyValue* value = value_;
        value_ = nullptr;
        return value;
    }

private:
    PropertyValue* value_;
};

// One storage's properties: each id, stored form and value, checked against the stream's bytes.
struct Properties {
    // The entries view into the bytes vector of the same struct. Moving the struct keeps the
    // buffer and so the views, but a copy's entries would still point into the original's bytes.
    // Anything kept longer than the struct has to be copied out, as Weak does with its key.
    struct Entry {
        uint16_t pid;
        uint16_t form;
        std::span<const uint8_t> value;
    };
    std::vector<uint8_t> bytes;
    std::vector<Entry> entries;
    // Answers null for an absent property. Read refuses repeated ids, so the first match is the
    // only one. The pointer lives no longer than the struct it came from.
    const Entry* Find(uint16_t pid) const {
        for (const Entry& e : entries)
            if (e.pid == pid) return &e;
        return nullptr;
    }
};

// A weak reference as the file gives it, resolved once every object has been read.
struct WeakKey {
    // An index into the paths ReadPaths gathers. It tells which set of the file the key is to be
    // looked up in.
    uint16_t tag;
    uint16_t keyPid;
    // Copied out of the stream, since the properties it was read from are gone by the time
    // references are resolved.
    std::vector<uint8_t> key;
};

// A definition of the file's meta-dictionary, as read.
struct FileProperty {
    AUID id;
    std::u16string name;
    AUID type;
    bool optional;
    bool unique;
    uint16_t pid;
};
// Held by value until MergeClasses and MergeProperties have run. Parents are kept as ids because a
// class may name a parent that the file lists later.
struct FileClass {
    AUID id;
    std::u16string name;
    AUID parent;
    bool concrete;
    std::vector<FileProperty> properties;
};
// Which fields are filled depends on the category. An enumeration fills names and values, an
// extendible one names and ids, a record members, and a fixed array base and count. Names run
// parallel to values or ids, element by element, and ReadType refuses lists of different lengths.
struct FileType {
    AUID id;
    std::u16string name;
    // Zero marks a type whose kind is not known. MergeTypes leaves out such a type and whatever is
    // built on it.
    int32_t category;
    uint32_t size = 0;
    bool isSigned = false;
    AUID base{};       // element, renamed or enumeration element type
    AUID referenced{}; // a reference's class
    uint32_t count = 0;
    std::vector<std::pair<std::u16string, AUID>> members{};
    std::vector<std::u16string> names{};
    std::vector<int64_t> values{};
    std::vector<AUID> ids{};
};

// Serves for one file and one Run. The steps fill shared tables that later steps look things up
// in: the paths and the local identifications first, then the objects and their keyed sets, and
// last the weak references that need all of these. The dictionary and the header belong to the
// caller and are filled in place.
class Opener {
public:
    Opener(std::span<const uint8_t> bytes, Dictionary& dictionary, HeaderObject& header)
        : file_(bytes), dictionary_(dictionary), header_(header) {}

    void Run() {
        // Failures at the root are told apart from later ones: a compound file of some other kind
        // gives kENotAafFile, while a fault found further in gives kEBadFile.
        const Properties root = Read(cfb::Reader::kRoot, true);
        const Properties::Entry* meta = root.Find(kRootMetaDictionary);
        const Properties::Entry* head = root.Find(kRootHeader);
        if (!meta || !head || meta->form != kFormStrong || head->form != kFormStrong)
            throw ContainerError{kENotAafFile, "a compound file without an AAF root"};
        ReadPaths();
        // The definitions come before the objects, since ReadObjects finds the type of each stored
        // value through the local identifications gathered here.
        ReadMetaDictionary(Child(cfb::Reader::kRoot, *meta));
        const uint32_t headerStorage = Child(cfb::Reader::kRoot, *head);
        // The header storage is read into the header object the caller supplied, not into a newly
        // made one, so its class is compared here instead of being looked up by Make.
        if (!(file_.Class(headerStorage) == kHeaderClass)) Lie("a header storage of another class");
        ReadObjects(headerStorage);
        // A weak reference may point to an object read after the one that holds it, so none can be
        // resolved until ReadObjects has emptied its list of work.
        ResolveWeakReferences();
        StampFromFile();
    }

private:
    // --- Streams and names.
    Properties Read(uint32_t storage, bool root = false) {
        const uint32_t stream = file_.Child(storage, kPropertiesStream);
        if (stream == cfb::Reader::kNone) {
            if (root) throw ContainerError{kENotAafFile, "a compound file without an AAF root"};
            Lie("a storage without its properties stream");
        }
        Properties out;
        out.bytes = file_.Stream(stream);
        const std::vector<uint8_t>& b = out.bytes;
        if (b.size() < 4) Lie("a properties stream shorter than its header");
        // Tested before the general check so that a well-formed file of the other byte order is
        // reported as unsupported and not as broken.
        if (b[0] == 0x42) throw ContainerError{kEUnsupported, "properties of big-endian byte order"};
        if (b[0] != kLittleEndian) Lie("a properties stream of no known byte order");
        const uint16_t count = byteorder::GetLE16(b.data() + 2);
        const size_t table = 4 + size_t(count) * 6;
        if (table > b.size()) Lie("a properties stream whose count lies");
        size_t at = table;
        std::unordered_set<uint16_t> seen;
        for (uint16_t i = 0; i < count; ++i) {
            const uint8_t* e = b.data() + 4 + size_t(i) * 6;
            const uint16_t length = byteorder::GetLE16(e + 4);
            // The values have no offsets of their own. Each begins where the one before it ended,
            // so one false length would shift all that follow.
            if (at + length > b.size()) Lie("a property whose length runs past its stream");
            const uint16_t pid = byteorder::GetLE16(e);
            // A second value for one id would make the result depend on which of them Find or
            // ReadObjects met.
            if (!seen.insert(pid).second) Lie("a property given twice");
            out.entries.push_back(
                {pid, byteorder::GetLE16(e + 2), std::span<const uint8_t>(b.data() + at, length)});
            at += length;
        }
        return out;
    }
    // The storage a strong reference names below its object's storage.
    uint32_t Child(uint32_t storage, const Properties::Entry& property) {
        const uint32_t child = file_.Child(storage, Units(property.value));
        if (child == cfb::Reader::kNone || !file_.IsStorage(child))
            throw ContainerError{kEMissingObject, "a strong reference to a missing storage"};
        // Each storage may be claimed once, by this method or by Elements. This keeps the objects
        // a tree: a storage that named one of its ancestors would otherwise send ReadObjects round
        // without end.
        if (!used_.insert(child).second) Lie("a storage held by two references");
        return child;
    }
    // The storages of a strong reference vector or set, in index order, with each element's key.
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> Elements(uint32_t storage,
                                                                    const Properties::Entry& property) {
        const std::u16string base = Units(property.value);
        const uint32_t indexStream = file_.Child(storage, base + kIndexSuffix);
        if (indexStream == cfb::Reader::kNone)
            throw ContainerError{kEMissingObject, "a list without its index"};
        const std::vector<uint8_t> index = file_.Stream(indexStream);
        const bool set = property.form == kFormStrongSet;
        // A set's header is three bytes longer than a vector's. Its last byte, at 14, gives the
        // size of the keys.
        const size_t head = set ? 15 : 12;
        if (index.size() < head) Lie("an index shorter than its header");
        const uint32_t count = byteorder::GetLE32(index.data());
        const uint8_t keySize = set ? index[14] : 0;
        // An entry of a vector is its 4-byte number alone. One of a set has 4 more bytes, which
        // are not read, and then the key: with keys of 16 bytes an entry takes 24.
        const size_t entry = 4 + (set ? 4 + keySize : 0);
        // Divides instead of multiplying, so a huge count cannot overflow its way past the check.
        // A set's index of 63 bytes with 16-byte keys has room for (63 - 15) / 24 = 2 entries, and
        // a count of 3 is refused.
        if (count > (index.size() - head) / entry) Lie("an index whose count lies");
        std::vector<std::pair<uint32_t, std::vector<uint8_t>>> out;
        for (uint32_t k = 0; k < count; ++k) {
            const uint8_t* at = index.data() + head + size_t(k) * entry;
            const uint32_t key = byteorder::GetLE32(at);
            const uint32_t child = file_.Child(storage, base + u"{" + Hex(key) + u"}");
            if (child == cfb::Reader::kNone || !file_.IsStorage(child))
                throw ContainerError{kEMissingObject, "an index naming a missing storage"};
            if (!used_.insert(child).second) Lie("a storage held by two references");
            out.emplace_back(child,
                             set ? std::vector<uint8_t>(at + 8, at + 8 + keySize) : std::vector<uint8_t>{});
        }
        return out;
    }
    // Two bytes of tag, two of the key's property id and one of key size come before the key. A
    // key of 16 bytes thus makes a value of 21, and the size byte has to equal 21 - 5.
    static WeakKey Weak(std::span<const uint8_t> value) {
        if (value.size() < 5) Lie("a weak reference shorter than its header");
        WeakKey key{byteorder::GetLE16(value.data()), byteorder::GetLE16(value.data() + 2), {}};
        if (value[4] != value.size() - 5) Lie("a weak reference whose key size lies");
        key.key.assign(value.begin() + 5, value.end());
        return key;
    }
    // Here the tag, the key's property id and the key size stand once in the 9-byte header and
    // hold for all elements, and the keys follow packed. Three keys of 16 bytes need 9 + 48 = 57
    // bytes. Each key is given its own copy of the tag, so Target handles single and listed
    // references alike.
    std::vector<WeakKey> WeakList(uint32_t storage, const Properties::Entry& property) {
        const uint32_t stream = file_.Child(storage, Units(property.value) + kIndexSuffix);
        if (stream == cfb::Reader::kNone) throw ContainerError{kEMissingObject, "a list without its index"};
        const std::vector<uint8_t> index = file_.Stream(stream);
        if (index.size() < 9) Lie("an index shorter than its header");
        const uint32_t count = byteorder::GetLE32(index.data());
        const uint8_t keySize = index[8];
        // The zero test has to come first, as the size is the divisor. It refuses a key size of
        // zero even for an empty list.
        if (keySize == 0 || count > (index.size() - 9) / keySize) Lie("an index whose count lies");
        std::vector<WeakKey> out;
        for (uint32_t k = 0; k < count; ++k) {
            const uint8_t* at = index.data() + 9 + size_t(k) * keySize;
            out.push_back({byteorder::GetLE16(index.data() + 4), byteorder::GetLE16(index.data() + 6),
                           std::vector<uint8_t>(at, at + keySize)});
        }
        return out;
    }
    // After 7 bytes of header, the paths are runs of property ids, each ended by a zero. The count
    // at 1 is of paths, the one at 3 is of ids with the zeros included. Seven ids 1, 3, 0, 2, 4,
    // 5, 0 give the two paths {1, 3} and {2, 4, 5}. Their order matters, as a weak reference's tag
    // is a position in this list.
    void ReadPaths() {
        const uint32_t stream = file_.Child(cfb::Reader::kRoot, kReferencedProperties);
        // A file without the stream can still be read as long as it holds no weak references among
        // its objects: with no paths, Target refuses each tag.
        if (stream == cfb::Reader::kNone) return;
        const std::vector<uint8_t> b = file_.Stream(stream);
        if (b.size() < 7 || b[0] != kLittleEndian) Lie("a list of referenced properties that lies");
        const uint16_t count = byteorder::GetLE16(b.data() + 1);
        const uint32_t pids = byteorder::GetLE32(b.data() + 3);
        if (pids > (b.size() - 7) / 2) Lie("a list of referenced properties whose count lies");
        std::vector<uint16_t> path;
        for (uint32_t i = 0; i < pids; ++i) {
            const uint16_t pid = byteorder::GetLE16(b.data() + 7 + 2 * size_t(i));
            if (pid) {
                path.push_back(pid);
                continue;
            }
            paths_.push_back(std::move(path));
            path.clear();
        }
        // Ids after the last zero form no path, so a last path without its end shows up here as
        // one too few.
        if (paths_.size() != count) Lie("a list of referenced properties whose count lies");
    }

    // --- The meta-dictionary.
    static AUID Auid16(const Properties::Entry* entry, const char* what) {
        if (!entry || entry->value.size() != 16) Lie(std::string("a definition without its ") + what);
        return ReadAuid(entry->value.data());
    }
    // Takes the id straight from the reference's key without looking at the tag. ReadObjects
    // resolves through the paths, but here the definitions it would look among are still being
    // read.
    static AUID WeakAuid(const Properties::Entry* entry, const char* what) {
        if (!entry || entry->form != kFormWeak) Lie(std::string("a definition without its ") + what);
        const WeakKey key = Weak(entry->value);
        if (key.key.size() != 16) Lie(std::string("a definition whose ") + what + " is no AUID");
        return ReadAuid(key.key.data());
    }
    // An absent flag counts as false, and any byte but zero as true. A value of no bytes is
    // refused, which keeps the read of its first byte in range.
    static bool Flag(const Properties::Entry* entry) {
        if (entry && entry->value.size() != 1) Lie("a flag of more than one byte");
        return entry && entry->value[0] != 0;
    }
    static std::u16string Text(const Properties::Entry* entry) {
        if (!entry) Lie("a definition without its name");
        return Units(entry->value);
    }
    // The order of the merges matters. ReadType finds a type's category through the class of its
    // storage, which may be one the file itself defines, so classes join first. Types name classes
    // and properties name types, so properties come last.
    void ReadMetaDictionary(uint32_t storage) {
        const Properties meta = Read(storage);
        std::vector<FileClass> classes;
        std::vector<FileType> types;
        if (const Properties::Entry* list = meta.Find(kClassDefinitions)) {
            // Elements reads an index as a set's or a vector's by the form, so the form is checked
            // before the storages are listed.
            if (list->form != kFormStrongSet) Lie("class definitions not as a set");
            for (const auto& [element, key] : Elements(storage, *list)) {
                const Properties p = Read(element);
                FileClass c{Auid16(p.Find(kMetaIdentification), "identification"),
                            Text(p.Find(kMetaName)),
                            WeakAuid(p.Find(kParentClass), "parent"),
                            Flag(p.Find(kIsConcrete)),
                            {}};
                if (const Properties::Entry* own = p.Find(kProperties)) {
                    if (own->form != kFormStrongSet) Lie("property definitions not as a set");
                    for (const auto& [definition, unused] : Elements(element, *own)) {
                        const Properties d = Read(definition);
                        const Properties::Entry* pid = d.Find(kLocalIdentification);
                        // The id is read directly from the value further down, so its two bytes
                        // have to be there.
                        if (!pid || pid->value.size() != 2)
                            Lie("a property definition without its local identification");
                        c.properties.push_back(
                            {Auid16(d.Find(kMetaIdentification), "identification"), Text(d.Find(kMetaName)),
                             Auid16(d.Find(kPropertyType), "type"), Flag(d.Find(kIsOptional)),
                             Flag(d.Find(kIsUniqueIdentifier)), byteorder::GetLE16(pid->value.data())});
                    }
                }
                classes.push_back(std::move(c));
            }
        }
        MergeClasses(classes);
        if (const Properties::Entry* list = meta.Find(kTypeDefinitions)) {
            if (list->form != kFormStrongSet) Lie("type definitions not as a set");
            for (const auto& [element, key] : Elements(storage, *list)) types.push_back(ReadType(element));
        }
        MergeTypes(types);
        MergeProperties(classes);
    }
    // Reads a type definition without looking up the types it names, since these may come later in
    // the file. MergeTypes joins them.
    FileType ReadType(uint32_t storage) {
        const Properties p = Read(storage);
        // The category starts at zero, and the search that follows ends as soon as it is set.
        // Categories whose class is AUID{} are passed over, or they would match a class of that
        // id.
        FileType t{Auid16(p.Find(kMetaIdentification), "identification"), Text(p.Find(kMetaName)), 0};
        // The category of the storage's class, or of the nearest of its ancestors that has one; a
        // class of type definitions this reader does not know leaves the type unknown (category 0).
        for (const ClassDefinition* c = dictionary_.FindClass(file_.Class(storage)); c && !t.category;
             c = c->Parent())
            for (int32_t category = 1; category <= kCategoryEncoding; ++category)
                if (TypeDefinitionClass(category) == c->Id() && TypeDefinitionClass(category) != AUID{})
                    t.category = category;
        switch (t.category) {
        case kCategoryInt: {
            const Properties::Entry* size = p.Find(kIntegerSize);
            if (!size || size->value.size() != 1) Lie("an integer type without its size");
            t.size = size->value[0];
            // StoredSize and the checks on enumerations build on integers, so no other widths are
            // let in.
            if (t.size != 1 && t.size != 2 && t.size != 4 && t.size != 8) Lie("an integer of an odd size");
            t.isSigned = Flag(p.Find(kIntegerSigned));
            break;
        }
        case kCategoryStrongObjRef:
            t.referenced = WeakAuid(p.Find(kStrongReferencedType), "referenced class");
            break;
        case kCategoryWeakObjRef:
            t.referenced = WeakAuid(p.Find(kWeakReferencedType), "referenced class");
            break;
        case kCategoryEnum: {
            t.base = WeakAuid(p.Find(kEnumElementType), "element type");
            const Properties::Entry* names = p.Find(kEnumNames);
            const Properties::Entry* values = p.Find(kEnumValues);
            // Values take 8 bytes each in the definition, whatever the size of the enumeration's
            // element type. Three names need 24 bytes of values.
            if (!names || !values || values->value.size() % 8) Lie("an enumeration without its elements");
            t.names = Strings(names->value);
            for (size_t i = 0; i + 8 <= values->value.size(); i += 8)
                t.values.push_back(int64_t(byteorder::GetLE64(values->value.data() + i)));
            if (t.names.size() != t.values.size()) Lie("an enumeration of more names than values");
            break;
        }
        case kCategoryExtEnum: {
            const Properties::Entry* names = p.Find(kExtEnumNames);
            const Properties::Entry* values = p.Find(kExtEnumValues);
            // Names and values may both be absent, which gives an empty enumeration. If one is
            // missing and the other holds elements, the comparison of their counts refuses it.
            if (names) t.names = Strings(names->value);
            if (values) {
                if (values->value.size() % 16) Lie("an extendible enumeration whose values lie");
                for (size_t i = 0; i + 16 <= values->value.size(); i += 16)
                    t.ids.push_back(ReadAuid(values->value.data() + i));
            }
            if (t.names.size() != t.ids.size()) Lie("an extendible enumeration of more names than values");
            break;
        }
        case kCategoryFixedArray: {
            t.base = WeakAuid(p.Find(kFixedElementType), "element type");
            const Properties::Entry* count = p.Find(kFixedCount);
            if (!count || count->value.size() != 4) Lie("a fixed array without its count");
            t.count = byteorder::GetLE32(count->value.data());
            break;
        }
        case kCategoryVariableArray:
            t.base = WeakAuid(p.Find(kVariableElementType), "element type");
            break;
        case kCategorySet:
            t.base = WeakAuid(p.Find(kSetElementType), "element type");
            break;
        case kCategoryString:
            t.base = WeakAuid(p.Find(kStringElementType), "element type");
            break;
        case kCategoryRename:
            t.base = WeakAuid(p.Find(kRenamedType), "renamed type");
            break;
        case kCategoryRecord: {
            const Properties::Entry* members = p.Find(kMemberTypes);
            const Properties::Entry* names = p.Find(kMemberNames);
            if (!members || !names || members->form != kFormWeakVector) Lie("a record without its members");
            // Member types and member names come from different places, the types from an index
            // stream and the names from a value in the properties. They are paired by position,
            // which is why their counts have to agree first.
            const std::vector<WeakKey> keys = WeakList(storage, *members);
            const std::vector<std::u16string> memberNames = Strings(names->value);
            if (keys.size() != memberNames.size()) Lie("a record of more names than members");
            for (size_t i = 0; i < keys.size(); ++i) {
                if (keys[i].key.size() != 16) Lie("a record member type that is no AUID");
                t.members.emplace_back(memberNames[i], ReadAuid(keys[i].key.data()));
            }
            break;
        }
        default:
            break;
        }
        return t;
    }

    // Answers a type or throws, and does not return null. A type left out by MergeTypes is not in
    // the dictionary either, so a reference to one ends here as well.
    TypeDefinition* TypeOf(const AUID& id) {
        TypeDefinition* type = dictionary_.FindType(id);
        if (!type) throw ContainerError{kEMissingObject, "a reference to a type the file does not define"};
        return type;
    }
    ClassDefinition* ClassOf(const AUID& id) {
        ClassDefinition* found = dictionary_.FindClass(id);
        if (!found) throw ContainerError{kEMissingObject, "a reference to a class the file does not define"};
        return found;
    }
    // The file's definitions join the dictionary: those it lacks are made, the known ones kept as
    // they are; the file's local identifications map to the properties either way.
    void MergeClasses(const std::vector<FileClass>& classes) {
        std::vector<std::pair<ClassDefinition*, const FileClass*>> made;
        for (const FileClass& c : classes) {
            // The dictionary's own definition wins. Only its properties can still grow from the
            // file's, in MergeProperties.
            if (dictionary_.FindClass(c.id)) continue;
            // Made without a parent. The second pass sets it once all classes of the file can be
            // found, whatever order they are listed in.
            auto* definition = new ClassDefinition(c.id, c.name.c_str(), nullptr, c.concrete);
            made.emplace_back(definition, &c);
            if (dictionary_.AdoptClass(definition) < 0) Lie("a class defined twice");
        }
        // A class that names itself as parent is a root and gets none. Any other parent has to be
        // in the dictionary by now.
        for (auto& [definition, c] : made)
            definition->SetParent(c->parent == c->id ? nullptr : ClassOf(c->parent));
        // A separate pass, run when all the parents are set. A loop such as A under B under A
        // would keep any walk up the Parent chain from ending, and ReadType and Make both make
        // such walks.
        for (auto& [definition, c] : made) {
            std::unordered_set<const ClassDefinition*> chain;
            for (const ClassDefinition* at = definition; at; at = at->Parent())
                if (!chain.insert(at).second) Lie("a class that is its own ancestor");
        }
    }
    // Types of a class this reader does not know, and the types made of them, are left out (with
    // the properties of such types), since their values cannot be read; a type made of a type the
    // file does not define at all is refused.
    void MergeTypes(const std::vector<FileType>& types) {
        // From a type's id to the types made directly of it, the reverse of how the file states
        // it. Classes of references are not entered, since they are no types.
        std::unordered_map<AUID, std::vector<const FileType*>, AuidHash> users;
        std::vector<const FileType*> unknown;
        for (const FileType& t : types) {
            if (dictionary_.FindType(t.id)) continue;
            if (!t.category) unknown.push_back(&t);
            if (t.base != AUID{}) users[t.base].push_back(&t);
            for (const auto& member : t.members) users[member.second].push_back(&t);
        }
        // Carries "unknown" from each type to its users until no new ones turn up. If X is
        // unknown, A is an array of X and R a record with a member of type A, then X, A and R all
        // end in skipped_.
        while (!unknown.empty()) {
            const FileType* t = unknown.back();
            unknown.pop_back();
            // A type reached by two ways, or one that leads back to itself, is handled once, so
            // the loop ends.
            if (!skipped_.insert(t->id).second) continue;
            for (const FileType* user : users[t->id]) unknown.push_back(user);
        }
        std::vector<std::pair<TypeDefinition*, const FileType*>> made;
        for (const FileType& t : types) {
            if (dictionary_.FindType(t.id) || skipped_.count(t.id)) continue;
            auto* definition = new TypeDefinition(t.id, t.name.c_str(), t.category, t.size, t.isSigned);
            made.emplace_back(definition, &t);
            if (dictionary_.AdoptType(definition) < 0) Lie("a type defined twice");
        }
        // Joined in a second pass, after all types have been adopted, because a type may be made
        // of one listed after it.
        for (auto& [definition, t] : made) {
            if (t->referenced != AUID{}) definition->SetReferenced(ClassOf(t->referenced));
            if (t->base != AUID{}) definition->SetBase(TypeOf(t->base));
            definition->SetCount(t->count);
            for (const auto& [name, member] : t->members) definition->AddMember(name.c_str(), TypeOf(member));
            // Only one of values and ids is filled for an enumeration. The other list is empty,
            // and a zero or an empty id stands in its place.
            for (size_t i = 0; i < t->names.size(); ++i)
                definition->AddEnumerator(t->names[i].c_str(), t->values.empty() ? 0 : t->values[i],
                                          t->ids.empty() ? AUID{} : t->ids[i]);
            const int32_t category = t->category;
            const bool needsBase = category == kCategoryEnum || category == kCategoryFixedArray ||
                                   category == kCategoryVariableArray || category == kCategorySet ||
                                   category == kCategoryRename;
            // A base id equal to AUID{} was passed over above, which shows here as a missing base.
            // The check has to stand before the lines that use Base() without testing it, both
            // here and in the size loop.
            if (needsBase && !definition->Base()) Lie("a type definition without the type it is made of");
            // Enumerated values are integers: their bytes are read as one.
            if (category == kCategoryEnum && definition->Base()->Category() != kCategoryInt)
                Lie("an enumeration of elements that are no integers");
            if ((category == kCategoryStrongObjRef || category == kCategoryWeakObjRef) &&
                !definition->Referenced())
                Lie("a reference type without its class");
        }
        // Types made of themselves would never end a walk over them; records take their members' size,
        // each after the types it is made of (a record's member may be a record the file lists later).
        std::unordered_map<const TypeDefinition*, TypeDefinition*> fromFile;
        // CheckTypes answers pointers to const and also walks types the dictionary already had.
        // This map gives back the ones that may be changed and sorts out the others.
        for (const auto& [definition, t] : made) fromFile.emplace(definition, definition);
        for (const TypeDefinition* part : CheckTypes(made)) {
            // Types that were in the dictionary before keep the sizes they have.
            const auto found = fromFile.find(part);
            if (found == fromFile.end()) continue;
            // A value's size is held in 32 bits: a count or members that pass them are refused.
            if (part->Category() == kCategoryFixedArray &&
                uint64_t(part->Count()) * part->Base()->StoredSize() > UINT32_MAX)
                Lie("a fixed array of more than 4 GB");
            if (part->Category() != kCategoryRecord) continue;
            TypeDefinition* definition = found->second;
            // Summed in 64 bits and narrowed only after the check. For a record of a 4-byte
            // integer and an inner record of two 2-byte integers, the inner one comes first in the
            // order and gets 4, so the outer one finds it ready and gets 8.
            uint64_t size = 0;
            for (const auto& member : definition->Members()) {
                if (!member.type->StoredSize()) Lie("a record member of no fixed size");
                size += member.type->StoredSize();
            }
            if (size > UINT32_MAX) Lie("a record of more than 4 GB");
            definition->SetSize(uint32_t(size));
        }
    }
    // Makes the table by which ReadObjects and Target turn a stored id into a property. Where the
    // file gives an id that the model uses too, the file's meaning replaces the model's, as its
    // objects were written with it.
    void MergeProperties(const std::vector<FileClass>& classes) {
        // Local identifications: the model's own, then the file's.
        for (const ClassDefinition* c : dictionary_.Classes())
            for (PropertyDefinition* p : c->Properties())
                if (p->Pid()) pids_[p->Pid()] = p;
        std::unordered_set<uint16_t> filePids;
        for (const FileClass& c : classes) {
            ClassDefinition* owner = ClassOf(c.id);
            for (const FileProperty& p : c.properties) {
                // Only the file's own ids are compared with each other. Taking over an id of the
                // model is allowed.
                if (!filePids.insert(p.pid).second) Lie("two properties of one local identification");
                // Takes the id out of the table, even if the model had put it there. ReadObjects
                // then passes over values stored under it instead of decoding them as another
                // property's.
                if (skipped_.count(p.type)) {
                    pids_.erase(p.pid);
                    continue;
                }
                // A property already known by its AUID keeps its definition and merely gains the
                // file's id, so one property can be found under two ids.
                PropertyDefinition* known = owner->FindProperty(p.id);
                if (!known) {
                    if (owner->Preload(p.id, p.name.c_str(), TypeOf(p.type), p.optional, p.unique, p.pid) < 0)
                        Lie("a property defined twice");
                    known = owner->FindProperty(p.id);
                }
                pids_[p.pid] = known;
            }
        }
    }
    // Refuses types that contain themselves through their elements, members or renamed types, or
    // nest deeper than kMaxNesting: a walk over the new types and what they are made of, each type
    // visited once. Answers the types walked, each after those it is made of.
    static std::vector<const TypeDefinition*>
    CheckTypes(const std::vector<std::pair<TypeDefinition*, const FileType*>>& made) {
        std::vector<const TypeDefinition*> order;
        // A finished type has depth 0 if it is made of nothing, and otherwise one more than its
        // deepest part: an integer 0, an array of it 1, a renamed form of that array 2.
        std::unordered_map<const TypeDefinition*, int> depth; // -1 while being walked
        const auto parts = [](const TypeDefinition* type) {
            std::vector<const TypeDefinition*> out;
            if (type->Base()) out.push_back(type->Base());
            for (const auto& member : type->Members()) out.push_back(member.type);
            return out;
        };
        for (const auto& [first, unused] : made) {
            // Already walked as a part of an earlier type, so it is in the order by now.
            if (depth.count(first)) continue;
            struct Step {
                const TypeDefinition* type;
                std::vector<const TypeDefinition*> parts;
                size_t next;
            };
            std::vector<Step> stack = {{first, parts(first), 0}};
            depth[first] = -1;
            while (!stack.empty()) {
                Step& step = stack.back();
                if (step.next < step.parts.size()) {
                    const TypeDefinition* part = step.parts[step.next++];
                    const auto found = depth.find(part);
                    if (found == depth.end()) {
                        depth[part] = -1;
                        // This may move the stack's elements and leave step dangling. Nothing
                        // touches step afterwards, and next was advanced before.
                        stack.push_back({part, parts(part), 0});
                    } else if (found->second < 0) {
                        // The part is still on the stack, so the walk has come back to a type from
                        // inside itself.
                        Lie("a type made of itself");
                    }
                    continue;
                }
                int deepest = 0;
                // All parts are finished when this is reached, so none of the depths is still -1.
                for (const TypeDefinition* part : step.parts) deepest = std::max(deepest, depth[part] + 1);
                if (deepest > kMaxNesting) Lie("types nested too deep");
                depth[step.type] = deepest;
                order.push_back(step.type);
                stack.pop_back();
            }
        }
        return order;
    }

    // --- Objects.
    // A value of the type from its stored bytes.
    PropertyValue* Decode(TypeDefinition* type, std::span<const uint8_t> bytes, int depth = 0) {
        // CheckTypes bounds the nesting of types, but an indirect value picks its inner type in
        // the data. A property's length has 16 bits, so up to 65535 / 17 = 3855 indirect headers
        // could be nested in one value, each costing a call.
        if (depth > kMaxNesting) Lie("values nested too deep");
        // A stored size of zero means the type has no fixed size here, and is refused even when
        // there are no bytes.
        const auto exact = [&](uint32_t size) {
            if (!size || bytes.size() != size)
                Lie("a value of " + Narrow(type->Name()) + " of the wrong size");
            return new PropertyValue(type, std::vector<uint8_t>(bytes.begin(), bytes.end()));
        };
        if (HeldAsBytes(type->Category())) return exact(type->StoredSize());
        switch (type->Category()) {
        case kCategoryString: {
            if (bytes.size() % 2) Lie("a string of an odd length");
            std::vector<uint8_t> units;
            // Ends at the first zero unit. The terminator and whatever follows it are not kept in
            // the value.
            for (size_t i = 0; i + 1 < bytes.size() && (bytes[i] || bytes[i + 1]); i += 2)
                units.insert(units.end(), {bytes[i], bytes[i + 1]});
            return new PropertyValue(type, std::move(units));
        }
        case kCategoryRename: {
            PropertyValue* inner = Decode(type->Base(), bytes, depth + 1);
            auto* value = new PropertyValue(type, inner->bytes_, static_cast<IAAFPropertyValue*>(inner));
            // Gives up the reference that Decode handed over. The new value holds the inner one
            // from here on, and has its bytes as well.
            inner->Release();
            return value;
        }
        case kCategoryIndirect: {
            // One byte of order and a type's AUID of 16 come first, and the rest is a value of
            // that type. An indirect 4-byte integer therefore takes 21 bytes.
            if (bytes.size() < 17) Lie("an indirect value shorter than its header");
            if (bytes[0] != kLittleEndian)
                throw ContainerError{kEUnsupported, "an indirect value of big-endian byte order"};
            PropertyValue* inner = Decode(TypeOf(ReadAuid(bytes.data() + 1)), bytes.subspan(17), depth + 1);
            auto* value = new PropertyValue(type, inner->bytes_, static_cast<IAAFPropertyValue*>(inner));
            inner->Release();
            return value;
        }
        case kCategoryVariableArray:
        case kCategorySet: {
            TypeDefinition* element = type->Base();
            // Elements of a fixed size held as bytes stay packed, as the file holds them.
            if (element->PackedInLists()) {
                // No bytes at all pass as an empty list. With 4-byte elements, 12 bytes are a list
                // of three and 10 are refused.
                if (bytes.size() % element->StoredSize()) Lie("a list of a broken element");
                return new PropertyValue(type, std::vector<uint8_t>(bytes.begin(), bytes.end()));
            }
            // Of the others, only strings have a length the bytes tell.
            if (element->Category() != kCategoryString)
                throw ContainerError{kEUnsupported, "a list of values of no fixed size"};
            // Held, because building the strings can throw halfway and the list with its elements
            // so far must then be released.
            Held value(new PropertyValue(type, {}));
            for (const std::u16string& text : Strings(bytes)) {
                std::vector<uint8_t> units;
                // Each unit goes back to two bytes, low one first, the same layout a single
                // string's value has.
                for (char16_t unit : text) units.insert(units.end(), {uint8_t(unit), uint8_t(unit >> 8)});
                value.get()->elements_.push_back(new PropertyValue(element, std::move(units)));
            }
            return value.release();
        }
        default:
            throw ContainerError{kEUnsupported, "a value of " + Narrow(type->Name()) + " stored as data"};
        }
    }
    // The object a storage holds, of its class: the header's own content storage and the dictionary
    // for the header's properties, a new object otherwise.
    StoreOwner* Make(uint32_t storage, const PropertyDefinition& property, const TypeDefinition* reference,
                     StoreOwner* owner) {
        ClassDefinition* objectClass = ClassOf(file_.Class(storage));
        const ClassDefinition* referenced = reference ? reference->Referenced() : nullptr;
        // A reference that states no class takes any object. Otherwise the object's class or one
        // of its ancestors has to be the class referred to.
        bool derived = !referenced;
        for (const ClassDefinition* at = objectClass; at && !derived; at = at->Parent())
            derived = at == referenced;
        if (!derived) Lie("an object of a class its reference does not take");
        // The content storage and the dictionary exist already as parts of the caller's model, so
        // the file's values are read into them. Both the class and the property have to fit; any
        // other object of the header is made anew.
        if (owner == static_cast<StoreOwner*>(&header_)) {
            if (objectClass->Id() == kContentStorageClass && property.Pid() == 0x3B03) {
                // Adds a reference, so that the caller's Release is right for existing and new
                // objects alike.
                header_.Storage()->AddRef();
                return header_.Storage();
            }
            if (objectClass->Id() == kDictionaryClass && property.Pid() == kHeaderDictionary) {
                dictionary_.AddRef();
                return &dictionary_;
            }
        }
        return new InstanceObject(objectClass);
    }
    // A reference value to the object (a new one, handed over to the caller).
    static PropertyValue* Reference(TypeDefinition* type, StoreOwner* object) {
        auto* value = new PropertyValue(type, {}, Unknown(object));
        return value;
    }
    // Goes through IAAFObject for strong references as well as for objects found in the keyed
    // sets, so both carry the same pointer to one object.
    static IUnknown* Unknown(StoreOwner* object) { return dynamic_cast<IAAFObject*>(object); }

    // Holds no reference. The object stays alive because its owner's property value, set before
    // the next work is taken up, refers to it.
    struct Work {
        uint32_t storage;
        StoreOwner* object;
    };
    void ReadObjects(uint32_t headerStorage) {
        // A list of work in place of recursion, so the depth of the file's tree does not use up
        // the call stack. The last storage added is read first. An object is attached to its owner
        // before its own properties are read.
        std::vector<Work> pending = {{headerStorage, &header_}};
        while (!pending.empty()) {
            const Work work = pending.back();
            pending.pop_back();
            const Properties properties = Read(work.storage);
            const ClassDefinition* objectClass = work.object->Properties().Class();
            const bool isDictionary = work.object == static_cast<StoreOwner*>(&dictionary_);
            for (const Properties::Entry& entry : properties.entries) {
                // Asked before the id is looked up, because the sets of definitions go into the
                // dictionary's lists and do not become property values of new objects.
                if (isDictionary && ReadDefinitions(work.storage, entry)) continue;
                const auto found = pids_.find(entry.pid);
                if (found == pids_.end()) continue; // a property this reader has no definition of
                PropertyDefinition* property = found->second;
                // The table of ids is shared by all classes, so an id can lead to a property that
                // this object's class does not have.
                if (!objectClass->Has(property)) Lie("a property of another class");
                auto* type = static_cast<TypeDefinition*>(property->Type());
                // The switch below goes by the stored form and then uses the type as one of that
                // form, for example its Base() for a set. A mismatch has to stop here.
                if (entry.form != StoredForm(type)) Lie("a property stored in a form its type does not take");
                Held value;
                switch (entry.form) {
                case kFormData:
                    value = Held(Decode(type, entry.value));
                    break;
                case kFormStrong: {
                    const uint32_t child = Child(work.storage, entry);
                    // Renames are stripped to find the class referred to, while the value made
                    // from the object keeps the property's own type.
                    StoreOwner* made = Make(child, *property, Unrenamed(type), work.object);
                    value = Held(Reference(type, made));
                    // The reference from Make has served. The value keeps the object alive until
                    // Set gives it to its owner.
                    Release(made);
                    pending.push_back({child, made});
                    break;
                }
                case kFormStrongVector:
                case kFormStrongSet: {
                    TypeDefinition* element = const_cast<TypeDefinition*>(Unrenamed(type))->Base();
                    value = Held(new PropertyValue(type, {}));
                    // Entered before the elements are known, so an empty set is on record too.
                    // Target then reports a missing key in it like any other missing object.
                    auto& keyed = sets_[{work.object, entry.pid}];
                    for (const auto& [child, key] : Elements(work.storage, entry)) {
                        StoreOwner* made = Make(child, *property, element, work.object);
                        value.get()->elements_.push_back(Reference(element, made));
                        Release(made);
                        // Elements of a vector have no key and cannot be found by one, so only
                        // those of sets are entered.
                        if (!key.empty()) keyed[std::string(key.begin(), key.end())] = made;
                        pending.push_back({child, made});
                    }
                    break;
                }
                case kFormWeak:
                    // Put off with its owner and property. Exactly one key is stored for a single
                    // reference, which ResolveWeakReferences takes with front(). The continue
                    // skips Set, as there is no value yet.
                    weak_.push_back({work.object, property, {Weak(entry.value)}, false});
                    continue;
                case kFormWeakVector:
                case kFormWeakSet:
                    weak_.push_back({work.object, property, WeakList(work.storage, entry), true});
                    continue;
                default:
                    continue; // a stream: its bytes stay in the file
                }
                if (work.object->MutableProperties().Set(property, value.get()) < 0)
                    Lie("a value its property does not take");
            }
        }
    }
    static void Release(StoreOwner* object) { dynamic_cast<IAAFObject*>(object)->Release(); }
    // The dictionary's sets of definition objects: each definition's identification and name join
    // the dictionary's own list of its kind. False for any other property.
    bool ReadDefinitions(uint32_t storage, const Properties::Entry& entry) {
        for (DefinitionKind kind : kDefinitionKinds) {
            if (entry.pid != DefinitionSetPid(kind)) continue;
            if (entry.form != kFormStrongSet) Lie("definitions not as a set");
            for (const auto& [child, key] : Elements(storage, entry)) {
                if (!(file_.Class(child) == DefinitionClass(kind))) Lie("a definition of another kind");
                const Properties p = Read(child);
                const Properties::Entry* name = p.Find(kDefinitionName);
                // The converted name is a temporary that ends with this statement, so the pointer
                // is good only during the call. A definition without a name is given an empty one.
                dictionary_.AddDefinition(kind, Auid16(p.Find(kDefinitionIdentification), "identification"),
                                          name ? Units(name->value).c_str() : u"");
            }
            return true;
        }
        return false;
    }

    // --- Weak references.
    struct PendingWeak {
        StoreOwner* object;
        PropertyDefinition* property;
        std::vector<WeakKey> keys;
        bool list;
    };
    // Three kinds of path are told apart: classes or types of the meta-dictionary, definitions of
    // the dictionary, and any other keyed set below the header. The first two are looked up in the
    // dictionary, since ReadObjects never puts them in sets_.
    IUnknown* Target(const WeakKey& key) {
        // The tag is checked before it is used as an index into the paths.
        if (key.tag >= paths_.size()) Lie("a weak reference to a path the file does not list");
        const std::vector<uint16_t>& path = paths_[key.tag];
        const auto missing = [] {
            return ContainerError{kEMissingObject, "a weak reference to a missing object"};
        };
        if (path.size() == 2 && path[0] == kRootMetaDictionary) {
            if (key.key.size() != 16) Lie("a weak reference whose key is no AUID");
            const AUID id = ReadAuid(key.key.data());
            if (path[1] == kClassDefinitions) {
                if (ClassDefinition* c = dictionary_.FindClass(id)) return static_cast<IAAFClassDef*>(c);
                throw missing();
            }
            if (path[1] == kTypeDefinitions) {
                if (TypeDefinition* t = dictionary_.FindType(id)) return static_cast<IAAFTypeDef*>(t);
                throw missing();
            }
        }
        if (path.size() == 3 && path[0] == kRootHeader && path[1] == kHeaderDictionary)
            for (DefinitionKind kind : kDefinitionKinds)
                if (path[2] == DefinitionSetPid(kind)) {
                    if (key.key.size() != 16) Lie("a weak reference whose key is no AUID");
                    if (DefinitionNamed* d = dictionary_.FindDefinition(kind, ReadAuid(key.key.data())))
                        return dictionary_.DefinitionUnknown(d);
                    throw missing();
                }
        // Any other set: the path's strong references from the header down, then the key.
        if (path.size() < 2 || path[0] != kRootHeader) throw missing();
        StoreOwner* at = &header_;
        // Follows all ids but the first, which is the header itself, and the last, which names the
        // set. A path of header, a, b, c goes through a and b and then looks for set c on the
        // object reached. A path of two ids looks on the header directly.
        for (size_t i = 1; i + 1 < path.size(); ++i) {
            const auto found = pids_.find(path[i]);
            if (found == pids_.end()) throw missing();
            PropertyValue* held = nullptr;
            for (const auto& [definition, value] : at->Properties().Values())
                if (definition == static_cast<IAAFPropertyDef*>(found->second)) held = value;
            // A step that has no value, or one that holds no object, ends in the missing error
            // below.
            at = held ? dynamic_cast<StoreOwner*>(held->object_) : nullptr;
            if (!at) throw missing();
        }
        const auto set = sets_.find({at, path.back()});
        if (set == sets_.end()) throw missing();
        // The key is compared byte for byte, as ReadObjects stored it, so its length has to match
        // as well.
        const auto object = set->second.find(std::string(key.key.begin(), key.key.end()));
        if (object == set->second.end()) throw missing();
        return Unknown(object->second);
    }
    void ResolveWeakReferences() {
        for (const PendingWeak& weak : weak_) {
            auto* type = static_cast<TypeDefinition*>(weak.property->Type());
            Held value;
            if (weak.list) {
                TypeDefinition* element = const_cast<TypeDefinition*>(Unrenamed(type))->Base();
                // The list is made before its targets are looked up. Held releases it if one of
                // them is missing.
                value = Held(new PropertyValue(type, {}));
                for (const WeakKey& key : weak.keys) {
                    IUnknown* target = Target(key);
                    value.get()->elements_.push_back(new PropertyValue(element, {}, target));
                }
            } else {
                value = Held(new PropertyValue(type, {}, Target(weak.keys.front())));
            }
            if (weak.object->MutableProperties().Set(weak.property, value.get()) < 0)
                Lie("a value its property does not take");
        }
    }
    // The header's stamp from its LastModified value.
    void StampFromFile() {
        for (const auto& [definition, value] : header_.Properties().Values()) {
            const auto* property = static_cast<const PropertyDefinition*>(definition);
            // A value of another length is passed over and not refused, and without a fitting one
            // the header keeps the stamp it had.
            if (property->Pid() != 0x3B02 || value->bytes_.size() != 8) continue;
            const std::vector<uint8_t>& b = value->bytes_;
            TimeStamp stamp;
            // The year takes two bytes, low one first, and the other fields one byte each. The
            // bytes E8 07 03 0F 0A 1E 00 00 give 0x07E8 = 2024, month 3, day 15, 10:30:00.
            stamp.year = int16_t(b[0] | (b[1] << 8));
            stamp.month = b[2];
            stamp.day = b[3];
            stamp.hour = b[4];
            stamp.minute = b[5];
            stamp.second = b[6];
            stamp.fraction = b[7];
            header_.SetModified(stamp);
            return;
        }
    }

    cfb::Reader file_;
    Dictionary& dictionary_;
    HeaderObject& header_;
    // In the file's order, indexed by a weak reference's tag.
    std::vector<std::vector<uint16_t>> paths_;
    // From local identification to property, for the model's own and the file's. Complete before
    // the first object is read.
    std::unordered_map<uint16_t, PropertyDefinition*> pids_;
    std::unordered_set<AUID, AuidHash> skipped_; // types of the file left out
    // Storages already claimed by a strong reference, kept over the whole reading, from the root's
    // two children down.
    std::unordered_set<uint32_t> used_;
    // For an owner and the local identification of one of its sets, the objects by the raw bytes
    // of their keys. The pointers are plain ones, kept alive by the values in the tree. Filled by
    // ReadObjects and used by Target.
    std::map<std::pair<StoreOwner*, uint16_t>, std::unordered_map<std::string, StoreOwner*>> sets_;
    std::vector<PendingWeak> weak_;
};

constexpr uint8_t kCompoundSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

} // namespace

// Fills the dictionary and the header as it reads. If it throws, they keep what had joined them by
// then, so a caller should not go on using them as if the file had been opened.
void OpenContainer(std::span<const uint8_t> bytes, Dictionary& dictionary, HeaderObject& header) {
    // The length is tested first, which also keeps the comparison of the 8 signature bytes in
    // range.
    if (bytes.size() < 512 || !std::equal(kCompoundSignature, kCompoundSignature + 8, bytes.begin()))
        throw ContainerError{kENotAafFile, "not a compound file"};
    try {
        // The reader over the compound file is made in the Opener's constructor, so construction
        // belongs inside the try as much as Run does. Errors of the compound file turn into
        // kEBadFile with their text, while a ContainerError passes through with its own code.
        Opener(bytes, dictionary, header).Run();
    } catch (const cfb::Error& error) {
        throw ContainerError{kEBadFile, error.what()};
    }
}

} // namespace aaf::detail
