#pragma once
// The standard objects and the order they are built in. Each initialiser makes its constructor and
// prototype (or its plain object) and stores them on the global object; every later one relies on
// Function.prototype and Object.prototype from the steps before it.

void JS_InitFunction();  // 1: Function.prototype and the Function constructor
void JS_InitGlobal();    // 2: the global object's standard properties and the built-ins object
void JS_InitObject();    // 3: Object.prototype and the Object constructor
void JS_InitArray();     // 4: Array.prototype and the Array constructor
void JS_InitString();    // 5: String.prototype and the String constructor
void JS_InitMath();      // 6: the Math object
void JS_InitBoolean();   // 7: Boolean.prototype and the Boolean constructor
void JS_InitErrors();    // 8: the seven error constructors and prototypes
void JS_InitNumber();    // 9: Number.prototype and the Number constructor
void JS_InitDate();      // 10: Date.prototype and the Date constructor
void JS_InitRegExp();    // 11: RegExp.prototype and the RegExp constructor
// 12: the JSON object, which its owner builds (g_RuntimeHooks.initJsonObject)

// All twelve, in the order above.
void JS_InitStandardObjects();
