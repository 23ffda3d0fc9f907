// Glimmerfall's process entry. The game application is built on top of the
// framework as its layers land; until then the entry starts and exits cleanly.
#include <cstdio>

int main(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    std::printf("Glimmerfall: the framework is being built; nothing to show yet.\n");
    return 0;
}
