#pragma once

#include "app/LarkAppBase.h"

#include <memory>

namespace Lark
{

class Graphics;
class MemoryImage;

// Glimmerfall's application: its names, its settings key and its 1024 x 768
// logical screen, drawn through OpenGL unless the player switched 3D off.
// The game's screens and parts join it as they are built; until then each
// frame shows a drawn title scene.
class MyApp : public LarkAppBase
{
public:
    MyApp();
    ~MyApp() override;

    bool DrawFrame(bool force) override;

private:
    void DrawTitleScene(Graphics& g);
    MemoryImage* GetOrbImage();

    std::unique_ptr<MemoryImage> mOrb; // made on first draw
};

}
