/*
 * Hands runProgram to RunMainGuarded and returns the resulting code as exit status.
 */
#include "CrashLog.h"
#include "Startup.h"

namespace {

int runProgram(int argc, char **argv)
{
    return RunZentrel(argc, argv);
}

} // namespace

int main(int argc, char **argv)
{
    const int code = RunMainGuarded(argc, argv, runProgram);
    KeepCallerFrame();
    return code;
}
