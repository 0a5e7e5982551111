#pragma once

// The dictionary page of the settings dialog. Until the page itself is built, its unit
// registers the defaults of its settings, from the start-up sequence: "AutoDict" True,
// "AutoFill" True, "AutoSave" True (texts typed into fields are remembered) and
// "AutoSaveCount" 3 (only texts longer than that).
void RegisterDictParamsDefaults();
