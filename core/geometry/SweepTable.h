#pragma once
// The cosines and sines of the angles of one sampled sweep, kept for reuse.
// The arcs of a drawing often repeat (an array of equal parts, the same
// fillet at every corner of a plate), and then their samples differ only in
// centre and radius while the angles are the very same doubles.
//
// Angle k of a sweep is SweepAngle(first, step, k, backward); the callers
// compute their angles through the same function, so that a kept cosine is
// the one they would compute, to the last bit.

#include <array>
#include <cstddef>
#include <vector>

inline double SweepAngle(double first, double step, int k, bool backward)
{
    return backward ? first - k * step : first + k * step;
}

// One kept sweep. Each caller holds its own table per thread, so that two
// kinds of arcs met by turns do not push each other's sweep out.
class TSweepTable {
public:
    // This table when it holds the sweep of angles 0 .. count - 1; null
    // otherwise. A sweep is taken in once it was asked for twice in a row,
    // so that sweeps that keep changing pay for no table they never reuse.
    // A sweep whose first angle or step is not finite is never taken in.
    const TSweepTable* Find(double first, double step, int count, bool backward);

    double Cos(int k) const { return m_Values[static_cast<size_t>(k)][0]; }
    double Sin(int k) const { return m_Values[static_cast<size_t>(k)][1]; }

private:
    // Compared bit for bit: -0 and 0 start sweeps whose sines differ.
    struct TKey {
        unsigned long long First = 0;
        unsigned long long Step = 0;
        int Count = 0;
        bool Backward = false;
        bool operator==(const TKey&) const = default;
    };
    static constexpr int MaxCount = 4096;

    TKey m_Kept;
    TKey m_Asked;
    bool m_Holds = false;
    std::vector<std::array<double, 2>> m_Values;
};
