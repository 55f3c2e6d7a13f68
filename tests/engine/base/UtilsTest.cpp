#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "base/Utils.h"

namespace ge {
namespace {

TEST(UtilsTest, AtofReadsAtMostSevenDecimalsAnd255Characters) {
    const std::string longNumber = "1" + std::string(299, '0');  // 1e299 in full
    struct Case {
        const char* text;
        double expected;
    } cases[] = {
        {"3.14159265358", 3.1415926},
        {"12", 12.0},
        {"  -0.5e1x", -5.0},  // blanks skipped, the exponent reads, the rest stops
        {"1.12345678e3", 1.1234567},  // the cut drops the exponent
        {"abc", 0.0},
        {"", 0.0},
        {longNumber.c_str(), 1e254},  // only the first 255 digits count
        {"1e400", DBL_MAX},  // beyond double: saturated
        {"-1e400", -DBL_MAX},
        {"1e-400", 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text).substr(0, 20));
        EXPECT_DOUBLE_EQ(utils::atof(c.text), c.expected);
    }
    EXPECT_EQ(utils::atof(nullptr), 0.0);
}

}  // namespace
}  // namespace ge
