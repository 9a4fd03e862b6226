// Sarnel's service functions for the encoder framework, over the module's base folder and the
// current encode job.
#include "encoder/sarnel/SarnelServices.h"

#include <cstring>
#include <string>

#include "encoder/sarnel/EncodeJob.h"
#include "encoder/sarnel/SarnelModule.h"
#include "encoder/shared/OutputHints.h"
#include "outside/host/HostRecords.h"
#include "outside/host/Ivrane.h"

namespace sarnel {

namespace {

using Tondrel::VResult;

bool IsService(const char* name, const char* known, size_t knownSize) {
    return std::strncmp(name, known, knownSize) == 0; // knownSize counts the NUL
}

// Host Service.
VResult HostPath(char16_t* buffer, uint32_t* count) {
    const EncodeJob* job = Module().currentJob;
    const host::SettingsSuite* settings = Module().settingsSuite;
    // Without a job, suite or compile record the answer is still success, with buffer and count
    // left as the caller set them.
    if (job == nullptr || settings == nullptr || job->Compile() == nullptr) return Tondrel::kVOk;
    intptr_t record = 0;
    if (settings->queryItem(kSettingsItemHostRecord, &record, job->Compile()->hostValue) !=
            host::kSuiteErrNone ||
        record == 0)
        return Tondrel::kVOk;
    return encoder_shared::HostText(reinterpret_cast<const char*>(record) + kHostRecordTextOffset, buffer,
                                    count);
}
VResult BaseFolder(char16_t* buffer, uint32_t* count) {
    return encoder_shared::HostText(Module().baseFolder, buffer, count);
}
VResult WritersFolder(char16_t* buffer, uint32_t* count) {
    return encoder_shared::HostText(Module().baseFolder + "Sarnel\\Writers\\", buffer, count);
}
VResult CodecsFolder(char16_t* buffer, uint32_t* count) {
    return encoder_shared::HostText(Module().baseFolder + "Sarnel\\Codecs\\", buffer, count);
}
VResult SystemPresetsFolder(char16_t* buffer, uint32_t* count) {
    return encoder_shared::HostText(Module().baseFolder + "Sarnel\\Presets\\system\\", buffer, count);
}
// Set copies the bytes, so the caller's memory need last no longer than the call. Without a job
// they are dropped and the answer is still kVOk.
VResult StoreBytes(const void* bytes, uint32_t size) {
    if (EncodeJob* job = Module().currentJob)
        job->Preferences().Set(kPreferenceHostBytes, bytes, int32_t(size));
    return Tondrel::kVOk;
}
VResult FetchBytes(void* buffer, uint32_t* size) {
    EncodeJob* job = Module().currentJob;
    // Has separates a missing record, which is an error, from an empty one, which answers kVOk
    // with size 0.
    if (job == nullptr || !job->Preferences().Has(kPreferenceHostBytes)) return Tondrel::kVErrEncoderLibrary;
    int32_t stored = 0;
    // size is output only and is not read as a capacity: buffer needs room for the whole record,
    // and a null buffer asks for the size alone.
    job->Preferences().Get(kPreferenceHostBytes, buffer, &stored);
    if (size != nullptr) *size = uint32_t(stored);
    return Tondrel::kVOk;
}

// Memory Service: host memory; the flags are not read.
void* Allocate(uint32_t size, uint32_t /*flags*/) {
    // The host takes a signed size; 0x80000000 would turn negative in the cast, so anything above
    // INT32_MAX gets null.
    return size > uint32_t(INT32_MAX) ? nullptr : host::MqNewPtr(int32_t(size));
}
void Dispose(void* pointer) {
    host::MqDisposePtr(pointer);
}

// Hint Service over the current job's working record.
const uint8_t* Record() {
    // Looked up afresh for each hint. Null stands for no job and is passed on to the shared hint
    // functions, which receive it as their record.
    const EncodeJob* job = Module().currentJob;
    return job != nullptr ? job->WorkingRecord() : nullptr;
}
VResult HintAvailable(void*, void*) {
    return encoder_shared::HintAvailable(Record());
}
VResult HintPixelAspect(void* first, void* second) {
    return encoder_shared::HintPixelAspect(Record(), first, second);
}

} // namespace

VResult ProvideService(const char* name, uint32_t /*zero*/, void* table) {
    if (name == nullptr || table == nullptr) return Tondrel::kVErrNullPointer;
    if (IsService(name, Tondrel::kHostServiceName, sizeof Tondrel::kHostServiceName)) {
        auto* service = static_cast<Tondrel::HostService*>(table);
        service->hostPath = HostPath;
        service->baseFolder = BaseFolder;
        service->writersFolder = WritersFolder;
        service->codecsFolder = CodecsFolder;
        service->systemPresetsFolder = SystemPresetsFolder;
        service->storeBytes = StoreBytes;
        service->fetchBytes = FetchBytes;
        service->language = encoder_shared::Language;
    } else if (IsService(name, Tondrel::kMemoryServiceName, sizeof Tondrel::kMemoryServiceName)) {
        auto* service = static_cast<Tondrel::MemoryService*>(table);
        service->allocate = Allocate;
        service->freeObject = Dispose;
        service->freeBuffer = Dispose;
    } else if (IsService(name, Tondrel::kHintServiceName, sizeof Tondrel::kHintServiceName)) {
        auto* service = static_cast<Tondrel::HintService*>(table);
        encoder_shared::FillHintSlots<Record, encoder_shared::ChannelMaskRefusal::kStore>(*service);
        // Set after the shared fill, so slot 4 ends with this function whatever the fill put
        // there.
        service->slots[4] = HintAvailable;
    } else if (IsService(name, Tondrel::kAdvanceHintServiceName, sizeof Tondrel::kAdvanceHintServiceName)) {
        static_cast<Tondrel::AdvanceHintService*>(table)->slots[0] = HintPixelAspect;
    }
    return Tondrel::kVOk;
}

} // namespace sarnel
