// animator.cpp: the keyframe clock that places every object at the current time.
#include "model/model.h"

#include <cstdio>
#include <vector>

namespace {

constexpr float kFirstTime = 1.0f;

// NaN fails every comparison: it must end up at the first time too.
float raise_to_first_time(float t)
{
    return t >= kFirstTime ? t : kFirstTime;
}

// Each object's transform_to_time before its children's, depth first. An
// explicit stack keeps a deep tree from a file off the call stack.
void transform_tree_to_time(VorlObject *root, float t)
{
    std::vector<listitem *> pending;
    pending.push_back(root->childrenlist);
    while (!pending.empty()) {
        listitem *link = pending.back();
        if (!link) {
            pending.pop_back();
            continue;
        }
        pending.back() = link->next;
        VorlObject *object = static_cast<VorlObject *>(link->data);
        object->transform_to_time(t);
        pending.push_back(object->childrenlist);
    }
}

} // namespace

Animator animator;

void Animator::set_current_time(float t)
{
    if (t > max_time)
        t = max_time;
    current_time = raise_to_first_time(t);
    build_transformations_to_time(current_time);
}

void Animator::advance_animation(float dt)
{
    current_time += dt;
    // Past the end the clock starts again at the first time, not modulo.
    if (current_time > max_time)
        current_time = kFirstTime;
    // A negative step stops at the first time, as setting the time does.
    current_time = raise_to_first_time(current_time);
    build_transformations_to_time(current_time);
}

void Animator::build_transformations_to_time(float t)
{
    printf("Animator::build_transformations_to_time %f\n", t);
    if (!world)
        return;
    world->transform_to_time(t);
    transform_tree_to_time(world, t);
}

float animator_get_current_time()
{
    return animator.get_current_time();
}

float animator_get_max_time()
{
    return animator.get_max_time();
}

void animator_set_max_time(float t)
{
    animator.set_max_time(t);
}

void animator_set_current_time(float t)
{
    animator.set_current_time(t);
}

void animator_advance_animation(float dt)
{
    animator.advance_animation(dt);
}
