#pragma once
// Registers the game's screens and the panels any screen shows with the scene
// base, so that its go-to and show operations can make them. Done once at start-up, before the first screen.
void registerGameScreens();
