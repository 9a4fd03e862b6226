// Speed of the AAF stand-in's Save on files of n and 10n objects (master mobs in the content storage,
// each with a timeline slot holding a filler: three objects a mob), made through the module's
// interfaces as the converter makes them, beside pyaaf2 making and writing the same objects.
#include <benchmark/benchmark.h>

#include "bench/BenchHostFolder.h"
#include "bench/BenchPaths.h"
#include "bench/BenchShell.h"
#include "bench/BenchSmoke.h"
#include "outside/aaf/Aaf.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The class ids used here differ only in data3, so one 16-bit number is enough to pick a class:
// Class(0x3B00) gives {0x0D010101, 0x0101, 0x3B00, ...} with the same eight bytes at the end.
constexpr aaf::AUID Class(uint16_t data3) {
    return {0x0D010101, 0x0101, data3, {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x06, 0x01, 0x01}};
}
constexpr aaf::AUID Type(uint32_t data1) {
    return {data1, 0, 0, {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x04, 0x01, 0x01}};
}
// The version goes into the last byte of the id. Load relies on the default of 2 except for mobId,
// which passes 1.
constexpr aaf::AUID Property(uint32_t data1, uint16_t data2, uint8_t version = 2) {
    return {data1, data2, 0, {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x01, 0x01, version}};
}

// Ends the benchmark on a failed call.
struct Failed {};
// Only negative results count as failures, so zero and positive success codes pass. The exception
// is caught in BM_AafSave, which marks the run as skipped.
void Check(aaf::HRESULT hr) {
    if (hr < 0) throw Failed{};
}

// A counted interface released at the end of its scope.
template <typename T> struct Held {
    // Owns one reference, or none while null. It is handed on by reference, because a copy would
    // release the same interface twice.
    T* p = nullptr;
    ~Held() {
        if (p) p->Release();
    }
    // Gives the address to a call that fills it. Nothing already held is released first, so each
    // holder is filled once.
    T** out() { return &p; }
    T* operator->() const { return p; }
};

// What making the objects needs of the dictionary.
struct Model {
    // Declared first, so it is destroyed last: the definitions below are released before the
    // dictionary they came from.
    Held<aaf::IAAFDictionary> dictionary;
    Held<aaf::IAAFPropertyDef> mobId, slots, slotId, editRate, origin, segment, dataDefinition, length, mobs;
    Held<aaf::IAAFTypeDefRecord> mobIdType, rational;
    Held<aaf::IAAFTypeDefInt> uint32, int64;
    Held<aaf::IAAFTypeDefObjectRef> mobReference, slotReference, segmentReference, dataReference;
    Held<aaf::IAAFTypeDefVariableArray> slotVector;
    Held<aaf::IAAFTypeDefSet> mobSet;
    Held<aaf::IAAFDataDef> picture;
};

// Goes through the class: the owner's definition is looked up, then asked for the property. The
// class definition is released on return, while the property's reference stays in `out`.
void PropertyOf(aaf::IAAFDictionary* dictionary, uint16_t owner, const aaf::AUID& id,
                Held<aaf::IAAFPropertyDef>& out) {
    Held<aaf::IAAFClassDef> c;
    Check(dictionary->LookupClassDef(Class(owner), c.out()));
    Check(c->LookupPropertyDef(id, out.out()));
}
// The dictionary returns the general type interface, and QueryInterface then yields the specific
// one with a reference of its own. `iid` must name the interface T, since the reinterpret_cast
// hides a mismatch from the compiler.
template <typename T>
void TypeOf(aaf::IAAFDictionary* dictionary, uint32_t data1, const com::GUID& iid, Held<T>& out) {
    Held<aaf::IAAFTypeDef> type;
    Check(dictionary->LookupTypeDef(Type(data1), type.out()));
    Check(type->QueryInterface(iid, reinterpret_cast<void**>(out.out())));
}

// Needs m.dictionary filled beforehand. The first lookup that fails throws, so Make never goes on
// with a half-filled model.
void Load(Model& m) {
    aaf::IAAFDictionary* d = m.dictionary.p;
    // The class given is the one asked for the property, not necessarily the class of the object
    // made: mobId and slots are looked up on 0x3400, yet Make sets them on an object of class
    // 0x3600.
    PropertyOf(d, 0x3400, Property(0x01011510, 0x0000, 1), m.mobId);
    PropertyOf(d, 0x3400, Property(0x06010104, 0x0605), m.slots);
    PropertyOf(d, 0x3800, Property(0x01070101, 0x0000), m.slotId);
    PropertyOf(d, 0x3800, Property(0x06010104, 0x0204), m.segment);
    PropertyOf(d, 0x3B00, Property(0x05300405, 0x0000), m.editRate);
    PropertyOf(d, 0x3B00, Property(0x07020103, 0x0103), m.origin);
    PropertyOf(d, 0x0200, Property(0x04070100, 0x0000), m.dataDefinition);
    PropertyOf(d, 0x0200, Property(0x07020201, 0x0103), m.length);
    PropertyOf(d, 0x1800, Property(0x06010104, 0x0501), m.mobs);
    TypeOf(d, 0x01030200, aaf::kIidIAAFTypeDefRecord, m.mobIdType);
    TypeOf(d, 0x03010100, aaf::kIidIAAFTypeDefRecord, m.rational);
    TypeOf(d, 0x01010300, aaf::kIidIAAFTypeDefInt, m.uint32);
    TypeOf(d, 0x01010800, aaf::kIidIAAFTypeDefInt, m.int64);
    TypeOf(d, 0x05021300, aaf::kIidIAAFTypeDefObjectRef, m.mobReference);
    TypeOf(d, 0x05021400, aaf::kIidIAAFTypeDefObjectRef, m.slotReference);
    TypeOf(d, 0x05020600, aaf::kIidIAAFTypeDefObjectRef, m.segmentReference);
    TypeOf(d, 0x05010300, aaf::kIidIAAFTypeDefObjectRef, m.dataReference);
    TypeOf(d, 0x05060500, aaf::kIidIAAFTypeDefVariableArray, m.slotVector);
    TypeOf(d, 0x05050700, aaf::kIidIAAFTypeDefSet, m.mobSet);
    Check(d->LookupDataDef({0x6F3C8CE1, 0x6CEF, 0x11D2, {0x80, 0x7D, 0x00, 0x60, 0x08, 0x14, 0x3E, 0x6F}},
                           m.picture.out()));
}

// Takes over the caller's reference to `value`, so callers must not release or use it afterwards.
void Set(aaf::IAAFObject* object, aaf::IAAFPropertyDef* property, aaf::IAAFPropertyValue* value) {
    Check(object->SetPropertyValue(property, value));
    value->Release();
}

// A file of `mobs` master mobs, each with a slot of one filler, in the content storage.
aaf::IAAFFile* Make(const std::u16string& name, int mobs) {
    aaf::ProductIdentification id;
    aaf::IAAFFile* file = nullptr;
    Check(aaf::AAFFileOpenNewModify(name.c_str(), 0, &id, &file));
    Model m;
    Check(file->GetDictionary(m.dictionary.out()));
    Load(m);
    Held<aaf::IAAFHeader> header;
    Check(file->GetHeader(header.out()));
    Held<aaf::IAAFContentStorage> storage;
    Check(header->GetContentStorage(storage.out()));
    Held<aaf::IAAFObject> storageObject;
    Check(storage->QueryInterface(aaf::kIidIAAFObject, reinterpret_cast<void**>(storageObject.out())));
    // One set collects the mobs of the whole loop and is stored on the content storage after the
    // last one.
    aaf::IAAFPropertyValue* set = nullptr;
    Check(storageObject->CreateOptionalPropertyValue(m.mobs.p, &set));
    for (int i = 0; i < mobs; ++i) {
        // The cast from IUnknown is valid because the same call asks for kIidIAAFObject. The
        // caller owns the reference returned.
        const auto object = [&m](uint16_t data3) {
            aaf::IUnknown* made = nullptr;
            Check(m.dictionary->CreateInstance(Class(data3), aaf::kIidIAAFObject, &made));
            return static_cast<aaf::IAAFObject*>(made);
        };
        // Objects are built from the inside out, filler, slot, then mob, because a reference value
        // can be created only for an object that exists.
        aaf::IAAFObject* filler = object(0x0900);
        // Reused for one value after another. Each is released, by Set or directly, before the
        // next call overwrites the pointer.
        aaf::IAAFPropertyValue* value = nullptr;
        Check(m.dataReference->CreateValue(m.picture.p, &value));
        Set(filler, m.dataDefinition.p, value);
        // Lengths run 25, 26, 27 and so on, as in the pyaaf2 script.
        const int64_t frames = 25 + i;
        aaf::IAAFPropertyValue* length = nullptr;
        Check(m.int64->CreateValue(&frames, 8, &length));
        // The length property has a rename type, so the plain integer value is wrapped in a value
        // of that type before it is set. A type without the rename interface ends the run through
        // Check.
        Held<aaf::IAAFTypeDef> lengthType;
        Check(m.length->GetTypeDef(lengthType.out()));
        Held<aaf::IAAFTypeDefRename> rename;
        Check(lengthType->QueryInterface(aaf::kIidIAAFTypeDefRename, reinterpret_cast<void**>(rename.out())));
        Check(rename->CreateValue(length, &value));
        length->Release();
        Set(filler, m.length.p, value);

        aaf::IAAFObject* slot = object(0x3B00);
        const uint32_t one = 1;
        Check(m.uint32->CreateValue(&one, 4, &value));
        Set(slot, m.slotId.p, value);
        // Two little-endian 32-bit integers, 25 and 1, matching the script's edit_rate=25.
        const uint8_t rate[8] = {25, 0, 0, 0, 1, 0, 0, 0};
        Check(m.rational->CreateValueFromStruct(rate, 8, &value));
        Set(slot, m.editRate.p, value);
        Check(m.segmentReference->CreateValue(filler, &value));
        Set(slot, m.segment.p, value);
        filler->Release();

        aaf::IAAFObject* mob = object(0x3600);
        uint8_t mobId[32] = {0x06, 0x0A, 0x2B, 0x34, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x0F, 0x00, 0x13};
        // Writes the mob's index into bytes 16 to 19, lowest byte first, so that no two mobs share
        // an id: i = 300 gives 0x2C, 0x01, 0, 0.
        for (int k = 0; k < 4; ++k) mobId[16 + k] = uint8_t(i >> (8 * k));
        Check(m.mobIdType->CreateValueFromStruct(mobId, 32, &value));
        Set(mob, m.mobId.p, value);
        aaf::IAAFPropertyValue* list = nullptr;
        Check(m.slotVector->CreateEmptyValue(&list));
        Check(m.slotReference->CreateValue(slot, &value));
        Check(m.slotVector->AppendElement(list, value));
        value->Release();
        slot->Release();
        Set(mob, m.slots.p, list);
        Check(m.mobReference->CreateValue(mob, &value));
        Check(m.mobSet->AddElement(set, value));
        value->Release();
        mob->Release();
    }
    Set(storageObject.p, m.mobs.p, set);
    return file;
}

// The benchmark's own folder for what it writes, removed when the program ends.
const std::filesystem::path& Folder() {
    // Made on the first call and shared by both benchmarks, which write under different file
    // names.
    static const BenchHostFolder folder("aaf-save-bench", 'S');
    return folder.path();
}

// The stand-in's Save alone, on a file made before the clock starts.
void BM_AafSave(benchmark::State& state) {
    const int objects = int(state.range(0));
    const std::u16string name = (Folder() / "bench.aaf").u16string();
    try {
        for (auto _ : state) {
            // Three objects a mob, rounded down: 10,000 objects give 3,333 mobs. The script
            // divides the same way.
            aaf::IAAFFile* file = Make(name, objects / 3);
            // With UseManualTime only the time passed to SetIterationTime counts, so Make before
            // this line and Release after it stay out of the result.
            const auto begin = std::chrono::steady_clock::now();
            Check(file->Save());
            state.SetIterationTime(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
            file->Release();
        }
    } catch (const Failed&) {
        state.SkipWithError("a call of the AAF stand-in failed");
        return;
    }
    state.counters["objects/s"] = benchmark::Counter(double(objects) * double(state.iterations()),
                                                     benchmark::Counter::kIsIterationInvariantRate);
    // Every iteration writes to the same name, so this is the size of the file left by the last
    // one.
    state.counters["bytes/object"] =
        double(std::filesystem::file_size(Folder() / "bench.aaf")) / double(objects);
}
// The smoke run (bench/BenchSmoke.h) saves 1,000 objects.
BENCHMARK(BM_AafSave)
    ->Arg(BenchSmokeOr(10000, 1000))
    ->Apply(BenchLargerArgs<100000>)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// pyaaf2 making the same objects and writing them, as one run of its interpreter.
void BM_Pyaaf2Save(benchmark::State& state) {
    // The directory must hold the aaf2 package itself, as it becomes PYTHONPATH for the script's
    // import.
    const std::string pyaaf2 = BenchPath("PYAAF2_DIR");
    if (pyaaf2.empty() || !std::filesystem::is_directory(std::filesystem::path(pyaaf2) / "aaf2"))
        return state.SkipWithError("pyaaf2 is not listed or not there");
    // The script is passed to the shell inside double quotes, so its Python strings use single
    // quotes. A double quote, dollar sign or backtick added here would be read by the shell.
    const std::string script = "import aaf2\n"
                               "with aaf2.open('" +
                               (Folder() / "pyaaf2.aaf").string() +
                               "', 'w') as f:\n"
                               "    for i in range(" +
                               std::to_string(state.range(0) / 3) +
                               "):\n"
                               "        m = f.create.MasterMob()\n"
                               "        s = f.create.TimelineMobSlot(slot_id=1, edit_rate=25)\n"
                               "        s.segment = f.create.Filler(media_kind='picture', length=25 + i)\n"
                               "        m.slots.append(s)\n"
                               "        f.content.mobs.append(m)\n";
    // The command also covers interpreter start-up, the import and making the objects, whereas
    // BM_AafSave clocks Save alone. Keep that in mind when comparing the two.
    RunShellTimed(state, "PYTHONPATH='" + pyaaf2 + "' /usr/bin/python3 -c \"" + script + "\"", 1);
}
// Fixed at one iteration, so the library does not repeat the whole interpreter run to fill its
// minimum time.
BENCHMARK(BM_Pyaaf2Save)
    ->Arg(BenchSmokeOr(10000, 1000))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
