// Quorvel Varn: entry point. The platform shell is not built yet, so the program
// says what it is and exits.
#include <cstdio>

int main() {
    std::printf("Quorvel Varn: a 6 x 6 merge puzzle. The game's window is not available in this build yet.\n");
    return 0;
}
