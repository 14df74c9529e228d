// What the compiler emits for a few texts, as its listing: the order of the
// operations, what each reads, the folded ones gone, the work counted and
// where each flat reduction ends.
#include "component/plain/plain_listing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "component/plain/plain_program.h"

namespace tallix::detail {
namespace {

struct ListingCase {
  const char* name;
  std::string text;
  std::string listing;
};

class PlainListingTest : public testing::TestWithParam<ListingCase> {};

TEST_P(PlainListingTest, EmitsTheListing) {
  PlainProgram program;
  ASSERT_TRUE(CompilePlain(GetParam().text, program));
  EXPECT_EQ(PlainListing(program), GetParam().listing);
}

INSTANTIATE_TEST_SUITE_P(Texts, PlainListingTest,
                         testing::ValuesIn(std::vector<ListingCase>{
                             // Both operations fold; their work is counted before the hook runs.
                             {"Folded", "1+2*3",
                              "+2 messages\n"
                              "value 7\n"
                              "constant 7\n"},
                             {"HighestLevelFirst", "A+B*C",
                              "r0 = B*C\n"
                              "r0 = A+[r0] ends\n"
                              "value r0\n"},
                             {"LeftToRight", "A-B-C",
                              "r0 = A-B\n"
                              "r0 = [r0]-C ends\n"
                              "value r0\n"},
                             {"Groups", "(A+1)*(B-2)",
                              "+1 r0 = A+1 ends\n"
                              "+1 r1 = B-2 ends\n"
                              "+1 r1 = r0*[r1] counted ends\n"
                              "value r1\n"},
                             {"ConstantGroupFolds", "A*(2+3)",
                              "+2 messages\n"
                              "r0 = A*5 ends\n"
                              "value r0\n"},
                             // 1/0 reports: left to run, so that its report comes at its moment.
                             {"ErrorLeftToRun", "A+1/0",
                              "+1 r0 = 1/0 counted\n"
                              "r0 = A+[r0] ends\n"
                              "value r0\n"},
                             // 1E99 raises when it is read, not when the text compiles.
                             {"OverflowRead", "A*1E99",
                              "r0 = A*overflow ends\n"
                              "value r0\n"},
                             {"LoneName", "-(A)", "+1 lone -A\n"},
                             {"NegatedOperand", "A*-B",
                              "r0 = A*-B ends\n"
                              "value r0\n"},
                             // Four groups reduced, each counted, before the one operation.
                             {"NestedGroupsWork", "((A))+((1))",
                              "+4 r0 = A+1 ends\n"
                              "value r0\n"},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tallix::detail
