/*
 * Defines the one game state that the game's code shares, zeroed at program start.
 */
#include "game/gameState.h"

GameState gameState;
