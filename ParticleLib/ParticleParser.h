#pragma once
#include "core/RefPtr.h"
#include "parse/OakParser.h"

#include <map>
#include <string>

namespace Lark
{

class Emitter;
class EmitterDesc;
class GraphVal;
class ParticleDesc;
class ParticleSystem;
class SharedImageRef;

// Reads a particle definition file into two tables of named descriptions
// (ParticleDesc and EmitterDesc) and a system holding one Emitter per
// Emitter element. The document is a ParticleSystem element holding the
// definitions, or the definitions at the top level; a reference names a
// description defined earlier. Elements whose name starts with 'x' are
// skipped (commented out). Image and include paths are relative and must
// stay inside the data folder (the working folder).
//
// Every error is an OakException; Parse (of the base) adds file and line
// and, with error boxes, offers a retry that parses again from empty
// tables.
class ParticleParser : public OakParser
{
public:
    ParticleParser();
    ~ParticleParser() override;

    void HandleDocument() override;

    // Null when absent.
    EmitterDesc* FindEmitterDesc(const std::string& id) const;
    // "EmitterDescNot found: %s" / "ParticleDescNot found: %s" when absent.
    EmitterDesc* GetEmitterDescOrThrow(const std::string& id) const;
    ParticleDesc* GetParticleDescOrThrow(const std::string& id) const;
    // Drops both tables and the result system (the prefixes stay).
    void Reset();
    // A new Emitter of the last EmitterDesc read, or null.
    Emitter* CreateCurrentEmitter() const;
    ParticleSystem* GetResultSystem() const { return mResultSystem.Get(); }
    size_t GetEmitterDescCount() const { return mEmitterDescs.size(); }
    size_t GetParticleDescCount() const { return mParticleDescs.size(); }

    // Attribute readers of the current element. A curve is a comma list of
    // value:frame tokens (the frame may be left out in the first token
    // only); the percentage form counts frames from 0, the timeline form
    // from 1.
    void ReadCurve(const char* name, GraphVal& curve, float valueScale, float frameScale, bool percentageForm);
    // The curve in timeline form, and its variation curve from the
    // attribute variationName (name + "Variation" when empty) scaled by
    // valueScale x variationFactor, when that attribute is given.
    void ReadCurveWithVariation(const char* name, GraphVal& curve, float valueScale, const char* variationName,
                                float variationFactor);
    // "Color": 0xRRGGBB:percent tokens into the three colour curves.
    void ReadColorCurve(ParticleDesc& desc);
    // The numbered references p1, p2 ... (letter 'p') or e1, e2 ... ('e').
    void AddDescRefs(EmitterDesc& desc, char letter);
    static void ScaleCurve(GraphVal& curve, float factor);

    // Frame scale of the timeline form: 10/3 updates per frame.
    static constexpr float kTimelineFrameScale = 3.3333333f;

private:
    void HandleDefVals();
    void HandleEmitter();
    void HandleEmitterDesc();
    void HandleParticleDesc();
    void HandleConfinedInclude();
    // The image of a ParticleDesc: beside the file being read, else under
    // the default path.
    SharedImageRef FindParticleImage(const std::string& image);
    void ReadParticleDescCurves(ParticleDesc& desc, bool super, float imageWidth);
    void ReadParticleDescFlags(ParticleDesc& desc);

    std::string mDefaultPath;
    std::string mPartPrefix; // kept from parse to parse until a DefVals sets it
    std::map<std::string, RefPtr<EmitterDesc>> mEmitterDescs;
    std::string mCurrentEmitterDescId;
    std::map<std::string, RefPtr<ParticleDesc>> mParticleDescs;
    RefPtr<ParticleSystem> mResultSystem;
};

}
