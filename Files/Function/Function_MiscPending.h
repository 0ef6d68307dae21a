#pragma once
// Names of the misc group whose owner is the extension layer. They hold their places in the
// function table with a body that leaves the result undefined until that owner brings the real ones.

#include "Files/Code/Code_Function.h"

// external_define … external_call8: registered only while extension calls are enabled.
extern const BuiltinTable MiscPending_ExternalBuiltins;
// extension_get_string.
extern const BuiltinTable MiscPending_ExtensionBuiltins;
