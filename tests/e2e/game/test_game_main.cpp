// The test game: the runner linked with the test game's compiled code.
#include "Files/Runner/Runner.h"
#include "tests/e2e/game/GameCode.h"

int main(int argc, char** argv) { return Runner_Main(argc, argv, TestGame_FillLinkRecord); }
