// Suite results turned into exporter results.
#pragma once

#include <cstdint>

namespace host {

// kSuiteErrNone -> kCompileErrNone, kSuiteErrAbort -> kCompileErrAbort, anything else ->
// kCompileErrFailed.
int32_t SuiteErrorToCompilerError(int32_t suiteError);

} // namespace host
