#pragma once

#include <string>

namespace Lark
{

class LarkString;
class TrophyMgr;

// Developer exports of the trophy screen.

// The part of a trophy name that goes into a file name: its ASCII letters
// and digits only, so no name can reach outside the export folder.
std::string TrophyFileKey(const LarkString& name);

// Every trophy's picture without caption as "trophy%03d_<key>.png" and its
// silhouette (0x003A3A, alpha kept) as "trophy%03d_u_<key>.png" into
// folder (created with its parents; ends with '/'). Pictures are dropped
// afterwards. Returns the number of files written; failures are traced.
int ExportTrophyPictures(TrophyMgr& manager, const std::string& folder);

// "trophies.txt" (key, description, blank line per trophy) and
// "trophies_names.txt" ("\"key\",") into folder. false (traced) when either
// cannot be written; an old file is then left as it was.
bool ExportTrophyTexts(TrophyMgr& manager, const std::string& folder);

}
