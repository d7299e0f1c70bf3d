#pragma once

// The program's run from its command line to the end of its event loop and its tear-down.
int RunZentrel(int argc, char **argv);
