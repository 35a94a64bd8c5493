// Lets lower layers reach scenes and class-wide operations that live above
// them: the screens register their scene factories and static operations by
// name at start-up; the field and the delegate look them up.
#pragma once

#include <functional>
#include <string>

#include "runtime/CCScene.h"

class SceneRegistry {
public:
    using Factory = std::function<Ref<Scene2D::CCScene>()>;
    using Operation = std::function<void()>;

    static void add(const std::string& name, Factory f);
    // A new scene made by the factory registered under name, or null.
    static Ref<Scene2D::CCScene> make(const std::string& name);
    static bool has(const std::string& name);

    static void addOperation(const std::string& name, Operation op);
    // Runs the operation registered under name; nothing when there is none.
    static void call(const std::string& name);
};
