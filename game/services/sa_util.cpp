#include "game/services/sa_util.h"

#include "engine/anim/transform_tweens.h"
#include "engine/core/transform.h"

void SAUtil::WindowMove(Engine::Transform* t, float startYOffset, float moveTime) {
    if (!t) return;
    t->SetLocalPosition({0, startYOffset, 0});
    Engine::Tweens::LocalMoveY(t, 0, moveTime)->SetEase(Engine::Ease::OutBack);
}

void SAUtil::HideWindowMove(Engine::Transform* t, float startYOffset, float moveTime,
                            std::function<void()> moveComplete) {
    if (!t) {
        if (moveComplete) moveComplete();
        return;
    }
    Engine::Tweens::LocalMoveY(t, -startYOffset, moveTime)
        ->SetEase(Engine::Ease::InBack)
        ->OnComplete([done = std::move(moveComplete)] {
            if (done) done();
        });
}

std::string SAUtil::FormatTime(int seconds) {
    auto two = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
    const int h = seconds / 3600, m = seconds % 3600 / 60, s = seconds % 60;
    return two(h) + ":" + two(m) + ":" + two(s);
}
