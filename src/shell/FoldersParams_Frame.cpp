/*
 * Registers one default path; GetPersonalFolder() must end in a separator, since none is added.
 */
#include "shell/FoldersParams_Frame.h"

#include "foundation/UApliParams.h"
#include "foundation/UFolders.h"

using namespace Qt::StringLiterals;

void RegisterFoldersParamsDefaults()
{
    ApliParams()->SetSectionDefault(u"DocumentsDir_def"_s, GetPersonalFolder() + u"Dokumenty ZAv/"_s);
}
