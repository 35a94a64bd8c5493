/*
 * Keeps two separate tables from name to callable, one for scene factories and one for operations,
 * so one name may stand in both. Registering a name again replaces its earlier entry.
 */
#include "game/SceneRegistry.h"

#include <map>

namespace {
// Built on first use and never freed, so a registration made during static initialisation finds
// the map ready.
std::map<std::string, SceneRegistry::Factory>& factories() {
    static auto* m = new std::map<std::string, SceneRegistry::Factory>();
    return *m;
}
std::map<std::string, SceneRegistry::Operation>& operations() {
    static auto* m = new std::map<std::string, SceneRegistry::Operation>();
    return *m;
}
}  // namespace

void SceneRegistry::add(const std::string& name, Factory f) { factories()[name] = std::move(f); }

Ref<Scene2D::CCScene> SceneRegistry::make(const std::string& name) {
    auto it = factories().find(name);
    if (it == factories().end() || !it->second) return nullptr;
    return it->second();
}

// Counts a name even when its factory is empty, for which make still returns null.
bool SceneRegistry::has(const std::string& name) { return factories().count(name) != 0; }

void SceneRegistry::addOperation(const std::string& name, Operation op) { operations()[name] = std::move(op); }

void SceneRegistry::call(const std::string& name) {
    auto it = operations().find(name);
    if (it != operations().end() && it->second) it->second();
}
