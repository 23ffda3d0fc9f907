/*
 * Holds the level-select screen's rules that need no widget: how far the list reaches, page
 * buttons and grid positions, lookup by name, the random and next-by-result picks, scroll and page
 * arithmetic, and trimming the thumbnail caches. Each function takes plain counts, positions or
 * callbacks and returns a value. None of them shares state with another, so they may be called in
 * any order. The screen supplies the random draws and the per-level qualification test as
 * std::function callbacks.
 */
#include "shell/LevelScreenRules.h"

#include "common/ImageMgr.h"

#include "app/MemoryPurge.h"
#include "core/PurgeEntry.h"
#include "files/FileUtil.h"

#include <algorithm>

namespace Lark
{

namespace
{
constexpr int kColumns = 5;
constexpr int kFirstRowY = 10;
constexpr int kFirstColumnX = 15;
constexpr int kColumnStep = 180;
constexpr int kTitleColumns = 2;
constexpr int kTitleOffsetY = 20;
constexpr int kPageButtonWidth = 60;
constexpr int kRandomDraws = 10;
}

int CountListedLevels(const std::vector<int>& levelsPerMission, int progress)
{
    // 3 p + 3 computed wide, so that no progress overflows.
    const int64_t wanted = std::min<int64_t>(3 * int64_t(progress) + 3, kMaxListedLevels);
    int listed = 0;
    // Whole missions are added, so the result can pass wanted: with missions of 10, 10 and 10 and
    // progress 4 (wanted 15), the loop stops after the second mission at 20. Negative counts add
    // nothing, and if the missions fall short, all of them are listed.
    for (int count : levelsPerMission)
    {
        listed += std::max(count, 0);
        if (listed >= wanted)
            break;
    }
    return listed;
}

int GetPageButtonCount(int levels)
{
    // 33 levels give no buttons, 34 give (33 / 33) + 1 = 2, 66 still give 2, and 67 give 3.
    return levels > kLevelsPerPage ? (levels - 1) / kLevelsPerPage + 1 : 0;
}

int GetPageButtonX(int k, int buttons)
{
    const int pages = buttons - 1;
    // For 3 buttons the first is at 512 - 30 - 60 = 422 and the others follow every 60, at 482 and
    // 542, so the middle button is centred on 512.
    return 512 - kPageButtonWidth / 2 - (kPageButtonWidth / 2) * pages + kPageButtonWidth * k;
}

LevelGrid LayOutLevelGrid(int levels)
{
    LevelGrid grid;
    int y = kFirstRowY;
    int row = 0;
    int column = 0;
    for (int position = 0; position < levels; ++position)
    {
        // Each page opens a row at column 2, leaving two columns to the title, so a page holds 3 +
        // 6 × 5 = 33 levels.
        if (position % kLevelsPerPage == 0)
        {
            grid.mTitleY.push_back(y + kTitleOffsetY);
            column = kTitleColumns;
        }
        grid.mButtonX.push_back(kFirstColumnX + kColumnStep * column);
        grid.mButtonY.push_back(y);
        // A row closes at the last column or at a page's last level; since a page's last level
        // also sits in the last column, each page takes exactly 7 rows.
        if (column == kColumns - 1 || position % kLevelsPerPage == kLevelsPerPage - 1)
        {
            y += kGridRowHeight;
            ++row;
            column = 0;
        }
        else
        {
            ++column;
        }
    }
    // A partly filled last row counts: 4 levels fill columns 2 to 4 of row 0 and column 0 of row
    // 1, giving 2 rows.
    grid.mRows = std::max(1, row + (column > 0 ? 1 : 0));
    return grid;
}

int FindLevelByName(const std::vector<std::string>& paths, const std::string& name)
{
    const size_t slash = name.rfind('/');
    const std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
    for (size_t i = 0; i < paths.size(); ++i)
        if (StrCompareNoCase(paths[i].c_str(), last.c_str()) == 0)
            return static_cast<int>(i);
    return -1;
}

int PickRandomLevel(int count, int current, const std::function<int()>& draw)
{
    if (count < 2)
        return -1;
    for (int i = 0; i < kRandomDraws; ++i)
    {
        // The modulo keeps non-negative draws inside the list; a draw equal to current is retried,
        // up to 10 draws in all.
        const int position = draw() % count;
        if (position != current)
            return position;
    }
    return -1;
}

bool QualifiesForTotalsLink(int kind, int medal, bool perfect)
{
    switch (kind)
    {
    case 0: return perfect;
    // Kind 1 excludes perfect levels, so a level that is both gold and perfect is found only
    // through kind 0.
    case 1: return medal == 0 && !perfect;
    case 2: return medal == 1;
    case 3: return medal == 2;
    default: return false;
    }
}

int FindNextQualifying(int count, int current, const std::function<bool(int position)>& qualifies)
{
    if (count < 2)
        return -1;
    for (int i = 1; i < count; ++i)
    {
        // Tries from one after current round to one before it: with count 5 and current 3, the
        // order is 4, 0, 1, 2.
        const int position = (current + i) % count;
        if (qualifies(position))
            return position;
    }
    return -1;
}

int ScrollValueShowingRow(int value, int row)
{
    if (value <= row && row <= value + 1)
        return value;
    // With value 4, rows 4 and 5 are visible and leave it unchanged; row 7 gives 6, putting it at
    // the bottom, and row 2 gives 2, putting it at the top.
    return row > value ? row - 1 : row;
}

int GetPageAtScroll(int scrollY)
{
    return scrollY / (kRowsPerPage * kGridRowHeight);
}

bool TrimThumbnailCaches(const std::vector<ImageMgr*>& caches)
{
    uint32_t total = 0;
    for (ImageMgr* cache : caches)
        if (cache != nullptr)
            total += cache->GetMemSize();
    if (total <= kThumbnailCacheLimit)
        return false;
    std::vector<PurgeEntry> entries;
    for (ImageMgr* cache : caches)
        if (cache != nullptr)
            cache->AddPurgeEntries(entries);
    // The request is the excess over 8 MiB, so a total of 11 MiB asks for 3 MiB; afterwards each
    // cache drops the images whose data was purged.
    PurgeSortedEntries(total - kThumbnailCacheTarget, entries);
    for (ImageMgr* cache : caches)
        if (cache != nullptr)
            cache->RemoveImagesWithoutData();
    return true;
}

}
