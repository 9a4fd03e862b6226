// The encode job's life: encoder and services at creation, preferences loaded then and saved at the
// end.
#include "encoder/sarnel/EncodeJob.h"

#include "encoder/sarnel/SarnelModule.h"
#include "encoder/sarnel/SarnelServices.h"
#include "outside/encoder-framework/PushEncoder.h"
#include "outside/host/HostRecords.h"

namespace sarnel {

EncodeJob::EncodeJob(host::CompileRecord* compile)
    : encoder_(std::make_unique<Tondrel::CPushEncoder>()), compile_(compile),
      workingRecord_(compile != nullptr ? compile->output : nullptr) {
    (void)encoder_->Init(ProvideService);
    LoadJobPreferences(preferences_, names_);
    Module().currentJob = this;
}

EncodeJob::~EncodeJob() {
    if (Module().currentJob == this) Module().currentJob = nullptr;
    SaveJobPreferences(preferences_, names_);
}

} // namespace sarnel
