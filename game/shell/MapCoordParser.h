#pragma once
// Reads city positions from an XML list of "Level" elements with "x" and
// "y", in mission order. The map uses its built-in tables; this reader is
// for developer files of city positions.
#include "parse/OakParser.h"

namespace Lark
{
class Point;
}

class MapCoordParser : public Lark::OakParser
{
public:
    static constexpr int kEntryCount = 137;

    // table: 137 entries, not owned; filled from entry 0 on, and entries
    // past the last keep overwriting entry 136.
    explicit MapCoordParser(Lark::Point* table);

    void HandleDocument() override;

private:
    Lark::Point* mTable;
};
