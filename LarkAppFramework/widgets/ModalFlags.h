#pragma once

#include <cstdint>

namespace Lark
{

// Bits of the flag set that every update, draw and hit-test walk carries.
enum WidgetFlag : int32_t
{
    FlagUpdate = 0x01,    // Update (and UpdateF) is called
    FlagMarkDirty = 0x02, // the widget is marked dirty on every update
    FlagDraw = 0x04,      // the widget's own Draw is called
    FlagClip = 0x08,      // drawing is clipped to the widget's rectangle
    FlagMouse = 0x10,     // hit tests may find the widget or descend into it
    FlagFocus = 0x20      // the widget may keep the focus below a modal widget
};

// (flags OR add) AND NOT remove: how a container's modifiers change the set
// it passes on to its subtree.
inline int32_t ApplyFlagModifiers(int32_t flags, int32_t add, int32_t remove)
{
    return (flags | add) & ~remove;
}

// The flag sets of one walk, passed by reference from the root down: one set
// for widgets at or above the manager's modal widget, one for those below it.
struct ModalFlags
{
    int32_t mAboveModalFlags = 0;
    int32_t mBelowModalFlags = 0;
    // Which set is in force; once set it stays set for the rest of the walk.
    bool mAboveModal = true;

    int32_t GetFlags() const { return mAboveModal ? mAboveModalFlags : mBelowModalFlags; }
};

// Applies a container's modifiers to both sets for the life of the scope and
// restores them on exit, also when an exception passes.
class ModalFlagsScope
{
public:
    ModalFlagsScope(ModalFlags& flags, int32_t add, int32_t remove)
        : mFlags(flags), mSavedAbove(flags.mAboveModalFlags), mSavedBelow(flags.mBelowModalFlags)
    {
        flags.mAboveModalFlags = ApplyFlagModifiers(flags.mAboveModalFlags, add, remove);
        flags.mBelowModalFlags = ApplyFlagModifiers(flags.mBelowModalFlags, add, remove);
    }
    ~ModalFlagsScope()
    {
        mFlags.mAboveModalFlags = mSavedAbove;
        mFlags.mBelowModalFlags = mSavedBelow;
    }
    ModalFlagsScope(const ModalFlagsScope&) = delete;
    ModalFlagsScope& operator=(const ModalFlagsScope&) = delete;

private:
    ModalFlags& mFlags;
    int32_t mSavedAbove;
    int32_t mSavedBelow;
};

}
