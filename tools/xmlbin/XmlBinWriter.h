#pragma once
#include <string>

namespace Lark
{

class DataSync;
class XMLParser;

// Writes the binary form of an XML data file: a DataSync stream of version 1
// holding one element record per element, in the order the text reader
// yields them. The game's XML reader prefers "<name>.xml.bin" when the pack
// file holds it, so converting a file changes how fast it loads, never what
// the game reads.
class XmlBinWriter
{
public:
    XmlBinWriter();

    // Reads xmlPath as text and writes its binary form to binPath (folders
    // are made; the old file stays when anything fails). False, with the
    // error set, when the text cannot be read or written.
    bool Convert(const std::string& xmlPath, const std::string& binPath);
    // The version and a record for every element the reader still yields.
    bool WriteElements(XMLParser& reader, DataSync& out);

    const std::string& GetError() const { return mError; }

    // Set for files whose reader keeps runs of spaces in texts (the strings
    // file): the texts are stored as that reader sees them.
    bool mKeepSpaceRuns;

private:
    std::string mError;
};

}
