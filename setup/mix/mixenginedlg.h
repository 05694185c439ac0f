/*
 * Declares a dialog that keeps a MixEngineWidget and a table view of engines as members and takes
 * an optional Config at construction. The widget classes are only named ahead because the header
 * stores nothing but pointers to them; a source that calls into them needs their own headers.
 */
#pragma once
// Creates a new engine combination or rebuilds one: a name, the editor and
// the engines that can become members.
#include "app/dialogs/mydialog.h"

class MixEngineWidget;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTableView;
class QToolButton;
class TourEngineModel;

namespace quorvel {
class Config;
}

class MixEngineDlg : public MyDialog {
    Q_OBJECT
public:
    // No configuration: a new combination.
    MixEngineDlg(quorvel::Config* config, QWidget* parent = nullptr);

    void languageChange() override;
    void setupUI() override;

    quorvel::Config* config = nullptr;
    TourEngineModel* availableModel = nullptr;

signals:
    void signalShowErrorMsg(const QString& text);

public slots:
    // The names have the on_object_signal form that Qt's connectSlotsByName() matches, so renaming
    // a slot or its widget can break such a link.
    void on_createBtn_clicked(bool checked = false);
    void on_cancelBtn_clicked(bool checked = false);
    void showErrorMsg(const QString& text);

private:
    struct Form {
        QLabel* nameLabel = nullptr;
        QLineEdit* nameLineEdit = nullptr;
        QSplitter* splitter = nullptr;
        MixEngineWidget* mixEngineWidget = nullptr;
        QToolButton* copyEnginesBtn = nullptr;
        QToolButton* clearEnginesBtn = nullptr;
        QLabel* avaiLabel = nullptr;
        QTableView* availableEngineTableView = nullptr;
        QLabel* infoLabel = nullptr;
        QPushButton* createBtn = nullptr;
        QPushButton* cancelBtn = nullptr;
    } ui;

    void buildForm();

    void copySelectedEngines();
};
