#pragma once
// The opening-book list editor of one game manager: the variant's books
// (add a file or an online book, remove, reorder, switches, name and path)
// and the book manager's probing parameters.
#include <QWidget>

class BookTableModel;
class QComboBox;
class QDoubleSpinBox;
class QEvent;
class QLabel;
class QSpinBox;
class QTableView;
class QToolButton;

namespace quorvel {
class GameMng;
}

class BookMngWidget : public QWidget {
    Q_OBJECT
public:
    explicit BookMngWidget(QWidget* parent = nullptr);
    // Saves the manager when a parameter changed.
    ~BookMngWidget() override;

    // true: the tournament manager, false: the analysis game manager.
    void setPurpose(bool tournament);
    void setupUI();
    // Adds an online book: 0 the cloud database, 1 the opening explorer.
    void addOnlineBook(int kind);
    // Installs a chosen book file; false (after the warning) when refused.
    bool addBookFile(const QString& path);

    quorvel::GameMng* manager() const { return mng; }
    BookTableModel* model() const { return bookTableModel; }


public slots:
    void on_addBtn_clicked(bool checked);
    void on_removeBtn_clicked(bool checked);

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Form {
        QLabel* scoreFactorLabel = nullptr;
        QLabel* winLabel = nullptr;
        QSpinBox* winSpinBox = nullptr;
        QLabel* drawLabel = nullptr;
        QSpinBox* drawSpinBox = nullptr;
        QLabel* lossLabel = nullptr;
        QSpinBox* lossSpinBox = nullptr;
        QLabel* seedLabel = nullptr;
        QSpinBox* seedSpinBox = nullptr;
        QLabel* maxplyLabel = nullptr;
        QSpinBox* maxPlySpinBox = nullptr;
        QLabel* topLabel = nullptr;
        QSpinBox* topSpinBox = nullptr;
        QLabel* onlineBookTimeoutLabel = nullptr;
        QDoubleSpinBox* onlineBookTimeoutDoubleSpinBox = nullptr;
        QLabel* infoLabel = nullptr;
        QToolButton* addBtn = nullptr;
        QToolButton* removeBtn = nullptr;
        QComboBox* addOnlineComboBox = nullptr;
        QTableView* tableView = nullptr;
        QLabel* noteLabel = nullptr;
    } ui;
    void buildForm();
    void languageChange();
    // The note under the table: which books the manager takes.
    void showNote();
    // Reset the model, save the manager and tell the boards.
    void listChanged();

    bool purpose = false;
    quorvel::GameMng* mng = nullptr;
    BookTableModel* bookTableModel = nullptr;
    bool modified = false;
};
