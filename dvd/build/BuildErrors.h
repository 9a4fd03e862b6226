// Engine errors of the back end that callers catch by type: edit-on-disc and dual-layer conditions of
// the VIDEO_TS layout, and an inexplicable value in a stream.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/operations/streams/InexplicableValueError.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace EditDisc {

// Each: KV_X 'DVer' with its fixed code and text.
class errInconsistantDisc : public KV_X {
public:
    errInconsistantDisc(); // -31200 "EditOnDisc -- disc in inconsistant state."
    errInconsistantDisc(const errInconsistantDisc&) = default;
    ~errInconsistantDisc() override;
};
class errCannotEditThisDisc : public KV_X {
public:
    errCannotEditThisDisc(); // -31201 "EditOnDisc -- Cannot edit this disc."
    errCannotEditThisDisc(const errCannotEditThisDisc&) = default;
    ~errCannotEditThisDisc() override;
};
class errMustDefragmentThisDisc : public KV_X {
public:
    errMustDefragmentThisDisc(); // -31202 "EditOnDisc -- This disc must be defragmented."
    errMustDefragmentThisDisc(const errMustDefragmentThisDisc&) = default;
    ~errMustDefragmentThisDisc() override;
};
class errMustSetLayerBreak : public KV_X {
public:
    errMustSetLayerBreak(); // -31203 "DualLayer -- This disc requires a layer break."
    errMustSetLayerBreak(const errMustSetLayerBreak&) = default;
    ~errMustSetLayerBreak() override;
};
class errNoDualLayerEOD : public KV_X {
public:
    errNoDualLayerEOD(); // -31204 "EditOnDisc -- Cannot edit a dual layer disc."
    errNoDualLayerEOD(const errNoDualLayerEOD&) = default;
    ~errNoDualLayerEOD() override;
};
class errVMGDoesNotFitOnLayer1 : public KV_X {
public:
    errVMGDoesNotFitOnLayer1(); // -31205 "EditOnDisc -- VMG does not fit on layer 1."
    errVMGDoesNotFitOnLayer1(const errVMGDoesNotFitOnLayer1&) = default;
    ~errVMGDoesNotFitOnLayer1() override;
};

} // namespace EditDisc

// The value error of the back end is InexplicableValueError
// (dvd/operations/streams/InexplicableValueError.h).
