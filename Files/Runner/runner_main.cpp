// The runner alone: runs a game data file that has no compiled game code of its own.
#include "Files/Runner/Runner.h"

int main(int argc, char** argv) { return Runner_Main(argc, argv, nullptr); }
