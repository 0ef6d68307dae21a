#include "Files/Base/AreaModule.h"

// The built-in functions' area brings its constants only: its state belongs to the areas it calls.
const AreaModule Function_Module = {"Function", {}, nullptr, nullptr, {}, &Function_Constants};
