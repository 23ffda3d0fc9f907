/*
 * Builds the rows of the challenge high-score table from the application's shared score list and
 * the current player's own list. It also picks the colour a row is drawn in, which cycles through
 * hues for fresh entries.
 */
#include "dialogs/ChallengeTable.h"

#include "MyApp.h"
#include "app/LarkAppBase.h"
#include "profiles/HighScoreList.h"
#include "progress/BulwarkProfile.h"

namespace Lark
{

std::vector<ChallengeTableRow> GetChallengeTableRows(MyApp* app)
{
    std::vector<ChallengeTableRow> rows;
    if (app == nullptr)
        return rows;
    BulwarkProfile* player = app->GetCurrentProfile();
    bool listed = false;
    if (HighScoreList* list = app->mChallengeScores.Get())
    {
        for (const HighScoreList::Entry& entry : list->mEntries)
        {
            // The player is matched by id. Any entry with that id suppresses the extra own row
            // below the list.
            if (player != nullptr && entry.mPlayerId == player->mId)
                listed = true;
            rows.push_back({int(rows.size()) + 1, entry.mPlayerName, entry.mScore, entry.mLevel, entry.mNew});
        }
    }
    HighScoreList* own = player != nullptr ? player->GetOwnScoreList() : nullptr;
    // The own row is added only if the player has an own list whose first entry, taken as the
    // best, scores above 0.
    if (listed || own == nullptr || own->mEntries.empty() || own->mEntries.front().mScore <= 0)
        return rows;
    const HighScoreList::Entry& best = own->mEntries.front();
    rows.push_back({0, player->GetPrintableName(), best.mScore, best.mLevel, best.mNew});
    return rows;
}

Color ChallengeRowColor(bool isNew, int updateCount)
{
    if (!isNew)
        return Color(255, 255, 255);
    // The hue follows the update count, 0 to 254 and round again. The packed result is read as
    // 0xRRGGBB.
    const uint32_t rgb = LarkAppBase::HSLToRGB(updateCount % 255, 255, 128);
    return Color(int32_t((rgb >> 16) & 0xFF), int32_t((rgb >> 8) & 0xFF), int32_t(rgb & 0xFF));
}

}
