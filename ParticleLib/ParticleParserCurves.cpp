// The attribute readers of ParticleParser: curves, colour curves and the
// numbered description references.
#include "ParticleParser.h"

#include "EmitterDesc.h"
#include "GraphVal.h"
#include "ParticleDesc.h"

#include "core/OakException.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace Lark
{

namespace
{
// One token read as the C format "%f:%d" (or "%x:%d" for colours) would:
// the number of items read (0 to 2). frame keeps its preset when no frame
// is read. A frame beyond the int range is clamped.
int ScanToken(const std::string& token, bool hexValue, double& value, long long& frame)
{
    const char* text = token.c_str();
    char* end = nullptr;
    if (hexValue)
    {
        // %x: an optional sign and "0x", then hexadecimal digits.
        const char* p = text;
        while (std::isspace(static_cast<unsigned char>(*p)))
            ++p;
        const char* digits = p;
        if (*digits == '+' || *digits == '-')
            ++digits;
        if (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
            digits += 2;
        if (!std::isxdigit(static_cast<unsigned char>(*digits)))
            return 0;
        value = static_cast<double>(std::strtoull(p, &end, 16) & 0xFFFFFFFFull);
    }
    else
    {
        value = std::strtod(text, &end);
        if (end == text)
            return 0;
        // As "%f" stores it: a float.
        value = static_cast<float>(value);
    }
    if (*end != ':')
        return 1;
    const char* frameText = end + 1;
    char* frameEnd = nullptr;
    const long long read = std::strtoll(frameText, &frameEnd, 10);
    if (frameEnd == frameText)
        return 1;
    frame = std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, read));
    return 2;
}

// The comma-separated tokens of a curve attribute: empty runs of commas are
// skipped, the list ends at the end of the text.
std::vector<std::string> SplitTokens(const std::string& text)
{
    std::vector<std::string> tokens;
    size_t pos = 0;
    while (pos < text.size())
    {
        while (pos < text.size() && text[pos] == ',')
            ++pos;
        if (pos >= text.size())
            break;
        size_t end = text.find(',', pos);
        if (end == std::string::npos)
            end = text.size();
        tokens.push_back(text.substr(pos, end - pos));
        pos = end;
    }
    return tokens;
}

// The table index of a frame, or -1 below 0; INT_MAX beyond the int range.
int FrameIndex(long long frame, int firstFrame, float frameScale)
{
    const float scaled = static_cast<float>(frame - firstFrame) * frameScale;
    if (!(scaled == scaled) || scaled >= 2147483520.0f)
        return INT_MAX;
    const int index = static_cast<int>(scaled);
    return index < 0 ? -1 : index;
}
}

void ParticleParser::ReadCurve(const char* name, GraphVal& curve, float valueScale, float frameScale,
                               bool percentageForm)
{
    const std::string& text = mElement.GetAttribute(name);
    const int firstFrame = percentageForm ? 0 : 1;
    bool first = true;
    for (const std::string& token : SplitTokens(text))
    {
        double value = 0.0;
        long long frame = firstFrame;
        const int items = ScanToken(token, false, value, frame);
        if (items < 1)
            ThrowOakException("Expecting val:frame for %s", name);
        if (!first && items < 2)
            ThrowOakException("Missing frame for %s", name);
        const int index = FrameIndex(frame, firstFrame, frameScale);
        if (index < 0 && percentageForm)
            ThrowOakException("Frame can't be negative: %s", name);
        if (index < 0)
            ThrowOakException("Frame must be postive: %s", name);
        if (index > GraphVal::kMaxIndex)
            ThrowOakException("Frame too large: %s", name);
        curve.SetValue(index, static_cast<float>(value) * valueScale);
        first = false;
    }
}

void ParticleParser::ReadCurveWithVariation(const char* name, GraphVal& curve, float valueScale,
                                            const char* variationName, float variationFactor)
{
    ReadCurve(name, curve, valueScale, kTimelineFrameScale, false);
    const std::string varName =
        variationName != nullptr && variationName[0] != '\0' ? std::string(variationName) : std::string(name) + "Variation";
    if (mElement.GetAttribute(varName).empty())
        return;
    GraphVal* variation = curve.CreateVariation(0);
    ReadCurve(varName.c_str(), *variation, valueScale * variationFactor, kTimelineFrameScale, false);
}

void ParticleParser::ReadColorCurve(ParticleDesc& desc)
{
    const char* name = "Color";
    bool first = true;
    for (const std::string& token : SplitTokens(mElement.GetAttribute(name)))
    {
        double value = 0.0;
        long long frame = 0;
        const int items = ScanToken(token, true, value, frame);
        if (items < 1)
            ThrowOakException("Expecting val:frame for %s", name);
        if (!first && items < 2)
            ThrowOakException("Missing frame for %s", name);
        if (frame < 0)
            ThrowOakException("Frame must be positive: %s", name);
        if (frame > GraphVal::kMaxIndex)
            ThrowOakException("Frame too large: %s", name);
        const uint32_t word = static_cast<uint32_t>(value);
        const int index = static_cast<int>(frame);
        desc.mRed.SetValue(index, static_cast<float>((word >> 16) & 0xFF));
        desc.mGreen.SetValue(index, static_cast<float>((word >> 8) & 0xFF));
        desc.mBlue.SetValue(index, static_cast<float>(word & 0xFF));
        first = false;
    }
}

void ParticleParser::AddDescRefs(EmitterDesc& desc, char letter)
{
    // The attribute table is ordered without regard to case: the numbered
    // references follow one another from the first name at or after the
    // letter, and the first name whose number is below 1 ends them.
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    std::vector<std::pair<int, std::string>> refs;
    bool sortNeeded = false;
    for (const auto& attribute : mElement.mAttributes)
    {
        const std::string& key = attribute.first;
        const char first = key.empty() ? '\0' : static_cast<char>(std::tolower(static_cast<unsigned char>(key[0])));
        if (key.empty() || first < lower)
            continue;
        if (first != lower)
            break;
        const int number = std::atoi(key.c_str() + 1);
        if (number < 1)
            break;
        sortNeeded = sortNeeded || number > 9;
        refs.emplace_back(number, attribute.second);
    }
    if (sortNeeded)
    {
        std::stable_sort(refs.begin(), refs.end(),
                         [](const std::pair<int, std::string>& a, const std::pair<int, std::string>& b)
                         { return a.first < b.first; });
    }
    for (const auto& ref : refs)
    {
        const std::string id = mPartPrefix + ref.second;
        if (lower == 'p')
            desc.AddParticleDesc(GetParticleDescOrThrow(id));
        else
            desc.AddSubEmitter(GetEmitterDescOrThrow(id), nullptr);
    }
}

void ParticleParser::ScaleCurve(GraphVal& curve, float factor)
{
    curve.Scale(factor);
}

}
