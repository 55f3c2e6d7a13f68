// The picture of a full board, saved for sharing: the board with 100 points
// of room above it, in place of the old picture.
#include <array>

#include "BoardTestSupport.h"
#include "renderer/Image.h"

namespace board_test {
namespace {

class BoardPictureTest : public BoardTest {};

TEST_F(BoardPictureTest, AFullBoardIsSavedAsAPicture) {
    const std::string path = ge::FileUtils::getInstance()->getWritablePath() + Board::SCREENSHOT_FILE;
    folder.write(path.substr(folder.path().size()), "an old picture");
    boardOf(Rows{"123412", "341234", "123412", "341234", "123412", "341234"});
    ASSERT_EQ(scene.notices, 1);
    frame();  // the picture is taken when the frame is drawn

    auto* image = new ge::Image();
    ASSERT_TRUE(image->initWithImageFile(path));
    ASSERT_EQ(image->getWidth(), 750);
    ASSERT_EQ(image->getHeight(), 850);
    auto pixel = [image](int x, int yFromTop) {
        const unsigned char* p = image->getData() + (yFromTop * image->getWidth() + x) * 4;
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    // Where a piece stands on cell (row, col): 20 points above its centre.
    auto piece = [&pixel](int row, int col) { return pixel(62 + 125 * col, 849 - 82 - 125 * row); };

    for (int x = 0; x < 750; x += 75) EXPECT_EQ(pixel(x, 50)[3], 0) << "the room above the board is clear";
    EXPECT_EQ(piece(1, 0)[3], 255);
    EXPECT_EQ(piece(1, 0), piece(0, 2)) << "two pieces of level 1";
    EXPECT_EQ(piece(0, 0), piece(2, 0)) << "two pieces of level 3";
    EXPECT_NE(piece(0, 0), piece(0, 1));
    EXPECT_NE(piece(0, 0), piece(0, 2));
    EXPECT_NE(piece(0, 1), piece(0, 2));
    image->release();
}

}  // namespace
}  // namespace board_test
