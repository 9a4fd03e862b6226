// Objects and the properties built from child elements.
#include "tools/aaf/ObjectElements.h"

#include "tools/aaf/Identifiers.h"

#include <string>
#include <vector>

namespace {

// The most bytes an AAF file stores for one property value (its length is 16 bits).
constexpr uint64_t kMaxValueBytes = 65535;

// aafObjectElement::begin tests for these two classes, along with the Header, because a file
// already has its one object of each.
constexpr aaf::AUID kDictionaryClass = aafId::metaClass(0x0101, 0x2200);
constexpr aaf::AUID kContentStorageClass = aafId::metaClass(0x0101, 0x1800);

// The object of the enclosing element's handler, or null.
aaf::IAAFObject* parentObject(const aafElementFrame& frame) {
    // Null has several causes: no enclosing element, an enclosing element without a handler, or a
    // handler that has no object to give. Callers decide whether that is an error.
    return frame.parent && frame.parent->element ? frame.parent->element->object() : nullptr;
}

// Whether the type answers the interface; the holder gets it when it does.
template <typename T> bool supports(aaf::IAAFTypeDef* type, const com::GUID& iid, aafHolder<T>& holder) {
    // A missing type is an error of the caller and not a "no", so it throws where an unsupported
    // interface only returns false.
    if (!type) throw aafHolderError("_rep");
    return com::Succeeded(type->QueryInterface(iid, reinterpret_cast<void**>(holder.out())));
}

} // namespace

void aafObjectElement::begin(aafElementFrame& own) {
    // The trace comes first, so that it is in the log even when a call below fails.
    trace(own, "aafObjectElement", ")::begin ");
    aafHolder<aaf::IAAFDictionary> dictionary;
    aafCheck(file->GetDictionary(dictionary.out()));
    aafHolder<aaf::IAAFMetaDefinition> meta;
    aafQuery(own.classDef.get(), aaf::kIidIAAFMetaDefinition, meta);
    aaf::AUID classId;
    aafCheck(meta->GetAUID(&classId));
    // The Header exists as soon as the file does. Children must be stored in that one, because an
    // object made afresh would not be the one the file is saved with.
    if (aafAuidEqual(classId, aafId::kHeaderClass)) {
        aafHolder<aaf::IAAFHeader> header;
        aafCheck(file->GetHeader(header.out()));
        aafQuery(header.get(), aaf::kIidIAAFObject, builtObject);
    } else if (aafAuidEqual(classId, kDictionaryClass)) {
        // The dictionary fetched above is itself the object wanted; only its IAAFObject side is
        // asked for.
        aafQuery(dictionary.get(), aaf::kIidIAAFObject, builtObject);
    } else if (aafAuidEqual(classId, kContentStorageClass)) {
        aafHolder<aaf::IAAFHeader> header;
        aafCheck(file->GetHeader(header.out()));
        aafHolder<aaf::IAAFContentStorage> storage;
        // The content storage is reached through the Header, which owns it.
        aafCheck(header->GetContentStorage(storage.out()));
        aafQuery(storage.get(), aaf::kIidIAAFObject, builtObject);
    } else {
        // The cast only fits the parameter's type. The IID asks for IAAFObject, so the pointer
        // that comes back is of the type builtObject holds.
        aafCheck(dictionary->CreateInstance(classId, aaf::kIidIAAFObject,
                                            reinterpret_cast<aaf::IUnknown**>(builtObject.out())));
    }
    // Without a type there is no reference to make, and the handler then offers only the object
    // itself.
    if (own.typeDef) {
        aafHolder<aaf::IAAFTypeDefObjectRef> reference;
        aafQuery(own.typeDef.get(), aaf::kIidIAAFTypeDefObjectRef, reference);
        value.clear();
        // The reference is made before any child has been stored. It points to the object and does
        // not copy it, so properties set later by newitem belong to the same object the parent
        // receives.
        aafCheck(reference->CreateValue(builtObject.get(), value.out()));
    }
}

void aafObjectElement::parse(aafElementFrame&, int32_t, const std::u16string&) {}

void aafObjectElement::newitem(aafElementFrame& child) {
    traceNewItem(*frame, "aafObjectElement", child);
    // The child is in the log already; without a handler it has no value to store.
    if (!child.element) return;
    // This uses the child's finished value, so a set or array child must have gathered its own
    // items by now. Setting the property again replaces the earlier value.
    aafCheck(builtObject->SetPropertyValue(&*child.propertyDef, aafChildValue(child)));
}

void aafObjectElement::end(aafElementFrame& own) {
    trace(own, "aafObjectElement", ")::end ");
}

aaf::IAAFObject* aafObjectElement::object() {
    // The handler keeps its reference, so the pointer is good only while builtObject holds the
    // object. Child handlers reach it through parentObject.
    return builtObject.get();
}

void aafItemPropertyElement::begin(aafElementFrame& own) {
    trace(own, "aafItemPropertyElement", ")::begin");
    aaf::IAAFObject* parent = parentObject(own);
    // The property is read from or created on an object, so unlike aafUnitPropertyElement this
    // handler cannot work without one.
    if (!parent) throw aafHolderError("_rep");
    int32_t present = 0;
    aafCheck(parent->IsPropertyPresent(&*own.propertyDef, &present));
    aafHolder<aaf::IAAFTypeDefVariableArray> variable;
    if (present) {
        // Starting from the stored value is what makes items add up: an object that holds two
        // items and is given three more ends with five.
        aafCheck(parent->GetPropertyValue(own.propertyDef.get(), value.out()));
    } else if (supports(own.typeDef.get(), aaf::kIidIAAFTypeDefVariableArray, variable)) {
        // An absent variable array starts as an empty value of its type. Other types, such as
        // sets, get their first value from the parent object.
        aafCheck(variable->CreateEmptyValue(value.out()));
    } else {
        aafCheck(parent->CreateOptionalPropertyValue(own.propertyDef.get(), value.out()));
    }
}

void aafItemPropertyElement::parse(aafElementFrame&, int32_t, const std::u16string&) {}

void aafItemPropertyElement::newitem(aafElementFrame& child) {
    traceNewItem(*frame, "aafItemPropertyElement", child);
    if (!child.element) return;
    aafHolder<aaf::IAAFTypeDefSet> set;
    aafHolder<aaf::IAAFTypeDefVariableArray> variable;
    // The two kinds grow by different calls. A set takes an element without a position, while a
    // variable array appends, so there the order of the children is the order of the elements.
    if (supports(frame->typeDef.get(), aaf::kIidIAAFTypeDefSet, set)) {
        aafCheck(set->AddElement(value.get(), aafChildValue(child)));
    } else if (supports(frame->typeDef.get(), aaf::kIidIAAFTypeDefVariableArray, variable)) {
        aafCheck(variable->AppendElement(value.get(), aafChildValue(child)));
    }
}

void aafItemPropertyElement::end(aafElementFrame& own) {
    trace(own, "aafItemPropertyElement", ")::end");
}

void aafRecordPropertyElement::begin(aafElementFrame& own) {
    trace(own, "aafRecordPropertyElement", ")::begin");
    aaf::IAAFObject* parent = parentObject(own);
    // As with sets and arrays of objects, the record is a property of an object and cannot be
    // built without one.
    if (!parent) throw aafHolderError("_rep");
    int32_t present = 0;
    aafCheck(parent->IsPropertyPresent(&*own.propertyDef, &present));
    if (present) {
        // The record already stored is the starting point, so a member that no child names keeps
        // its value.
        aafCheck(parent->GetPropertyValue(own.propertyDef.get(), value.out()));
    } else {
        aafCheck(parent->CreateOptionalPropertyValue(own.propertyDef.get(), value.out()));
    }
}

void aafRecordPropertyElement::parse(aafElementFrame&, int32_t, const std::u16string&) {}

void aafRecordPropertyElement::newitem(aafElementFrame& child) {
    traceNewItem(*frame, "aafRecordPropertyElement", child);
    if (!child.element) return;
    aafHolder<aaf::IAAFTypeDefRecord> record;
    aafQuery(frame->typeDef.get(), aaf::kIidIAAFTypeDefRecord, record);
    // The member is found by the child's name and not by its position, so the children may come in
    // any order. A repeated member is simply set again.
    int32_t index = -1;
    (void)child.name.memberIndex(record.get(), &index);
    // An unknown member's -1 reaches the SDK, which refuses the index.
    aafCheck(record->SetValue(value.get(), uint32_t(index), aafChildValue(child)));
}

void aafRecordPropertyElement::end(aafElementFrame& own) {
    trace(own, "aafRecordPropertyElement", ")::end");
}

void aafUnitPropertyElement::begin(aafElementFrame& own) {
    trace(own, "aafUnitPropertyElement", ")::begin");
    aaf::IAAFObject* parent = parentObject(own);
    aafHolder<aaf::IAAFTypeDefVariableArray> variable;
    aafHolder<aaf::IAAFTypeDefFixedArray> fixed;
    // With an object there are three cases: an absent property is created through it, a present
    // variable array starts again from empty, and any other present value is taken as it stands
    // and changed in place.
    if (parent) {
        int32_t present = 0;
        aafCheck(parent->IsPropertyPresent(&*own.propertyDef, &present));
        if (!present) {
            aafCheck(parent->CreateOptionalPropertyValue(own.propertyDef.get(), value.out()));
        } else if (supports(own.typeDef.get(), aaf::kIidIAAFTypeDefVariableArray, variable)) {
            // The array is rebuilt from the children.
            aafCheck(variable->CreateEmptyValue(value.out()));
        } else {
            aafCheck(parent->GetPropertyValue(own.propertyDef.get(), value.out()));
        }
    } else {
        log << " help!\n";
        // Without an object, as for an array nested in another value, there is nothing to read
        // from or create on, so the value is built from the type alone.
        if (supports(own.typeDef.get(), aaf::kIidIAAFTypeDefVariableArray, variable)) {
            aafCheck(variable->CreateEmptyValue(value.out()));
        } else if (supports(own.typeDef.get(), aaf::kIidIAAFTypeDefFixedArray, fixed)) {
            aafHolder<aaf::IAAFTypeDef> elementType;
            aafCheck(fixed->GetType(elementType.out()));
            int32_t category = 0;
            aafCheck(elementType->GetTypeCategory(&category));
            // The zero bytes made below need an element size, which is taken from the integer
            // type; other element types are refused.
            if (category != aaf::kCategoryInt) raise(u"Internal Error: UNIMPLEMENTED array format");
            aafHolder<aaf::IAAFTypeDefInt> integer;
            aafQuery(elementType.get(), aaf::kIidIAAFTypeDefInt, integer);
            uint32_t size = 0;
            uint32_t count = 0;
            aafCheck(integer->GetSize(&size));
            aafCheck(fixed->GetCount(&count));
            // A stored value has at most 65,535 bytes: a larger array could never be saved, and its
            // zeros would take memory out of all proportion to the description that names its count.
            const uint64_t total = uint64_t(size) * count;
            // 16,383 elements of 4 bytes make 65,532 bytes and pass; 16,384 make 65,536 and are
            // refused before any memory is taken for them.
            if (total > kMaxValueBytes) {
                const std::string message = ": a fixed array of " + std::to_string(count) + " elements of " +
                                            std::to_string(size) + " bytes passes the " +
                                            std::to_string(kMaxValueBytes) + " bytes a value holds";
                // The message holds only plain ASCII, so copying it char by char into 16-bit units
                // gives the same text after the element's name.
                raise((own.qName + std::u16string(message.begin(), message.end())).c_str());
            }
            // A fixed array needs all its elements from the start, because newitem overwrites them
            // by index. Those no child reaches stay 0.
            std::vector<uint8_t> zeros(size_t(total), 0);
            aafCheck(fixed->CreateValueFromCArray(zeros.data(), uint32_t(total), value.out()));
        }
        // Catches the types neither branch handles, such as a set without an object, before a
        // child is added to a value that does not exist.
        if (!value) raise(u"Internal Error: UNIMPLEMENTED multiple");
    }
    itemIndex = 0;
}

void aafUnitPropertyElement::parse(aafElementFrame&, int32_t, const std::u16string&) {}

void aafUnitPropertyElement::newitem(aafElementFrame& child) {
    traceNewItem(*frame, "aafUnitPropertyElement", child);
    if (!child.element) return;
    // An indirect value wraps one actual value together with its type, so each child builds a new
    // one in place of the last. The array steps and the index are not used on this path.
    if (frame->indirectTypeDef) {
        value.clear();
        aafCheck(frame->indirectTypeDef->CreateValueFromActualValue(aafChildValue(child), value.out()));
        return;
    }
    aafHolder<aaf::IAAFTypeDefSet> set;
    aafHolder<aaf::IAAFTypeDefVariableArray> variable;
    aafHolder<aaf::IAAFTypeDefFixedArray> fixed;
    if (supports(frame->typeDef.get(), aaf::kIidIAAFTypeDefSet, set)) {
        aafCheck(set->AddElement(value.get(), aafChildValue(child)));
    } else if (supports(frame->typeDef.get(), aaf::kIidIAAFTypeDefVariableArray, variable)) {
        aafCheck(variable->AppendElement(value.get(), aafChildValue(child)));
    } else if (supports(frame->typeDef.get(), aaf::kIidIAAFTypeDefFixedArray, fixed)) {
        // The index comes from the order of the children: the third one with a handler writes
        // element 2. The array does not grow, so the children must not outnumber its elements.
        aafCheck(fixed->SetElementValue(value.get(), uint32_t(itemIndex), aafChildValue(child)));
    }
    // Children without a handler returned earlier and do not move the index, so they leave no gap.
    // Sets and variable arrays advance it too but do not use it.
    ++itemIndex;
}

void aafUnitPropertyElement::end(aafElementFrame& own) {
    trace(own, "aafUnitPropertyElement", ")::end");
}
