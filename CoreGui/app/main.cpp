#include "Startup.h"

int main(int argc, char **argv)
{
    return RunZentrel(argc, argv);
}
