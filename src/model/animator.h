// animator.h: the keyframe clock
#pragma once

// Valid times run from 1 to max_time.
class Animator {
public:
    float max_time = 60.0f;
    float current_time = 0.0f;

    constexpr Animator() = default;
    float get_current_time() const { return current_time; }
    float get_max_time() const { return max_time; }
    void set_max_time(float t) { max_time = t; }
    // current_time = t limited to max_time, then raised to 1 when below 1
    // (NaN too); then build_transformations_to_time.
    void set_current_time(float t);
    // current_time += dt, wrapping to 1 past max_time and raised to 1 below
    // 1; then build_transformations_to_time.
    void advance_animation(float dt);
    // Prints "Animator::build_transformations_to_time %f", then calls
    // transform_to_time(t) on the world and on every object below it, depth
    // first, each parent before its children.
    void build_transformations_to_time(float t);
};

// The one clock (constant-initialised: 60 and 0 before main runs).
extern Animator animator;

// The methods on animator. The two setters are also the handlers of vorl
// animator_set_current_time time and vorl animator_advance_animation dt
// (no answer, no redraw).
float animator_get_current_time();
float animator_get_max_time();
void animator_set_max_time(float t);
void animator_set_current_time(float t);
void animator_advance_animation(float dt);
