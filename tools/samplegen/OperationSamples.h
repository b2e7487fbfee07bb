#pragma once
// The sample documents with operations and their toolpaths, written with
// the document's own writer and the operation manager's section: every
// operation page and every kind of post can be reached from them.

#include <string>

class TQV_01Cmp2D;

// The drawing of the plain sample with a drilling of its holes, a pocket
// and an outside contour, each with its tool and the depth and depth step
// of its page, calculated by the machining generators as Calculate does.
void WriteMillingSample(TQV_01Cmp2D& doc, const std::string& file);
// A plate with an engraved star, a pocketed square and the cut outline,
// each with a laser setting of the default library (power and feed).
void WriteLaserSample(const std::string& file);
// The half profile of a turned part with a roughing in passes and a
// finishing along the profile, each with an insert of the default library
// turning at a speed and a feed per minute.
void WriteLatheSample(const std::string& file);
