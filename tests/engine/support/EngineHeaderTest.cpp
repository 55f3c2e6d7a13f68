// The umbrella header compiles on its own with every engine header in it, and
// names the engine's central services.
#include "ge.h"

#include <gtest/gtest.h>

namespace ge {
namespace {

TEST(EngineHeader, BringsInTheCentralTypes) {
    Vec2 point(1.0f, 2.0f);
    EXPECT_EQ(point.x, 1.0f);
    Value value(3);
    EXPECT_EQ(value.asString(), "3");
    EXPECT_TRUE((std::is_base_of<Ref, Node>::value));
    EXPECT_TRUE((std::is_base_of<Node, Scene>::value));
}

}  // namespace
}  // namespace ge
