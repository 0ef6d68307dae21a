#pragma once
// The tables of the "File.." group of built-ins: binary files, text files, the legacy one-file
// built-ins, files, folders and names, programs and parameters, ini files, the http_ built-ins
// (Http_Builtins, Files/Networking/Function_Http.h), then json_encode and
// json_decode (Json_Builtins), zip_unzip, then load_csv (Csv_Builtins), in that order (their
// positions in the built-in table follow from it). The group comes sixth, after "HighScore..",
// "Game..", "Math..", "Graphic.." and "Action..".

#include "Files/Code/Code_Function.h"

extern const BuiltinTable FileBinary_Builtins;
extern const BuiltinTable FileText_Builtins;
extern const BuiltinTable FileLegacy_Builtins;
extern const BuiltinTable FileSystem_Builtins;
extern const BuiltinTable Ini_Builtins;
extern const BuiltinTable FileArchive_Builtins;
