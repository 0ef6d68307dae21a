#pragma once
// Registration of the date built-ins (49 names). They belong to the "Misc.." group, between the
// clipboard and the game-speed built-ins; that group calls this at that point.
void Function_Date_Init();
