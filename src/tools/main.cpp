#include <cstdlib>
#include <iostream>

#include "ToolRegistry.h"
#include "utility/StandardStreams.h"

int main(int argc, char* argv[])
{
    // Before anything opens a file: a job system may start the tools with
    // their standard streams closed.
    if (!Zorvik::Utility::OpenClosedStandardStreams()) return EXIT_FAILURE;
    const Zorvik::ToolRegistry registry = Zorvik::BuildToolRegistry();
    return Zorvik::RunDriver(argc, argv, registry, std::cout, std::cerr);
}
