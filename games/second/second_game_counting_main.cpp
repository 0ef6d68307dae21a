// The second game's counting variant (scripts/second-game-counting): the same program, its game code
// built with gcc's call counting. The runner leaves through _Exit, which skips the counters' own
// write at exit, so the variant writes them on every way out.
#include "Files/Runner/Runner.h"
#include "Platform/ProcessExit.h"
#include "games/second/GameCode.h"

extern "C" void __gcov_dump(void);

namespace {
void WriteCounts(int) { __gcov_dump(); }
}  // namespace

int main(int argc, char** argv) {
    Process_SetExitHandler(WriteCounts);
    const int code = Runner_Main(argc, argv, SecondGame_FillLinkRecord);
    __gcov_dump();
    return code;
}
