#pragma once
#include "core/RefPtr.h"
#include "files/FileUtil.h"
#include "progress/TrophyInfo.h"
#include "text/LarkString.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Lark
{

class BulwarkProfile;
class Graphics;
class Image;
class LarkAppBase;
class MemoryImage;

// The 121 trophies: their definitions (from the string table: a name and a
// description entry per trophy whose attributes give threshold and look;
// the condition kinds, modes and order are fixed here), the statistics they
// depend on (computed from the current player's profile and the level
// list), and the awards, kept as the profile's trophy bits. After a game the
// trophies newly earned are collected for the trophy dialog.
//
// One exists for the application's life; Init runs once the string table is
// read and again after it is reloaded. The level list, the leaderboard and
// the debug switch come from GetProgressServices(). Main thread only.
class TrophyMgr
{
public:
    static constexpr int kTrophiesPerPage = 8;
    static constexpr int kRankCount = 13;
    static constexpr int kFirstPartImage = 537; // the bronze and silver tint caches' base id

    // app is not owned; may be null (tests).
    explicit TrophyMgr(LarkAppBase* app);
    virtual ~TrophyMgr();
    TrophyMgr(const TrophyMgr&) = delete;
    TrophyMgr& operator=(const TrophyMgr&) = delete;

    // (Re)builds every definition; false on the first bad entry, with the
    // message in mErrorText (the trophies defined so far stay).
    bool Init();
    // Evaluates the trophies of the mode (-1: all, nothing collected as new;
    // 3 counts as 2) for the profile, grants and revokes its trophy bits,
    // refills mNewTrophies and submits the statistics. debugList: only the
    // developer's fixed list is put in mNewTrophies.
    void CheckTrophies(BulwarkProfile* profile, int mode, bool debugList);
    void ComputeStats(BulwarkProfile* profile);
    void ComputeLevelTotals(BulwarkProfile* profile);

    // Null outside the list. buildPicture: the trophy's picture is made
    // now when it has none (TrophyMgrPictures.cpp).
    TrophyInfo* GetTrophy(int index, bool buildPicture = false);
    TrophyInfo* FindTrophy(int index) const;
    int GetTrophyCount() const { return static_cast<int>(mTrophies.size()); }
    int GetPageCount() const;
    int CountEarned() const;
    const LarkString& GetPageCaption(int page) const;
    // Drops every trophy's picture and the tinted part images.
    void ReleaseImages();

    // ---- Pictures (TrophyMgrPictures.cpp) ----
    // The part's image in a colour (0 gold and 3 as it is, 1 silver, 2
    // bronze; tinted copies are made once per image and kept); a blank
    // 10 x 10 image when the resource cannot be had. Not owned.
    Image* GetPartImage(int part, int colour);
    // The part in the trophy's colour, at (dx, dy) plus the part's offset.
    void DrawPart(Graphics* g, const TrophyInfo& trophy, int part, int dx, int dy);
    // Base and mid piece, the type's decorations and body, the medal
    // decorations and the caption, in that order. Drawing into a bounds
    // measuring image stores the parts' height as the picture height.
    void ComposeTrophy(Graphics* g, TrophyInfo& trophy);
    // Where part images come from (resource id -> image, null when
    // missing); by default the application's resource manager. Tests
    // install their own images.
    std::function<Image*(int32_t)> mPartImageSource;

    // Kind descending, then sort key descending; then only the most
    // advanced of a kind (all power-up trophies), and no silver beside the
    // gold that covers it.
    static void OrderNewTrophies(std::vector<RefPtr<TrophyInfo>>& list);

    // A game board exists (statistics are submitted only then); installed
    // by the application, false without it.
    std::function<bool()> mBoardExists;

    // Read by the trophy dialog and screen, the map and the leaderboard.
    std::string mErrorText;
    std::vector<RefPtr<TrophyInfo>> mNewTrophies;
    int mCountableTrophies = 0;
    std::vector<int> mMissionMedals; // per adventure mission: 0 gold, 1 silver, 2 none, 3 not played (debug)
    int mAdventureScore = 0;
    int mAdventureShots = 0;
    bool mChampionPageVisible = false;
    bool mMissionStatsStale = true;
    bool mLevelStatsStale = true;
    bool mChampionCheckDue = true;
    int mMissionsWithoutMedal = 0;
    int mLevelsPlayed = 0;
    int mGoldMissions = 0;
    int mGoldLevels = 0;
    int mAllGoldRanks = 0;
    int mPerfectMissions = 0;
    int mPerfectLevels = 0;
    int mSilverOnlyMissions = 0;
    int mSilverLevels = 0; // silver or better
    int mAllSilverRanks = 0;
    bool mAllMissionsPlayed = false;
    bool mAllLevelsPlayed = false;
    int mLevelScore = 0;
    int mLevelShots = 0;
    int mRankGoldMissions[kRankCount] = {};
    int mRankMedalState[kRankCount] = {}; // 0 all gold, 1 all silver or better, 2 otherwise, 3 incomplete (debug)
    int mRankSilverOnlyMissions[kRankCount] = {};
    bool mAllEarned = false;

private:
    struct Step;
    void RunStep(const Step& step);
    void AddCaption(int textId, int* counter, const char* total);
    void AddTrophy(int kind, int sequence, int defaultColour);
    LarkString FormatCountText(int textId, int count) const;
    int ReadType(int stringId) const;
    uint32_t ReadBits(int stringId, const char* attribute, const std::map<std::string, uint32_t, NoCaseLess>& names) const;
    [[noreturn]] void DefinitionError(int stringId, const std::string& detail) const;
    void FillNameMaps();

    bool EvaluateTrophy(BulwarkProfile* profile, TrophyInfo& trophy);
    bool EvaluateCount(BulwarkProfile* profile, TrophyInfo& trophy);
    bool EvaluateRank(TrophyInfo& trophy);
    bool EvaluateLevels(BulwarkProfile* profile, TrophyInfo& trophy);
    bool EvaluateChampion();
    void NeedMissionStats(BulwarkProfile* profile);
    void NeedLevelStats(BulwarkProfile* profile);
    void AppendLevelNote(LarkString& text) const;
    void SubmitStats(BulwarkProfile* profile);

    LarkAppBase* mApp; // not owned
    // State of a definition pass.
    int mCurrentKind = 0;
    int mNextSequence = 0;
    int mDefaultCount = 0;
    int mCurrentMode = -1;
    int mNextStringId = 0;
    std::map<std::string, uint32_t, NoCaseLess> mMedalNames;
    std::map<std::string, uint32_t, NoCaseLess> mFlairNames;
    std::vector<LarkString> mPageCaptions;
    int mCaptionCounters[3] = {}; // adventure, challenge, level pages so far
    std::vector<RefPtr<TrophyInfo>> mTrophies;
    // Tinted part images by resource id: [0] silver, [1] bronze; owned.
    std::map<int32_t, std::unique_ptr<MemoryImage>> mTintCache[2];
    std::unique_ptr<MemoryImage> mBlankPart; // stands in for a missing part image
};

}
