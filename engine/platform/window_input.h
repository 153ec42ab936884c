#pragma once
// Turns SDL's window events into the engine's input feed (mouse acts as the first touch;
// Escape is the phone's back key). Engine-internal.
#include <SDL.h>

namespace Engine {
void FeedWindowEvent(SDL_Window* window, const SDL_Event& event);
}
