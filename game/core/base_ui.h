#pragma once
// Core::Base::UI::BaseUI: the base of every screen the screen manager (UIMgr) opens, finds and
// closes by type. A screen is made from its template the first time it is opened (OnInit runs
// once, right after), shown by OnOpen, and closed by OnClose, which keeps it hidden for the
// next open (IsCache true, the default) or destroys it (IsCache false), so that the next open
// makes a fresh one.
//
// Subclasses override OnInit, OnOpen and OnClose and call the base operation inside their own.
//
//   OnInit()            deactivates the screen's object
//   OnOpen(args)        activates it; `args` (possibly empty) has the subclass's own shape
//   OnClose()           1. onUIClose, when set (its exception is logged)
//                       2. IsCache: deactivate; otherwise leave UIMgr's list and destroy the
//                          object (deferred to the end of the frame, as every destroy)
//                       3. unload every packaged asset nothing holds any more, so memory is
//                          reclaimed at each screen change
//   OnDestroy()         nothing (the engine's hook: the screen's object was destroyed)
//
// "Shown" means the screen's object is active (activeSelf); a screen hidden only by scale 0
// still counts as shown. Main thread only.
#include <functional>

#include "game/core/screen_type.h"
#include "game/core/ui_args.h"
#include "engine/core/component.h"

namespace Engine {
template <class C>
class TypeBuilder;
}

namespace Core::Mgrs {
class UIMgr;
}

namespace Core::Base::UI {

class BaseUI : public Engine::Behaviour {
  public:
    // Invoked at the start of every close; absent by default.
    std::function<void()> onUIClose;

    virtual bool IsCache() const { return isCache_; }
    virtual void SetIsCache(bool cache) { isCache_ = cache; }
    bool activeSelf() const;

    virtual void OnInit();
    virtual void OnOpen(const UIArgs& args);
    virtual void OnClose();
    void OnDestroy() override {}

    // The type this screen was registered and opened as (set by UIMgr when it makes it).
    ScreenType screenType() const { return screenType_; }

    static void Describe(Engine::TypeBuilder<BaseUI>& t);

  protected:
    // Closes this screen through its own OnClose when it is shown (what a screen's close
    // button does); nothing when it is already hidden.
    void CloseSelf();

  private:
    friend class Core::Mgrs::UIMgr;
    bool isCache_ = true;
    ScreenType screenType_ = ScreenType::Count;
};

}  // namespace Core::Base::UI
