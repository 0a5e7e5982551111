/*
 * Keeps three hook tables as function-local statics, each built on first call and shared by its
 * callers.
 */
#include "formview/DocumentWindowHooks.h"

TDocumentExports& DocumentExportsHook()
{
    static TDocumentExports hook;
    return hook;
}

TPrintWindowHooks& PrintWindowHook()
{
    static TPrintWindowHooks hooks;
    return hooks;
}

TDocumentWindows& DocumentWindows()
{
    static TDocumentWindows windows;
    return windows;
}
