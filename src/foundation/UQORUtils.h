#pragma once
#include "foundation/TStringList.h"

// Process-wide objects made on first use join this list and are freed, in the
// order added, when the program ends. main() calls FreeAutoFreeList() before
// the Qt application goes, so objects that save themselves still have their
// services; anything left is freed at exit.
void AddToAutoFreeList(TObject* object);   // takes ownership; nothing for nullptr
void FreeAutoFreeList();
