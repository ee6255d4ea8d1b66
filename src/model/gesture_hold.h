// gesture_hold.h: what a gesture in progress (a mouse drag in a view or in
// the texture-coordinate editor) holds of the scene from its press to its
// release, and how it lets go.
//
// A drag keeps pointers and a picture of the selection from one event to
// the next. Two things can change them under it:
// - a step (pushed, undone or redone by a script or a menu) or a new scene:
//   notify_scene_changing tells every hold first, and the drag lets go for
//   good, while what it took is still there, so that no release records or
//   moves it afterwards;
// - records freed, copies rebuilt or items hidden without a step: the
//   scene_generation moves (model/scene_generation.h), and the drag takes
//   what it holds again before it touches any of it.
#pragma once

#include <cstdint>

class GestureHold {
public:
    GestureHold() = default;
    virtual ~GestureHold();
    GestureHold(const GestureHold &) = delete;
    GestureHold &operator=(const GestureHold &) = delete;

    // The press: the hold starts, at the scene as it is now.
    void take();
    // The release, or the drag given up: the hold ends.
    void end();
    bool held() const { return held_; }
    // Whether records were freed, rebuilt or hidden since take() or the
    // last caught_up(); the caller takes what it holds again.
    bool stale() const;
    void caught_up();

    // A step or a new scene is coming: the drag gives up (its own steps,
    // pushed while its handlers run, it ignores). Called only while held.
    virtual void let_go() = 0;

private:
    bool held_ = false;
    uint64_t generation_ = 0;
};

// Every hold lets go (notify_scene_changing calls it).
void gesture_holds_let_go();
