// A database job's messages reach a window label in their kind's colour:
// the job and the window share one message type, across a queued call.
#include <QApplication>
#include <QLabel>
#include <QMetaObject>

#include <gtest/gtest.h>

#include "common/guiapp.h"
#include "gamedb/builder.h"
#include "uikit/lib/uilib.h"

namespace {

// Posts its messages to a label as a database window would.
class LabelledBuilder : public kelbo::Builder {
public:
    explicit LabelledBuilder(QLabel* label) : label(label) {}
    void showMessage(const QString& text, MsgType type) override
    {
        QMetaObject::invokeMethod(
            label, [this, text, type] { UiLib::showMsg(label, text, type); }, Qt::QueuedConnection);
    }
    QLabel* label;
};

}  // namespace

TEST(JobMessages, AFailedBuildShowsItsErrorInRed)
{
    qvgtest::ensureGuiApp();
    qRegisterMetaType<MsgType>("MsgType");
    QLabel label;
    LabelledBuilder job(&label);
    // No output path: the job ends with its error at once.
    job.paraRecord.inputPaths = QStringList{"missing.pgn"};
    job.isRunning = true;
    job.createDb_KELBO();
    job.isRunning = false;
    QApplication::processEvents();
    EXPECT_EQ(label.text(), "Fatal Error: Cannot create new database");
    EXPECT_EQ(label.styleSheet(), "color: red");
    EXPECT_EQ(QMetaType::type("MsgType"), qMetaTypeId<MsgType>());
}
