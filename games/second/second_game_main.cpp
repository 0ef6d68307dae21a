// The second game: the runner linked with the second game's compiled code.
#include "Files/Runner/Runner.h"
#include "games/second/GameCode.h"

int main(int argc, char** argv) { return Runner_Main(argc, argv, SecondGame_FillLinkRecord); }
