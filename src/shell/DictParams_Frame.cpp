/*
 * Registers the fallback values of four settings in the shared ApliParams() object; it reads no
 * setting and builds no widget.
 */
#include "shell/DictParams_Frame.h"

#include "foundation/UApliParams.h"

using namespace Qt::StringLiterals;

void RegisterDictParamsDefaults()
{
    TApliParams* params = ApliParams();
    params->SetParamDefault(u"AutoDict"_s, true);
    params->SetParamDefault(u"AutoFill"_s, true);
    params->SetParamDefault(u"AutoSave"_s, true);
    params->SetParamDefault(u"AutoSaveCount"_s, 3);
}
