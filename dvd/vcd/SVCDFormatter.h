// The (S)VCD formatter as the image builder's content streams see it: track generators and the model.
#pragma once

#include <string>

#include "dvd/platform/streams/CountedPtr.h"

class SVCDNavigationModel;
class SVCDTrackGenerator;

// Lays out one (S)VCD. This least form knows its navigation model (not owned; may be null) and
// makes no track generators; the authoring code derives the real formatter.
class CSVCDFormatter {
public:
    explicit CSVCDFormatter(SVCDNavigationModel* model) noexcept : model_(model) {}
    CSVCDFormatter(const CSVCDFormatter&) = delete;
    CSVCDFormatter& operator=(const CSVCDFormatter&) = delete;
    virtual ~CSVCDFormatter();

    // Makes the generator of the MPEG track or segment file `name` and returns it in *out (which
    // it replaces); *out may come back empty when the formatter has no such file. This form:
    // always empty.
    virtual void MakeTrackGenerator(CountedPtr<SVCDTrackGenerator>* out, const std::string& name);
    SVCDNavigationModel* GetNavigationModel() const noexcept { return model_; }

private:
    SVCDNavigationModel* model_;
};
