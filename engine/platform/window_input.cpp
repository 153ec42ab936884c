/*
 * Translates SDL's keyboard, mouse, touch and text events into calls on InputFeed. Positions pass
 * through WindowPointToScreen, which turns window units into drawable pixels, flips the y axis and
 * lets WindowView map the result onto the game's screen. Keys pass through WindowKey, and those
 * without a KeyCode are dropped.
 */
#include "engine/platform/window_input.h"

#include "engine/input/input_feed.h"
#include "engine/platform/window_view.h"

namespace Engine {

// Android's back button shares Escape, so the game handles both as one key.
KeyCode WindowKey(SDL_Keycode k) {
    switch (k) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return KeyCode::Escape;
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_RETURN:
            return KeyCode::Return;
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_LEFT:
            return KeyCode::LeftArrow;
        case SDLK_RIGHT:
            return KeyCode::RightArrow;
        case SDLK_UP:
            return KeyCode::UpArrow;
        case SDLK_DOWN:
            return KeyCode::DownArrow;
        default:
            break;
    }
    // Relies on KeyCode listing A to Z in order without gaps, as SDL does: SDLK_c is 2 past SDLK_a
    // and gives A + 2. The digits below work the same way from Alpha0.
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
    return KeyCode::None;
}

// SDL counts y downwards from the top, the screen upwards from the bottom. In a 400x800 window
// with an 800x1600 drawable, the point (100, 200) scales to (200, 400) and flips to (200, 1200)
// before WindowView maps it.
Vector2 WindowPointToScreen(SDL_Window* window, int x, int y) {
    int ww = 1, wh = 1, dw = 1, dh = 1;
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    float px = static_cast<float>(x) * static_cast<float>(dw) / static_cast<float>(ww);
    float py = static_cast<float>(y) * static_cast<float>(dh) / static_cast<float>(wh);
    return WindowView::DrawableToScreen({px, static_cast<float>(dh) - py});
}

void FeedWindowEvent(SDL_Window* window, const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;  // touches arrive as finger events
            // Left is button 0 and right is button 1; the others get -1 and are ignored.
            int button = e.button.button == SDL_BUTTON_LEFT    ? 0
                         : e.button.button == SDL_BUTTON_RIGHT ? 1
                                                               : -1;
            if (button < 0) break;
            Vector2 p = WindowPointToScreen(window, e.button.x, e.button.y);
            if (e.type == SDL_MOUSEBUTTONDOWN)
                InputFeed::PointerDown(p.x, p.y, button);
            else
                InputFeed::PointerUp(p.x, p.y, button);
            break;
        }
        case SDL_MOUSEMOTION: {
            // The finger event already reports this movement, so SDL's mouse copy is dropped.
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            Vector2 p = WindowPointToScreen(window, e.motion.x, e.motion.y);
            InputFeed::PointerMove(p.x, p.y);
            break;
        }
        case SDL_MOUSEWHEEL:
            InputFeed::Scroll(static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions are fractions of the window from 0 to 1. They are scaled to window
            // units first, because that is what WindowPointToScreen takes: 0.5 across a 400 wide
            // window is 200.
            int ww = 1, wh = 1;
            SDL_GetWindowSize(window, &ww, &wh);
            Vector2 p = WindowPointToScreen(window, static_cast<int>(e.tfinger.x * ww),
                                            static_cast<int>(e.tfinger.y * wh));
            int id = static_cast<int>(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN)
                InputFeed::TouchDown(id, p.x, p.y);
            else if (e.type == SDL_FINGERMOTION)
                InputFeed::TouchMove(id, p.x, p.y);
            else
                InputFeed::TouchUp(id, p.x, p.y);
            break;
        }
        case SDL_TEXTINPUT:
            // Typed characters come as their own events, apart from the key presses, so they
            // follow the keyboard layout and input method.
            InputFeed::Text(e.text.text);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // A held key counts as one press, so only its first down event is fed.
            if (e.key.repeat) break;
            KeyCode k = WindowKey(e.key.keysym.sym);
            if (k == KeyCode::None) break;
            if (e.type == SDL_KEYDOWN)
                InputFeed::KeyDown(k);
            else
                InputFeed::KeyUp(k);
            break;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) InputFeed::ReleaseAll();
            break;
        default:
            break;
    }
}

}  // namespace Engine
