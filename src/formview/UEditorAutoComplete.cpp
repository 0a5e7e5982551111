/*
 * Both functions have empty bodies, so calling them changes nothing.
 */
#include "formview/UFormulEditor.h"

void LoadAutoCompleteDictionary() {}

void SaveAutoCompleteDictionary() {}
