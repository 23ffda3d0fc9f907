/*
 * Builds the path of a sound's cached decoded copy by rewriting the sound's path, component by
 * component, into names that cannot leave the cache folder, then adding ".wav".
 */
#include "resources/SoundCachePath.h"

#include "files/PathUtil.h"

#include <vector>

namespace Lark
{

namespace
{
// Splits at every separator and keeps empty components, so "a//b/" gives "a", "", "b", "". The
// caller drops the empty ones.
std::vector<std::string> SplitComponents(const std::string& path)
{
    std::vector<std::string> components;
    std::string current;
    for (char c : path)
    {
        if (IsPathSeparator(c))
        {
            components.push_back(current);
            current.clear();
        }
        else
        {
            current += c;
        }
    }
    components.push_back(current);
    return components;
}
}

std::string MakeSoundCachePath(const std::string& cacheDir, const std::string& soundPath)
{
    const std::string result = AppendPathSeparator(cacheDir);

    std::string path = RemovePathExtension(soundPath);
    std::string confined;
    // With the extension removed, "C:x/y" starts the result with "_drive_C/" and continues with
    // "x/y".
    if (path.size() >= 2 && path[1] == ':')
    {
        confined = "_drive_" + path.substr(0, 1) + "/";
        path = path.substr(2);
    }
    if (!path.empty() && IsPathSeparator(path[0]))
        confined += "_root_/";
    for (const std::string& component : SplitComponents(path))
    {
        if (component.empty() || component == ".")
            continue;
        // ".." is renamed so the result never climbs: "../a" becomes "_up_/a".
        confined += component == ".." ? std::string("_up_") : component;
        confined += '/';
    }
    // A path of only separators and dots leaves this empty, and the result is the cache folder
    // followed by ".wav".
    if (!confined.empty())
        confined.pop_back(); // the last component is the file, not a folder
    return result + confined + ".wav";
}

}
