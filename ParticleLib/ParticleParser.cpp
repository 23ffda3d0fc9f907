/*
 * Parses particle definition files into named ParticleDesc and EmitterDesc tables and a
 * ParticleSystem of emitters. HandleDocument clears the tables, makes a fresh result system and
 * dispatches each top-level element to its handler. A handler reads the current element's
 * attributes, consumes the element's end, and stores the result by id. An EmitterDesc and an
 * Emitter can only name descriptions already in the tables. Every path the data names goes through
 * ConfineDataPath, which throws before any file is touched.
 */
#include "ParticleParser.h"

#include "Emitter.h"
#include "EmitterDesc.h"
#include "ParticleDesc.h"
#include "ParticleSystem.h"

#include "app/LarkAppBase.h"
#include "core/OakException.h"
#include "files/FileUtil.h"
#include "files/PathUtil.h"
#include "graphics/MemoryImage.h"
#include "graphics/SharedImageRef.h"
#include "imagecodecs/ImageLoadParams.h"
#include "parse/XMLParser.h"

#include <cstring>

namespace Lark
{

namespace
{
// Scales of the ParticleDesc curves: (plain, carrier).
struct CurveScale
{
    float mPlain;
    // Scale used when the ParticleDesc has super="true".
    float mSuper;
    float Get(bool super) const { return super ? mSuper : mPlain; }
};
constexpr CurveScale kLifeScale{10.0f, 4.0f};
constexpr CurveScale kNumberScale{0.01f, 0.003f};
constexpr CurveScale kSpinScale{-0.0017453293f, 0.00034906587f};
constexpr CurveScale kWeightScale{0.00046f, 0.000092f};
constexpr float kVelocityScale = 0.01f;
constexpr float kMotionRandScale = 0.001f;
constexpr float kOverLifeScale = 0.01f;
constexpr float kVisibilityScale = 2.55f;
constexpr float kAlphaScale = 0.003921569f;  // 1/255
constexpr float kFactorScale = 0.01f;        // EmitterDesc curves: 100 is a factor of 1
constexpr float kDegreesToRadians = 0.017453292f;
// Texture-flag word of particle images, read by the accelerated layer when
// it picks the texture format.
constexpr uint32_t kParticleTextureFlags = 8;

// The path of a file the data names (relative to folder), confined to the
// data folder (the working folder): the name is relative, and the joined
// path never climbs above the data folder.
std::string ConfineDataPath(const std::string& folder, const std::string& name)
{
    // A leading separator or a ':' as second character (a drive, as in "C:a.png") counts as
    // absolute and throws without asking ConfinePath.
    const bool absolute = !name.empty() && (IsPathSeparator(name[0]) || (name.size() > 1 && name[1] == ':'));
    std::string confined;
    if (absolute || !ConfinePath("", folder + name, confined))
        ThrowOakException("Path leaves the data folder: %s", name.c_str());
    return confined;
}
}

ParticleParser::ParticleParser() = default;

ParticleParser::~ParticleParser() = default;

void ParticleParser::Reset()
{
    mEmitterDescs.clear();
    mParticleDescs.clear();
    mResultSystem = nullptr;
}

void ParticleParser::HandleDocument()
{
    // Every parse, a retry too, starts from empty tables.
    mDefaultPath.clear();
    mCurrentEmitterDescId.clear();
    mEmitterDescs.clear();
    mParticleDescs.clear();
    // Each parse makes a new system, so emitters from an earlier attempt are not kept.
    mResultSystem = new ParticleSystem();

    ExpectElement(ParserElement::kStart, true);
    const bool wrapped = mElement.mName.EqualsCString("ParticleSystem");
    // Without the wrapper the first element is itself a definition, so it goes back for the loop
    // to read.
    if (!wrapped)
        PushBackElement();
    while (NextElement(true))
    {
        // Any non-start element ends the definitions; when the document is wrapped, it is the
        // wrapper's end, consumed below.
        if (mElement.mKind != ParserElement::kStart)
        {
            PushBackElement();
            break;
        }
        const LarkString& name = mElement.mName;
        if (name.EqualsCString("DefVals"))
            HandleDefVals();
        else if (name.EqualsCString("Emitter"))
            HandleEmitter();
        else if (name.EqualsCString("EmitterDesc"))
            HandleEmitterDesc();
        else if (name.EqualsCString("ParticleDesc"))
            HandleParticleDesc();
        else if (name.EqualsCString("IncludeFile"))
            HandleConfinedInclude();
        else if (name.EqualsCString("IfDef"))
            HandleIfDef();
        else if (name.Length() > 0 && name.CharAt(0) == 'x')
            ExpectEndElement(true);
        else
            ThrowOakException("Unexpected element: %s", name.ToUTF8().c_str());
    }
    if (wrapped)
        ExpectEndElement(true);
}

void ParticleParser::HandleDefVals()
{
    std::string path;
    if (mElement.GetAttributeOpt("path", path))
        mDefaultPath = AppendPathSeparator(path);
    mElement.GetAttributeOpt("partprefix", mPartPrefix);
    ExpectEndElement(true);
}

void ParticleParser::HandleConfinedInclude()
{
    const std::string& path = mElement.GetAttributeRequired("path");
    // The confined path is not kept; the call throws before HandleIncludeFile when the name is
    // absolute or climbs out of the data folder.
    ConfineDataPath(GetPathDir(mCurrentReader->GetFileName(), true), path);
    HandleIncludeFile();
}

void ParticleParser::HandleEmitter()
{
    const std::string& id = mElement.GetAttributeRequired("desc");
    auto found = mEmitterDescs.find(id);
    // A table entry holding null counts as missing too.
    if (found == mEmitterDescs.end() || !found->second)
        ThrowOakException("EmitterDesc not found: %s", id.c_str());
    // Held in a RefPtr while the attributes are read, so the emitter is released if a read throws.
    RefPtr<Emitter> emitter(new Emitter(found->second.Get()));
    emitter->mX = static_cast<float>(mElement.GetAttributeInt("x", 0));
    emitter->mY = static_cast<float>(mElement.GetAttributeInt("y", 0));
    emitter->mSizeFactor = mElement.GetAttributeFloat("scale", 1.0f);
    ExpectEndElement(true);
    mResultSystem->AddParticle(emitter.Get());
}

void ParticleParser::HandleEmitterDesc()
{
    const std::string id = mElement.GetAttributeRequired("id");
    RefPtr<EmitterDesc> desc(new EmitterDesc(id));
    // Set before the references are read, so it names this id even when a later step throws and
    // the description never enters the table.
    mCurrentEmitterDescId = id;
    // Particle references go in before sub-emitter references; the count check below pairs
    // particle i with sub-emitter i.
    AddDescRefs(*desc, 'p');
    AddDescRefs(*desc, 'e');
    const int subCount = desc->GetSubEmitterCount();
    if (subCount > 0)
    {
        // For example, p1 and p2 with only e1 throws.
        if (subCount != desc->GetParticleDescCount())
            ThrowOakException("Super Emitter must have equal number of particles and emitters.");
        // The curve is shared: a description used as a sub-emitter anywhere
        // emits at half its rate everywhere, halved once.
        for (RefPtr<EmitterDesc>& sub : desc->mSubEmitters)
        {
            // The flag keeps a description shared by two super emitters at half its Number curve,
            // not a quarter.
            if (sub->mHalved)
                continue;
            sub->mHalved = true;
            ScaleCurve(sub->mNumber, 0.5f);
        }
    }
    const int autoPriority = mElement.GetAttributeInt("autopri", 0);
    if (autoPriority > 0)
    {
        for (RefPtr<ParticleDesc>& particle : desc->mParticleDescs)
        {
            // Checked for every particle before any priority is assigned.
            if (particle->IsCarrier())
                ThrowOakException("autopri needs an image on every particle: %s", particle->mName.c_str());
        }
        desc->AssignAutoPriorities(autoPriority);
    }
    // The order is reversed only after auto priorities are assigned.
    desc->ReverseParticleDescs();
    // The factor curves are in timeline form: a value of 100 becomes 1.0, and frame 1 is index 0,
    // each later frame about 3.3 indices further.
    ReadCurve("Number", desc->mNumber, kFactorScale, kTimelineFrameScale, false);
    ReadCurve("Life", desc->mLife, kFactorScale, kTimelineFrameScale, false);
    ReadCurve("Velocity", desc->mVelocity, kFactorScale, kTimelineFrameScale, false);
    ReadCurve("Visibility", desc->mVisibility, kFactorScale, kTimelineFrameScale, false);
    ReadCurve("Size", desc->mSize, kFactorScale, kTimelineFrameScale, false);
    ReadCurve("Spin", desc->mSpin, kFactorScale, kTimelineFrameScale, false);
    ReadCurve("Weight", desc->mWeight, kFactorScale, kTimelineFrameScale, false);
    ReadCurve("Zoom", desc->mZoom, kFactorScale, kTimelineFrameScale, false);
    ReadCurve("TintStrength", desc->mTintStrength, kFactorScale, kTimelineFrameScale, false);
    int tint = 0;
    if (mElement.GetAttributeIntOpt("TintColor", tint))
        desc->mTintColor = Color::ColorFromIntAlpha(static_cast<uint32_t>(tint), 255);
    // The angle is in degrees and becomes radians. EmissionRange is the variation at half scale,
    // so a range of 90 gives about 0.785.
    ReadCurveWithVariation("EmissionAngle", desc->mEmissionAngle, kDegreesToRadians, "EmissionRange", 0.5f);
    ExpectEndElement(true);
    if (!mEmitterDescs.emplace(id, desc).second)
        ThrowOakException("EmitterDescId already exists: %s", id.c_str());
}

SharedImageRef ParticleParser::FindParticleImage(const std::string& image)
{
    SharedImageRef found;
    LarkAppBase* app = gLarkApp;
    // Confined even when there is no app, so a bad name throws before the missing-image error.
    const std::string beside = ConfineDataPath(GetPathDir(mCurrentReader->GetFileName(), true), image);
    if (app != nullptr)
    {
        ImageLoadParams request(beside, true);
        found = app->GetSharedImage(request, std::string(), nullptr, true);
    }
    const std::string second = mDefaultPath + image;
    // The default path is only tried when nothing was found beside the file.
    if (found.GetSharedEntryImage() == nullptr && app != nullptr)
    {
        ImageLoadParams request(ConfineDataPath(mDefaultPath, image), true);
        found = app->GetSharedImage(request, std::string(), nullptr, true);
    }
    if (found.GetSharedEntryImage() == nullptr)
        ThrowOakException("Image not found: %s", second.c_str());
    if (MemoryImage* memory = found.GetMemoryImage())
        memory->mTextureFlags = kParticleTextureFlags;
    return found;
}

void ParticleParser::HandleParticleDesc()
{
    const std::string name = mPartPrefix + mElement.GetAttributeRequired("id");
    const std::string image = mElement.GetAttribute("image");
    const bool super = mElement.GetAttributeBool("super", false);
    // A super description may still have an image; only one without an image is a carrier.
    if (image.empty() && !super)
        ThrowOakException("Image required (use super=\"true\" for super emitter stuff)");
    SharedImageRef imageRef;
    // The image is looked up before the duplicate check, so a missing image throws even for a
    // repeated id.
    if (!image.empty())
        imageRef = FindParticleImage(image);
    RefPtr<ParticleDesc> desc(new ParticleDesc(imageRef));
    desc->mName = name;
    if (!mParticleDescs.emplace(name, desc).second)
        ThrowOakException("ParticleDescId already exists: %s", name.c_str());
    Image* picture = desc->GetImage();
    // A carrier has no image, so Size is scaled as if for a 10-pixel image.
    const float width = picture != nullptr ? static_cast<float>(picture->GetWidth()) : 10.0f;
    ReadParticleDescCurves(*desc, super, width);
    ReadParticleDescFlags(*desc);
    ExpectEndElement(true);
}

void ParticleParser::ReadParticleDescCurves(ParticleDesc& desc, bool super, float imageWidth)
{
    mElement.GetAttributeBoolOpt("Intense", desc.mIntense);
    mElement.GetAttributeBoolOpt("SingleParticle", desc.mSingleParticle);
    mElement.GetAttributeIntOpt("pri", desc.mPriority);
    // An image of no width gives no size rather than a division by 0.
    const float sizeScale = imageWidth >= 1.0f ? 1.0f / imageWidth : 0.0f;
    // The variations of Life, Velocity, MotionRand and Weight count at half scale; those of
    // Number, Size and Spin count at full scale.
    ReadCurveWithVariation("Life", desc.mLifeCurve, kLifeScale.Get(super), "", 0.5f);
    ReadCurveWithVariation("Number", desc.mNumber, kNumberScale.Get(super), "", 1.0f);
    ReadCurveWithVariation("Size", desc.mSize, sizeScale, "", 1.0f);
    ReadCurveWithVariation("Velocity", desc.mVelocity, kVelocityScale, "", 0.5f);
    ReadCurveWithVariation("Spin", desc.mSpin, kSpinScale.Get(super), "", 1.0f);
    ReadCurveWithVariation("MotionRand", desc.mMotionRand, kMotionRandScale, "", 0.5f);
    ReadCurveWithVariation("Weight", desc.mWeight, kWeightScale.Get(super), "", 0.5f);
    // Over-life curves are in percentage form: frame 0 to 100 is the share of a life, and a value
    // of 100 becomes a factor of 1.
    ReadCurve("SizeOverLife", desc.mSizeOverLife, kOverLifeScale, 1.0f, true);
    ReadCurve("VelocityOverLife", desc.mVelocityOverLife, kOverLifeScale, 1.0f, true);
    ReadCurve("SpinOverLife", desc.mSpinOverLife, kOverLifeScale, 1.0f, true);
    ReadCurve("MotionRandOverLife", desc.mMotionRandOverLife, kOverLifeScale, 1.0f, true);
    ReadCurve("WeightOverLife", desc.mWeightOverLife, kOverLifeScale, 1.0f, true);
    // The Visibility attribute is on a 0 to 100 scale that becomes 0 to 255.
    ReadCurve("Visibility", desc.mVisibility, kVisibilityScale, kTimelineFrameScale, false);
    ReadColorCurve(desc);
    // An Alpha value of 255 becomes 1.0, the factor ApplyColor multiplies with visibility.
    ReadCurve("Alpha", desc.mAlpha, kAlphaScale, 1.0f, true);
}

void ParticleParser::ReadParticleDescFlags(ParticleDesc& desc)
{
    mElement.GetAttributeIntOpt("AlphaRepeat", desc.mAlphaRepeat);
    mElement.GetAttributeIntOpt("ColorRepeat", desc.mColorRepeat);
    mElement.GetAttributeBoolOpt("ColorRandom", desc.mColorRandom);
    // This runs after the colour and Alpha curves are read, so it overwrites any Alpha the file
    // gave.
    if (mElement.GetAttributeBool("LinkAlphaToColor", false))
        desc.LinkAlphaToColor();
    int angle = 0;
    int range = 0;
    mElement.GetAttributeIntOpt("Angle", angle);
    mElement.GetAttributeIntOpt("AngleRange", range);
    mElement.GetAttributeBoolOpt("AlignToMotion", desc.mAlignToMotion);
    if (desc.mAlignToMotion)
    {
        // KeepAlignedToMotion is only read when AlignToMotion is set.
        mElement.GetAttributeBoolOpt("KeepAlignedToMotion", desc.mKeepAlignedToMotion);
        // The angle is mirrored for aligned particles: Angle 30 becomes 330.
        angle = 360 - angle;
    }
    desc.SetAngle(angle, range);
}

EmitterDesc* ParticleParser::FindEmitterDesc(const std::string& id) const
{
    auto found = mEmitterDescs.find(id);
    return found != mEmitterDescs.end() ? found->second.Get() : nullptr;
}

EmitterDesc* ParticleParser::GetEmitterDescOrThrow(const std::string& id) const
{
    EmitterDesc* desc = FindEmitterDesc(id);
    // This also throws when the table holds null for the id.
    if (desc == nullptr)
        ThrowOakException("EmitterDescNot found: %s", id.c_str());
    return desc;
}

ParticleDesc* ParticleParser::GetParticleDescOrThrow(const std::string& id) const
{
    auto found = mParticleDescs.find(id);
    if (found == mParticleDescs.end() || !found->second)
        ThrowOakException("ParticleDescNot found: %s", id.c_str());
    return found->second.Get();
}

Emitter* ParticleParser::CreateCurrentEmitter() const
{
    EmitterDesc* desc = FindEmitterDesc(mCurrentEmitterDescId);
    // The emitter is new on each call; the caller owns the result.
    return desc != nullptr ? new Emitter(desc) : nullptr;
}

}
