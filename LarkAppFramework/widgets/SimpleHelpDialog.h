#pragma once

#include "widgets/SimpleDialog.h"

#include <cstdint>
#include <vector>

namespace Lark
{

// A modal help box ("Ok") listing lines in up to three columns.
class SimpleHelpDialog : public SimpleDialog
{
public:
    static constexpr int kColumnCount = 3;
    int32_t mColumn = 0;
    int32_t mColumnWidths[kColumnCount] = {0, 0, 0};
    std::vector<LarkString> mColumns[kColumnCount];

    SimpleHelpDialog(int32_t id, const LarkString& title);
    ~SimpleHelpDialog() override;

    // Clamped to 0..2.
    void SetColumn(int32_t column);
    void AddLine(const LarkString& text);
    // Sizes the dialog to its columns; with centre, centres it in the window.
    void Fit(bool centre);
    void Draw(Graphics* g) override;
};

}
