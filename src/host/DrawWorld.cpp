/*
 * Owns the draw objects and sorts the active ones on each call of drawOrder. setMatrix and
 * setOrder take a fresh stamp from the world's counter, so among equal render queues the object
 * updated last comes last. Fields written directly, such as mesh, leave the stamp alone until
 * stampUpdate is called.
 */
#include "host/DrawWorld.h"

#include <algorithm>
#include <cmath>

#include "host/Host.h"

namespace host {

bool DrawObject::setMatrix(const float m[16]) {
    // The x and y axes and the translation; other elements are not read, so a NaN there is no
    // reason to refuse. Testing all seven before the first write keeps placement and stamp whole
    // on refusal.
    const int used[] = {0, 1, 4, 5, 12, 13, 14};
    for (int i : used)
        if (!std::isfinite(m[i])) return false;
    placement.a = m[0];
    placement.b = m[1];
    placement.c = m[4];
    placement.d = m[5];
    placement.tx = m[12];
    placement.ty = m[13];
    placement.tz = m[14];
    stampUpdate();
    return true;
}

void DrawObject::setOrder(int renderQueue) {
    material.renderQueue = renderQueue;
    stampUpdate();
}

void DrawObject::stampUpdate() {
    if (world_) stamp_ = world_->nextStamp();
}

DrawWorld::DrawWorld() = default;
DrawWorld::~DrawWorld() = default;

DrawObject* DrawWorld::create(const std::string& name, DrawKind kind) {
    auto obj = std::make_unique<DrawObject>();
    obj->name = name;
    obj->kind = kind;
    obj->world_ = this;
    obj->id_ = ++idCounter_;
    obj->stamp_ = nextStamp();
    DrawObject* raw = obj.get();
    objects_.push_back(std::move(obj));
    return raw;
}

// Frees the object, which leaves pointers to it dangling, also in the list drawOrder last
// returned.
void DrawWorld::destroy(DrawObject* obj) {
    if (!obj) return;
    auto it = std::find_if(objects_.begin(), objects_.end(),
                           [obj](const std::unique_ptr<DrawObject>& p) { return p.get() == obj; });
    if (it != objects_.end()) objects_.erase(it);
}

const std::vector<const DrawObject*>& DrawWorld::drawOrder() {
    order_.clear();
    for (const auto& o : objects_)
        if (o->active) order_.push_back(o.get());
    // Update stamps are unique, so the key is a total order and a plain sort
    // (which, unlike a stable one, needs no scratch buffer each frame) suffices.
    std::sort(order_.begin(), order_.end(), [](const DrawObject* x, const DrawObject* y) {
        if (x->material.renderQueue != y->material.renderQueue)
            return x->material.renderQueue < y->material.renderQueue;
        return x->updateStamp() < y->updateStamp();
    });
    return order_;
}

}  // namespace host
