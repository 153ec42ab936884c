/*
 * Keeps, for each message name, a list with one entry per registered class, and finds the entry
 * that fits a component at run time. Invoke runs the method through the entry's invoker, while Has
 * only asks its type test and runs nothing.
 */
#include "engine/core/messages.h"

#include <map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/log.h"

namespace Engine {
namespace {
struct Entry {
    std::type_index type;
    bool (*matches)(const Component&);
    MessageTable::Invoker invoker;
};
std::map<std::string, std::vector<Entry>>& Table() {
    // Built on first use, so registrations made during static initialization find it ready.
    static std::map<std::string, std::vector<Entry>> table;
    return table;
}
}  // namespace

void MessageTable::Add(const std::string& name, std::type_index type, Matcher matches, Invoker invoker) {
    auto& list = Table()[name];
    for (auto& e : list)
        if (e.type == type) {
            // Registering the same class and name again replaces the method instead of adding a
            // second entry.
            e.invoker = std::move(invoker);
            return;
        }
    list.push_back({type, matches, std::move(invoker)});
}

bool MessageTable::Invoke(Component& c, const std::string& name, const MessageArg& arg) {
    auto it = Table().find(name);
    if (it == Table().end()) return false;
    // Most derived registration first: the exact class, then whichever base accepts it.
    for (auto& e : it->second)
        if (e.type == std::type_index(typeid(c))) return e.invoker(c, arg);
    // An invoker returns false when its cast fails; among several matching bases, the one
    // registered earliest wins.
    for (auto& e : it->second)
        if (e.invoker(c, arg)) return true;
    return false;
}

bool MessageTable::Has(const Component& c, const std::string& name) {
    auto it = Table().find(name);
    if (it == Table().end()) return false;
    for (auto& e : it->second)
        if (e.matches(c)) return true;
    return false;
}

}  // namespace Engine
