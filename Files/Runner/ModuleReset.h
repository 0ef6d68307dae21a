#pragma once
// One reset per area: each puts every global of its area that owns nothing back to the value it had
// at program start, and frees and empties the tables the area owns. Built-ins stay registered (the
// built-in table is filled once per process). Tests call Runner_ResetAll() before every case, so
// that no case depends on the one before it.

void Base_Reset();
void Buffer_Reset();
void Code_Reset();
void DataStructures_Reset();
void Extension_Reset();
void Debug_Reset();
void Dialog_Reset();
void File_Reset();
void Font_Reset();
void Graphics_Reset();
void IO_Reset();
void JavaScript_Reset();
void Motion_Reset();
void Networking_Reset();
void Object_Reset();
void Option_Reset();
void OS_Reset();
void Particle_Reset();
void Path_Reset();
void Physics_Reset();
void Room_Reset();
void Run_Reset();
void Runner_Reset();
void Script_Reset();
void Sound_Reset();
void Sprite_Reset();
void Steam_Reset();
void Support_Reset();
void Variable_Reset();
void Platform_Reset();

// Every area's reset, the areas that own game state first.
void Runner_ResetAll();
