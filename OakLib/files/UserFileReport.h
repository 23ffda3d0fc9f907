#pragma once

#include <string>

namespace Lark
{

// A problem with one of the player's own files (the settings, the player
// profiles, their lists, the score lists), as the code that found it
// reports it: what happened and to which file, so that the game can tell
// the player in its own words, and a line for the trace file that says it
// in a developer's. Paths are full paths. Texts never hold the file key.
struct UserFileReport
{
    enum Problem
    {
        // The file is there but gives no bytes (no permission, a folder in
        // its place, a link that leads nowhere): it is left as it is and
        // nothing is written over it.
        kUnreadable,
        // Damaged, and kept as mAside; what it held starts afresh.
        kDamaged,
        // Damaged, but it could not be moved aside: it is left as it is
        // and nothing is written over it.
        kDamagedLeft,
        // Of a newer version than this program reads: left as it is and
        // nothing is written over it.
        kNewer,
        // A write failed; the file written before is kept.
        kNotWritten,
        // A damaged list of players, kept as mAside, was made again from
        // the players' own files.
        kListRebuilt,
        // A value of the file was out of bounds and has been put right; a
        // copy of the file as it was is kept as mAside.
        kRepaired
    };

    Problem mProblem = kUnreadable;
    std::string mPath;
    std::string mAside; // kDamaged, kListRebuilt, kRepaired: where the damaged bytes are
    std::string mText;  // the trace line
};

}
