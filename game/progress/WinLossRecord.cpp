/*
 * Counts duel outcomes by the sign of a result. Formats them through a localised text taking wins
 * and losses, or through the next text id, which also takes draws, once any draw is recorded.
 */
#include "progress/WinLossRecord.h"

#include "common/LocStrings.h"
#include "text/StringFormat.h"

namespace Lark
{

void WinLossRecord::Add(int result)
{
    if (result > 0)
        ++mWins;
    else if (result == 0)
        ++mDraws;
    else
        ++mLosses;
}

LarkString WinLossRecord::GetText(int textId) const
{
    if (textId < 1)
        textId = 295;
    if (mDraws != 0)
        return GetLocStringFormatted(textId + 1, UIntToLarkString(mWins), UIntToLarkString(mLosses),
                                     UIntToLarkString(mDraws));
    return GetLocStringFormatted(textId, UIntToLarkString(mWins), UIntToLarkString(mLosses));
}

}
