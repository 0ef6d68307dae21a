#pragma once
// Self and other are instances for most built-ins, but a method of a script object is called with
// that object, which is no instance. It travels in the same argument unchanged: a cast down to an
// instance would be undefined for it, so callers pass it through Routine_Self, and a routine that
// takes any object reads it back with Routine_Object and uses it as an instance only once it knows
// it is one.

class CInstance;
class VLObjectBase;

inline CInstance* Routine_Self(VLObjectBase* object) { return reinterpret_cast<CInstance*>(object); }
inline VLObjectBase* Routine_Object(CInstance* self) { return reinterpret_cast<VLObjectBase*>(self); }
