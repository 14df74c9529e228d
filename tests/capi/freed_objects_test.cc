// A debug build of the library stops at a freed object handed back to the C
// interface; a release build checks nothing (the header says so), and the
// cases are skipped there.
#include <gtest/gtest.h>

#include "tallix/tallix_c.h"

namespace {

#ifdef NDEBUG
constexpr bool kAssertions = false;
#else
constexpr bool kAssertions = true;
#endif

class FreedObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!kAssertions) GTEST_SKIP() << "a release build does not check";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
  }
};

TEST_F(FreedObjectTest, Calculator) {
  tallix_calculator* calc = tallix_create();
  ASSERT_NE(calc, nullptr);
  tallix_free(calc);
  EXPECT_DEATH(tallix_calculate(calc), "a freed or foreign tallix object");
  EXPECT_DEATH(tallix_free(calc), "a freed or foreign tallix object");
}

TEST_F(FreedObjectTest, Result) {
  tallix_result* result = tallix_evaluate("1+2", 3, nullptr, nullptr, nullptr);
  ASSERT_NE(result, nullptr);
  tallix_result_free(result);
  EXPECT_DEATH(tallix_result_value(result), "a freed or foreign tallix object");
}

TEST_F(FreedObjectTest, Formula) {
  tallix_formula* formula = tallix_compile("A+1", 3, nullptr);
  ASSERT_NE(formula, nullptr);
  tallix_formula_free(formula);
  const double values[] = {1};
  EXPECT_DEATH(tallix_formula_evaluate(formula, values, 1), "a freed or foreign tallix object");
}

}  // namespace
