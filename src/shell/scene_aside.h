// scene_aside.h: the scene set aside while another takes its place
#pragma once

#include "shell/all_or_nothing.h"
#include "shell/undo.h"

class VorlObject;
class VorlSelection;

// Sets the scene aside and leaves an empty one in its place, as clear_all
// leaves it: a new world, no undo or redo history, nothing selected,
// hidden or locked, not read in part. The old scene then comes back whole
// with put_back (what was built since is destroyed), or goes for good with
// discard. Memory running out while it is set aside changes nothing: an
// allocation that found none meanwhile, even one its caller carried on
// past, makes discard throw std::bad_alloc, and the scene comes back.
class SceneAside {
public:
    SceneAside();
    // Puts the scene back unless discard or put_back was called.
    ~SceneAside();
    SceneAside(const SceneAside &) = delete;
    SceneAside &operator=(const SceneAside &) = delete;

    void put_back();
    void discard();

private:
    void empty_the_scene();

    WordStart start = word_starts();
    VorlObject *old_world = nullptr;
    UndoHistories histories;
    VorlSelection *selection = nullptr;
    VorlObject *current = nullptr;
    int hidden = 0;
    int locked = 0;
    int read_in_part = 0;
    int unsaved = 0;
    bool settled = false;
};
