#include "fuzz/FuzzEntries.h"

#include "core/file/Stl.h"
#include "core/file/Stream.h"
#include "core/model/DrawingLimit.h"
#include "core/settings/AppConfig.h"

#include <cmath>

namespace {

// Every vertex kept lies within the drawing's limit: that is the readers'
// contract.
void CheckWithinLimit(const TStlMesh& mesh)
{
    const double limit = AppConfig().FromMm(kDrawingLimitMm);
    for (const TStlFacet& facet : mesh.Facets) {
        for (const float* vertex : {facet.A, facet.B, facet.C}) {
            for (int i = 0; i < 3; ++i) {
                if (!(std::fabs(vertex[i]) <= limit))
                    __builtin_trap();
            }
        }
    }
}

} // namespace

int KbFuzzStl(const uint8_t* data, size_t size)
{
    try {
        // Whatever was read writes and reads back facet for facet.
        const TStlMesh mesh = LoadStl({data, size});
        CheckWithinLimit(mesh);
        TMemoryStream written;
        WriteStlBinary(written, mesh);
        written.SetPosition(0);
        if (ReadStlBinary(written).Facets.size() != mesh.Facets.size() || written.Remaining() != 0)
            __builtin_trap();
    } catch (const EStlError&) {
        // Damaged input is refused with a clear error: that is the contract.
    }

    // The form stored in documents stops exactly after its declared facets.
    TMemoryStream stream(data, size);
    try {
        const TStlMesh mesh = ReadStlBinary(stream);
        CheckWithinLimit(mesh);
        const size_t facets = mesh.Facets.size() + mesh.SkippedFacets;
        if (stream.Position() != static_cast<int64_t>(84 + 50 * facets))
            __builtin_trap();
    } catch (const EStlError&) {
    }
    return 0;
}
