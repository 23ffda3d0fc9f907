#pragma once

#include "core/RefCount.h"

#include <cstdint>

namespace Lark
{

class Graphics;

// Decoration a skin attaches to one dialog: it follows the dialog's updates
// and size changes and draws before and after it. The dialog holds the only
// counted reference; a subclass keeps a plain pointer back to its dialog.
class DialogSkinInst : public RefCount
{
public:
    ~DialogSkinInst() override = default;
    virtual void Update() {}
    virtual void DrawBefore(Graphics*) {}
    virtual void DrawAfter(Graphics*) {}
    virtual void Resize(int32_t, int32_t, int32_t, int32_t) {}
};

}
