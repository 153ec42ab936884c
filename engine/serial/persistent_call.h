#pragma once
// PersistentEvent: "call this method when ..." written in data. Each persistent call names a
// target object, optionally a component type on it, a method registered with MessageTable
// (engine/core/messages.h) and one argument.
//
// JSON (a field of kind PersistentEvent is an array of calls):
//   [{"target": "Root/Panel/Ok", "component": "ConfirmUI", "method": "OnOk", "arg": 3}]
//   target     path inside the same file, starting at the file's root name (required)
//   component  registered component type name; absent: every component of the target that
//              registered the method (like SendMessage)
//   method     the registered method name (required)
//   arg        absent (no argument), true/false, an integer, a number with a fraction (float),
//              a string, {"ref": path, "component"?: type, "index"?: n} (an object or component
//              of the same file), {"asset": "bundle-or-folder:name", "type": "Sprite"} (an asset,
//              held by the call), or explicitly typed {"int": 3} {"float": 3} {"bool": true}
//              {"string": "3"}
//   dynamic    true: the call receives the value given to Invoke instead of `arg`
//
// Invoke runs the calls in order on a copy of the list (a call may change the event or destroy
// its owner). Calls reach their targets whether or not they are active: an inactive target is
// still a target, so a button can wake a hidden panel. A call whose target is gone, whose component is
// missing or whose method is not registered there writes one "Serial: " log line and is skipped; an exception
// thrown by a method is logged and the next call runs.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/messages.h"
#include "engine/core/object.h"

namespace Engine {

class SceneObject;

struct PersistentCall {
    Ref<SceneObject> target;
    std::string component;  // registered component type name, or empty
    std::string method;
    MessageArg arg;
    bool dynamic = false;
    std::shared_ptr<Object> heldAsset;  // keeps an asset argument alive (arg holds it weakly)

    bool operator==(const PersistentCall& o) const {
        return target == o.target && component == o.component && method == o.method && arg == o.arg &&
               dynamic == o.dynamic && heldAsset == o.heldAsset;
    }
};

class PersistentEvent {
  public:
    // `value` goes to the calls marked dynamic; the others get their own argument.
    void Invoke(const MessageArg& value = {}) const;

    void Add(PersistentCall call) { calls_.push_back(std::move(call)); }
    void Clear() { calls_.clear(); }
    const std::vector<PersistentCall>& calls() const { return calls_; }
    std::vector<PersistentCall>& calls() { return calls_; }
    size_t count() const { return calls_.size(); }
    bool empty() const { return calls_.empty(); }
    bool operator==(const PersistentEvent&) const = default;

  private:
    std::vector<PersistentCall> calls_;
};

}  // namespace Engine
