#pragma once
// The level-select screen's rules that need no window: how far the level
// list reaches, the page buttons, the grid, finding a level by name, the
// random pick, the totals links, scrolling a row into view, and trimming
// the thumbnail caches. Positions are in design pixels (1024 x 768).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Lark
{

class ImageMgr;

// Levels on one page of the grid: a title row with three levels, then six
// rows of five.
constexpr int kLevelsPerPage = 33;
constexpr int kRowsPerPage = 7;
constexpr int kGridRowHeight = 133;
// The largest list bound; a mission that crosses it is still listed whole.
constexpr int kMaxListedLevels = 396;
// The thumbnail caches are trimmed to 8 MiB once they pass 10 MiB.
constexpr uint32_t kThumbnailCacheLimit = 0xA00000;
constexpr uint32_t kThumbnailCacheTarget = 0x800000;

// The levels the list takes of missions holding these counts of levels, in
// file order, for progress p (levels reached): whole missions until at least
// min(3 p + 3, 396) levels are listed.
int CountListedLevels(const std::vector<int>& levelsPerMission, int progress);

// Page buttons: none below 34 levels, else one per page of 33.
int GetPageButtonCount(int levels);
// The x of page button k of that many (a row of 60-wide buttons centred on
// x 512).
int GetPageButtonX(int k, int buttons);

// Where the grid puts each level (top-left of its 160 x 120 button, in the
// scroller's space) and each page title (x 40, row y + 20), and the rows
// it uses (1 for an empty list).
struct LevelGrid
{
    std::vector<int> mButtonX;
    std::vector<int> mButtonY;
    std::vector<int> mTitleY;
    int mRows = 1;
};
LevelGrid LayOutLevelGrid(int levels);

// The position of the level whose path equals the last part of name (after
// its last '/'), without regard to case; -1 when none does.
int FindLevelByName(const std::vector<std::string>& paths, const std::string& name);

// The position random play selects among count levels while current is
// shown: up to 10 draws (draw() gives a non-negative number), the first
// that differs from current; -1 when fewer than two levels are listed or
// every draw missed.
int PickRandomLevel(int count, int current, const std::function<int()>& draw);

// Whether a level's best result counts for a totals link: kind 0 perfect,
// 1 gold and not perfect, 2 silver, 3 finished without a medal. medal is
// the medal of the best shot count (0 gold, 1 silver, 2 none).
bool QualifiesForTotalsLink(int kind, int medal, bool perfect);
// The next qualifying position after current (wrapping round the list),
// never current itself; -1 when none qualifies or fewer than two levels.
int FindNextQualifying(int count, int current, const std::function<bool(int position)>& qualifies);

// The scroll value (in rows; two rows are visible from value) that shows
// row: unchanged when it is visible, else the row as the lower visible row
// (below) or the upper one (above).
int ScrollValueShowingRow(int value, int row);

// The page whose rows the scroll offset (pixels) shows.
int GetPageAtScroll(int scrollY);

// The memory of the caches together; above 10 MiB the oldest images are
// purged until 8 MiB remain and the emptied entries are dropped. Answers
// whether it trimmed.
bool TrimThumbnailCaches(const std::vector<ImageMgr*>& caches);

}
