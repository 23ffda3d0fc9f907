#pragma once

#include "widgets/Dialog.h"

#include "core/RefPtr.h"

#include <cstdint>
#include <vector>

namespace Lark
{

class DialogSkin;
class DialogSkinInst;
class MemoryImage;

// The skinned dialog: a Dialog that takes its background, fonts and buttons
// from the dialog skin current when it is made, with an optional third
// button (id 1002), sliding in and out, zooming and fading, and dimming of
// the screen behind it. Effect timings are in updates of 10 ms. A dialog
// that finishes a slide out or a disappearing effect removes itself and is
// deleted by the application at the next safe point.
class SimpleDialog : public Dialog
{
public:
    RefPtr<DialogSkin> mSkin;
    RefPtr<DialogSkinInst> mSkinInst;
    MemoryImage* mCachedImage = nullptr; // owned
    int32_t mSlideTarget = 0;
    int32_t mSlideDirection = 0; // 1 towards larger coordinates, -1 smaller, 0 idle
    int32_t mSlideStep = 20;     // pixels per update
    bool mSlideVertical = true;
    int32_t mZoomFrame = 0;
    int32_t mZoomFrameCount = 15;
    int32_t mZoomMode = 0; // 1 appearing, -1 disappearing
    bool mFade = false;
    bool mCacheAnimations = true;
    float mZoomOriginX = -1000.0f; // manager coordinates; -1000: the middle
    float mZoomOriginY = 0.0f;
    float mZoomCenterX = 0.0f; // relative to the dialog
    float mZoomCenterY = 0.0f;
    float mZoomValue = 1.0f;
    bool mRenderingCache = false;
    std::vector<Widget*> mExtraWidgets; // hidden during an effect; not owned
    bool mRemoveAfterSlide = false;
    DialogButton* mThirdButton = nullptr; // owned
    bool mThirdButtonSwapsRows = false;
    bool mThirdButtonCentered = false;
    int32_t mThirdButtonGap = 10;
    uint32_t mDimColor = 0; // 0xAARRGGBB filled over the screen first; 0 none

    // Needs a current skin with a button image; throws OakException without.
    SimpleDialog(int32_t id, bool modal, const LarkString& header, const LarkString& lines,
                 const LarkString& footer, int32_t buttonMode);
    ~SimpleDialog() override;

    void AddedToManager(WidgetManager* manager) override;
    void RemovedFromManager(WidgetManager* manager) override;
    void Update() override;
    void Draw(Graphics* g) override;
    void DrawAll(ModalFlags& flags, Graphics* g) override;
    void OrderChanged() override;
    void SetVisible(bool visible) override;
    void Resize(int32_t x, int32_t y, int32_t width, int32_t height) override;
    int32_t GetPreferredHeight(int32_t width) override;
    virtual void CacheImage();

    void AddThirdButton(const LarkString& label, bool swapRows);
    void SlideInFromTop();
    void SlideInFromSide(bool fromLeft);
    void SlideOutToTop();
    void SlideOutToSide(int32_t direction);
    void SetSlideSteps(int32_t updates);
    void ZoomIn();
    void ZoomOut();
    void FadeIn();
    void FadeOut();
    void AppearAnim();
    void DisappearAnim();
    // 3 fade in, 2 zoom in, 1 slide in from the top.
    void Appear(int32_t kind);
    void StopEffects();
    bool IsSliding() const { return mSlideDirection != 0; }
    bool IsAnimatingCached() const { return mZoomMode != 0 && mCachedImage != nullptr; }
    bool UsesCachedAnim() const;
    void AddExtraWidget(Widget* widget);
    void AddAndDrawExtraWidget(Graphics* g, Widget* widget);
    void DrawExtraWidgets(Graphics* g);
    void DrawWidgetAt(Graphics* g, Widget* widget, bool force);
    void DisableMouse();

    // Shows a modal message box of width 300 and waits for it; the id of the
    // button that closed it.
    static int32_t RunModal(const LarkString& header, const LarkString& lines, int32_t buttonMode,
                            const LarkString& footer);
    static void InstallDefaultSkin();
    static void ClearGlobalSkin();

protected:
    void CreateButtons();
    void PlaceThirdButton();
    void UpdateSlide();
    void UpdateZoom();
    void DrawCached(Graphics* g);
    void PrepareAccelAnim(bool suppress);
    void RemoveAndDeleteSelf();
    void ForgetInApp();

private:
    // A slide and a zoom may end in the same update: the dialog is handed
    // to deferred deletion only once.
    bool mDeleteRequested = false;
};

}
