/*
 * Builds the standard objects in one fixed sequence; the closing JSON step is skipped when its
 * hook is null.
 */
#include "Files/javascript/JS_Standard.h"

#include "Files/Code/RuntimeHooks.h"

void JS_InitStandardObjects() {
    JS_InitFunction();
    JS_InitGlobal();
    JS_InitObject();
    JS_InitArray();
    JS_InitString();
    JS_InitMath();
    JS_InitBoolean();
    JS_InitErrors();
    JS_InitNumber();
    JS_InitDate();
    JS_InitRegExp();
    if (g_RuntimeHooks.initJsonObject) g_RuntimeHooks.initJsonObject();
}
