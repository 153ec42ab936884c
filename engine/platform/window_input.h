#pragma once
// Turns SDL's window events into the engine's input feed (mouse acts as the first touch;
// Escape is the phone's back key). Engine-internal.
#include <SDL.h>

#include "engine/core/vector.h"
#include "engine/input/key_code.h"

namespace Engine {
void FeedWindowEvent(SDL_Window* window, const SDL_Event& event);
// The engine's key for an SDL key (None for keys the engine does not know).
KeyCode WindowKey(SDL_Keycode key);
// A window point (top-left origin) in the game's screen pixels (bottom-left origin, inside the
// letterboxed view).
Vector2 WindowPointToScreen(SDL_Window* window, int x, int y);
}  // namespace Engine
