#pragma once
// GameState: one list for a puzzle step's state and for the events that fire its components.
// A step's gameState only ever holds Wait, Start or End; the other values name the event a
// component waits for (its activeState) and the last event a step dispatched.
#include <cstdint>

enum class GameState : int32_t {
    Wait = 0,            // step: not started (initial)
    Start = 1,           // step: running; only a running step dispatches events
    End = 2,             // step: finished
    Tap = 3,             // a press (or a relayed tap)
    TriggerStay = 4,     // another collider stays in the step's 2D trigger (each physics step)
    TapThenRelease = 5,  // the pointer released after a press
    Tap2 = 6,            // a press with the secondary mouse button
    TriggerEnter = 7,    // another collider enters (trigger or collision)
    TriggerExit = 8,     // another collider leaves (trigger or collision)
    OnCall = 9,          // another object calls the step
    OnRight = 10,        // a judge reports a right answer
    OnWrong = 11,        // a judge reports a wrong answer
    Click = 12,          // a full click on the step's object
    MultiTap = 13,       // any press (sent after every press)
};

// The value's name ("Tap"); "?" for a value outside the list.
const char* GameStateName(GameState state);
