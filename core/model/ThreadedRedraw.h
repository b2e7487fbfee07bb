#pragma once
// Drawing every object of a large drawing again with worker threads: the
// workers run the Draw of the objects that can draw there
// (TGraphicObject::DrawsOnWorker) into recording builders, a block of
// objects at a time, while the main thread walks the blocks in order and
// adds each object's recorded lines to the real builder, as its own Draw
// would have added them. The scene is the one a serial RedrawAllObjects
// builds: the same calls, in the same order, with the same ids. Objects
// that cannot draw on a worker, or whose drawing did anything but add lines
// to the Entity group, are drawn on the main thread in their turn. The main
// thread only places the recorded lines: the builder writes their vertices
// on threads of its own (TSceneBuilder::BeginDeferredVertices), from the
// blocks the workers filled.

#include <cstddef>

class TQV_01Cmp;

struct TThreadedRedraw {
    // Worker threads besides the main thread.
    unsigned Workers = 0;
    // Objects a worker takes at a time.
    size_t Block = 4096;
};

// The threads a redraw of objects objects gets on the processors the
// process may use (UsableProcessors): none (serial) for a small drawing or
// with one processor.
TThreadedRedraw ThreadedRedrawFor(size_t objects);
TThreadedRedraw ThreadedRedrawFor(size_t objects, unsigned processors);
// The threads the scene builder writes the vertices on during a redraw
// with threads.
unsigned CopyingThreads(const TThreadedRedraw& threads);

// Draws every object on a visible layer again as RedrawAllObjects does
// (without its busy section and pending repaints); serially when
// threads.Workers is 0 or no thread can be started. Returns the number of
// objects drawn on workers. A failure of any of its threads (memory, mostly)
// is raised here, once the threads are joined, with every object left
// undrawn and holding no node of the scene.
size_t RedrawObjects(TQV_01Cmp& document, const TThreadedRedraw& threads);
