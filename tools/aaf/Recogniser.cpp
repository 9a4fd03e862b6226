// The element-kind recogniser: what each element of the description is, from its name and what its
// parent expects, with the AAF definitions it denotes and the handler that builds it.
#include "tools/aaf/DefinitionElements.h"
#include "tools/aaf/Identifiers.h"
#include "tools/aaf/ListElement.h"
#include "tools/aaf/LogText.h"
#include "tools/aaf/ObjectElements.h"
#include "tools/aaf/SaxHandler.h"
#include "tools/aaf/ScalarElement.h"
#include "tools/aaf/TypeDefinitionElements.h"

#include <utility>

namespace {

// Serves class and type definitions alike: either is asked for IAAFMetaDefinition, whose GetAUID
// gives the id that the comparisons below work on. Comparing ids rather than pointers keeps a
// comparison independent of which interface pointer a caller happens to hold.
aaf::AUID AuidOf(aaf::IUnknown* definition) {
    aafHolder<aaf::IAAFMetaDefinition> meta;
    aafQuery(definition, aaf::kIidIAAFMetaDefinition, meta);
    aaf::AUID id;
    aafCheck(meta->GetAUID(&id));
    return id;
}

// A null type is refused before the call goes through the pointer. The answer is the category of
// the type itself, so a rename type answers kCategoryRename and not the category of its base;
// expectationsOfType takes that further step.
int32_t CategoryOf(aaf::IAAFTypeDef* type) {
    if (!type) throw aafHolderError("_rep");
    int32_t category = 0;
    aafCheck(type->GetTypeCategory(&category));
    return category;
}

// Whether the object answers the interface, without raising when it does not.
bool Supports(aaf::IUnknown* object, const com::GUID& iid) {
    // A null object counts as one that does not answer, so callers need no test of their own.
    if (!object) return false;
    void* answer = nullptr;
    if (object->QueryInterface(iid, &answer) < 0 || !answer) return false;
    // A successful QueryInterface hands over a counted reference. Only the yes or no is wanted
    // here, so it is given back at once; without this each probe would leave one reference behind.
    static_cast<aaf::IUnknown*>(answer)->Release();
    return true;
}

// The class that a reference type refers to.
aafHolder<aaf::IAAFClassDef> ReferencedClass(aaf::IAAFTypeDef* type) {
    // GetObjectType belongs to the object reference interface, so the type passed in has to be a
    // reference type. For an array or set, callers pass the element type and not the container.
    aafHolder<aaf::IAAFTypeDefObjectRef> reference;
    aafQuery(type, aaf::kIidIAAFTypeDefObjectRef, reference);
    aafHolder<aaf::IAAFClassDef> referenced;
    aafCheck(reference->GetObjectType(referenced.out()));
    return referenced;
}

using Kinds = std::pair<aafExpectation, aafExpectation>;

} // namespace

// The handler is tied to whichever frame is current, so this has to run while the element being
// recognised is on top of the stack. The end tag later reaches the handler through the frame's
// element field; a frame for which this never ran has no handler, and its parse and end steps are
// skipped.
template <typename Handler> void aafSAXHandler::makeHandler() {
    current->element = handlers_.make<Handler>(current, locator, file, &log);
}

// Dispatches on what the parent expects; the name is then judged within that choice. The answer
// becomes this frame's own expectation, which is passed back in for each child, so meaning travels
// down the tree one level at a time. The helpers use dictionary_ and current without fetching or
// testing them, which is why the dictionary is obtained first.
aafExpectation aafSAXHandler::recognise(const aafName& name, aafExpectation expectation) {
    aafCheck(file->GetDictionary(dictionary_.out()));
    if (!dictionary_) throw aafHolderError("_rep");
    aafElementFrame& f = *current;
    aafExpectation own = kUnknown;
    aafExpectation children = kNone;
    switch (expectation) {
    case kNone:
        // No break is needed: raise does not return, so control cannot run on into the kIgnore
        // case.
        raise(u"Expected some Text, found an element");
    case kIgnore:
        // Ignoring is inherited. The children get kIgnore too, so a whole subtree passes without
        // name checks, definitions or handlers, while its tags still go to the log.
        own = kIgnore;
        children = kIgnore;
        break;
    case kRoot:
        // Two names are accepted for the outermost element, and both denote the Header class.
        if (!name.equals(aafName(u"AAF")) && !name.equals(aafName(u"Header")))
            raise(u"Expected the Header, found something else");
        // The kRoot kind is also what recogniseMetaProperty looks for in a parent before it
        // accepts a "MetaDictionary" child.
        own = kRoot;
        children = kProperty;
        f.auid = aafId::kHeaderClass;
        aafCheck(dictionary_->LookupClassDef(f.auid, f.classDef.out()));
        makeHandler<aafObjectElement>();
        break;
    case kMetaObject:
        // This helper sets both ownKind and expectation itself. Returning here keeps the
        // assignment after the switch from overwriting ownKind with kUnknown.
        recogniseMetaObject(name);
        return f.expectation;
    case kMember:
        children = recogniseMember(name);
        own = f.ownKind;
        break;
    case kItem:
        own = kObject;
        children = recogniseItem(name);
        break;
    case kUnit:
        children = recogniseUnit(name);
        own = f.ownKind;
        break;
    case kProperty:
        children = recogniseProperty(name);
        own = f.ownKind;
        break;
    default:
        raise(u"Internal Error: unknown expectation");
    }
    f.ownKind = own;
    return children;
}

// Resolves a member of a record by name: the name gives an index into the parent's record type,
// and the index gives the member's type. The parent's typeDef is already the record itself even
// when the property was declared with a rename, because expectationsOfType replaced it with the
// base.
aafExpectation aafSAXHandler::recogniseMember(const aafName& name) {
    aafElementFrame& f = *current;
    aafHolder<aaf::IAAFTypeDefRecord> record;
    aafQuery(f.parent->typeDef.get(), aaf::kIidIAAFTypeDefRecord, record);
    int32_t index = -1;
    // The lookup has to succeed before index is used, since the starting -1 would become a huge
    // number in the unsigned cast below.
    if (!name.memberIndex(record.get(), &index)) raise(u"Erroneous Member");
    aafCheck(record->GetMemberType(uint32_t(index), f.typeDef.out()));
    if (aafAuidEqual(AuidOf(f.typeDef.get()), aafId::kDeletedType)) {
        // A member of the deleted type gets no handler, so nothing is parsed for it. Its own
        // characters are dropped because the kind is kIgnore, and the fixed text "NULL" is what
        // the log shows at the end tag.
        f.text = u"NULL";
        f.ownKind = kIgnore;
        return kIgnore;
    }
    f.typeCategory = CategoryOf(f.typeDef.get());
    const Kinds kinds = expectationsOfType(f.typeDef, f.typeCategory, f.isList);
    // Members have to be plain values. A record, array, set or object reference inside a record
    // yields another kind and ends the parse here, so the scalar handler below is the only one
    // needed.
    if (kinds.first != kScalar && kinds.first != kIgnore)
        raise(u"Expected a scalar member, found something other");
    f.ownKind = kinds.first;
    makeHandler<aafScalarElement>();
    return kinds.second;
}

// An item of an object collection is named after its class. The class may be the one the
// collection refers to or a descendant of it, and the item's children are then looked up as
// properties of the class actually named.
aafExpectation aafSAXHandler::recogniseItem(const aafName& name) {
    aafElementFrame& f = *current;
    aafHolder<aaf::IEnumAAFClassDefs> classes;
    aafCheck(dictionary_->GetClassDefs(classes.out()));
    aaf::AUID found;
    if (!name.lookupClass(classes.get(), &found)) raise(u"Expected a subclass, found something else");
    const aaf::AUID wanted = AuidOf(f.parent->classDef.get());
    aafHolder<aaf::IAAFClassDef> walk;
    aafCheck(dictionary_->LookupClassDef(found, walk.out()));
    // Climbs from the named class towards the root until it meets the wanted one. With A the
    // wanted class, B derived from A and C from B, an item C passes after two steps and an item A
    // after none; a class outside that line runs out of parents and is refused.
    while (!aafAuidEqual(AuidOf(walk.get()), wanted)) {
        aafHolder<aaf::IAAFClassDef> parent;
        if (walk->GetParent(parent.out()) < 0 || !parent) raise(u"Expected a subclass, found an alien class");
        walk = parent;
    }
    f.auid = found;
    aafCheck(dictionary_->LookupClassDef(f.auid, f.classDef.out()));
    // The type of an item is the reference type the collection holds, not the class just found;
    // the class is kept separately in classDef.
    f.typeDef = f.parent->elementType;
    makeHandler<aafObjectElement>();
    return kProperty;
}

// A unit is a value element named after its type. Below an indirect property the name chooses the
// type; below any other it has to match the element type the parent already has.
aafExpectation aafSAXHandler::recogniseUnit(const aafName& name) {
    aafElementFrame& f = *current;
    aafElementFrame& p = *f.parent;
    // Set by expectationsOfType on the parent frame when its type is indirect, so it tells the two
    // cases apart.
    if (p.indirectTypeDef) {
        aafHolder<aaf::IEnumAAFTypeDefs> types;
        aafCheck(dictionary_->GetTypeDefs(types.out()));
        if (!name.lookupType(types.get(), &f.auid)) raise(u"Unknown Indirect Type");
        aafCheck(dictionary_->LookupTypeDef(f.auid, f.typeDef.out()));
        // The parent learns the type from its child. Until then its elementType held the indirect
        // type itself, and code that reads the parent's elementType from here on sees the concrete
        // one.
        p.elementType = f.typeDef;
    } else {
        if (!p.elementType || !name.equals(aafName(p.elementType.get()))) raise(u"Invalid Type");
        f.auid = AuidOf(p.elementType.get());
        aafCheck(dictionary_->LookupTypeDef(f.auid, f.typeDef.out()));
    }
    if (aafAuidEqual(f.auid, aafId::kDeletedType)) {
        f.text = u"NULL";
        f.ownKind = kIgnore;
        return kIgnore;
    }
    f.typeCategory = CategoryOf(f.typeDef.get());
    const Kinds kinds = expectationsOfType(f.typeDef, f.typeCategory, f.isList);
    f.ownKind = kinds.first;
    switch (kinds.first) {
    case kScalar:
    case kIgnore:
        makeHandler<aafScalarElement>();
        break;
    case kList:
        makeHandler<aafListElement>();
        break;
    case kProperty:
        // A unit has no property of its own, so it borrows the parent's definition. The typeDef is
        // put back to the declared element type because expectationsOfType may have replaced it
        // with the base of a rename.
        f.propertyDef = p.propertyDef;
        f.typeDef = p.elementType;
        makeHandler<aafUnitPropertyElement>();
        break;
    default:
        // The kind lands inside the open start tag, which the failure leaves unclosed.
        log << int32_t(kinds.first);
        raise(u"Expected a scalar, found something other");
    }
    return kinds.second;
}

// Finds the property by name in the parent's class or the nearest ancestor that has it, then picks
// the handler from the property's type. On return auid holds the property's id, unless an explicit
// g:type replaced it with that of a class.
aafExpectation aafSAXHandler::recogniseProperty(const aafName& name) {
    aafElementFrame& f = *current;
    // The fixed meta-dictionary names are tried first; they set the frame's fields themselves and
    // need none of the type analysis below.
    if (recogniseMetaProperty(name)) return f.expectation;
    aafHolder<aaf::IAAFClassDef> owner = f.parent->classDef;
    for (;;) {
        if (!owner) throw aafHolderError("_rep");
        aafHolder<aaf::IEnumAAFPropertyDefs> properties;
        aafCheck(owner->GetPropertyDefs(properties.out()));
        // Each pass searches one class, and a miss moves to its parent. The loop leaves with owner
        // at the class whose list held the name, and the definition is fetched from that same
        // class.
        if (name.lookupProperty(properties.get(), &f.auid)) break;
        aafHolder<aaf::IAAFClassDef> parent;
        if (owner->GetParent(parent.out()) < 0 || !parent)
            raise(u"Expected a Property, Rogues NOT YET IMPLEMENTED");
        owner = parent;
    }
    aafCheck(owner->LookupPropertyDef(f.auid, f.propertyDef.out()));
    aafCheck(f.propertyDef->GetTypeDef(f.typeDef.out()));
    f.typeCategory = CategoryOf(f.typeDef.get());
    const Kinds kinds = expectationsOfType(f.typeDef, f.typeCategory, f.isList);
    f.ownKind = kinds.first;
    switch (kinds.first) {
    case kObject:
        f.classDef = ReferencedClass(f.typeDef.get());
        // The referenced class is only the declared one. When typeKeyword is 1, the class named by
        // g:type takes its place, so that the children are looked up among the properties of that
        // class.
        if (f.typeKeyword == 1) {
            aafHolder<aaf::IEnumAAFClassDefs> classes;
            aafCheck(dictionary_->GetClassDefs(classes.out()));
            if (!f.typeName.lookupClass(classes.get(), &f.auid))
                raise(u"Expected g:type to name a Class, found something else");
            aafCheck(dictionary_->LookupClassDef(f.auid, f.classDef.out()));
        }
        makeHandler<aafObjectElement>();
        break;
    case kItemProperty:
        // Items are checked against this class: recogniseItem reads the parent's classDef as the
        // class to climb to, so it must be set before the first child arrives.
        if (!f.elementType) raise(u"Expected a multiple, found something other");
        f.classDef = ReferencedClass(f.elementType.get());
        makeHandler<aafItemPropertyElement>();
        break;
    case kProperty:
        makeHandler<aafUnitPropertyElement>();
        break;
    case kRecordProperty:
        makeHandler<aafRecordPropertyElement>();
        break;
    case kScalar:
    case kIgnore:
        makeHandler<aafScalarElement>();
        break;
    case kList:
        makeHandler<aafListElement>();
        break;
    default:
        break;
    }
    return kinds.second;
}

// Works by category and leaves its findings in the current frame: elementType for collections,
// indirectTypeDef for indirect types, renameTypeDef and a new typeDef for renames. The type is
// taken by value because callers pass f.typeDef, which the rename case overwrites while type is
// still in use.
std::pair<aafExpectation, aafExpectation> aafSAXHandler::expectationsOfType(aafHolder<aaf::IAAFTypeDef> type,
                                                                            int32_t category, bool isList) {
    aafElementFrame& f = *current;
    switch (category) {
    case aaf::kCategoryInt:
    case aaf::kCategoryCharacter:
    case aaf::kCategoryWeakObjRef:
    case aaf::kCategoryString:
    case aaf::kCategoryExtEnum:
        return {kScalar, kNone};
    case aaf::kCategoryStrongObjRef:
        return {kObject, kProperty};
    case aaf::kCategoryRename: {
        // A rename is seen through. The frame keeps the rename in renameTypeDef, while typeDef and
        // typeCategory move on to the base, so a rename of an integer type ends as {kScalar,
        // kNone} with the integer's category for the scalar handler. Callers therefore have to
        // read both fields after this call, not before.
        aafQuery(type.get(), aaf::kIidIAAFTypeDefRename, f.renameTypeDef);
        aafCheck(f.renameTypeDef->GetBaseType(f.typeDef.out()));
        f.typeCategory = CategoryOf(f.typeDef.get());
        return expectationsOfType(f.typeDef, f.typeCategory, isList);
    }
    case aaf::kCategoryEnum:
        if (aafAuidEqual(AuidOf(type.get()), aafId::kDeletedType)) {
            f.text = u"NULL";
            return {kIgnore, kIgnore};
        }
        return {kScalar, kNone};
    case aaf::kCategoryFixedArray:
    case aaf::kCategoryVariableArray:
    case aaf::kCategorySet: {
        aafHolder<aaf::IAAFTypeDef> item;
        // Three categories share this branch, and each interface has its own call for the element
        // type, so the type is probed rather than queried outright. If none answers, item stays
        // null and the parse ends below.
        if (Supports(type.get(), aaf::kIidIAAFTypeDefFixedArray)) {
            aafHolder<aaf::IAAFTypeDefFixedArray> fixed;
            aafQuery(type.get(), aaf::kIidIAAFTypeDefFixedArray, fixed);
            aafCheck(fixed->GetType(item.out()));
        } else if (Supports(type.get(), aaf::kIidIAAFTypeDefVariableArray)) {
            aafHolder<aaf::IAAFTypeDefVariableArray> variable;
            aafQuery(type.get(), aaf::kIidIAAFTypeDefVariableArray, variable);
            aafCheck(variable->GetType(item.out()));
        } else if (Supports(type.get(), aaf::kIidIAAFTypeDefSet)) {
            aafHolder<aaf::IAAFTypeDefSet> set;
            aafQuery(type.get(), aaf::kIidIAAFTypeDefSet, set);
            aafCheck(set->GetElementType(item.out()));
        }
        if (!item) raise(u"Internal error");
        f.elementType = item;
        // Strong references win over the list form: a collection of owned objects always has one
        // child element per object, even with g:fmt="List". For other elements, "List" means all
        // values stand in the text, and without it each value is a unit child.
        if (Supports(item.get(), aaf::kIidIAAFTypeDefStrongObjRef)) return {kItemProperty, kItem};
        if (isList) return {kList, kNone};
        return {kProperty, kUnit};
    }
    case aaf::kCategoryRecord: {
        const aaf::AUID id = AuidOf(type.get());
        // These four records are written as a single text and not member by member.
        // aafScalarElement::parseRecord has one branch for each of the same ids, so the two lists
        // have to change together.
        if (aafAuidEqual(id, aafId::kAuidType) || aafAuidEqual(id, aafId::kMobIdType) ||
            aafAuidEqual(id, aafId::kRationalType) || aafAuidEqual(id, aafId::kTimeStampType))
            return {kScalar, kNone};
        return {kRecordProperty, kMember};
    }
    case aaf::kCategoryStream:
    case aaf::kCategoryOpaque:
    case aaf::kCategoryEncoding:
        return {kList, kNone};
    case aaf::kCategoryIndirect:
        aafQuery(type.get(), aaf::kIidIAAFTypeDefIndirect, f.indirectTypeDef);
        // The indirect type stands in as element type until the child's name gives the real one in
        // recogniseUnit.
        f.elementType = type;
        return {kProperty, kUnit};
    default:
        raise(u"Internal Error: Dictionary yields unknown Type");
    }
}

// On true, ownKind, expectation, auid and classDef are set, and the caller has to use them as they
// are. On false the frame is untouched and the name goes on to the ordinary property lookup.
bool aafSAXHandler::recogniseMetaProperty(const aafName& name) {
    aafElementFrame& f = *current;
    aafElementFrame& p = *f.parent;
    // "TypeDefinitions" and "ClassDefinitions" count only directly below a frame with the
    // meta-dictionary's id; elsewhere the same names are treated as ordinary properties.
    const bool belowMetaDictionary = aafAuidEqual(p.auid, aafId::kMetaDictionaryClass);
    aaf::AUID property;
    if (name.equals(aafName(u"MetaDictionary")) && p.ownKind == kRoot) {
        f.ownKind = kMetaObject;
        f.expectation = kProperty;
        f.auid = aafId::kMetaDictionaryClass;
        aafCheck(dictionary_->LookupClassDef(f.auid, f.classDef.out()));
        return true;
    }
    if (name.equals(aafName(u"TypeDefinitions")) && belowMetaDictionary)
        property = aafId::kTypeDefinitionsProperty;
    else if (name.equals(aafName(u"ClassDefinitions")) && belowMetaDictionary)
        property = aafId::kClassDefinitionsProperty;
    else if (name.equals(aafName(u"Properties")))
        property = aafId::kPropertiesProperty;
    else
        return false;
    // The definition comes from the parent's class, so the parent's classDef must already be set
    // by its own recognition.
    aafCheck(p.classDef->LookupPropertyDef(property, f.propertyDef.out()));
    f.ownKind = kMetaObject;
    f.expectation = kMetaObject;
    f.auid = property == aafId::kPropertiesProperty ? aafId::kClassDefinition : aafId::kMetaDictionaryClass;
    aafCheck(dictionary_->LookupClassDef(f.auid, f.classDef.out()));
    return true;
}

// Matches the name against a fixed table that gives the class and the handler to build. A new kind
// of definition needs a row here; without one its element is skipped with its whole content.
void aafSAXHandler::recogniseMetaObject(const aafName& name) {
    aafElementFrame& f = *current;
    struct MetaObject {
        const char16_t* name;
        aaf::AUID classId;
        void (aafSAXHandler::*make)();
    };
    static const MetaObject kMetaObjects[] = {
        {u"ClassDefinition", aafId::kClassDefinition, &aafSAXHandler::makeHandler<aafClassDefinitionElement>},
        {u"PropertyDefinition", aafId::kPropertyDefinitionClass,
         &aafSAXHandler::makeHandler<aafPropertyDefinitionElement>},
        {u"TypeDefinitionRename", aafId::kRenameTypeClass,
         &aafSAXHandler::makeHandler<aafTypeDefinitionRenameElement>},
        {u"TypeDefinitionFixedArray", aafId::kFixedArrayTypeClass,
         &aafSAXHandler::makeHandler<aafTypeDefinitionFixedArrayElement>},
        {u"TypeDefinitionVariableArray", aafId::kVariableArrayTypeClass,
         &aafSAXHandler::makeHandler<aafTypeDefinitionVariableArrayElement>},
        {u"TypeDefinitionStrongObjectReference", aafId::kStrongReferenceTypeClass,
         &aafSAXHandler::makeHandler<aafTypeDefinitionStrongObjectReferenceElement>},
    };
    for (const MetaObject& row : kMetaObjects) {
        if (!name.equals(aafName(row.name))) continue;
        f.ownKind = kMetaObject;
        f.expectation = kProperty;
        aafCheck(dictionary_->LookupClassDef(row.classId, f.classDef.out()));
        if (row.classId == aafId::kPropertyDefinitionClass) {
            // The class around the "Properties" element must exist before its properties do.
            const aafElementFrame* outer = f.parent ? f.parent->parent : nullptr;
            aafHolder<aaf::IAAFClassDef> classDefinition;
            aafCheck(dictionary_->LookupClassDef(aafId::kClassDefinition, classDefinition.out()));
            // Seen from a property definition, the parent is "Properties" and outer is the class
            // definition around it. Its definedClass has to be filled by then, so the elements
            // that define the class must come before "Properties" in the document.
            if (outer && outer->classDef.get() == classDefinition.get() && outer->element &&
                !outer->element->definedClass)
                raise(u"PropertyDef before ClassDef");
        }
        (this->*row.make)();
        return;
    }
    // The start tag is still open in the log at this point, so the mark becomes one more attribute
    // of the skipped element.
    log << xmlAttribute("g", "parse", u"SKIPPED");
    f.ownKind = kIgnore;
    f.expectation = kIgnore;
}
