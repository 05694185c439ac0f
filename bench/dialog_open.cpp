// dialog-open: milliseconds to build and show each dialog and widget of the
// toolkit offscreen; with --png DIR a picture of each.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cstdlib>
#include <functional>
#include <memory>

#include "app/dialogs/editjsondlg.h"
#include "app/dialogs/errordlg.h"
#include "app/dialogs/textdlg.h"
#include "app/dialogs/thewidgetdialog.h"
#include "bench/benchjob.h"
#include "bench/options.h"
#include "game/base/timecontroller.h"
#include "game/errors/errormanager.h"
#include "uikit/lib/memcombobox.h"
#include "uikit/lib/myplaintextedit.h"
#include "uikit/lib/timedmessagebox.h"
#include "uikit/lib/uilib.h"
#include "uikit/material/material.h"
#include "uikit/models/multitimermodel.h"
#include "uikit/paths/dbnamelist.h"
#include "uikit/paths/filelistselector.h"
#include "uikit/paths/patheditwidget.h"
#include "uikit/paths/pathlineedit.h"
#include "uikit/resources/resourceinit.h"
#include "uikit/settings/settings.h"
#include "uikit/widgets/aspectratiopixmaplabel.h"
#include "uikit/widgets/clickablelabel.h"
#include "uikit/widgets/colorbutton.h"
#include "uikit/widgets/customdockwidget.h"
#include "uikit/widgets/docktypes.h"
#include "uikit/widgets/panelwidget.h"

namespace {

// Every built-in material side by side, with its number.
class MaterialSheet : public QWidget {
public:
    // Seven columns and four rows of 90 pixel cells, 630 by 360, hold exactly the 28 kinds painted
    // below. Changing the loop's bound means changing this size too.
    MaterialSheet() { resize(7 * 90, 4 * 90); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QColor colour(80, 140, 200);
        QString path;
        for (int kind = 1; kind <= 28; ++kind) {
            // A fresh Material for each kind, so no state set up for one carries over to the next.
            Material m;
            m.setup(kind, path, colour);
            // Kinds count from 1 and cells from 0: kind 9 gives i = 8, column 8 % 7 = 1 and row 8
            // / 7 = 1, so its cell starts at (90, 90).
            const int i = kind - 1;
            // The matching restore undoes the shift, the clip and the pen. Without the pair each
            // translate would add to the one before and the cells would drift off the sheet.
            painter.save();
            painter.translate(i % 7 * 90, i / 7 * 90);
            // Clipping to 86 of the 90 pixels keeps a material from painting into its neighbour
            // and leaves a 4 pixel gap.
            painter.setClipRect(0, 0, 86, 86);
            m.paint(&painter, QSize(86, 86), false);
            painter.setPen(Qt::black);
            // A mostly opaque white plate, painted after the material, keeps the black number
            // readable on dark kinds.
            painter.fillRect(0, 0, 22, 14, QColor(255, 255, 255, 200));
            painter.drawText(QRect(0, 0, 22, 14), Qt::AlignCenter, QString::number(kind));
            painter.restore();
        }
    }
};

// The figurine fonts: K, Q, R, B, N and a move text in both families.
QWidget* figurineSample()
{
    // Returned without a parent, so the caller owns it; the labels are its children and go with
    // it.
    auto w = new QWidget;
    auto layout = new QVBoxLayout(w);
    for (int kind : {0, 1}) {
        auto label = new QLabel("K Q R B N  1. Nf3 Nf6 2. Bb5 O-O", w);
        label->setFont(QFont(UiLib::getGraphChessNotationFontName(kind), 22));
        layout->addWidget(label);
    }
    return w;
}

int run(const std::vector<std::string>& args)
{
    std::string png;
    qvgbench::Options options("dialog-open");
    // Options are read before any Qt object exists, so a refused command line ends with code 2
    // without starting the application.
    if (!options.text("--png", png).read(args)) return 2;
    const QString pngDir = QString::fromStdString(png);
    // The last argument 0 keeps a value already in the environment, so another platform can be
    // chosen from the shell. It must come before the QApplication, which picks its platform plugin
    // when constructed.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    qvgInitResources();
    // QApplication keeps referring to argc and argv for as long as it lives, so they are static.
    // The job's own arguments are not passed on to Qt.
    static int argc = 1;
    static char name[] = "qvg-bench";
    static char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    if (!pngDir.isEmpty()) QDir().mkpath(pngDir);

    // Declared before the settings and so destroyed after them: the folder that holds the ini file
    // outlives the object using it.
    QTemporaryDir scratch;
    recoverMode = false;
    Settings settings(scratch.filePath("QuorvelGUI.ini"), std::make_unique<MemorySecretStore>());
    // A borrowed pointer in a static member, which must be cleared before settings goes out of
    // scope at the end of this function.
    DbNameList::iniFile = settings.settings;

    // Builds a widget, shows it and lets it paint; the time covers all three.
    auto measure = [&](const char* key, const std::function<QWidget*()>& make) {
        QElapsedTimer clock;
        clock.start();
        // The unique_ptr deletes the widget when the lambda returns, so each factory must hand
        // back a new widget without a parent.
        std::unique_ptr<QWidget> w(make());
        // Dialogs are shown with show() and not exec(), so no modal loop waits for a user.
        w->show();
        QApplication::processEvents();
        // Read before the picture is taken, so grabbing and saving the PNG do not count. 2500000
        // ns come out as 2.5 ms.
        const double ms = clock.nsecsElapsed() / 1e6;
        qvgbench::report(std::string(key) + "_ms", ms);
        if (!pngDir.isEmpty()) w->grab().save(pngDir + "/" + key + ".png");
        w->close();
    };

    const QString jsonFile = scratch.filePath("sample.json");
    {
        // The inner scope ends the QFile's life, which flushes and closes it, before the editor
        // below is given the path.
        QFile f(jsonFile);
        f.open(QIODevice::WriteOnly);
        f.write("{\n    \"name\": \"Sample tournament\",\n    \"rounds\": 2,\n    \"players\": [\"Stockfish\", \"Fairymax\"]\n}\n");
    }
    // Added before the error list is built further down, with one entry for each of three error
    // types.
    quorvel::errorMng.add(quorvel::ErrorType::engine, "Error: engine Foo stopped answering");
    quorvel::errorMng.add(quorvel::ErrorType::warning, "Warning: book file missing");
    quorvel::errorMng.add(quorvel::ErrorType::info, "Tournament finished");

    measure("json_editor_valid", [&] { return new EditJsonDlg(jsonFile, EditJsonDlg::jsonPath); });
    // Unlike the case before, the text is passed directly instead of a path, and "rounds" has no
    // value, so it is not valid JSON.
    measure("json_editor_invalid", [&] {
        auto d = new EditJsonDlg("{\n    \"name\": \"Sample\",\n    \"rounds\": \n}\n", EditJsonDlg::jsonString);
        return d;
    });
    measure("error_list", [] { return new ErrorDlg; });
    measure("text_dialog", [] {
        return new TextDlg("[Event \"Sample\"]\n[White \"Stockfish\"]\n[Black \"Fairymax\"]\n\n1. e4 e5 2. Nf3 Nc6 *\n");
    });
    measure("tool_window", [] {
        auto w = new TheWidgetDialog(false, nullptr, QString());
        auto layout = new QVBoxLayout(w);
        auto box = new QCheckBox("Always on top", w);
        layout->addWidget(box);
        w->setupAlwaysOnTop(box, "bench/aot");
        w->resize(240, 60);
        return w;
    });
    measure("path_edit", [] {
        auto w = new PathEditWidget;
        w->showDeleteBtn(true);
        w->showViewBtn(true);
        w->setPath("/home/user/games/sample.pgn");
        return w;
    });
    measure("path_line_edit", [] {
        auto w = new PathLineEdit(PathLineEdit::folder);
        w->setText("engines/stockfish");
        w->resize(300, 26);
        return w;
    });
    measure("file_list_selector", [&] {
        // The list belongs to settings, and the selector is given only its address; settings
        // outlives the widget, which is gone when measure returns.
        settings.dbNameList.setup(DbPurpose::game, 5);
        settings.dbNameList.appendPath("/home/user/db/master.kelbo.db3", false);
        settings.dbNameList.appendPath("/home/user/db/blitz.kelbo.db3", false);
        auto w = new FileListSelector;
        w->setupList(&settings.dbNameList);
        return w;
    });
    measure("panel", [] {
        auto w = new PanelWidget;
        auto layout = new QVBoxLayout(w);
        layout->addWidget(new QLabel("Panel content", w));
        w->resize(240, 120);
        return w;
    });
    measure("dock", [] {
        auto window = new QMainWindow;
        window->setCentralWidget(new QLabel("Board", window));
        auto dock = new CustomDockWidget(DockWidgetType::moves);
        dock->setWindowTitle("Moves");
        dock->setWidget(new QLabel("1. e4 e5 2. Nf3", dock));
        // Adding a dock makes the window its parent, so both docks, created without one, are
        // deleted with the window.
        window->addDockWidget(Qt::RightDockWidgetArea, dock);
        auto bottom = new CustomDockWidget(DockWidgetType::engineInfo);
        bottom->setWindowTitle("Engine info");
        bottom->setWidget(new QLabel("depth 20 score +0.31", bottom));
        window->addDockWidget(Qt::BottomDockWidgetArea, bottom);
        window->resize(480, 320);
        return window;
    });
    measure("colour_swatches", [&] {
        auto w = new QWidget;
        auto layout = new QVBoxLayout(w);
        auto swatch = new ClickableLabel(w);
        swatch->setColor(0xff3366ccu, true);
        swatch->setMinimumSize(80, 20);
        auto link = new ClickableLabel(w);
        link->setText("https://example.org");
        link->setAsUrlLink(true);
        auto button = new ColorButton(w);
        button->setSettingColorVariant(settings.arrow_custom_color);
        layout->addWidget(swatch);
        layout->addWidget(link);
        layout->addWidget(button);
        return w;
    });
    measure("scaled_picture", [] {
        auto w = new AspectRatioPixmapLabel;
        w->setRatioMode(true);
        w->resize(300, 150);
        // The ":/" prefix names a resource compiled into the program, not a file on disk. A
        // missing one would give a null pixmap, not an error, and the time would then cover an
        // empty label.
        w->setPixmap(QPixmap(":/wood1.jpg"));
        return w;
    });
    measure("history_combo", [] {
        auto w = new MemComboBox;
        w->setHistorial({"seek 5 0", "match guest", "finger"});
        w->resize(240, 28);
        return w;
    });
    measure("timed_message_box", [] {
        return new TimedMessageBox(60, "Shutting down computer...", "%1 seconds to go...", QMessageBox::Warning,
                                   QMessageBox::Ok | QMessageBox::Default, QMessageBox::Cancel, 0);
    });
    quorvel::TimeControllerRecord record;
    record.multimode = quorvel::MultiType::multi;
    // Four entries, matching the modes array and the bound of the loop that copies the modes in.
    record.timeControllers.resize(4);
    const quorvel::TimeControlMode modes[] = {quorvel::TimeControlMode::standard, quorvel::TimeControlMode::allmoves,
                                              quorvel::TimeControlMode::depth, quorvel::TimeControlMode::movetime};
    for (int i = 0; i < 4; ++i) record.timeControllers[size_t(i)].mode = modes[i];
    MultiTimerModel model;
    // The model is given the record's address, and a view does not own its model. Both are
    // therefore locals of run, not of the factory, and are still alive when measure deletes the
    // view.
    model.timeControllerRecord = &record;
    measure("time_control_table", [&] {
        auto view = new QTableView;
        view->setModel(&model);
        view->resize(300, 340);
        return view;
    });
    measure("text_edit", [] {
        auto w = new MyPlainTextEdit;
        w->setPlainText("A text edit whose height follows its text.");
        w->resize(300, 80);
        return w;
    });
    measure("flags", [] {
        auto w = new QWidget;
        auto layout = new QVBoxLayout(w);
        for (const char* code : {"DE", "NO", "IN", "BR"}) {
            auto label = new QLabel(w);
            // scaled() ignores the aspect ratio unless told otherwise, so each flag is stretched
            // to exactly 48 by 33.
            label->setPixmap(UiLib::getFlag(code).scaled(48, 33));
            layout->addWidget(label);
        }
        return w;
    });
    measure("materials", [] { return new MaterialSheet; });
    measure("figurine_fonts", [] { return figurineSample(); });
    // Cleared while settings is still alive, so the static pointer is not left dangling after the
    // return.
    DbNameList::iniFile = nullptr;
    return 0;
}

// A global object, constructed before main runs, that ties the job's name and help text to run.
qvgbench::Register reg("dialog-open", "[--png DIR]  build and show each toolkit dialog and widget offscreen",
                       run);

}  // namespace
