#pragma once

#include "core/RefCount.h"
#include "core/RefPtr.h"
#include "parse/PropSync.h"
#include "text/LarkString.h"

#include <cstdint>

namespace Lark
{

// One property of a panel category; a plain value, copied with its category.
struct PropertyRow
{
    int32_t mKind = 0;              // a PropEditInterface kind
    PropSync* mSource = nullptr;    // not owned; null: the group's selection
    RefPtr<RefCount> mOwner;        // keeps a variable binding alive
    LarkString mName;               // the key given to SyncProp
    LarkString mLabel;
    LarkString mButtonValue;        // what a button row hands to the objects
    PropChoiceList mChoices;        // empty: the source is asked
    int32_t mWidth = 0;             // pixels; 0 or less: the default share
    int32_t mFlags = 0;             // free for the panel's owner
};

}
