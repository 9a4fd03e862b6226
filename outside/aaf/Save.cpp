// Writing an AAF file: every object a storage of its class with a "properties" stream of property
// ids, stored forms and values; strong references as storages below it, sets and vectors of them
// with their index streams; weak references by the path of their target's set and its key; the
// meta-dictionary of the dictionary's classes, properties and types; all over the compound file.
#include "outside/aaf/CompoundFile.h"
#include "outside/aaf/Layout.h"
#include "outside/aaf/Model.h"

#include "base/ByteOrder.h"

#include <algorithm>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <variant>

namespace aaf::layout {

// Builds the digits from the low end, each put in front of the last, so 0x3B03 gives "3b03" with
// no leading zeros. The loop tests after its first digit, so 0 gives "0" and not an empty string.
std::u16string Hex(uint32_t value) {
    static const char16_t kDigits[] = u"0123456789abcdef";
    std::u16string text;
    do {
        text.insert(text.begin(), kDigits[value & 0xF]);
        value >>= 4;
    } while (value);
    return text;
}

// Only the property's own name is cut to fit: the tail of "-" and the pid in hex stays whole, so
// two properties of one object keep different names even when their long names shorten to the same
// text. room is the number of units the caller will still append, such as an index suffix or an
// element number.
std::u16string StorageName(const std::u16string& property, uint16_t pid, size_t room) {
    std::u16string tail(1, u'-');
    tail += Hex(pid);
    std::u16string name;
    for (char16_t unit : property)
        name.push_back(unit < 0x20 || unit == u'/' || unit == u'\\' || unit == u':' || unit == u'!' ? u'_'
                                                                                                    : unit);
    // The comparison comes before the subtraction because these are unsigned: a tail and room
    // longer than the limit must give 0, not a huge count.
    const size_t fits = cfb::kMaxNameUnits > room + tail.size() ? cfb::kMaxNameUnits - room - tail.size() : 0;
    if (name.size() > fits) name.resize(fits);
    return name + tail;
}

// Chooses how a property is stored from its type with renames removed. For a list the element's
// category decides: a set of strong references gives kFormStrongSet, while a set of integers falls
// through to kFormData. A null type counts as plain data too.
uint16_t StoredForm(const detail::TypeDefinition* type) {
    type = detail::Unrenamed(type);
    const int32_t category = type ? type->Category() : 0;
    const int32_t element = type && type->Base() ? type->Base()->Category() : 0;
    if (category == kCategoryStrongObjRef) return kFormStrong;
    if (category == kCategoryWeakObjRef) return kFormWeak;
    if (category == kCategoryVariableArray || category == kCategorySet) {
        const bool set = category == kCategorySet;
        if (element == kCategoryStrongObjRef) return set ? kFormStrongSet : kFormStrongVector;
        if (element == kCategoryWeakObjRef) return set ? kFormWeakSet : kFormWeakVector;
    }
    if (category == kCategoryStream) return kFormDataStream;
    return kFormData;
}

} // namespace aaf::layout

namespace aaf::detail {

namespace {

using namespace aaf::layout;

// How deep values may nest inside values (indirect values in indirect values) before saving refuses.
constexpr int kMaxValueDepth = 64;
// How many times one object may be written, once for each strong reference that holds it.
constexpr uint32_t kMaxCopies = 16;

// Writes the low 16 bits, low byte first, and drops the rest silently, so a caller whose count or
// size may exceed 65535 has to check before calling.
void Put16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(value >> (8 * i)));
}
void PutAuid(std::vector<uint8_t>& out, const AUID& id) {
    const std::vector<uint8_t> bytes = PackedAuid(id);
    out.insert(out.end(), bytes.begin(), bytes.end());
}
// The terminating zero also separates strings written one after another, which is how the lists of
// enumerator and member names are built. An empty string still takes two bytes.
void PutString(std::vector<uint8_t>& out, const std::u16string& text) {
    for (char16_t unit : text) Put16(out, unit);
    Put16(out, 0);
}

// Being noreturn, it may end a function that has to return a value, as in TargetOf. The exception
// leaves through Run and SaveContainer, so a refused save yields no bytes at all.
[[noreturn]] void Refuse(HRESULT code, const std::string& what) {
    throw ContainerError{code, what};
}

// The file's bytes of a value stored as data: integers, enumerations and records as they are held
// (little-endian, packed), strings with their terminating zero, arrays and sets as their elements one
// after another (packed elements as they are held), an indirect value as the byte order, its actual type's
// AUID and that value.
void External(const PropertyValue* value, std::vector<uint8_t>& out, int depth = 0) {
    // Renames, indirect values and list elements each add one level, so the limit also ends the
    // recursion for a value that reaches itself.
    if (depth > kMaxValueDepth) Refuse(kENotStorable, "values nested too deep");
    const TypeDefinition* type = value->type_;
    if (HeldAsBytes(type->Category())) {
        out.insert(out.end(), value->bytes_.begin(), value->bytes_.end());
        return;
    }
    switch (type->Category()) {
    // The held bytes have no terminator, so the file's two zero bytes are added here.
    case kCategoryString:
        out.insert(out.end(), value->bytes_.begin(), value->bytes_.end());
        Put16(out, 0);
        return;
    case kCategoryRename:
        // A renamed value either wraps another value or holds its bytes itself. A null object_
        // makes the cast give null and so takes the second way.
        if (auto* inner = dynamic_cast<PropertyValue*>(value->object_))
            External(inner, out, depth + 1);
        else
            out.insert(out.end(), value->bytes_.begin(), value->bytes_.end());
        return;
    case kCategoryIndirect: {
        auto* actual = dynamic_cast<PropertyValue*>(value->object_);
        if (!actual) Refuse(kENotStorable, "an indirect value without its actual value");
        // The actual type travels with the value because the property's type doesn't tell it. A
        // 4-byte integer held indirectly takes 1 + 16 + 4 = 21 bytes.
        out.push_back(kLittleEndian);
        PutAuid(out, actual->type_->Id());
        External(actual, out, depth + 1);
        return;
    }
    case kCategoryVariableArray:
    case kCategorySet:
        // Packed elements lie in the list's own bytes_ and not in elements_, so they must be
        // copied from there. Other lists hold one value object per element.
        if (type->Base() && type->Base()->PackedInLists()) {
            out.insert(out.end(), value->bytes_.begin(), value->bytes_.end());
            return;
        }
        for (const PropertyValue* element : value->elements_) External(element, out, depth + 1);
        return;
    default:
        // References end up here when they are nested inside a data value: they need storages or
        // tags, which a run of bytes cannot give them.
        Refuse(kENotStorable, "a value of type " + Narrow(type->Name()) + " stored as data");
    }
}

// What an object to write is: one of the header's tree (with its values), or a definition of the
// dictionary written as an object of the meta-model.
struct MetaDictionaryTag {};
using Source = std::variant<StoreOwner*, const ClassDefinition*, const PropertyDefinition*,
                            const TypeDefinition*, const DefinitionNamed*, MetaDictionaryTag>;

// Holds the state of one save. Tags, copy counts and the compound file all build up during Run, so
// each save needs a Saver of its own. The dictionary and header are only referred to and must
// outlive it.
class Saver {
public:
    Saver(Dictionary& dictionary, HeaderObject& header) : dictionary_(dictionary), header_(header) {}

    // Walks the tree with an explicit stack instead of recursion, so depth of nesting doesn't use
    // up the call stack. Each object is described, given a storage and emitted; Emit puts its
    // children on the stack.
    std::vector<uint8_t> Run() {
        // Must come first: property entries, storage names and set keys all use the pids, and a
        // pid still 0 would be written as it is.
        AssignPids();
        // Storage 0 is the root. Its class is set here directly, since Emit doesn't look at
        // classId; other storages get theirs from AddStorage.
        writer_.SetClass(0, kSignature4K);
        // The root: the meta-dictionary, then the header.
        Object root;
        // This order is that of the entries in the root's properties stream. Storages come the
        // other way round: pending_ gives back the last one queued first, so the header's tree is
        // written before the meta-dictionary.
        root.strong.push_back({kRootMetaDictionary, u"MetaDictionary", kFormStrong, {MetaDictionaryTag{}}});
        root.strong.push_back({kRootHeader, u"Header", kFormStrong, {static_cast<StoreOwner*>(&header_)}});
        Emit(0, root);
        while (!pending_.empty()) {
            // Moved out before the pop, because Emit pushes to pending_ and a reference into it
            // would not stay valid.
            Pending next = std::move(pending_.back());
            pending_.pop_back();
            // A marker comes to the top only when everything queued above it is done, that is,
            // when the object's whole subtree has been written. From then on the object may appear
            // again elsewhere without counting as its own ancestor.
            if (next.leave) {
                onPath_.erase(next.leave);
                continue;
            }
            Object object = Describe(next.source);
            const uint32_t storage = writer_.AddStorage(next.parent, next.name, object.classId);
            if (auto* const* owner = std::get_if<StoreOwner*>(&next.source)) {
                // The marker has to be pushed before Emit queues the children, so that it lies
                // below them. Pushed afterwards it would be popped at once, and a cycle would no
                // longer be seen.
                pending_.push_back({0, {}, {}, *owner});
                onPath_.insert(*owner);
            }
            Emit(storage, object);
        }
        // The table of paths that weak references name by tag. It can be written only after the
        // loop, because describing objects is what adds paths.
        std::vector<uint8_t> paths;
        paths.push_back(kLittleEndian);
        Put16(paths, uint32_t(paths_.size()));
        uint32_t pids = 0;
        // The total counts each path's terminating zero. A path of two pids and one of three give
        // 3 + 4 = 7.
        for (const auto& path : paths_) pids += uint32_t(path.size()) + 1;
        Put32(paths, pids);
        for (const auto& path : paths_) {
            for (uint16_t pid : path) Put16(paths, pid);
            Put16(paths, 0);
        }
        writer_.AddStream(0, kReferencedProperties, std::move(paths));
        return writer_.Finish();
    }

private:
    // A property whose value is held by storages: the objects, and for a set their keys.
    struct Strong {
        uint16_t pid;
        std::u16string name;
        uint16_t form;
        // Exactly one child for kFormStrong, any number for lists. In a set, keys[i] belongs to
        // children[i], so the two must grow together; for the other forms keys stays empty.
        std::vector<Source> children;
        uint16_t keyPid = 0;
        std::vector<std::vector<uint8_t>> keys{};
    };
    // A property whose value is a list of weak references in an index stream.
    struct WeakList {
        uint16_t pid;
        std::u16string name;
        uint16_t form;
        // Complete bytes made by WeakIndex; Emit moves them into the stream, so they are gone
        // afterwards.
        std::vector<uint8_t> index;
    };
    struct Object {
        AUID classId{};
        std::vector<std::pair<uint16_t, std::vector<uint8_t>>> data; // and single weak references
        std::vector<uint16_t> forms;                                 // of each data entry
        std::vector<Strong> strong;
        std::vector<WeakList> weak;
        // Entries are added through this method so that data and forms stay the same length: Emit
        // reads them by a common index.
        void Data(uint16_t pid, std::vector<uint8_t> bytes, uint16_t form = kFormData) {
            data.emplace_back(pid, std::move(bytes));
            forms.push_back(form);
        }
    };
    // Either an object waiting for its storage, or, with leave set, a marker whose other fields
    // are unused.
    struct Pending {
        uint32_t parent;
        std::u16string name;
        Source source;
        StoreOwner* leave = nullptr; // set: the end of this object's subtree
    };

    // Local identifications for the properties registered here: the dynamic range, downwards from
    // 0xFFFF, skipping those in use.
    void AssignPids() {
        // All pids in use are gathered before any is given out, across every class, because a
        // class later in the list may already own a number from the dynamic range.
        std::unordered_set<uint16_t> used;
        for (const ClassDefinition* c : dictionary_.Classes())
            for (const PropertyDefinition* p : c->Properties())
                if (p->Pid()) used.insert(p->Pid());
        uint32_t next = 0xFFFF;
        for (const ClassDefinition* c : dictionary_.Classes())
            for (PropertyDefinition* p : c->Properties()) {
                // A pid of 0 means none assigned yet. It can't serve as a real one, since 0 also
                // ends a path in the table of referenced properties.
                if (p->Pid()) continue;
                while (next >= kFirstDynamicPid && used.count(uint16_t(next))) --next;
                if (next < kFirstDynamicPid)
                    Refuse(kENotStorable, "more properties than local identifications");
                // This changes the dictionary itself: the pids stay after the save, even a refused
                // one, and a later save keeps them. With 0xFFFE in use, the first two properties
                // without a pid get 0xFFFF and 0xFFFD.
                p->SetPid(uint16_t(next));
                used.insert(uint16_t(next--));
            }
    }

    // The tag of a target set's path, made the first time it is named.
    uint16_t Tag(std::vector<uint16_t> path) {
        const auto found = tags_.find(path);
        if (found != tags_.end()) return found->second;
        const auto tag = uint16_t(paths_.size());
        // Copied here first, because the next line moves the path away into the map.
        paths_.push_back(path);
        tags_.emplace(std::move(path), tag);
        return tag;
    }

    // A weak reference's tag, key identification and key for its target.
    struct Target {
        uint16_t tag;
        uint16_t keyPid;
        AUID key;
    };
    // Finds the set that holds the target by the target's dynamic type: classes and types live in
    // the meta-dictionary, other definitions in the header's dictionary under the set of their
    // kind. Anything else is refused, a null pointer included, because no path leads to it.
    Target TargetOf(IUnknown* object) {
        if (auto* c = dynamic_cast<ClassDefinition*>(object))
            return {Tag({kRootMetaDictionary, kClassDefinitions}), kMetaIdentification, c->Id()};
        if (auto* t = dynamic_cast<TypeDefinition*>(object))
            return {Tag({kRootMetaDictionary, kTypeDefinitions}), kMetaIdentification, t->Id()};
        if (auto* d = dynamic_cast<DefinitionNamed*>(object))
            return {Tag({kRootHeader, kHeaderDictionary, DefinitionSetPid(d->Kind())}),
                    kDefinitionIdentification, d->Id()};
        Refuse(kENotStorable, "a weak reference to an object that is not a definition");
    }
    // Always 21 bytes: tag and key pid of 2 bytes each, a key size of 1, and the 16-byte key.
    std::vector<uint8_t> WeakValue(const Target& target) {
        std::vector<uint8_t> bytes;
        Put16(bytes, target.tag);
        Put16(bytes, target.keyPid);
        bytes.push_back(16);
        PutAuid(bytes, target.key);
        return bytes;
    }
    // The tag and key pid stand once in front for the whole list, so all targets must be in one
    // set. The front takes 9 bytes and each key 16, so three targets give 57 bytes.
    std::vector<uint8_t> WeakIndex(const std::vector<IUnknown*>& targets) {
        std::vector<uint8_t> bytes;
        Put32(bytes, uint32_t(targets.size()));
        std::vector<Target> found;
        for (IUnknown* target : targets) found.push_back(TargetOf(target));
        // An empty list has no target to take these from; it writes tag 0 and kMetaIdentification,
        // with no keys after them.
        Put16(bytes, found.empty() ? 0 : found.front().tag);
        Put16(bytes, found.empty() ? kMetaIdentification : found.front().keyPid);
        bytes.push_back(16);
        for (const Target& target : found) {
            if (target.tag != found.front().tag)
                Refuse(kENotStorable, "a list of weak references to two sets");
            PutAuid(bytes, target.key);
        }
        return bytes;
    }

    // The value's property written into the object by its stored form.
    void Add(Object& object, const PropertyDefinition& property, const PropertyValue& value) {
        const uint16_t pid = property.Pid();
        const auto* type = static_cast<const TypeDefinition*>(property.Type());
        switch (StoredForm(type)) {
        case kFormStrong:
            object.strong.push_back({pid, property.Name(), kFormStrong, {Child(value)}});
            return;
        case kFormStrongVector:
        case kFormStrongSet: {
            Strong list{pid, property.Name(), StoredForm(type), {}};
            for (const PropertyValue* element : value.elements_) list.children.push_back(Child(*element));
            // Runs after the children are collected, because Keys looks up each element's object
            // through list.children.
            if (list.form == kFormStrongSet) Keys(list, type, value);
            object.strong.push_back(std::move(list));
            return;
        }
        case kFormWeak:
            if (!value.object_) Refuse(kENotStorable, "a weak reference without its target");
            object.Data(pid, WeakValue(TargetOf(value.object_)), kFormWeak);
            return;
        case kFormWeakVector:
        case kFormWeakSet: {
            std::vector<IUnknown*> targets;
            for (const PropertyValue* element : value.elements_) {
                if (!element->object_) Refuse(kENotStorable, "a weak reference without its target");
                targets.push_back(element->object_);
            }
            object.weak.push_back({pid, property.Name(), StoredForm(type), WeakIndex(targets)});
            return;
        }
        // External works out the bytes or refuses the type. The limit on the value's size is
        // checked later, in Emit.
        default: {
            std::vector<uint8_t> bytes;
            External(&value, bytes);
            object.Data(pid, std::move(bytes));
            return;
        }
        }
    }
    // Only an object with a property store can become a storage. A null reference fails the cast
    // too and is refused.
    static Source Child(const PropertyValue& reference) {
        auto* owner = dynamic_cast<StoreOwner*>(reference.object_);
        if (!owner) Refuse(kENotStorable, "a strong reference to an object that is not stored");
        return owner;
    }
    // A set's keys: each element's unique identifier, or its position for a class that has none.
    static void Keys(Strong& list, const TypeDefinition* type, const PropertyValue& value) {
        const TypeDefinition* reference = Unrenamed(type)->Base();
        const ClassDefinition* elements = reference ? reference->Referenced() : nullptr;
        const PropertyDefinition* key = elements ? elements->UniqueIdentifier() : nullptr;
        std::unordered_set<std::string> seen;
        for (size_t i = 0; i < value.elements_.size(); ++i) {
            std::vector<uint8_t> bytes;
            if (key) {
                auto* owner = std::get<StoreOwner*>(list.children[i]);
                IAAFPropertyValue* held = nullptr;
                const PropertyStore& store = owner->Properties();
                // The definition is found by its address as an interface pointer, not by its
                // identifier, so the store must hold the same definition object that the class
                // names.
                for (const auto& [definition, stored] : store.Values())
                    if (definition == static_cast<const IAAFPropertyDef*>(key)) held = stored;
                if (!held) Refuse(kENotStorable, "an object of a set without its " + Narrow(key->Name()));
                External(static_cast<PropertyValue*>(held), bytes);
            } else {
                // A class without a unique identifier: the element's position, as a 16-byte key (the
                // size readers take for sets).
                bytes.assign(16, 0);
                // Low byte first in the first four bytes: position 258 gives 02 01 00 00 and
                // twelve zeros.
                for (int k = 0; k < 4; ++k) bytes[size_t(k)] = uint8_t(i >> (8 * k));
            }
            // The bytes are copied to a std::string because the standard library has a hash for it
            // and none for a vector of bytes.
            if (!seen.insert(std::string(bytes.begin(), bytes.end())).second)
                Refuse(kEDuplicate, "two objects of one key in the set " + Narrow(list.name));
            list.keys.push_back(std::move(bytes));
        }
        // With keys made from positions no property holds the key, so its pid is written as 0.
        list.keyPid = key ? key->Pid() : 0;
    }

    // Turns any kind of source into the same Object shape, so that Emit needs no knowledge of what
    // it writes. It creates no storage, but it may add paths through Tag.
    Object Describe(const Source& source) {
        Object object;
        if (auto* const* owner = std::get_if<StoreOwner*>(&source)) {
            const PropertyStore& store = (*owner)->Properties();
            if (!store.Class()) Refuse(kENotStorable, "an object without a class");
            object.classId = store.Class()->Id();
            for (const auto& [definition, value] : store.Values())
                Add(object, *static_cast<const PropertyDefinition*>(definition), *value);
            // Done after the dictionary's own values are added, so that sets they already hold are
            // found and extended instead of being entered twice under one pid.
            if (*owner == static_cast<StoreOwner*>(&dictionary_)) DescribeDefinitions(object);
        } else if (std::holds_alternative<MetaDictionaryTag>(source)) {
            // Built from the dictionary's lists, as there is no stored object behind it. Its two
            // sets are the targets of the class and type paths that TargetOf names, so their pids
            // must match those paths.
            object.classId = kMetaDictionaryClass;
            Strong classes{kClassDefinitions, u"ClassDefinitions", kFormStrongSet, {}, kMetaIdentification};
            for (const ClassDefinition* c : dictionary_.Classes()) {
                classes.children.push_back(c);
                classes.keys.push_back(PackedAuid(c->Id()));
            }
            Strong types{kTypeDefinitions, u"TypeDefinitions", kFormStrongSet, {}, kMetaIdentification};
            for (const TypeDefinition* t : dictionary_.Types()) {
                types.children.push_back(t);
                types.keys.push_back(PackedAuid(t->Id()));
            }
            object.strong.push_back(std::move(classes));
            object.strong.push_back(std::move(types));
        } else if (auto* const* c = std::get_if<const ClassDefinition*>(&source)) {
            DescribeClass(object, **c);
        } else if (auto* const* p = std::get_if<const PropertyDefinition*>(&source)) {
            object.classId = kPropertyDefinitionClass;
            Meta(object, (*p)->Id(), (*p)->Name());
            // The type's identifier is stored as plain data here, not as a weak reference, so it
            // needs no tag.
            object.Data(kPropertyType, PackedAuid(static_cast<const TypeDefinition*>((*p)->Type())->Id()));
            object.Data(kIsOptional, {uint8_t((*p)->Optional() ? 1 : 0)});
            std::vector<uint8_t> pid;
            Put16(pid, (*p)->Pid());
            object.Data(kLocalIdentification, pid);
            // Written only when true; other properties have no such entry at all.
            if ((*p)->UniqueIdentifier()) object.Data(kIsUniqueIdentifier, {1});
        } else if (auto* const* t = std::get_if<const TypeDefinition*>(&source)) {
            DescribeType(object, **t);
        } else if (auto* const* d = std::get_if<const DefinitionNamed*>(&source)) {
            object.classId = DefinitionClass((*d)->Kind());
            object.Data(kDefinitionIdentification, PackedAuid((*d)->Id()));
            std::vector<uint8_t> name;
            PutString(name, (*d)->Name());
            object.Data(kDefinitionName, name);
        }
        return object;
    }
    // The dictionary's sets of definition objects, unless its own values hold one.
    // The dictionary's sets of definition objects; a set its own values hold already (definition
    // objects a description made) gets the dictionary's definitions of other identifications added.
    void DescribeDefinitions(Object& object) {
        for (DefinitionKind kind : kDefinitionKinds) {
            const uint16_t pid = DefinitionSetPid(kind);
            const std::vector<DefinitionNamed*> definitions = dictionary_.Definitions(kind);
            // A kind without definitions gets no set, not an empty one.
            if (definitions.empty()) continue;
            Strong* set = nullptr;
            // Looked up anew for each kind: the push_back below may move the vector's elements, so
            // a pointer kept from an earlier round could dangle.
            for (Strong& s : object.strong)
                if (s.pid == pid) set = &s;
            if (!set) {
                object.strong.push_back({pid, SetName(kind), kFormStrongSet, {}, kDefinitionIdentification});
                set = &object.strong.back();
            }
            // Starting from the keys already in the set lets the dictionary's own stored object
            // win over a definition with the same identifier, which would otherwise make a second
            // element with that key.
            std::unordered_set<std::string> keys;
            for (const std::vector<uint8_t>& key : set->keys)
                keys.insert(std::string(key.begin(), key.end()));
            for (const DefinitionNamed* definition : definitions) {
                std::vector<uint8_t> key = PackedAuid(definition->Id());
                if (!keys.insert(std::string(key.begin(), key.end())).second) continue;
                set->children.push_back(definition);
                set->keys.push_back(std::move(key));
            }
        }
    }
    static std::u16string SetName(DefinitionKind kind) {
        switch (kind) {
        case DefinitionKind::kOperation:
            return u"OperationDefinitions";
        case DefinitionKind::kParameter:
            return u"ParameterDefinitions";
        case DefinitionKind::kData:
            return u"DataDefinitions";
        case DefinitionKind::kCodec:
            return u"CodecDefinitions";
        case DefinitionKind::kContainer:
            return u"ContainerDefinitions";
        case DefinitionKind::kInterpolation:
            return u"InterpolationDefinitions";
        }
        // Reached only by a kind that matches none of the cases.
        return u"Definitions";
    }
    // The identification and name that class, property and type definitions have in common. The
    // identification is the key their sets and weak references use.
    static void Meta(Object& object, const AUID& id, const std::u16string& name) {
        object.Data(kMetaIdentification, PackedAuid(id));
        std::vector<uint8_t> text;
        PutString(text, name);
        object.Data(kMetaName, text);
    }
    void DescribeClass(Object& object, const ClassDefinition& c) {
        object.classId = kClassDefinitionClass;
        Meta(object, c.Id(), c.Name());
        // The root class is its own parent.
        object.Data(kParentClass,
                    WeakValue({Tag({kRootMetaDictionary, kClassDefinitions}), kMetaIdentification,
                               c.Parent() ? c.Parent()->Id() : c.Id()}),
                    kFormWeak);
        object.Data(kIsConcrete, {uint8_t(c.Concrete() ? 1 : 0)});
        // A class that adds no properties of its own gets no Properties entry.
        if (c.Properties().empty()) return;
        Strong properties{kProperties, u"Properties", kFormStrongSet, {}, kMetaIdentification};
        for (const PropertyDefinition* p : c.Properties()) {
            properties.children.push_back(p);
            properties.keys.push_back(PackedAuid(p->Id()));
        }
        object.strong.push_back(std::move(properties));
    }
    // Refers to a type by its identifier in the meta-dictionary's set, so types may refer to each
    // other in any order without being written twice.
    std::vector<uint8_t> TypeReference(const TypeDefinition* type) {
        if (!type) Refuse(kENotStorable, "a type definition without the type it is made of");
        return WeakValue({Tag({kRootMetaDictionary, kTypeDefinitions}), kMetaIdentification, type->Id()});
    }
    void DescribeType(Object& object, const TypeDefinition& t) {
        object.classId = TypeDefinitionClass(t.Category());
        // An all-zero class is how TypeDefinitionClass reports a category it doesn't know.
        if (object.classId == AUID{}) Refuse(kENotStorable, "a type of no known category");
        Meta(object, t.Id(), t.Name());
        switch (t.Category()) {
        case kCategoryInt:
            object.Data(kIntegerSize, {uint8_t(t.Size())});
            object.Data(kIntegerSigned, {uint8_t(t.Signed() ? 1 : 0)});
            break;
        case kCategoryStrongObjRef:
        case kCategoryWeakObjRef:
            if (!t.Referenced()) Refuse(kENotStorable, "a reference type without its class");
            object.Data(t.Category() == kCategoryStrongObjRef ? kStrongReferencedType : kWeakReferencedType,
                        WeakValue({Tag({kRootMetaDictionary, kClassDefinitions}), kMetaIdentification,
                                   t.Referenced()->Id()}),
                        kFormWeak);
            break;
        case kCategoryEnum: {
            object.Data(kEnumElementType, TypeReference(t.Base()), kFormWeak);
            std::vector<uint8_t> names, values;
            for (const auto& e : t.Enumerators()) {
                PutString(names, e.name);
                // Each value takes 8 bytes, low half first: 258 gives 02 01 and six zeros. Names
                // and values are matched only by their order, so both must be filled in the same
                // loop.
                Put32(values, uint32_t(uint64_t(e.value)));
                Put32(values, uint32_t(uint64_t(e.value) >> 32));
            }
            object.Data(kEnumNames, names);
            object.Data(kEnumValues, values);
            break;
        }
        case kCategoryExtEnum: {
            std::vector<uint8_t> names, values;
            for (const auto& e : t.Enumerators()) {
                PutString(names, e.name);
                // The values here are identifiers of 16 bytes each, in the order of the names.
                PutAuid(values, e.id);
            }
            object.Data(kExtEnumNames, names);
            object.Data(kExtEnumValues, values);
            break;
        }
        case kCategoryFixedArray: {
            object.Data(kFixedElementType, TypeReference(t.Base()), kFormWeak);
            std::vector<uint8_t> count;
            Put32(count, t.Count());
            object.Data(kFixedCount, count);
            break;
        }
        case kCategoryVariableArray:
            object.Data(kVariableElementType, TypeReference(t.Base()), kFormWeak);
            break;
        case kCategorySet:
            object.Data(kSetElementType, TypeReference(t.Base()), kFormWeak);
            break;
        case kCategoryString:
            object.Data(kStringElementType,
                        TypeReference(t.Base() ? t.Base() : dictionary_.FindType(TypeId(0x01100100))),
                        kFormWeak);
            break;
        case kCategoryRename:
            object.Data(kRenamedType, TypeReference(t.Base()), kFormWeak);
            break;
        case kCategoryRecord: {
            std::vector<IUnknown*> members;
            std::vector<uint8_t> names;
            for (const auto& m : t.Members()) {
                // The cast settles which interface leads to IUnknown; TargetOf finds the type
                // definition again by dynamic cast. Member types and names run in the same order,
                // which alone pairs them.
                members.push_back(static_cast<IAAFTypeDef*>(m.type));
                PutString(names, m.name);
            }
            object.weak.push_back({kMemberTypes, u"MemberTypes", kFormWeakVector, WeakIndex(members)});
            object.Data(kMemberNames, names);
            break;
        }
        default:
            // Other categories are described fully by their identification and name.
            break;
        }
    }

    // Writes the object's properties stream and index streams into its storage, and queues the
    // objects its strong references hold.
    void Emit(uint32_t storage, Object& object) {
        struct Entry {
            uint16_t pid, form;
            std::vector<uint8_t> value;
        };
        std::vector<Entry> entries;
        for (size_t i = 0; i < object.data.size(); ++i)
            entries.push_back({object.data[i].first, object.forms[i], std::move(object.data[i].second)});
        for (Strong& s : object.strong) {
            // Room for the longest thing appended to the base name: the index suffix, or the last
            // element's number in braces. With 300 children the last is 299, "{12b}", 5 units.
            // Raising an empty list's count to 1 keeps the subtraction from wrapping.
            const size_t room =
                s.form == kFormStrong
                    ? 0
                    : std::max<size_t>(std::char_traits<char16_t>::length(kIndexSuffix),
                                       Hex(uint32_t(std::max<size_t>(s.children.size(), 1) - 1)).size() + 2);
            const std::u16string base = StorageName(s.name, s.pid, room);
            std::vector<uint8_t> value;
            PutString(value, base);
            entries.push_back({s.pid, s.form, std::move(value)});
            // A single reference has no index stream: the child's storage carries the base name
            // itself.
            if (s.form == kFormStrong) {
                Queue(storage, base, s.children.front());
                continue;
            }
            std::vector<uint8_t> index;
            // The front is 12 bytes, and a set adds 3 for the key's pid and size. Each element
            // then takes 4 bytes in a vector, and 4 + 4 + key size in a set, so two children with
            // 16-byte keys give 15 + 48 = 63 bytes.
            Put32(index, uint32_t(s.children.size()));
            Put32(index, uint32_t(s.children.size()));
            Put32(index, 0xFFFFFFFF);
            if (s.form == kFormStrongSet) {
                Put16(index, s.keyPid);
                index.push_back(uint8_t(s.keys.empty() ? 0 : s.keys.front().size()));
            }
            for (size_t k = 0; k < s.children.size(); ++k) {
                Put32(index, uint32_t(k));
                if (s.form == kFormStrongSet) {
                    Put32(index, 1);
                    // The key size is written once in front for the whole set, so one key of
                    // another length would shift everything read after it.
                    if (s.keys[k].size() != s.keys.front().size())
                        Refuse(kENotStorable, "keys of two sizes in a set");
                    index.insert(index.end(), s.keys[k].begin(), s.keys[k].end());
                }
            }
            writer_.AddStream(storage, base + kIndexSuffix, std::move(index));
            // Queued last first, so that the elements are written in order.
            for (size_t k = s.children.size(); k-- > 0;)
                Queue(storage, base + u"{" + Hex(uint32_t(k)) + u"}", s.children[k]);
        }
        for (WeakList& w : object.weak) {
            const std::u16string base =
                StorageName(w.name, w.pid, std::char_traits<char16_t>::length(kIndexSuffix));
            std::vector<uint8_t> value;
            PutString(value, base);
            entries.push_back({w.pid, w.form, std::move(value)});
            writer_.AddStream(storage, base + kIndexSuffix, std::move(w.index));
        }
        std::vector<uint8_t> stream = {kLittleEndian, kFormatVersion};
        // The stream is a 4-byte front, then 6 bytes for each entry, then all values. Two values
        // of 4 and 16 bytes give 4 + 12 + 20 = 36 bytes.
        Put16(stream, uint32_t(entries.size()));
        for (const Entry& e : entries) {
            // The size field has 16 bits; a longer value would have its size cut and the values
            // after it misread.
            if (e.value.size() > 0xFFFF) Refuse(kENotStorable, "a value of more than 65535 bytes");
            Put16(stream, e.pid);
            Put16(stream, e.form);
            Put16(stream, uint32_t(e.value.size()));
        }
        // No offsets are stored: a value's place follows from the sizes before it, so the values
        // must keep the order of the entries.
        for (const Entry& e : entries) stream.insert(stream.end(), e.value.begin(), e.value.end());
        writer_.AddStream(storage, kPropertiesStream, std::move(stream));
    }
    // Checks stored objects before they go on the stack; definitions pass unchecked, as the
    // storages below them end at a class's properties. At this moment onPath_ holds the object
    // being emitted and its ancestors, so a match means a cycle that would never end.
    void Queue(uint32_t parent, std::u16string name, const Source& source) {
        if (auto* const* owner = std::get_if<StoreOwner*>(&source)) {
            if (onPath_.count(*owner)) Refuse(kENotStorable, "an object that holds itself");
            // Each written copy of a holder queues its children again, so copies multiply down the
            // tree. The 16th copy is still accepted and the 17th refused.
            if (++copies_[*owner] > kMaxCopies)
                Refuse(kENotStorable, "an object held by too many strong references");
        }
        pending_.push_back({parent, std::move(name), source});
    }

    Dictionary& dictionary_;
    HeaderObject& header_;
    cfb::Writer writer_;
    // Used as a stack, so a subtree is finished before its next sibling starts.
    std::vector<Pending> pending_;
    // The stored objects whose subtrees are being written now; Run adds them and its markers take
    // them out.
    std::unordered_set<StoreOwner*> onPath_;
    std::unordered_map<StoreOwner*, uint32_t> copies_;
    // paths_ keeps the paths in tag order for the final stream, and tags_ finds the tag of a path
    // already there. Tag is the one place that changes them, and it must change both.
    std::vector<std::vector<uint16_t>> paths_;
    std::map<std::vector<uint16_t>, uint16_t> tags_;
};

} // namespace

// Returns the whole file in memory. Errors of the compound file layer become ContainerError with
// kENotStorable, so callers see one type for both; refusals from Refuse pass through with their
// own code.
std::vector<uint8_t> SaveContainer(Dictionary& dictionary, HeaderObject& header) {
    try {
        return Saver(dictionary, header).Run();
    } catch (const cfb::Error& error) {
        throw ContainerError{kENotStorable, error.what()};
    }
}

} // namespace aaf::detail
