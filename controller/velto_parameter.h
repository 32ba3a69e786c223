// The host-facing parameter object of one row of the parameter table. Every
// conversion goes through the table's rules, so the host, the processor and
// the page read a value the same way to the last bit.
#pragma once

#include "params/param_table.h"
#include "public.sdk/source/vst/vstparameters.h"

namespace velto {

class VeltoParameter : public Steinberg::Vst::Parameter {
public:
    // Title, short title, units, step count, default and current value come
    // from `row`, which must outlive the parameter (the table is static). The
    // parameter sits in the root unit and is automatable, nothing else.
    explicit VeltoParameter(const velto_param_desc& row);
    ~VeltoParameter() override;

    // The option label, "on" / "off", or the plain value in its shortest
    // round-trip form, without a unit suffix.
    void toString(Steinberg::Vst::ParamValue normalized, Steinberg::Vst::String128 text) const override;

    // Reads an option label or a plain value in the row's own units; on
    // failure `normalized` is left unchanged.
    bool fromString(const Steinberg::Vst::TChar* text, Steinberg::Vst::ParamValue& normalized) const override;

    Steinberg::Vst::ParamValue toPlain(Steinberg::Vst::ParamValue normalized) const override;
    Steinberg::Vst::ParamValue toNormalized(Steinberg::Vst::ParamValue plain) const override;

    const velto_param_desc& descriptor() const { return *desc; }

    OBJ_METHODS(VeltoParameter, Parameter)

private:
    const velto_param_desc* desc;
};

}  // namespace velto
