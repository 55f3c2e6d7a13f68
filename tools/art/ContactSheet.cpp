/*
 * Lays out the piece frames on one labelled picture, with blocks placed three to a row. The action
 * table sets the rows and frame counts, and the pictures are looked up by name in the sheets.
 */
#include "ContactSheet.h"

#include <algorithm>
#include <string>

#include "Pieces.h"

namespace art {

namespace {
constexpr double kScale = 0.4;
// Truncation gives whole-pixel cells, so a scaled frame can be a fraction larger than its cell.
constexpr int kCellW = int(kPieceWidth * kScale);
constexpr int kCellH = int(kPieceHeight * kScale);
constexpr int kLabelW = 100;
constexpr int kTitleH = 30;
constexpr int kColumns = 3;
constexpr int kMargin = 16;
}  // namespace

Picture pieceContactSheet(const std::vector<Sheet>& sheets) {
    const int rows = int(pieceActions().size());
    int widest = 0;
    for (const PieceAction& a : pieceActions())
        widest = std::max(widest, *std::max_element(a.frames.begin(), a.frames.end()));
    const int blockW = kLabelW + widest * kCellW + kMargin;
    const int blockH = kTitleH + rows * kCellH + kMargin;
    const int blocks = int(sheets.size());
    // Rounds up: 11 sheets in 3 columns give 13 / 3 = 4 rows.
    const int gridRows = (blocks + kColumns - 1) / kColumns;
    Canvas c(kMargin + kColumns * blockW, kMargin + gridRows * blockH);
    cairo_t* cr = c.cr();
    cairo_rectangle(cr, 0, 0, c.width(), c.height());
    fill(cr, rgb(246, 232, 196));

    for (int b = 0; b < blocks; ++b) {
        const int level = b + 1;
        const double bx = kMargin + (b % kColumns) * blockW, by = kMargin + (b / kColumns) * blockH;
        text(cr, "level " + std::to_string(level), bx + 60, by + kTitleH / 2.0, 18, rgb(120, 80, 40));
        const std::vector<SheetFrame>& frames = sheets[b].frames();
        for (int r = 0; r < rows; ++r) {
            const PieceAction& a = pieceActions()[r];
            const double y = by + kTitleH + r * kCellH;
            text(cr, a.name, bx + kLabelW / 2.0, y + kCellH / 2.0, 13, rgb(120, 80, 40), false);
            // The sheet's position also selects its frame count, so a must hold one count per
            // sheet.
            for (int i = 0; i < a.frames[b]; ++i) {
                const double x = bx + kLabelW + i * kCellW;
                cairo_rectangle(cr, x + 1, y + 1, kCellW - 2, kCellH - 2);
                fill(cr, (i % 2) ? rgb(238, 214, 160) : rgb(243, 224, 178));
                char name[64];
                // Frame numbers start at 1. A name not found leaves the bare cell visible.
                std::snprintf(name, sizeof name, "p_%d_%s_%04d.png", level, a.name.c_str(), i + 1);
                for (const SheetFrame& f : frames)
                    if (f.name == name) c.drawPicture(f.picture, x, y, kScale);
            }
        }
    }
    return c.picture();
}

}  // namespace art
