/*
 * Converts one XML text file into its binary element stream. Convert opens the text with an
 * XMLParser that carries this writer's space-run setting. WriteElements writes the version and
 * then each element's record into an in-memory DataSync. The bytes reach binPath only after every
 * element has been read without error.
 */
#include "XmlBinWriter.h"

#include "streams/DataSync.h"
#include "files/FileUtil.h"
#include "core/OakException.h"
#include "parse/ParserElement.h"
#include "parse/XMLParser.h"

namespace Lark
{

XmlBinWriter::XmlBinWriter() : mKeepSpaceRuns(false)
{
}

bool XmlBinWriter::WriteElements(XMLParser& reader, DataSync& out)
{
    out.SyncVersion(1);
    ParserElement element(true);
    while (reader.NextElement(element))
        element.Sync(out);
    if (reader.HasFailed())
    {
        mError = reader.GetErrorText().ToUTF8() + " (" + reader.GetFileName() + ":" +
                 std::to_string(reader.GetLineNumber()) + ")";
        return false;
    }
    return true;
}

bool XmlBinWriter::Convert(const std::string& xmlPath, const std::string& binPath)
{
    mError.clear();
    XMLParser reader;
    // This is set before OpenFile so that the stored texts match what a reader with the same
    // setting would yield.
    reader.mKeepSpaceRuns = mKeepSpaceRuns;
    if (!reader.OpenFile(xmlPath, false))
    {
        mError = reader.GetErrorText().ToUTF8();
        return false;
    }
    DataSync out;
    out.SetWriterMemory(4096);
    // On failure this returns before anything is written, so an existing output file stays as it
    // was.
    if (!WriteElements(reader, out))
        return false;
    DataWriter* writer = out.GetWriter();
    if (!WriteBytesToFileMakeDirs(binPath, writer->GetData(), writer->GetLength()))
    {
        mError = "Unable to write " + binPath;
        return false;
    }
    return true;
}

}
