#pragma once

#include <cstdint>
#include <string>

namespace Lark
{

// A stored version word that a newer program of ours would have written: a
// small step above this program's version. A word further off is no
// version at all but damage (random bytes are above any small version half
// the time), and is handled as damage.
constexpr int32_t kNewerVersionSteps = 4;
constexpr bool IsNewerVersionStep(int32_t stored, int32_t ours)
{
    return stored > ours && int64_t(stored) - ours <= kNewerVersionSteps;
}

// The most bytes any of the player's own files (the settings, a player's
// file, the lists of players, the score list) is read with. The largest
// this program writes stay far below (tens of kilobytes for a player's file
// with a long level list, kilobytes for the others), so a larger file is
// damage, kept aside by a rename without being read.
constexpr uint64_t kMaxPlayerFileBytes = uint64_t(16) << 20;
constexpr const char* kTooLargePlayerFileWhy = "it is larger than any this program writes";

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
        kRepaired,
        // The list of players was not there while players' files were: it
        // was made again from them.
        kListMissing,
        // The list of players did not name every player's file there: those
        // players were added to it.
        kPlayersAdded,
        // A write failed, and no copy of the file was saved before (a first
        // save, or a list made again after the damaged one was kept aside).
        kNotWrittenNoCopy
    };

    // What that means for play, where the file is left as it is
    // (kUnreadable, kDamagedLeft, kNewer) and the player must hear more.
    enum Then
    {
        kNothingMore,
        // A player of such a file starts afresh, and nothing that player
        // does is kept.
        kPlayerNotKept,
        // The players were found from their own files, and what they play
        // is kept in those.
        kPlayersFromFiles
    };

    Problem mProblem = kUnreadable;
    Then mThen = kNothingMore;
    std::string mPath;
    std::string mAside; // kDamaged, kListRebuilt, kRepaired: where the damaged bytes are
    std::string mText;  // the trace line
};

}
