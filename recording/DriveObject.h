// The base of the reader and writer classes: a reference to the library drive object that the
// device manager opened (null for an object made directly by class id), the answer of a library
// call through it, and the changer members, which answer false on drives without a changer.
#pragma once

#include "recording/Frame.h"

#include "outside/com/Com.h"

#include <cstdint>

namespace recording {

template <class Interface, class Library> class DriveObject : public ComObject<Interface> {
public:
    explicit DriveObject(com::IUnknown* outer) : ComObject<Interface>(outer) {}

    Library*& Drive() { return drive_; }

    com::HRESULT JukeBoxGetMagazineStatus(int32_t, com::VARIANT_BOOL* result) override {
        return NoChanger(result);
    }
    com::HRESULT JukeBoxGetDiscStatus(int32_t, com::VARIANT_BOOL* result) override {
        return NoChanger(result);
    }
    com::HRESULT JukeBoxSetDiscStatus(int32_t, com::VARIANT_BOOL, com::VARIANT_BOOL* result) override {
        return NoChanger(result);
    }
    com::HRESULT JukeBoxLoadDrive(int32_t, int32_t, com::VARIANT_BOOL* result) override {
        return NoChanger(result);
    }
    com::HRESULT JukeBoxFlipLoadDrive(int32_t, int32_t, com::VARIANT_BOOL* result) override {
        return NoChanger(result);
    }
    com::HRESULT JukeBoxUnloadDrive(int32_t, int32_t, com::VARIANT_BOOL* result) override {
        return NoChanger(result);
    }
    com::HRESULT JukeBoxFlipUnloadDrive(int32_t, int32_t, com::VARIANT_BOOL* result) override {
        return NoChanger(result);
    }
    com::HRESULT JukeBoxMoveDisc(int32_t, int32_t, com::VARIANT_BOOL* result) override {
        return NoChanger(result);
    }

protected:
    ~DriveObject() override = default;

    // The library's answer to ask(drive) in *result; without a drive false and E_FAIL.
    template <class Ask> com::HRESULT Answer(com::VARIANT_BOOL* result, Ask ask) {
        if (result == nullptr) return com::kEPointer;
        if (drive_ == nullptr) {
            *result = com::kVariantFalse;
            return com::kEFail;
        }
        *result = FromAnswer(ask(*drive_));
        return com::kSOk;
    }

    Library* drive_ = nullptr; // the device manager's

private:
    static com::HRESULT NoChanger(com::VARIANT_BOOL* result) { return StoreOut(result, com::kVariantFalse); }
};

} // namespace recording
