// Placeholder entry point; the driver with its tool registry replaces it.
#include <iostream>

int main()
{
    std::cout << "tavrin3\n";
    return 0;
}
