#pragma once
// Registration of the "File.." group of built-ins: binary files, text files, the legacy one-file
// built-ins, files, folders and names, programs and parameters, ini files, then zip_unzip, in
// that order (their positions in the built-in table follow from it).

// The whole group; start-up calls it sixth, after "HighScore..", "Game..", "Math..", "Graphic.."
// and "Action..". The caller prints the group's "File.." line.
void Function_File_Init();

// The parts of the group, in the order Function_File_Init runs them.
void Function_FileBinary_Register();
void Function_FileText_Register();
void Function_FileLegacy_Register();
void Function_FileSystem_Register();
void Function_Ini_Register();
// The http_ and json_ built-ins belong between the ini built-ins and zip_unzip, and load_csv
// after it; they join the group when their modules exist.
void Function_FileArchive_Register();
