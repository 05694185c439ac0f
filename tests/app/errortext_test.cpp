// The error list dialog over the global error list, and the text dialog.
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableView>
#include <QToolButton>

#include "app/dialogs/errordlg.h"
#include "app/dialogs/textdlg.h"
#include "common/settingsfixture.h"
#include "game/errors/errormanager.h"
#include "common/formchild.h"

namespace {

class ErrorListTest : public qvgtest::SettingsFixture {};

TEST_F(ErrorListTest, ColumnsColoursAndCount)
{
    const int start = quorvel::errorMng.size();
    quorvel::errorMng.add(quorvel::ErrorType::engine, "engine failed");
    quorvel::errorMng.add(quorvel::ErrorType::warning, "careful");
    quorvel::errorMng.add(quorvel::ErrorType::info, "for your information");

    ErrorDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), "Errors & important messages");
    EXPECT_EQ(qvgtest::formChild<QLabel>(dialog, "label")->text(), QString("#Messages: %1").arg(start + 3));
    ErrorTableModel* model = dialog.model;
    ASSERT_EQ(model->rowCount(), start + 3);
    EXPECT_EQ(model->columnCount(), 3);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "time");
    EXPECT_EQ(model->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "msg");
    EXPECT_FALSE(model->headerData(0, Qt::Vertical, Qt::DisplayRole).isValid());

    const struct {
        int row;
        const char* type;
        const char* msg;
        Qt::GlobalColor colour;
    } rows[] = {
        {start, "engine", "engine failed", Qt::darkRed},
        {start + 1, "warning", "careful", Qt::darkRed},
        {start + 2, "info", "for your information", Qt::darkGreen},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(model->data(model->index(r.row, 1), Qt::DisplayRole).toString(), r.type);
        EXPECT_EQ(model->data(model->index(r.row, 2), Qt::DisplayRole).toString(), r.msg);
        EXPECT_EQ(model->data(model->index(r.row, 0), Qt::DisplayRole).toString().size(), 8);   // hh:mm:ss
        for (int col = 0; col < 3; ++col) {
            EXPECT_EQ(model->data(model->index(r.row, col), Qt::ForegroundRole).value<QColor>(), QColor(r.colour));
        }
        EXPECT_FALSE(model->data(model->index(r.row, 0), Qt::ToolTipRole).isValid());
    }
}

TEST_F(ErrorListTest, RowsPastAShrunkListAreEmpty)
{
    ErrorDlg dialog;
    // Fill the list to its limit: the oldest records then drop.
    while (quorvel::errorMng.size() < 4096) quorvel::errorMng.add(quorvel::ErrorType::system, "filler");
    const int full = quorvel::errorMng.size();
    ErrorTableModel model;
    const QModelIndex last = model.index(full - 1, 2);
    quorvel::errorMng.add(quorvel::ErrorType::system, "one more");
    ASSERT_LT(quorvel::errorMng.size(), full) << "the list dropped its oldest records";
    EXPECT_FALSE(model.data(last, Qt::DisplayRole).isValid());
    EXPECT_FALSE(model.data(last, Qt::ForegroundRole).isValid());
    EXPECT_FALSE(model.data(QModelIndex(), Qt::DisplayRole).isValid());
    dialog.show();
    QApplication::processEvents();   // painting past the end must not fail
}

TEST(TextDialog, CopyAndEmptyText)
{
    qvgtest::ensureGuiApp();
    TextDlg dialog("first line\nsecond line");
    EXPECT_TRUE(dialog.name.isEmpty());
    EXPECT_EQ(dialog.windowTitle(), "Dialog");
    qvgtest::formChild<QPlainTextEdit>(dialog, "plainTextEdit")->appendPlainText("edited");
    QApplication::clipboard()->setText("before");
    qvgtest::formChild<QToolButton>(dialog, "copyBtn")->click();
    EXPECT_EQ(QApplication::clipboard()->text(), "first line\nsecond line\nedited");
    EXPECT_FALSE(qvgtest::formChild<QPlainTextEdit>(dialog, "plainTextEdit")->textCursor().hasSelection());

    TextDlg empty("");
    QApplication::clipboard()->setText("kept");
    qvgtest::formChild<QToolButton>(empty, "copyBtn")->click();
    EXPECT_EQ(QApplication::clipboard()->text(), "kept");
}

}  // namespace
