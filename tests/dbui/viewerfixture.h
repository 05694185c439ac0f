#pragma once
// The database viewer in a test: one over the recent list once its own
// first load is over, and an open that waits for the Main tab's answer.
#include <QCoreApplication>
#include <QLabel>

#include <memory>
#include <string>

#include "dbui/main/dbmainwidget.h"
#include "dbui/window/dbviewer.h"
#include "dbui/window/dbwidget.h"
#include "panels/tableview/infobar.h"
#include "windowfixture.h"

namespace wintest {

inline std::unique_ptr<DbViewer> winNewViewer()
{
    auto v = std::make_unique<DbViewer>(QString(), true, nullptr);
    v->setAttribute(Qt::WA_DeleteOnClose, false);
    DbViewer* raw = v.get();
    EXPECT_TRUE(winWaitFor([raw]() {
        return raw->dbWidget()->infoBar()->ui.label->text() == "Fatal Error: Path is empty or not a file";
    }, 10000));
    return v;
}

// Opens the file in the viewer; true when the Main tab opened it.
inline bool winOpenIn(DbViewer& v, const std::string& file)
{
    bool ended = false, ok = false;
    auto c = QObject::connect(v.dbWidget()->mainTab(), &DbMainWidget::signalAfterLoadingDb,
                              [&](bool result) { ended = true; ok = result; });
    v.reload(QString::fromStdString(file), true);
    const bool answered = winWaitFor([&]() { return ended; });
    QObject::disconnect(c);
    // The container's own reaction runs after the signal.
    QCoreApplication::processEvents();
    return answered && ok;
}

}  // namespace wintest
