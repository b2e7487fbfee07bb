/*
 * Joins the text source's lines into one text, and holds the installed editor simulation, which
 * stays null until one is set.
 */
#include "nc/editor/TextSimulation.h"

std::string TGCodeTextSource::WholeText() const
{
    std::string text;
    const int count = LineCount();
    for (int line = 0; line < count; ++line) {
        text += LineText(line);
        // Every line gets a line end, the last one too.
        text += '\n';
    }
    return text;
}

namespace {
TEditorSimulation* g_Simulation = nullptr;
}

TEditorSimulation* EditorSimulation()
{
    return g_Simulation;
}

void SetEditorSimulation(TEditorSimulation* simulation)
{
    g_Simulation = simulation;
}
