#pragma once
#include <memory>
#include <vector>

namespace Lark
{

// A value over an integer time axis: one float per step, read with the
// ends held (before the start the first value, after the end the last), and
// an optional variation curve whose value at the same step is the half-width
// of a random offset added on every read. What a step means is the owner's
// choice (updates of an emitter's age, or percent of a particle's life).
class GraphVal
{
public:
    // The highest index SetValue takes: 1000 seconds of updates, far past
    // any effect, so a broken file cannot make a curve allocate gigabytes.
    static constexpr int kMaxIndex = 100000;

    // One entry holding initial.
    explicit GraphVal(int initial = 0);
    // Deep: the variation curve (and its own) is copied too.
    GraphVal(const GraphVal& other);
    GraphVal& operator=(const GraphVal& other);
    virtual ~GraphVal();

    // The value at index, plus a random offset when a variation curve reads
    // non-zero there (a zero variation draws no random number).
    float GetValue(int index) const;
    // Sets the value at index (0 to kMaxIndex; any other index throws an
    // OakException). Writing past the end grows the table and fills the
    // gap from the old last entry by linear interpolation; writing inside
    // changes only that entry.
    void SetValue(int index, float value);
    // Exactly one entry; the variation curve stays.
    void SetConstant(float value);
    // Exactly max(1, count) entries; new ones are 0.
    void Resize(int count);
    // Every entry times factor; the variation curve is left alone.
    void Scale(float factor);
    // Replaces the variation curve by a new one holding initial; the curve
    // belongs to this one and is returned for filling.
    GraphVal* CreateVariation(int initial);

    GraphVal* GetVariation() const { return mVariation.get(); }
    int GetCount() const { return static_cast<int>(mEntries.size()); }
    float GetEntry(int index) const { return mEntries[index]; }

private:
    std::vector<float> mEntries; // never empty
    std::unique_ptr<GraphVal> mVariation;
};

}
