#pragma once
#include "common/WrappedImage.h"
#include "core/RefPtr.h"
#include "files/FileUtil.h"
#include "math/TransformMatrix.h"
#include "parse/OakParser.h"
#include "parse/ParserElement.h"
#include "scenery/BackgroundElement.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Lark
{

class DataSync;
class GameLogic;
class Graphics;
class ImageMgr;
class MemoryImage;
class ParticleBase;
class ParticleSystem;

// The player's background contrast setting (0..1); the game application
// keeps it with its settings ("BackgroundContrast").
extern float gBackgroundContrast;

// The optimisation file of a background file: "levels/backgrounds/" +
// "optimize/" + the name without a leading "levels/backgrounds/", with
// ".opt" for its extension.
std::string GetBackgroundOptimizePath(const std::string& backgroundFile);
// Value x (0..1) along the list of n floats spread evenly over 0..1.
float LookupFloatCurve(float x, const std::vector<float>& values);

// The scenery behind a level: reads a background definition file into a
// list of layers, recolours their palettes for the contrast setting, draws
// them (through one pre-rendered screen image while they stand still),
// scrolls them between levels, and celebrates a won level with the
// level-up animation and fireworks. Owned by its game mode; main thread.
class BackgroundMgr : public OakParser
{
public:
    // Hooks of the game application; empty ones do nothing.
    struct AppHooks
    {
        std::function<void(int track)> mPlayMusicTrack;  // with cross-fade
        std::function<bool()> mMusicChangePending;       // a change pending while a track plays
        // The level-up sequence for a game mode, added to the front system.
        std::function<ParticleBase*(GameLogic*)> mMakeLevelUpSequence;
        std::function<void(ParticleBase*)> mResetLevelUpSequence;
        std::function<void(ParticleBase*)> mRefreshLevelUpButtons;
        // The board runs more than one game step per frame.
        std::function<bool()> mIsFastForwarding;
        // Hides the board's celebration buttons.
        std::function<void(GameLogic*)> mHideCelebrationButtons;
    };
    static AppHooks sHooks;

    // A palettized image of the scenery with its palette as loaded.
    class AdjustPaletteInfo : public RefCount
    {
    public:
        MemoryImage* mImage = nullptr; // not owned
        uint32_t mSavedPalette[256] = {};
    };

    // While it lives, a replay snapshot is being restored: a cache render
    // asked for at the same scroll is skipped.
    class CacheRenderGuard
    {
    public:
        explicit CacheRenderGuard(BackgroundMgr& manager);
        ~CacheRenderGuard();

    private:
        BackgroundMgr& mManager;
        bool mFlag;
        float mScroll;
    };

    static constexpr int kRelaxTrailId = 1237;
    static constexpr int kLevelUpId = 1238;
    static constexpr uint32_t kAccentColor = 0x03D2FE;

    // logic may be null (a scenery without a game, as in tests).
    explicit BackgroundMgr(GameLogic* logic);
    ~BackgroundMgr() override;

    // ---- Definitions (the file).
    void Clear();
    bool Parse(const std::string& path, bool showErrors) override;
    bool PopFile() override;
    void HandleDocument() override;
    // A new file (or the last one again for an empty name), with error
    // boxes; false when it fails.
    bool LoadFile(const std::string& name);
    void ParseDefVals();
    void ResetPlacement();
    void AccumulateLevelUpDelays();
    const ParserElement* FindImageDef(const std::string& id) const;

    const std::vector<RefPtr<BackgroundElement>>& GetElements() const { return mElements; }
    int GetElementCount() const { return static_cast<int>(mElements.size()); }
    BackgroundElement* GetElement(int index) const;
    int GetFireworkLayer() const { return mFireworkLayer; }
    void GetFireworkRange(int& x1, int& x2, int& y1, int& y2) const;
    void GetFireworkStart(int& x1, int& x2, int& y) const;
    int GetLevelUpScroll() const { return mLevelUpScroll; }
    int GetThumbnailSidewalkDY() const { return mThumbnailSidewalkDY; }
    const Rect& GetBoundingRect() const { return mBoundingRect; }
    int GetThumbBGColor(bool adjusted) const { return adjusted ? mThumbBGAdjusted : mThumbBGRaw; }
    BackgroundElement* GetThumbBGElement() const { return mThumbBGElement; }

    // ---- Images, palettes and caches.
    void LoadElementImages(BackgroundElement& element);
    WrappedImageRef LoadImageFile(const std::string& path, ImageMgr& cache);
    // New images, owned by the caller.
    static MemoryImage* CombinePalette(MemoryImage* base, MemoryImage* palette);
    static MemoryImage* ApplyHSL(MemoryImage* image, const std::string& hsl, bool& isCopy);
    static MemoryImage* CopyImage(MemoryImage* image);
    void ApplyContrast();
    void CollectPaletteImages();
    void RenderCache(bool force);
    void UpdateCacheRender();
    void DropCachedImage();
    void DrawVisibleElements(Graphics* g);
    void LoadOptimizeCache();
    bool ReadOptimizeCache();
    bool IsMaskValid(bool levelUp) const;
    int GetCacheRenderDelay() const;
    // A palette with every entry of the element's dark palette that has the
    // top alpha bit set as 0xFF000000 | colour and the others 0; null
    // without a palettized dark image. Owned by the caller (new[]).
    uint32_t* MakeSilhouettePalette(const BackgroundElement& element, uint32_t color) const;
    void WriteOptimizeCacheHook() {}
    MemoryImage* GetCacheImage() const { return mCacheImage ? mCacheImage->Get() : nullptr; }
    int GetPendingRender() const { return mPendingRender; }
    const std::vector<bool>& GetMask(bool levelUp) const { return levelUp ? mLevelUpMask : mNormalMask; }
    float GetAppliedContrast() const { return mAppliedContrast; }
    float GetAppliedBrightness() const { return mAppliedBrightness; }
    int GetPaletteListSize() const { return static_cast<int>(mPaletteList.size()); }
    bool mUseCache = true;

    // ---- Run time.
    void Update();
    void Draw(Graphics* g);
    void DrawPreview(Graphics* g);
    void DrawThumbnail(Graphics* g);
    void DrawZoomed(Graphics* g, float scale);
    void DrawCelebration(Graphics* g);
    static void SetScrollY(float scroll) { BackgroundElement::sSharedScroll = scroll; }
    static float GetScrollY() { return BackgroundElement::sSharedScroll; }
    void ScrollBy(float dx, float dy);
    void MoveElementsBy(float dx, float dy);
    void ArrangeMissionStrip(bool before);
    void UseRelaxBackground();
    bool IsRelax() const { return mRelax; }
    void StartCelebration();
    void StopCelebration();
    void BeginCelebration();
    void UpdateCelebration();
    void UpdateCelebrationButtons();
    void UpdateRelax();
    void SpawnRelaxTrail();
    bool IsCelebrationStarting() const { return mCelebrationFrame >= 1 && mCelebrationFrame <= 49; }
    int GetCelebrationFrame() const { return mCelebrationFrame; }
    void DrawFrontFireworks(Graphics* g);
    ParticleBase* FindLevelUpSequence() const;
    void DrawLevelUpSequence(Graphics* g);
    void ResetLevelUpSequence();
    void RefreshLevelUpButtons();
    void EmptyHook() {}
    uint32_t GetAccentColor() const { return kAccentColor; }
    void ClearFireworks();
    void Sync(DataSync& sync);
    ParticleSystem* GetBackSystem() const { return mBackSystem.Get(); }
    ParticleSystem* GetFrontSystem() const { return mFrontSystem.Get(); }

    // The level-up drawing's parameters of an element with that delay at a
    // celebration frame: progress t, scale b, y shift c, light time d and
    // warp time e.
    struct LevelUpParams
    {
        float t, b, c;
        int d, e;
    };
    LevelUpParams GetLevelUpParams(int frame, int delay) const;

    // ---- Fireworks.
    void LaunchFirework();
    void StartCelebrationBurst();
    int GetFramesUntilFirework() const { return mFramesUntilFirework; }
    float GetLastFireworkAngle() const { return mLastFireworkAngle; }
    // Whether the game mode plays a boss mission (smiley bursts only).
    bool IsBossMission() const;

private:
    void ParseImageDef();
    void ParseImage();
    void InitElement(BackgroundElement& element, const ParserElement& source);
    void PlaceElement(BackgroundElement& element);
    void ParseBackgroundDef();
    void ParseTransform();
    void HandleConfinedInclude();
    void UniteBounds(const Rect& box);
    void DrawRelaxTiles(Graphics* g);
    void FinishCacheImage();
    // deferred: the render the update runs after the first draw.
    void DrawElementsToCache(bool deferred);

    // Run time.
    int mFramesSinceFirework = 0;
    float mLastFireworkAngle = 0.0f; // degrees
    GameLogic* mLogic;               // not owned
    int mCelebrationFrame = 0;
    bool mSkyBand = false;
    int mFramesUntilFirework = 0;
    RefPtr<ParticleSystem> mBackSystem;
    RefPtr<ParticleSystem> mFrontSystem;
    bool mRelax = false;
    int mRelaxFrame = 0;
    float mRelaxScrollX = 0.0f;
    float mRelaxScrollY = 0.0f;
    bool mClearStopsCelebration = true;
    bool mReplayGuard = false;
    float mGuardScroll = 0.0f;

    // Definitions.
    ParserElement mDefaultValues;
    std::map<std::string, ParserElement, NoCaseLess> mImageDefs;
    int mParseDepth = 0;
    std::vector<RefPtr<BackgroundElement>> mElements;
    TransformMatrix mPlacement;
    int mTransformIncludeDepth = -1;
    Rect mBoundingRect;
    bool mOpenTransform = false;
    int mFireworkLayer = 4;
    int mFireworkStartX1 = 512;
    int mFireworkStartX2 = 0;
    int mFireworkStartY = 500;
    int mFireworkX1 = 128;
    int mFireworkX2 = 896;
    int mFireworkY1 = 50;
    int mFireworkY2 = 200;
    int mLevelUpScroll = 768;
    int mThumbnailSidewalkDY = 230;
    int mThumbBGRaw = 0x8000;
    int mThumbBGAdjusted = 0x8000;
    BackgroundElement* mThumbBGElement = nullptr; // not owned: one of mElements

    // Images and caches.
    std::vector<RefPtr<AdjustPaletteInfo>> mPaletteList;
    float mAppliedBrightness = 0.0f;
    float mAppliedContrast = 0.0f;
    WrappedImageRef mCacheImage;
    int mPendingRender = 0;
    RefPtr<ImageMgr> mFileImages;
    std::vector<bool> mNormalMask;
    std::vector<bool> mLevelUpMask;
    RefPtr<ImageMgr> mProcessedImages;
};

}
