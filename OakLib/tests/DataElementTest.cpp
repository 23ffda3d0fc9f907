/*
 * Checks that ListDataElement copies, made by Duplicate or Assign, are deep and independent of the
 * source, and that SingleDataElement keeps its text and its list flag through Duplicate.
 */
#include "parse/DataElement.h"
#include "parse/ListDataElement.h"
#include "parse/SingleDataElement.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Lark;

namespace
{

// (a, (b))
ListDataElement MakeNested()
{
    ListDataElement list;
    // The elements are allocated with new and never deleted by the test itself.
    list.Append(new SingleDataElement("a"));
    ListDataElement* inner = new ListDataElement();
    inner->Append(new SingleDataElement("b"));
    list.Append(inner);
    return list;
}

const LarkString& TextAt(const ListDataElement& list, int i)
{
    // The static cast assumes element i is a single element and not a list.
    return static_cast<const SingleDataElement*>(list.At(i))->mString;
}

}

TEST(ListDataElement, DuplicatesAreDeep)
{
    ListDataElement original = MakeNested();
    std::unique_ptr<DataElement> copy(original.Duplicate());
    ASSERT_TRUE(copy->mIsList);
    ListDataElement& list = static_cast<ListDataElement&>(*copy);
    ASSERT_EQ(list.Size(), 2);
    EXPECT_NE(list.At(0), original.At(0));
    EXPECT_NE(list.At(1), original.At(1));
    EXPECT_EQ(TextAt(list, 0), "a");

    // Changing the original leaves the copy as it was.
    static_cast<SingleDataElement*>(original.At(0))->mString = "changed";
    static_cast<ListDataElement*>(original.At(1))->Clear();
    EXPECT_EQ(TextAt(list, 0), "a");
    EXPECT_EQ(static_cast<ListDataElement*>(list.At(1))->Size(), 1);
}

TEST(ListDataElement, AssignReplacesTheElements)
{
    ListDataElement target;
    target.Append(new SingleDataElement("old"));
    target.Append(new SingleDataElement("older"));
    ListDataElement source = MakeNested();
    target.Assign(source);
    ASSERT_EQ(target.Size(), 2);
    EXPECT_EQ(TextAt(target, 0), "a");
    EXPECT_TRUE(target.At(1)->mIsList);

    // A list assigned to itself keeps its elements.
    target.Assign(target);
    const ListDataElement& same = target;
    target = same;
    ASSERT_EQ(target.Size(), 2);
    EXPECT_EQ(TextAt(target, 0), "a");
}

TEST(SingleDataElement, KeepsItsTextAndCopies)
{
    SingleDataElement empty;
    EXPECT_FALSE(empty.mIsList);
    EXPECT_TRUE(empty.mString.IsEmpty());
    // The quotes inside the text are kept as written.
    SingleDataElement quoted(LarkString("'it''s'"));
    std::unique_ptr<DataElement> copy(quoted.Duplicate());
    EXPECT_FALSE(copy->IsList());
    EXPECT_EQ(static_cast<SingleDataElement&>(*copy).mString, "'it''s'");
}
