/*
 * Passes the command line to start_up::run, whose result becomes the exit code.
 */
#include "main_interface/start_up.h"

int main(int argc, char *argv[])
{
    return start_up::run(argc, argv);
}
