#pragma once
#include "core/RefCount.h"
#include "text/LarkString.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Lark
{

class LeaderboardMgr;
class MemoryImage;
class TrophyMgr;

// One trophy: where its texts are in the string table, the condition that
// earns it (kind, sequence, count, the game mode it is checked after), its
// look (type, colour, decorations) and its state as last evaluated. The
// trophy manager makes them; holders keep them alive by reference count
// across a new definition pass.
class TrophyInfo : public RefCount
{
public:
    // Shapes of the cup; colours.
    enum Type
    {
        kBeerGlass = 1,
        kBigTower = 2,
        kBowl = 3,
        kGoblet = 4,
        kMedal = 5,
        kSmallTower = 6,
        kWineGlass = 7
    };
    enum Colour
    {
        kGold = 0,
        kSilver = 1,
        kBronze = 2
    };
    static constexpr int kTrophyCount = 121;

    // The trophy's id name for the achievement service (index 0 to 120),
    // "" outside.
    static const char* GetIdName(int index);

    TrophyInfo();
    ~TrophyInfo() override;

    // The cached picture (parts and caption, exactly the area drawn),
    // composed when there is none or its pixels were purged. Owned by the
    // trophy.
    MemoryImage* GetImage(TrophyMgr& manager);
    // A new picture: a measure pass, then a draw pass into an image of the
    // measured size (at least 1 x 1). The caller owns it.
    MemoryImage* BuildImage(TrophyMgr& manager);
    void DropImage();
    bool HasImage() const { return mPicture != nullptr; }

    // Passes the id name to the achievement service when earned.
    void ReportAchievement(LeaderboardMgr* service, bool flag) const;

    int mIndex = 0;      // in the manager's list; the profile's trophy bit
    int mStringId = 0;   // name; the description is the next entry
    int mSortKey = 0;    // orders newly earned trophies
    int mMode = -1;      // -1 any, 1 adventure, 2 single levels, 5 challenge
    bool mEarned = false;
    int mKind = 0;       // condition kind 1 to 19
    int mSequence = 0;   // rank for kinds 11 and 12, power-up bit for 13
    int mCount = 0;      // threshold
    int mType = kBeerGlass;
    int mColour = kGold;
    uint32_t mFlairBits = 0;
    uint32_t mMedalBits = 0;
    int mPictureHeight = 0;   // the parts' height in the picture, without the caption
    LarkString mName;
    LarkString mDescription;
    LarkString mProgressText; // while not earned
    LarkString mAchievedText; // appended to the description once earned

private:
    std::unique_ptr<MemoryImage> mPicture;
};

}
