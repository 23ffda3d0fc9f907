// xmlbin: writes the binary form of XML data files.
//
//   xmlbin [-k] <file.xml>...
//
// Each file is converted to "<file.xml>.bin" beside it. -k keeps runs of
// spaces in texts, as the strings file's reader does. Exits 1 when any file
// fails, after reporting it.
#include "XmlBinWriter.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    Lark::XmlBinWriter writer;
    int files = 0;
    int failures = 0;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "-k") == 0)
        {
            writer.mKeepSpaceRuns = true;
            continue;
        }
        const std::string path = argv[i];
        ++files;
        if (!writer.Convert(path, path + ".bin"))
        {
            std::fprintf(stderr, "xmlbin: %s: %s\n", path.c_str(), writer.GetError().c_str());
            ++failures;
        }
    }
    if (files == 0)
    {
        std::fprintf(stderr, "usage: xmlbin [-k] <file.xml>...\n");
        return 1;
    }
    return failures == 0 ? 0 : 1;
}
