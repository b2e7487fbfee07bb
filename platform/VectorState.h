#pragma once
// The state of the processor's vector registers between long stretches of
// the program's own arithmetic.
//
// The program is compiled for plain SSE2, while libraries it calls on the
// main thread (Qt as the application starts, its widgets as they are built
// and painted) run code that uses the full 256-bit AVX registers and may
// return with their upper halves still in use. Until something clears them
// (the GL driver's frame happens to), every SSE instruction of the program
// pays for merging with those halves: a walk over a whole drawing measured
// three times slower, a DXF import more than twice. ClearUpperVectorState clears them
// (VZEROUPPER) where the processor has AVX and does nothing elsewhere. It
// changes no value the program holds (the program keeps none in the upper
// halves), so calling it before a long walk is always safe. The Qt work
// monitor calls it after each repaint it makes for work in progress.

void ClearUpperVectorState();
