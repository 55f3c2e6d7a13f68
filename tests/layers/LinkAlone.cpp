// The entry point of the link checks of the game's layers (tests/CMakeLists.txt):
// each links one layer's library whole over the layers below it and is never
// run; linking is the check.
int main() { return 0; }
