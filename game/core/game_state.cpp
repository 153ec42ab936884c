/*
 * Maps each state to a fixed name through a switch. The results are string literals, so callers
 * may keep the pointer and must not free it.
 */
#include "game/core/game_state.h"

const char* GameStateName(GameState state) {
    switch (state) {
        case GameState::Wait:
            return "Wait";
        case GameState::Start:
            return "Start";
        case GameState::End:
            return "End";
        case GameState::Tap:
            return "Tap";
        case GameState::TriggerStay:
            return "TriggerStay";
        case GameState::TapThenRelease:
            return "TapThenRelease";
        case GameState::Tap2:
            return "Tap2";
        case GameState::TriggerEnter:
            return "TriggerEnter";
        case GameState::TriggerExit:
            return "TriggerExit";
        case GameState::OnCall:
            return "OnCall";
        case GameState::OnRight:
            return "OnRight";
        case GameState::OnWrong:
            return "OnWrong";
        case GameState::Click:
            return "Click";
        case GameState::MultiTap:
            return "MultiTap";
    }
    // Reached only by a number cast to GameState that matches no case, such as 14. With no default
    // label in the switch, compilers can warn when a new state lacks a name.
    return "?";
}
