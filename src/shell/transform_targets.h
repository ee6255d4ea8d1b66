// transform_targets.h: what a transform of the selection acts on, and what a drag keeps of it at
// its press.
#pragma once

#include "shell/undo.h"

#include <memory>
#include <vector>

struct Vertex;
class VorlObject;

// How far a transform of one selected object reaches.
enum class Reach {
    kTree, // translate and rotate: the object with all its descendants
    kOwn,  // scale: the object's own vertices and centre
};

// What a transform of the selection acts on. A record takes it once, when
// it first runs, so that undo and redo move exactly what was moved, whatever
// has happened to the selection meanwhile.
struct Targets {
    std::vector<Vertex *> vertices;    // vertex and surface mode, each once
    std::vector<VorlObject *> objects; // object and group mode
    std::vector<VorlObject *> owners;  // refreshed after a change of shape

    bool empty() const { return vertices.empty() && objects.empty(); }
};

// What the selection stands for in the select mode: vertex mode the
// selected vertices; surface mode the corners of the selected surfaces,
// each once; object mode the selected objects (with kTree only the topmost:
// a selected child of a selected parent moves with it); group mode the
// selected top-level objects (with kOwn every object of their trees). Other
// modes stand for nothing.
Targets collect_targets(Reach reach);

// Keeps the positions of the targets' vertices and the frames and vertices
// of their objects (with kTree their descendants' too).
void keep_targets(KeptPositions &kept, const Targets &targets, Reach reach);

// A drag whose preview the release writes into the points (surface and
// vertex mode) has changed them before its record is pushed: what it moves,
// and where that was, are taken at its press, so that the record puts back
// the very positions the drag replaced.
struct DragStart {
    Targets targets;
    KeptPositions before;
};
// What a move or rotation of the selection would act on now, and its
// positions.
std::unique_ptr<DragStart> keep_drag_start();
