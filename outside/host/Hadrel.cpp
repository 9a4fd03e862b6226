// Suite results turned into exporter results.
#include "outside/host/Hadrel.h"

#include "outside/host/HostRecords.h"

namespace host {

int32_t SuiteErrorToCompilerError(int32_t suiteError) {
    if (suiteError == kSuiteErrNone) return kCompileErrNone;
    if (suiteError == kSuiteErrAbort) return kCompileErrAbort;
    return kCompileErrFailed;
}

} // namespace host
