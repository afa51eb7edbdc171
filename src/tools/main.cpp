#include <iostream>

#include "ToolRegistry.h"

int main(int argc, char* argv[])
{
    const Zorvik::ToolRegistry registry = Zorvik::BuildToolRegistry();
    return Zorvik::RunDriver(argc, argv, registry, std::cout, std::cerr);
}
