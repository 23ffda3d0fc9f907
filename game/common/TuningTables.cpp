/*
 * Fills the game's tuning tables from fixed texts. LoadTweakVariables only calls
 * BuildTuningTables, which parses four comma-separated float lists into their global vectors.
 * ApplyColorNameTable turns the name and value pairs of gColorNameTable into the drawing layer's
 * colour names.
 */
#include "common/TuningTables.h"

#include "debug/DebugVars.h"
#include "graphics/Graphics.h"
#include "parse/StringScanner.h"
#include "text/LarkString.h"

namespace Lark
{

namespace
{
const char* const kAimCurveInputText = "0.05, 0.1, 0.15, 0.2, 0.25, 1000";
const char* const kAimCurveSpeedText = "0, 1, 2, 4, 8, 1000";
const char* const kContrastCurveAText = "0, -0.1, 0.15, 0.25, 0.28";
const char* const kContrastCurveBText = "0, 0.1, 1, 2, 3";
}

std::vector<float> gAimCurveInput;
std::vector<float> gAimCurveSpeed;
std::vector<float> gContrastCurveA;
std::vector<float> gContrastCurveB;
std::string gColorNameTable =
    "gold,0xffcc44, silver,0xbbbbbb, bronze,0xFF4444, red,0xff0000, hilite,0x88ff00, "
    "hilite2,0x44ffff, tuthilite,0x88ff00, chathilite,0xffff00";
std::string gTrophyDebugList = "120,117,6,7,8,9,10";

bool LoadTweakVariables(const std::string& path, bool flag)
{
    (void)path;
    (void)flag;
    BuildTuningTables();
    return true;
}

void BuildTuningTables()
{
    // The two aim lists pair up by position: six inputs and six speeds.
    DebugVars::ParseFloatVec(gAimCurveInput, LarkString(kAimCurveInputText), false);
    DebugVars::ParseFloatVec(gAimCurveSpeed, LarkString(kAimCurveSpeedText), false);
    DebugVars::ParseFloatVec(gContrastCurveA, LarkString(kContrastCurveAText), false);
    DebugVars::ParseFloatVec(gContrastCurveB, LarkString(kContrastCurveBText), false);
}

void ApplyColorNameTable()
{
    // Cleared first so that names no longer in the table do not linger.
    Graphics::ClearColorNames();
    StringScanner scanner(gColorNameTable);
    for (;;)
    {
        scanner.SkipWhitespace();
        if (scanner.AtEnd())
            return;
        const int start = scanner.GetPosition();
        const std::string name = scanner.ReadUntilSeparator();
        const int value = scanner.ReadIntThenSeparator(0);
        // An empty name, as between two separators in a row, sets nothing, but its value is still
        // read past.
        if (!name.empty())
            Graphics::SetColorName(LarkString(name), value);
        // Without this test the loop would repeat forever on text the scanner cannot read past.
        if (scanner.GetPosition() == start)
            return; // nothing consumed: the rest of the text is not a pair
    }
}

}
