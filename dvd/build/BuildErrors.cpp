// Engine errors of the back end caught by type: fixed domains, codes and texts.
#include "dvd/build/BuildErrors.h"

namespace EditDisc {

// Builds six exceptions for editing a disc in place and for dual-layer layout. Each constructor
// hands KV_X the same domain with its own fixed code, running from -31200 down to -31205, and a
// fixed text. The classes add no data, so a handler tells them apart by type or by what KV_X
// holds.
errInconsistantDisc::errInconsistantDisc()
    : KV_X(kDomainDVD, -31200, "EditOnDisc -- disc in inconsistant state.") {}
// Defined here rather than in the class, so compilers following the Itanium C++ ABI emit the
// vtable in this unit.
errInconsistantDisc::~errInconsistantDisc() = default;

errCannotEditThisDisc::errCannotEditThisDisc()
    : KV_X(kDomainDVD, -31201, "EditOnDisc -- Cannot edit this disc.") {}
errCannotEditThisDisc::~errCannotEditThisDisc() = default;

errMustDefragmentThisDisc::errMustDefragmentThisDisc()
    : KV_X(kDomainDVD, -31202, "EditOnDisc -- This disc must be defragmented.") {}
errMustDefragmentThisDisc::~errMustDefragmentThisDisc() = default;

errMustSetLayerBreak::errMustSetLayerBreak()
    : KV_X(kDomainDVD, -31203, "DualLayer -- This disc requires a layer break.") {}
errMustSetLayerBreak::~errMustSetLayerBreak() = default;

errNoDualLayerEOD::errNoDualLayerEOD()
    : KV_X(kDomainDVD, -31204, "EditOnDisc -- Cannot edit a dual layer disc.") {}
errNoDualLayerEOD::~errNoDualLayerEOD() = default;

errVMGDoesNotFitOnLayer1::errVMGDoesNotFitOnLayer1()
    : KV_X(kDomainDVD, -31205, "EditOnDisc -- VMG does not fit on layer 1.") {}
errVMGDoesNotFitOnLayer1::~errVMGDoesNotFitOnLayer1() = default;

} // namespace EditDisc
