// The first game: the runner linked with the first game's compiled code.
#include "Files/Runner/Runner.h"
#include "games/first/GameCode.h"

int main(int argc, char** argv) { return Runner_Main(argc, argv, FirstGame_FillLinkRecord); }
