#pragma once
// Registration of the "File.." group of built-ins: binary files, text files, the legacy one-file
// built-ins, files, folders and names, programs and parameters, ini files, json_encode and
// json_decode, zip_unzip, then load_csv, in that order (their positions in the built-in table
// follow from it).

// The whole group; start-up calls it sixth, after "HighScore..", "Game..", "Math..", "Graphic.."
// and "Action..". The caller prints the group's "File.." line.
void Function_File_Init();

// The parts of the group, in the order Function_File_Init runs them.
void Function_FileBinary_Register();
void Function_FileText_Register();
void Function_FileLegacy_Register();
void Function_FileSystem_Register();
void Function_Ini_Register();
// The http_ built-ins belong between the ini built-ins and the json_ ones; they join the group when
// their module exists.
void Function_FileArchive_Register();
