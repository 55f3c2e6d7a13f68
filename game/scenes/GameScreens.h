#pragma once
// Registers the game's screens with the scene base, so that its go-to
// operations can make them. Done once at start-up, before the first screen.
void registerGameScreens();
