#pragma once
// EmptyRaycast: an invisible click target. It draws nothing (an empty mesh, never redrawn) but
// takes pointer hits over its rect, so an object that carries it receives clicks there. The
// engine's UI provides it; the game uses it by this name.
#include "engine/ui/graphic.h"

using EmptyRaycast = Engine::EmptyRaycast;
